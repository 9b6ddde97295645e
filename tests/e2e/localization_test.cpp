/*
 * Runs a scene of translated texts in separate processes and checks which language each run
 * settles on. Two of the tests drive the scripted harness and read the language from its dumps;
 * the third starts the game with a locale in its environment and looks for the language in the log
 * file it leaves. Each run gets a fresh TempDir, so no stored choice carries over from one case to
 * the next.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;

// content/scenes/uitest: a screen of localized texts (its title, buttons, a placeholder, a toggle's
// label), the manager choosing the table by --lang.
constexpr const char* Scene = "--scene uitest";

// A file that cannot be opened gives an empty string, so a missing picture or log fails the
// caller's size or text check instead of throwing.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each language in a run of its own, so that the runs go in parallel.
class LocalizedScreenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalizedScreenTest, DrawsEveryGlyphOfItsTexts) {
    const char* language = GetParam();
    TempDir dir;
    const auto picture = dir.path() / "screen.png";
    // The dump follows the screenshot, so missingGlyphs is read after the texts were drawn.
    const auto result = Sim("frames 2\nscreenshot " + picture.string() + "\ndump\n", dir,
                            std::string(Scene) + " --lang " + language);
    // Only a failure that names the missing offscreen rendering skips the test; other failures
    // reach the status check below.
    if (result.status != 0 && result.err.find("no offscreen") != std::string::npos) {
        GTEST_SKIP() << result.err;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["language"], language);
    EXPECT_EQ(dumps[0]["missingGlyphs"], nlohmann::json::array());
    EXPECT_EQ(result.err.find("no font has a glyph"), std::string::npos) << result.err;
    EXPECT_GT(Bytes(picture).size(), 10000u);
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalizedScreenTest, ::testing::Values("Japanese", "Arabic"));

TEST(LocalizationHarnessTest, LangTakesPlatformNamesOrLocalesAndFallsBackToTheFirstTable) {
    struct Case {
        const char* option;
        const char* language;
    };
    // Matching ignores case (korean) and gets past a country and encoding: pt_BR.UTF-8 picks
    // Portuguese.
    const Case cases[] = {
        {"", "English"},
        {"--lang German", "German"},
        {"--lang korean", "Korean"},
        {"--lang pt_BR.UTF-8", "Portuguese"},
        {"--lang zh_CN", "ChineseSimplified"},
        {"--lang ChineseTraditional", "English"},  // no table: the first one
        {"--lang Klingon", "English"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = Sim("dump\n", dir, std::string(Scene) + " " + c.option);
        ASSERT_EQ(result.status, 0) << c.option << ": " << result.err;
        const auto dumps = result.Dumps();
        ASSERT_EQ(dumps.size(), 1u) << c.option;
        EXPECT_EQ(dumps[0]["language"], c.language) << c.option;
    }
    // The bare sandbox has no tables at all.
    TempDir dir;
    const auto bare = Sim("dump\n", dir, "--scene sandbox --lang Japanese");
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_TRUE(bare.Dumps().at(0)["language"].is_null());
}

// The environment is one or more NAME=value words passed to env as they stand; logged is the text
// expected right after the INFO tag and its tab.
struct LocaleCase {
    const char* environment;
    const char* logged;
};

class PlayLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(PlayLocaleTest, PlayTakesTheLanguageFromTheLocale) {
    const LocaleCase& c = GetParam();
    TempDir dir;
    const auto log = dir.path() / "log.txt";
    // The display variables are removed so that play finds no desktop to open on, and LC_ALL and
    // LC_MESSAGES so that the machine's own values cannot override the case. LANG needs no removal
    // because each case sets it.
    const auto result = e2e::Run(
        "play " + std::string(Scene) + " --seconds 0.1 --log " + Quote(log.string()) + " --data-dir " +
            Quote((dir.path() / "data").string()),
        dir, std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES ") + c.environment);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(Bytes(log).find(std::string("INFO\t") + c.logged), std::string::npos) << c.environment;
}

// The cases pin the order of precedence: LC_MESSAGES beats LANG, so ru_RU with tr_TR gives
// Turkish, and LC_ALL beats LANG, giving Arabic.
INSTANTIATE_TEST_SUITE_P(
    Locales, PlayLocaleTest,
    ::testing::Values(LocaleCase{"LANG=ru_RU.UTF-8", "Device language: Russian"},
                      LocaleCase{"LANG=ru_RU.UTF-8 LC_MESSAGES=tr_TR.UTF-8", "Device language: Turkish"},
                      LocaleCase{"LANG=ru_RU.UTF-8 LC_ALL=ar_EG.UTF-8", "Device language: Arabic"}));

}  // namespace
