// Rewarded adverts through the harness: the `adverts` developer scene's two offers, the advert
// stand-in's modes and the script's `ad` commands, read back through the dumps and the events file.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

constexpr const char* Revive = "click Canvas/Adverts/Revive\n";
constexpr const char* Skin = "click Canvas/Adverts/Skin\n";
constexpr const char* RevivePaid = "AdTest_revive_player_by_ad";
constexpr const char* SkinPaid = "AdTest_unlock_skin_ads";

struct AdvertRun {
    e2e::Result result;
    std::vector<json> dumps;
    std::vector<std::string> funnel;  // "event:placement:result" from the events file
};

AdvertRun Adverts(const std::string& script, const std::string& options, const TempDir& dir) {
    const auto events = dir.path() / "events.jsonl";
    AdvertRun run;
    run.result = Sim(script, dir, "--scene adverts --events " + Quote(events.string()) + " " + options);
    run.dumps = run.result.Dumps();
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        const json record = json::parse(line);
        if (record.contains("name")) {
            const json& p = record["params"];
            run.funnel.push_back(record["name"].get<std::string>() + ":" + p["placement"].get<std::string>() +
                                 ":" + p["result"].get<std::string>());
        }
    }
    return run;
}

int Paid(const json& dump, const char* key) {
    return dump["prefs"].value(key, 0);
}

// With every display failing, an advert pays nothing, leaves no waiting screen behind and blocks
// nothing: game time runs on, the offers stay pressable, and a later try fails the same honest way.
TEST(AdvertsEndToEnd, AFailedAdvertPaysNothingAndBlocksNothing) {
    TempDir dir;
    const std::string script = std::string("wait 1.5\n") + Revive +
                               "frames 2\ndump\n" +         // loaded: shown, fails
                               Skin + "frames 1\ndump\n" +  // the next advert is still loading: wait
                               "wait 1.2\ndump\n" +         // it loads, shows, fails
                               "wait 5\n" + Revive + "frames 2\nwait 5\ndump\n";
    const AdvertRun run = Adverts(script, "--ads fail", dir);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_EQ(run.dumps.size(), 4u);
    const json& failed = run.dumps[0];
    EXPECT_EQ(failed["adStatus"], "fail");
    EXPECT_EQ(failed["adWaiting"], false);
    const json& waiting = run.dumps[1];
    EXPECT_EQ(waiting["adWaiting"], true) << "the waiting screen is up while the advert loads";
    for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
        EXPECT_EQ(run.dumps[i]["adStatus"], "fail");
        EXPECT_EQ(run.dumps[i]["adWaiting"], false);
    }
    for (const json& dump : run.dumps) {
        EXPECT_EQ(Paid(dump, RevivePaid), 0);
        EXPECT_EQ(Paid(dump, SkinPaid), 0);
        EXPECT_EQ(dump["timeScale"], 1.0);
    }
    EXPECT_GT(run.dumps[3]["time"].get<double>(), 12.7) << "the game ran on the whole time";
    EXPECT_EQ(run.funnel, (std::vector<std::string>{
                              "video_ads_available:revive_player_by_ad:success",
                              "video_ads_started:revive_player_by_ad:start",
                              "video_ads_available:unlock_skin_ads:waited",
                              "video_ads_started:unlock_skin_ads:start",
                              "video_ads_available:revive_player_by_ad:success",
                              "video_ads_started:revive_player_by_ad:start",
                          }))
        << "no advert was watched";
}

// The same offers when adverts fill: each pays once, after its three seconds on screen; a failed
// skin advert (the script fails it) pays neither then nor when the revive advert closes later.
TEST(AdvertsEndToEnd, FilledAdvertsPayOnceAndAFailedOneNever) {
    TempDir dir;
    const std::string script = std::string("wait 1.5\n") + Skin + "frames 2\nad fail\nframes 1\ndump\n" +
                               "wait 1.2\n" + Revive + "frames 2\ndump\nwait 3.1\ndump\n";
    const AdvertRun run = Adverts(script, "", dir);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["adStatus"], "fail");
    EXPECT_EQ(run.dumps[1]["adStatus"], "watched");  // on screen
    EXPECT_EQ(Paid(run.dumps[1], RevivePaid), 0);
    EXPECT_EQ(Paid(run.dumps[2], RevivePaid), 1);  // closed by itself, paid
    EXPECT_EQ(Paid(run.dumps[2], SkinPaid), 0);
    EXPECT_EQ(run.funnel.back(), "video_ads_watch:revive_player_by_ad:watched");
}

