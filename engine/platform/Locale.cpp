/*
 * Reduces locale strings and language names to the platform's language names. LanguageOfLocale
 * does the main work: it drops the codeset and modifier, lower-cases the remainder, splits off the
 * language code and looks it up in Codes, deciding Chinese separately. PlatformLanguageName tries
 * the list of names first and falls back to LanguageOfLocale, while SystemLanguage passes it the
 * first usable environment variable. The names in Codes are spelled as in PlatformLanguages(), and
 * nothing checks this, so a new language has to be entered alike in both.
 */
#include "engine/platform/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF. The conversion goes byte by byte, which suffices for the ASCII names and codes compared
// here.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// ISO 639 codes (two letters, and the old ones some systems still use) to platform names.
constexpr std::pair<std::string_view, std::string_view> Codes[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

}  // namespace

// The list is built on the first call and then shared, so the returned reference stays valid until
// static objects are destroyed at exit. Plain "Chinese" is accepted as a name by
// PlatformLanguageName, although LanguageOfLocale returns only the simplified or traditional form.
const std::vector<std::string>& PlatformLanguages() {
    static const std::vector<std::string> names{"Afrikaans",
                                                "Arabic",
                                                "Basque",
                                                "Belarusian",
                                                "Bulgarian",
                                                "Catalan",
                                                "Chinese",
                                                "Czech",
                                                "Danish",
                                                "Dutch",
                                                "English",
                                                "Estonian",
                                                "Faroese",
                                                "Finnish",
                                                "French",
                                                "German",
                                                "Greek",
                                                "Hebrew",
                                                "Hungarian",
                                                "Icelandic",
                                                "Indonesian",
                                                "Italian",
                                                "Japanese",
                                                "Korean",
                                                "Latvian",
                                                "Lithuanian",
                                                "Norwegian",
                                                "Polish",
                                                "Portuguese",
                                                "Romanian",
                                                "Russian",
                                                "SerboCroatian",
                                                "Slovak",
                                                "Slovenian",
                                                "Spanish",
                                                "Swedish",
                                                "Thai",
                                                "Turkish",
                                                "Ukrainian",
                                                "Vietnamese",
                                                "ChineseSimplified",
                                                "ChineseTraditional",
                                                "Unknown"};
    return names;
}

std::string LanguageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; some systems write "-" for "_".
    const std::string lower = Lower(locale.substr(0, locale.find_first_of(".@")));
    // Tested after the cut at "." or "@", so "C.UTF-8" counts as English too.
    if (lower.empty() || lower == "c" || lower == "posix") {
        return "English";
    }
    // Only the first separator splits: "zh-Hant-TW" gives the language "zh" and the rest
    // "hant-tw". Without a separator, cut is npos and substr keeps the whole text.
    const std::size_t cut = lower.find_first_of("_-");
    const std::string language = lower.substr(0, cut);
    // The npos test is necessary because npos + 1 wraps to 0, and substr would then return the
    // language code itself as the rest.
    const std::string rest = cut == std::string::npos ? std::string() : lower.substr(cut + 1);
    // Handled before the table, which has no "zh" row because this one code leads to two names.
    if (language == "zh") {
        // Searches within the rest instead of comparing it whole, so that a script and a territory
        // may appear together, as in "hant-tw". A bare "zh" has an empty rest and comes out as
        // simplified.
        const bool traditional =
            rest.find("tw") != std::string::npos || rest.find("hk") != std::string::npos ||
            rest.find("mo") != std::string::npos || rest.find("hant") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    // The code must match a row completely: "pt" from "pt_BR" finds Portuguese, while a
    // three-letter code such as "fil" matches nothing and ends as "Unknown".
    for (const auto& [code, name] : Codes) {
        if (language == code) {
            return std::string(name);
        }
    }
    return "Unknown";
}

std::string PlatformLanguageName(std::string_view nameOrLocale) {
    const std::string lower = Lower(nameOrLocale);
    // Names come first because a word such as "japanese" is not a language code and would end as
    // "Unknown" below. The result takes the list's spelling, so "chinesesimplified" returns
    // "ChineseSimplified". An empty argument matches no name and becomes English through
    // LanguageOfLocale.
    for (const std::string& name : PlatformLanguages()) {
        if (Lower(name) == lower) {
            return name;
        }
    }
    return LanguageOfLocale(nameOrLocale);
}

std::string SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            // The first variable with a value decides, even if its language has no platform name:
            // LC_ALL=fil with LANG=de_DE gives "Unknown", not "German".
            return LanguageOfLocale(value);
        }
    }
    return "English";
}

}  // namespace engine
