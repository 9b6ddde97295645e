#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "tests/support/Engine.h"

namespace Kesto::Ads {
namespace {

using Json = nlohmann::ordered_json;

// Each test gets its own fixture object, so the engine, its counters and the read position start
// afresh.
class AnalyticsEventsTest : public ::testing::Test {
protected:
    engine::Engine engine{support::BareConfig()};
    engine::StandInAnalytics& analytics() { return engine.platform().standIn()->analytics(); }
    engine::Prefs& prefs() { return engine.prefs(); }

    // The records written since the last call.
    std::vector<Json> Take() {
        const auto& all = analytics().records();
        std::vector<Json> taken(all.begin() + static_cast<long>(_seen), all.end());
        _seen = all.size();
        return taken;
    }
    // The one SDK record the last call wrote, its parameters.
    Json Params() {
        // Reading uses the record up: a second call with no event sent in between finds none and
        // fails. Tests that check several fields therefore keep the result in a variable.
        const auto records = Take();
        EXPECT_EQ(records.size(), 1u);
        // EXPECT_EQ lets the test carry on, so an empty list still gets here, where back() would
        // be undefined; a null value is returned instead.
        return records.empty() ? Json() : records.back()["params"];
    }

private:
    std::size_t _seen = 0;
};

// Turns a JSON value into the registry's word for its type. A whole number such as 4 gives "int",
// while 4.0 falls through to the library's own name, "number", and so does not match "int".
std::string JsonType(const Json& value) {
    if (value.is_boolean()) {
        return "bool";
    }
    if (value.is_number_integer()) {
        return "int";
    }
    if (value.is_string()) {
        return "string";
    }
    return value.type_name();
}

// Every event the game can send, sent once through its reporting function: each reaches its
// channels with exactly the registry's parameters, in the registry's order, of the registry's types.
TEST_F(AnalyticsEventsTest, EveryReportingFunctionSendsWhatTheRegistryLists) {
    // The names are the expected ones, not passed to the senders. "Win" and "Lose" share one
    // function: its second argument, 7 or 0, decides which name is sent.
    const std::vector<std::pair<std::string, std::function<void()>>> senders = {
        {"stage_start", [] { AnalyticsEvents::StageStart(0); }},
        {"stage_finish", [] { AnalyticsEvents::StageFinish(0, true); }},
        {"level_start", [] { AnalyticsEvents::LevelStart(); }},
        {"level_finish", [] { AnalyticsEvents::LevelFinish(2, false); }},
        {"video_ads_available",
         [] { AnalyticsEvents::VideoAdsAvailable("rewarded", "call_hp_upgrade", "not_available"); }},
        {"video_ads_started", [] { AnalyticsEvents::VideoAdsStarted("rewarded", "call_hp_upgrade"); }},
        {"video_ads_watch", [] { AnalyticsEvents::VideoAdsWatch("rewarded", "call_hp_upgrade", "watched"); }},
        {"rate_us", [] { AnalyticsEvents::RateUs(4); }},
        {"skin_unlock", [] { AnalyticsEvents::SkinUnlock(3); }},
        {"Win", [] { AnalyticsEvents::StageStatistics(12, 7); }},
        {"Lose", [] { AnalyticsEvents::StageStatistics(3, 0); }},
    };
    // Equal counts, together with the lookup of each name below, tie the two lists to each other:
    // an event added to the registry needs a line above.
    ASSERT_EQ(senders.size(), AnalyticsEventRegistry().size()) << "an event without a sender, or the reverse";
    for (const auto& [name, send] : senders) {
        SCOPED_TRACE(name);
        const AnalyticsEventDef* def = FindAnalyticsEvent(name);
        // Stops the test here, since def is dereferenced further down.
        ASSERT_NE(def, nullptr);
        send();
        const auto records = Take();
        std::vector<std::string> channels;
        for (const Json& record : records) {
            channels.push_back(record["channel"]);
            EXPECT_EQ(record["name"], name);
            const Json& params = record["params"];
            // The sizes must agree before the walk below, which moves through both lists in step
            // and would otherwise run past the end of the parameters.
            ASSERT_EQ(params.size(), def->params.size()) << params.dump();
            // ordered_json iterates in insertion order, so comparing key by key checks the order
            // in which the parameters were written, not just their presence.
            auto it = params.begin();
            for (const AnalyticsParamDef& param : def->params) {
                EXPECT_EQ(it.key(), param.name);
                EXPECT_EQ(JsonType(it.value()), param.type) << param.name;
                ++it;
            }
        }
        // The order counts too: an event for both channels must reach "sdk" first and "engine"
        // second.
        const std::vector<std::string> expected =
            def->channel == AnalyticsChannel::Both     ? std::vector<std::string>{"sdk", "engine"}
            : def->channel == AnalyticsChannel::Engine ? std::vector<std::string>{"engine"}
                                                       : std::vector<std::string>{"sdk"};
        EXPECT_EQ(channels, expected);
        if (records.size() == 2) {
            EXPECT_EQ(records[0]["params"], records[1]["params"]) << "both channels get the same parameters";
        }
    }
}

// docs/analytics.md carries the registry's table between its markers, word for word. Run the test
// with DRIFTHOLM_UPDATE_DOCS=1 to write the table there after changing the registry.
TEST(AnalyticsEventsDocs, TheDocsTableIsTheRegistry) {
    const std::string path = std::string(DRIFTHOLM_SOURCE_DIR) + "/docs/analytics.md";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    // The begin marker includes its line break and the end marker does not. The table thus starts
    // on the line after the first marker, and the line break before the second belongs to the
    // table.
    const std::string begin = "<!-- events table: begin -->\n";
    const std::string end = "<!-- events table: end -->";
    const auto from = doc.find(begin);
    const auto to = doc.find(end);
    ASSERT_NE(from, std::string::npos) << "no '" << begin << "' in " << path;
    ASSERT_NE(to, std::string::npos) << "no '" << end << "' in " << path;
    // The begin marker is 29 characters long, so with from at 100 and to at 400 the table is the
    // 271 characters from 129 on. The begin marker has to come first in the document.
    const std::string table = doc.substr(from + begin.size(), to - from - begin.size());
    const std::string expected = AnalyticsEventTable();
    // The variable only has to be set; its value is not looked at. A table that already matches is
    // not written again.
    if (table != expected && std::getenv("DRIFTHOLM_UPDATE_DOCS") != nullptr) {
        // Opening the file for writing empties it, which is why the text around the table comes
        // from doc, read in full beforehand.
        std::ofstream(path) << doc.substr(0, from + begin.size()) << expected << doc.substr(to);
        // Leaves the test as skipped, so the old table held in memory is not compared below.
        GTEST_SKIP() << "wrote the table into " << path;
    }
    EXPECT_EQ(table, expected) << "docs/analytics.md is out of date; the table should read:\n" << expected;
}

// Both counters are raised before the event is sent, so the very first stage reports 1 and not 0.
// The stage index 0 also becomes stage number 1.
TEST_F(AnalyticsEventsTest, AFreshInstallsFirstStage) {
    AnalyticsEvents::CountLevelStart();
    AnalyticsEvents::CountStageStart();
    AnalyticsEvents::StageStart(0);
    const Json params = Params();
    EXPECT_EQ(params["level_number"], 1);
    EXPECT_EQ(params["stage_number"], 1);
    EXPECT_EQ(params["stage_count"], 1);  // set to 1 when absent
    EXPECT_EQ(params["stage_name"], "1");
    EXPECT_EQ(params["level_loop"], 1);
    EXPECT_EQ(params["level_count"], 1);
    EXPECT_EQ(params["level_random"], false);
}

// The stage name is the all-time count as text, raised from 41 to 42, while the stage number comes
// from the argument: index 3 gives 4.
TEST_F(AnalyticsEventsTest, CountersRiseByOne) {
    prefs().SetInt("StageStartCountAllTime", 41);
    prefs().SetInt("LevelStartCountAllTime", 6);
    AnalyticsEvents::CountStageStart();
    AnalyticsEvents::CountLevelStart();
    EXPECT_EQ(prefs().GetInt("StageStartCountAllTime", 0), 42);
    EXPECT_EQ(prefs().GetInt("LevelStartCountAllTime", 0), 7);
    AnalyticsEvents::StageStart(3);
    const Json params = Params();
    EXPECT_EQ(params["stage_name"], "42");
    EXPECT_EQ(params["stage_number"], 4);
}

// The stored level counts from 0, and the loop is level / 5 + 1 in whole numbers: 4 gives 1, 5
// gives 2 and 10 gives 3.
TEST_F(AnalyticsEventsTest, TheLevelLoopGrowsEveryFiveLevels) {
    struct Case {
        int level, number, loop;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{4, 5, 1}, Case{5, 6, 2}, Case{9, 10, 2}, Case{10, 11, 3}}) {
        prefs().SetInt("Level", c.level);
        AnalyticsEvents::LevelStart();
        const auto records = Take();
        ASSERT_EQ(records.size(), 2u);  // the SDK and the engine service
        EXPECT_EQ(records[0]["params"]["level_number"], c.number) << "Level " << c.level;
        EXPECT_EQ(records[0]["params"]["level_loop"], c.loop) << "Level " << c.level;
    }
}

// The two finish events measure a loss differently: the stage reports 0, the level 2 x 25 = 50.
TEST_F(AnalyticsEventsTest, ALossInTheThirdStage) {
    AnalyticsEvents::StageFinish(2, false);
    const Json stage = Params();
    EXPECT_EQ(stage["result"], "lose");
    EXPECT_EQ(stage["progress"], 0);
    AnalyticsEvents::LevelFinish(2, false);
    const Json level = Params();
    EXPECT_EQ(level["result"], "lose");
    EXPECT_EQ(level["progress"], 50);  // stage index x 25
    AnalyticsEvents::LevelFinish(4, true);
    EXPECT_EQ(Params()["progress"], 100);
}

// Only exact halves go to the even neighbour: 1.5 and 2.5 both give 2, while 2.51 gives 3.
TEST_F(AnalyticsEventsTest, TimeIsWholeSecondsSinceTheSceneLoadedHalvesToEven) {
    struct Case {
        double seconds;
        int rounded;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2},
                          Case{2.51, 3}, Case{3.5, 4}, Case{61.49, 61}}) {
        EXPECT_EQ(AnalyticsEvents::RoundHalfToEven(c.seconds), c.rounded) << c.seconds;
    }
    // 12.5 is a tie on purpose: rounding halves up would report 13, so 12 shows that the event
    // uses the rounding tested above.
    engine.time().timeSinceLevelLoad = 12.5;
    AnalyticsEvents::StageFinish(0, true);
    EXPECT_EQ(Params()["time"], 12);
}

