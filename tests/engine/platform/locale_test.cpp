/*
 * Checks how locale codes and environment variables are turned into the platform's language names.
 * One function maps a locale such as de_DE.UTF-8, another also accepts a platform name in any
 * letter case, and a third picks the locale from the process environment. Because the last one
 * reads variables shared by the whole process, a guard object saves them first and restores them
 * when the test ends.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Locale.h"

namespace {

TEST(Locale, MapsLocalesToPlatformLanguageNames) {
    // The encoding after a dot and the modifier after an @ make no difference in these cases. The
    // region usually doesn't either, but Chinese needs it: CN, SG or nothing gives the simplified
    // name, TW, HK or the script code Hant the traditional one. The neutral locales C and POSIX
    // and an empty text mean English, while a language without a platform name gives Unknown.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"de_DE.UTF-8", "German"},
        {"de", "German"},
        {"ja_JP.utf8", "Japanese"},
        {"ko_KR", "Korean"},
        {"ar_EG.UTF-8", "Arabic"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"tr_TR", "Turkish"},
        {"ru_RU.KOI8-R", "Russian"},
        {"es-419", "Spanish"},  // written with a dash
        {"fr_CA@euro", "French"},
        {"sr_RS@latin", "SerboCroatian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"iw_IL", "Hebrew"},  // the old code still in use
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"C", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"tlh_KL", "Unknown"},  // no platform name for it
        {"eo", "Unknown"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(engine::LanguageOfLocale(locale), name) << locale;
    }
}

TEST(Locale, TakesPlatformNamesInAnyCaseAndLocalesAlike) {
    EXPECT_EQ(engine::PlatformLanguageName("Japanese"), "Japanese");
    EXPECT_EQ(engine::PlatformLanguageName("japanese"), "Japanese");
    EXPECT_EQ(engine::PlatformLanguageName("CHINESESIMPLIFIED"), "ChineseSimplified");
    EXPECT_EQ(engine::PlatformLanguageName("Unknown"), "Unknown");
    EXPECT_EQ(engine::PlatformLanguageName("ar_SA.UTF-8"), "Arabic");
    // Neither a platform name nor a locale, so it ends as Unknown and not as the English of an
    // empty locale.
    EXPECT_EQ(engine::PlatformLanguageName("Klingon"), "Unknown");
    // Every name the platform can report reads as itself.
    for (const std::string& name : engine::PlatformLanguages()) {
        EXPECT_EQ(engine::PlatformLanguageName(name), name);
    }
    EXPECT_EQ(engine::PlatformLanguages().back(), "Unknown");
}

// Sets the locale variables for one case and puts back what was there.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            // The value is copied at once because the pointer from getenv may not survive a later
            // setenv. An unset variable is stored as nullopt, apart from one set to an empty text.
            _saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs however the test is left, so later tests in the same process see the original
    // variables.
    ~LocaleEnvironment() {
        for (const auto& [name, value] : _saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A copy would restore the variables a second time, at a moment nobody expects.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // A null pointer removes the variable and an empty text sets it to empty, two states the cases
    // below tell apart. All three are written on each call, so nothing carries over from the case
    // before.
    void Set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr) {
                setenv(Names[i], values[i], 1);
            } else {
                unsetenv(Names[i]);
            }
        }
    }

private:
    // The order has to match the arguments of Set, which pairs values and names by index.
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST(Locale, TheSystemLanguageFollowsLcAllThenLcMessagesThenLang) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "Korean"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
        {"", "", "de_DE.UTF-8", "German"},  // set but empty counts as not set
        {nullptr, nullptr, "ar_EG.UTF-8", "Arabic"},
        {nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "C.UTF-8", "English"},
    };
    // Made before the first Set, or it would save a test value as the original.
    LocaleEnvironment environment;
    for (const Case& c : cases) {
        environment.Set(c.all, c.messages, c.lang);
        // The language is worked out anew on each call; a result remembered from the first case
        // would fail the second. In the message, a dash marks an unset variable.
        EXPECT_EQ(engine::SystemLanguage(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
