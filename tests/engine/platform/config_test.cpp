/*
 * Checks how settings are read from a JSON file and overlaid with environment variables, and how
 * the outcome reaches the platform. The environment is passed in as a function, so the tests feed
 * it a map and never change the real variables. Two kinds of trouble are kept apart: a missing
 * file or setting throws, while a value of the wrong form is logged and kept. The form is judged
 * on the final value, after the overrides.
 */
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/Config.h"
#include "engine/platform/StandIns.h"
#include "tests/support/Errors.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Config;

// The returned function owns its map, so it can outlive the argument. A name that isn't in the map
// gives nullopt, which leaves the file's value in force.
Config::Environment FakeEnvironment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// Keeps variables set on the machine that runs the tests from hiding what the file says.
const Config::Environment kNoEnvironment = FakeEnvironment({});

TEST(Config, TheShippedSettingsLoadAndAreWellFormed) {
    engine::LogCapture log;
    const Config config =
        Config::Load(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content/config.json", kNoEnvironment);
    EXPECT_EQ(config.adSdkKey.size(), 86u);
    EXPECT_EQ(config.rewardedAdUnitId.size(), 16u);
    EXPECT_EQ(config.consoleUnlockName.size(), 11u);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with the prefix.
    EXPECT_EQ(config.storePageUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(config.privacyPolicyUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

class ConfigFileTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it. A second Write replaces the first, as opening truncates the file.
    void Write(const std::string& text) { std::ofstream(file) << text; }

    // Has to stay above file, whose initialiser uses it: members are built in the order they are
    // declared.
    support::TempDir dir{"platform"};
    std::filesystem::path file = dir.path() / "config.json";
};

TEST_F(ConfigFileTest, EnvironmentVariablesOverrideTheFile) {
    Write(R"({"adSdkKey": "from-file", "rewardedAdUnitId": "0123456789abcdef",
              "storePageUrl": "https://store.example.com/x", "privacyPolicyUrl": "https://example.com/p",
              "consoleUnlockName": "abcdefghijk"})");
    engine::LogCapture log;
    const Config config =
        Config::Load(file, FakeEnvironment({{"DRIFTHOLM_AD_SDK_KEY", std::string(86, 'K')},
                                            {"DRIFTHOLM_CONSOLE_UNLOCK_NAME", "Secret12345"},
                                            {"DRIFTHOLM_STORE_PAGE_URL", "https://a.example.org"},
                                            {"DRIFTHOLM_PRIVACY_POLICY_URL", "http://b.example.org"},
                                            {"DRIFTHOLM_REWARDED_AD_UNIT_ID", "fedcba9876543210"}}));
    EXPECT_EQ(config.adSdkKey, std::string(86, 'K'));
    EXPECT_EQ(config.rewardedAdUnitId, "fedcba9876543210");
    EXPECT_EQ(config.storePageUrl, "https://a.example.org");
    EXPECT_EQ(config.privacyPolicyUrl, "http://b.example.org");
    EXPECT_EQ(config.consoleUnlockName, "Secret12345");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);  // the file's short key was overridden

    // With only one variable set, the other settings come from the file again, including the
    // 9-character key. That is logged as an error, so the count of 0 has to be checked before this
    // load.
    const Config partly =
        Config::Load(file, FakeEnvironment({{"DRIFTHOLM_REWARDED_AD_UNIT_ID", "00000000000000ff"}}));
    EXPECT_EQ(partly.rewardedAdUnitId, "00000000000000ff");
    EXPECT_EQ(partly.consoleUnlockName, "abcdefghijk");
}

TEST_F(ConfigFileTest, MalformedValuesAreReportedWithTheirExpectedForm) {
    // Two values have the right length and still fail: the unit id has 16 digits but in upper
    // case, and the unlock name has 11 characters but two are spaces. The privacy address is well
    // formed, which is why four errors are expected and not five.
    Write(R"({"adSdkKey": "short", "rewardedAdUnitId": "0123456789ABCDEF",
              "storePageUrl": "store page", "privacyPolicyUrl": "https://example.com/p",
              "consoleUnlockName": "abc def ghi"})");
    engine::LogCapture log;
    const Config config = Config::Load(file, kNoEnvironment);
    EXPECT_EQ(config.adSdkKey, "short");  // kept: the game runs on, the log says what to fix
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"adSdkKey\" in "));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "should be 86 characters"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "should be 16 lower-case hexadecimal digits"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "should be an http:// or https:// address"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "should be 11 letters or digits"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 4u);
}

TEST_F(ConfigFileTest, AMissingFileOrSettingIsASetupError) {
    EXPECT_THROW(Config::Load(dir.path() / "absent.json", kNoEnvironment), engine::Error);
    // Valid JSON, but a list has no named settings to read.
    Write("[1, 2]");
    EXPECT_THROW(Config::Load(file, kNoEnvironment), engine::Error);
    // The key that is present is malformed too, yet the missing setting is what ends the load. The
    // message names both places where it can be set.
    Write(R"({"adSdkKey": "k"})");
    EXPECT_THAT([&] { Config::Load(file, kNoEnvironment); },
                support::ThrowsError("\"rewardedAdUnitId\" is missing or not a string (set it there or "
                                     "in DRIFTHOLM_REWARDED_AD_UNIT_ID)"));
}

TEST(ConfigPlatform, ThePlatformHandsTheSettingsOn) {
    engine::PlatformOptions options;
    options.config.rewardedAdUnitId = "0123456789abcdef";
    engine::StandInPlatform platform(options, {});
    const engine::Platform& base = platform;
    EXPECT_EQ(base.config().rewardedAdUnitId, "0123456789abcdef");
}

}  // namespace