// The connection is looked up for each event as it is sent: the same engine reports true, then
// false once the device is offline.
TEST_F(AnalyticsEventsTest, AdvertEventsCarryTheConnection) {
    AnalyticsEvents::VideoAdsAvailable("rewarded", "call_building_unlock", "success");
    EXPECT_EQ(Params()["connection"], true);
    engine.platform().standIn()->device().SetOffline(true);
    AnalyticsEvents::VideoAdsAvailable("rewarded", "call_building_unlock", "not_available");
    const Json params = Params();
    EXPECT_EQ(params["connection"], false);
    EXPECT_EQ(params["placement"], "call_building_unlock");
    EXPECT_EQ(params["result"], "not_available");
}

TEST_F(AnalyticsEventsTest, SmallEventsAndTheFlush) {
    AnalyticsEvents::SkinUnlock(3);
    EXPECT_EQ(Params()["skin_name"], "color_3");
    AnalyticsEvents::StageStatistics(12, 7);
    AnalyticsEvents::StageStatistics(5, 0);
    AnalyticsEvents::Flush();
    // Nothing was taken since the skin event, so both statistics and the flush arrive together, in
    // the order of the calls.
    const auto records = Take();
    ASSERT_EQ(records.size(), 3u);
    // Comparing the dumped text fixes the order of the keys as well as their values.
    EXPECT_EQ(records[0].dump(), R"({"channel":"engine","name":"Win","params":{"Islands":12,"Units":7}})");
    EXPECT_EQ(records[1]["name"], "Lose");  // no unit left aboard
    // A flush leaves a record without a name or parameters, so code that reads records must not
    // expect them in each one.
    EXPECT_EQ(records[2].dump(), R"({"channel":"sdk","flush":true})");
}

}  // namespace
}  // namespace Kesto::Ads
