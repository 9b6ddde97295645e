#pragma once

// The device language as the platform names it ("English", "German", "ChineseSimplified", ...,
// "Unknown"), from a POSIX locale or the process environment.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Every platform language name, "Unknown" last.
const std::vector<std::string>& PlatformLanguages();

// The platform name of a locale such as "ja_JP.UTF-8", "pt_BR", "zh_TW", "sr_RS@latin" or "de":
// by its language code (and, for Chinese, its territory or script: Taiwan, Hong Kong, Macau and
// Hant are ChineseTraditional, the rest ChineseSimplified). "C", "POSIX" and an empty locale are
// English; a language without a platform name is "Unknown".
std::string LanguageOfLocale(std::string_view locale);

// A language as a person or a script writes it: a platform name in any case ("japanese"), else
// a locale ("ja_JP"), else "Unknown".
std::string PlatformLanguageName(std::string_view nameOrLocale);

// The language of the user's messages: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, as POSIX orders them; English when none is.
std::string SystemLanguage();

}  // namespace engine
