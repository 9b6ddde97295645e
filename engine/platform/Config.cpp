/*
 * Fills a Config from a JSON file and the environment, driven by a table that ties each JSON key
 * and environment variable to the member it sets and the check its value should pass. Config::Load
 * walks the table in order, asks the environment first and the file second, and stops with an
 * Error at the first setting found in neither. The check runs on whichever value won and only
 * logs, so a caller can receive a Config with badly formed values.
 */
#include <cctype>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Config.h"

namespace engine {

namespace {

// Empty text passes, since no character is refused; the table's checks therefore test the length
// as well.
bool AllOf(const std::string& text, bool (*accept)(char)) {
    for (const char c : text) {
        if (!accept(c)) {
            return false;
        }
    }
    return true;
}

// std::isalnum is undefined for negative values other than EOF, and a plain char may be negative
// for bytes above 127, hence the cast.
bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsKeyChar(char c) {
    return IsAlnum(c) || c == '_' || c == '-';
}
bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
// rfind with position 0 can match only at the start, which makes it a prefix test.
bool IsWebAddress(const std::string& text) {
    return (text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0) &&
           text.find(' ') == std::string::npos;
}

struct Setting {
    const char* key;
    const char* variable;
    std::string Config::*field;
    const char* form;  // what a good value looks like, for the error message
    bool (*valid)(const std::string&);
};

// A further string setting needs a Config member and a row here; Load stays as it is. The lambdas
// capture nothing, so they convert to the plain function pointer in Setting.
const Setting kSettings[] = {
    {"adSdkKey", "DRIFTHOLM_AD_SDK_KEY", &Config::adSdkKey, "86 characters of letters, digits, '_' and '-'",
     [](const std::string& v) { return v.size() == 86 && AllOf(v, IsKeyChar); }},
    {"rewardedAdUnitId", "DRIFTHOLM_REWARDED_AD_UNIT_ID", &Config::rewardedAdUnitId,
     "16 lower-case hexadecimal digits",
     [](const std::string& v) { return v.size() == 16 && AllOf(v, IsLowerHex); }},
    {"storePageUrl", "DRIFTHOLM_STORE_PAGE_URL", &Config::storePageUrl, "an http:// or https:// address",
     IsWebAddress},
    {"privacyPolicyUrl", "DRIFTHOLM_PRIVACY_POLICY_URL", &Config::privacyPolicyUrl,
     "an http:// or https:// address", IsWebAddress},
    {"consoleUnlockName", "DRIFTHOLM_CONSOLE_UNLOCK_NAME", &Config::consoleUnlockName, "11 letters or digits",
     [](const std::string& v) { return v.size() == 11 && AllOf(v, IsAlnum); }},
};

}  // namespace

std::optional<std::string> Config::ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

Config Config::Load(const std::filesystem::path& file, const Environment& environment) {
    std::ifstream in(file);
    if (!in) {
        throw Error(fmt::format("Configuration file {} cannot be read", file.string()));
    }
    // The false argument turns parse exceptions off: broken JSON yields a discarded value and ends
    // in the same Error as valid JSON of another kind, such as an array.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw Error(fmt::format("Configuration file {} is not a JSON object", file.string()));
    }

    Config config;
    for (const Setting& setting : kSettings) {
        std::string& value = config.*setting.field;
        std::string source;
        // The test for an empty Environment avoids std::bad_function_call and means no overrides.
        // A variable that is set but empty still wins over the file.
        if (auto overridden = environment ? environment(setting.variable) : std::nullopt) {
            value = std::move(*overridden);
            source = fmt::format("environment variable {}", setting.variable);
        } else if (const auto it = json.find(setting.key); it != json.end() && it->is_string()) {
            value = it->get<std::string>();
            source = fmt::format("\"{}\" in {}", setting.key, file.string());
        } else {
            throw Error(fmt::format(
                "Configuration file {}: \"{}\" is missing or not a string (set it there or in {})",
                file.string(), setting.key, setting.variable));
        }
        // The message carries the length of the value, not its text, so keys do not end up in the
        // log.
        if (!setting.valid(value)) {
            Log::Error("Configuration: {} should be {} (got {} characters)", source, setting.form,
                       value.size());
        }
    }
    return config;
}

}  // namespace engine