// The script takes an advert over with an `ad` command: it stays on screen until the script ends it.
TEST(AdvertsEndToEnd, TheScriptDrivesTheAdvertOnScreen) {
    TempDir dir;
    const std::string script = std::string("wait 1.5\n") + Revive + "frames 2\nad click\nwait 10\ndump\n" +
                               "ad close\nframes 1\ndump\n" + "wait 1.2\n" + Skin +
                               "frames 2\nad finish\ndump\n";
    const AdvertRun run = Adverts(script, "", dir);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["adStatus"], "clicked");
    EXPECT_EQ(Paid(run.dumps[0], RevivePaid), 0) << "still on screen after ten seconds";
    EXPECT_EQ(Paid(run.dumps[1], RevivePaid), 1);
    EXPECT_EQ(Paid(run.dumps[2], SkinPaid), 1);
    const std::vector<std::string> watched(run.funnel.end() - 1, run.funnel.end());
    EXPECT_EQ(watched[0], "video_ads_watch:unlock_skin_ads:watched");
    EXPECT_NE(std::find(run.funnel.begin(), run.funnel.end(), "video_ads_watch:revive_player_by_ad:clicked"),
              run.funnel.end());
}

// Adverts that never load, no network, and a player who gives up waiting: the waiting screen goes
// (or never comes), nothing is paid, and the offer can be pressed again.
TEST(AdvertsEndToEnd, NoAdvertNoWait) {
    struct Case {
        const char* name;
        const char* options;
        const char* between;  // script lines after the press
        bool waitedAtFirst;
    };
    for (const Case& c :
         {Case{"nofill", "--ads nofill", "wait 1.2\n", true}, Case{"offline", "--offline", "", false},
          Case{"given up", "", "click Canvas/AdLoading/Close\n", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string script = std::string("frames 1\n") + Revive + "dump\n" + c.between +
                                   "frames 1\ndump\n" + Revive + "wait 0.2\ndump\n";
        const AdvertRun run = Adverts(script, c.options, dir);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        ASSERT_EQ(run.dumps.size(), 3u);
        EXPECT_EQ(run.dumps[0]["adWaiting"], c.waitedAtFirst);
        EXPECT_EQ(run.dumps[1]["adWaiting"], false);
        for (const json& dump : run.dumps) {
            EXPECT_EQ(Paid(dump, RevivePaid), 0);
        }
        for (const std::string& event : run.funnel) {
            EXPECT_EQ(event.rfind("video_ads_watch", 0), std::string::npos) << event;
        }
    }
}

// The whole game from the boot scene starts the advert SDK; `show.merd` opens its test page.
TEST(AdvertsEndToEnd, TheBootStartsTheSdkAndTheConsoleOpensItsTestPage) {
    TempDir dir;
    const auto log = dir.path() / "run.log";
    const auto result =
        Sim("dump\nwait 1.5\nconsole show.merd\ndump\n", dir, "--ads fail --log " + Quote(log.string()));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(dumps[0]["adStatus"].is_null()) << "no advert yet";
    EXPECT_EQ(dumps[0]["adWaiting"], false);
    EXPECT_TRUE(dumps[1]["adStatus"].is_null());
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Advert SDK initialised"), std::string::npos) << text;
    EXPECT_NE(text.find("Load:"), std::string::npos) << "the first advert was asked for and loaded";
    EXPECT_NE(text.find("Show MediationDebugger"), std::string::npos);
    EXPECT_NE(text.find("Ad mediation test page opened"), std::string::npos);
}

}  // namespace
