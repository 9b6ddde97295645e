#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"
#include "tests/support/TempDir.h"

namespace {

using engine::AnalyticsParams;

// A file that can't be opened gives an empty list, just as an empty file does, so a test that
// needs the difference checks for existence first. The newline that ends the last line adds no
// empty entry.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(StandInAnalytics, WritesBothChannelsWithParametersInInsertionOrder) {
    support::TempDir dir{"platform"};
    engine::StandInPlatform platform({}, dir.path());

    // Keys deliberately out of alphabetical order, one of each value type.
    AnalyticsParams stage = {{"level_number", 1}, {"stage_name", "1"}, {"level_random", false}};
    // Added after the others, so it has to come out last. Sorted keys would also move level_random
    // ahead of stage_name, which the expected text would catch.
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
    // The platform is still alive and the last event came after the Flush, so a line has to reach
    // the disk as it is reported, without waiting for a flush or the destructor.
    EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl"), expected);
    // Index 1 is the engine channel's event, found here through the sdk channel's accessor: both
    // share this list.
    ASSERT_EQ(platform.analytics().records().size(), expected.size());
    EXPECT_EQ(platform.analytics().records()[1].dump(), expected[1]);
}

TEST(StandInAnalytics, AppendsToTheNamedFileAcrossRuns) {
    support::TempDir dir{"platform"};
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
    // One event from the first run and one flush from the second. Opening the file without
    // appending would leave 1.
    EXPECT_EQ(ReadLines(options.eventsFile).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "analytics.jsonl"));
}

TEST(StandInAnalytics, ParametersThatAreNotAMapAreReportedAndDropped) {
    engine::LogCapture log;
    engine::StandInPlatform platform({}, {});  // no data directory: memory only

    platform.analytics().ReportEvent("odd", AnalyticsParams::array({1, 2}));

    // The event itself is kept; only its parameters are replaced by an empty map.
    ASSERT_EQ(platform.analytics().records().size(), 1u);
    EXPECT_EQ(platform.analytics().records()[0].dump(), R"({"channel":"sdk","name":"odd","params":{}})");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"odd\": parameters must be a map"));
}

// The play data folder's events file moves aside when full: it never holds much more than the
// limit, one older generation is kept, and no record is lost from the newest file.
TEST(StandInAnalytics, TheDataFolderFileRotatesAtItsSizeLimit) {
    support::TempDir dir{"platform"};
    engine::PlatformOptions options;
    options.analyticsFileLimit = 1000;
    engine::StandInPlatform platform(options, dir.path());
    const auto file = dir.path() / "analytics.jsonl";
    const auto rotated = dir.path() / "analytics.1.jsonl";
    EXPECT_EQ(engine::StandInAnalytics::RotatedFile(file), rotated);
    for (int i = 0; i < 100; ++i) {
        // Ten lines of 66 bytes and six of 67 make 1062, so the first file reaches the limit at
        // the 16th event. Later files reach it with 15 lines, or 1005 bytes.
        platform.analytics().ReportEvent("stage_start", {{"stage_count", i}});
        ASSERT_LT(std::filesystem::file_size(file), 1000u + 100u) << "at most one line past the limit";
    }
    ASSERT_TRUE(std::filesystem::exists(rotated));
    EXPECT_LT(std::filesystem::file_size(rotated), 1100u);
    EXPECT_GE(std::filesystem::file_size(rotated), 1000u);
    // The two files hold the latest records without a gap: the rotated one ends where the new begins.
    const auto older = ReadLines(rotated);
    const auto newer = ReadLines(file);
    const auto last = nlohmann::json::parse(older.back())["params"]["stage_count"].get<int>();
    // A rotation on the very last event could leave the new file empty. Then 100 stands in for the
    // next count, which still demands that the rotated file ends at 99.
    const auto first =
        newer.empty() ? 100 : nlohmann::json::parse(newer.front())["params"]["stage_count"].get<int>();
    EXPECT_EQ(first, last + 1);
    EXPECT_EQ(newer.empty() ? last : nlohmann::json::parse(newer.back())["params"]["stage_count"].get<int>(),
              99);
}

// A file the options name is the run's record and is left whole.
TEST(StandInAnalytics, ANamedEventsFileIsNotRotated) {
    support::TempDir dir{"platform"};
    engine::PlatformOptions options;
    options.analyticsFileLimit = 200;
    options.eventsFile = dir.path() / "events.jsonl";
    engine::StandInPlatform platform(options, dir.path());
    for (int i = 0; i < 50; ++i) {
        platform.analytics().ReportEvent("stage_start", {{"stage_count", i}});
    }
    // Fifty lines come to 3340 bytes, far past the limit of 200, so a rotation would show as
    // missing lines here.
    EXPECT_EQ(ReadLines(options.eventsFile).size(), 50u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "events.1.jsonl"));
}

}  // namespace
