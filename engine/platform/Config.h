#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// The deployment's settings for the outside services, read from content/config.json. Each key can
// be overridden by an environment variable, so that a build for the stores gets its real values
// without editing content:
//
//     key in config.json    environment variable            value
//     adSdkKey              DRIFTHOLM_AD_SDK_KEY             86 characters of letters, digits, '_', '-'
//     rewardedAdUnitId      DRIFTHOLM_REWARDED_AD_UNIT_ID    16 lower-case hexadecimal digits
//     storePageUrl          DRIFTHOLM_STORE_PAGE_URL         http(s) address of the game's store page
//     privacyPolicyUrl      DRIFTHOLM_PRIVACY_POLICY_URL     http(s) address of the privacy policy
//     consoleUnlockName     DRIFTHOLM_CONSOLE_UNLOCK_NAME    11 letters or digits (island name that
//                                                            shows the developer console)
struct Config {
    std::string adSdkKey;
    std::string rewardedAdUnitId;
    std::string storePageUrl;
    std::string privacyPolicyUrl;
    std::string consoleUnlockName;

    // Looks an environment variable up; nothing when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static std::optional<std::string> ProcessEnvironment(const char* name);

    // Reads the file, then applies the environment's overrides. A file that is missing or is not a
    // JSON object, or a setting that is neither in the file nor in the environment, throws
    // engine::Error naming the file and the key. A value of the wrong form is logged at error
    // level with what it should look like, and kept.
    static Config Load(const std::filesystem::path& file,
                       const Environment& environment = ProcessEnvironment);
};

}  // namespace engine
