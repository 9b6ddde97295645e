#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

namespace {

using engine::AnalyticsParams;

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(StandInAnalytics, WritesBothChannelsWithParametersInInsertionOrder) {
    TempDir dir;
    engine::StandInPlatform platform({}, dir.path());

    // Keys deliberately out of alphabetical order, one of each value type.
    AnalyticsParams stage = {{"level_number", 1}, {"stage_name", "1"}, {"level_random", false}};
    stage["time"] = 2.5;
    platform.analytics().ReportEvent("stage_start", stage);
    platform.engineAnalytics().CustomEvent("Win", {{"Islands", 12}, {"Units", 7}});
    platform.analytics().Flush();
    platform.analytics().ReportEvent("empty", {});

    const std::vector<std::string> expected = {
        R"({"channel":"sdk","name":"stage_start","params":{"level_number":1,"stage_name":"1","level_random":false,"time":2.5}})",
        R"({"channel":"engine","name":"Win","params":{"Islands":12,"Units":7}})",
        R"({"channel":"sdk","flush":true})",
        R"({"channel":"sdk","name":"empty","params":{}})",
    };
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl"), expected);
    ASSERT_EQ(platform.analytics().records().size(), expected.size());
    EXPECT_EQ(platform.analytics().records()[1].dump(), expected[1]);
}

TEST(StandInAnalytics, AppendsToTheNamedFileAcrossRuns) {
    TempDir dir;
    engine::PlatformOptions options;
    options.eventsFile = dir.path() / "runs" / "events.jsonl";  // folder made at start
    {
        engine::StandInPlatform first(options, dir.path());
        first.analytics().ReportEvent("a", {{"n", 1}});
    }
    {
        engine::StandInPlatform second(options, dir.path());
        second.analytics().Flush();
    }
    EXPECT_EQ(ReadLines(options.eventsFile).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "analytics.jsonl"));
}

TEST(StandInAnalytics, ParametersThatAreNotAMapAreReportedAndDropped) {
    engine::LogCapture log;
    engine::StandInPlatform platform({}, {});  // no data directory: memory only

    platform.analytics().ReportEvent("odd", AnalyticsParams::array({1, 2}));

    ASSERT_EQ(platform.analytics().records().size(), 1u);
    EXPECT_EQ(platform.analytics().records()[0].dump(), R"({"channel":"sdk","name":"odd","params":{}})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"odd\": parameters must be a map"));
}

}  // namespace
