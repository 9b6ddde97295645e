/*
 * Builds the game's analytics events from stored counters, the scene clock and the callers'
 * arguments, and hands them to one or both analytics services. Each reporting function fills a
 * parameter map and passes it to Send, which picks the services by channel. Beside this stands a
 * hand-written registry that describes the same events for lookup and for the documentation table.
 * The senders do not read the registry, so a change to an event has to be made in both places. The
 * counting functions must run before the start events, which only read the counters.
 */
#include "game/Analytics/AnalyticsEvents.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"

namespace Kesto::Ads {

namespace {

// Keys in the persistent store. A renamed key would read as 0 until something writes it, so the
// reported numbers would start over.
constexpr const char* kLevel = "Level";
constexpr const char* kStageCount = "StageStartCountAllTime";
constexpr const char* kLevelCount = "LevelStartCountAllTime";

// The four parameters every advert event carries, in this order.
std::vector<AnalyticsParamDef> AdvertParams(const char* result) {
    // Only the result text differs between the three advert events; the other rows describe what
    // AdvertEventParams fills in, in the same order.
    return {{"ad_type", "string", "\"rewarded\""},
            {"placement", "string", "the placement name"},
            {"result", "string", result},
            {"connection", "bool", "the device has any network reachability"}};
}

// Definitions used by several events are made once here, so their type and description cannot
// drift apart between events. The order inside each list follows the order in which the matching
// function sets its parameters.
std::vector<AnalyticsEventDef> MakeRegistry() {
    const AnalyticsParamDef levelNumber{"level_number", "int", "\"Level\" + 1"};
    const AnalyticsParamDef stageCount{"stage_count", "int", "\"StageStartCountAllTime\""};
    const AnalyticsParamDef stageNumber{"stage_number", "int", "stage index + 1, 1 to 5"};
    const AnalyticsParamDef levelDiff{"level_diff", "string", "\"normal\""};
    const AnalyticsParamDef levelType{"level_type", "string", "\"normal\""};
    const AnalyticsParamDef stageName{"stage_name", "string", "\"StageStartCountAllTime\" as decimal text"};
    const AnalyticsParamDef levelRandom{"level_random", "bool", "false"};
    const AnalyticsParamDef levelLoop{"level_loop", "int", "\"Level\" / 5 + 1"};
    const AnalyticsParamDef levelCount{"level_count", "int", "\"LevelStartCountAllTime\""};
    const AnalyticsParamDef result{"result", "string", "\"win\" or \"lose\""};
    const AnalyticsParamDef time{"time", "int", "seconds since the scene loaded, rounded half to even"};
    const AnalyticsParamDef continued{"continue", "int", "0"};
    // These keys are capitalised, unlike the other events' keys, and must match the spelling in
    // StageStatistics.
    const std::vector<AnalyticsParamDef> statistics = {{"Islands", "int", "rafts of the player's ship"},
                                                       {"Units", "int", "units of the player's ship"}};
    return {
        {"stage_start",
         AnalyticsChannel::Sdk,
         "a stage starts, also when a revived player restarts it (after \"StageStartCountAllTime\" is "
         "raised)",
         {levelNumber, stageCount, stageNumber, levelDiff, levelType, stageName, levelRandom, levelLoop,
          levelCount}},
        {"stage_finish",
         AnalyticsChannel::Sdk,
         "the player leaves the score menu with the next-stage button",
         {levelNumber,
          stageNumber,
          stageCount,
          levelDiff,
          levelType,
          result,
          time,
          {"progress", "int", "100 for a win, 0 for a loss"},
          continued,
          stageName,
          levelRandom,
          levelLoop,
          levelCount}},
        {"level_start",
         AnalyticsChannel::Both,
         "a level starts from the start screen (after \"LevelStartCountAllTime\" is raised)",
         {levelNumber, levelCount, levelDiff, levelLoop, levelRandom, levelType}},
        {"level_finish",
         AnalyticsChannel::Sdk,
         "after the \"stage_finish\" of the fifth won stage (before \"Level\" is raised) or of a lost stage",
         {levelNumber,
          levelCount,
          levelDiff,
          levelType,
          result,
          time,
          {"progress", "int", "100 for a win, stage index x 25 for a loss"},
          continued}},
        {"video_ads_available", AnalyticsChannel::Sdk,
         "just before an offer asks for a rewarded advert; and when a waited-for advert has loaded",
         AdvertParams(
             "the unit's status, \"success\" or \"not_available\"; \"waited\" from the advert manager")},
        {"video_ads_started", AnalyticsChannel::Sdk, "right after a loaded advert is asked to show",
         AdvertParams("\"start\"")},
        {"video_ads_watch", AnalyticsChannel::Sdk,
         "an advert closes without failure, after the game's close and reward callbacks ran",
         AdvertParams("the advert status: \"watched\" or \"clicked\"")},
        {"rate_us",
         AnalyticsChannel::Both,
         "the player picks a score on the rate-us panel",
         {{"show_reason", "string", "\"new_player\""}, {"rate_result", "int", "the chosen score"}}},
        {"skin_unlock",
         AnalyticsChannel::Sdk,
         "a skin was unlocked by a rewarded advert",
         {{"skin_type", "string", "\"island_color\""},
          {"skin_name", "string", "\"color_N\" with the skin index N"},
          {"skin_rarity", "string", "\"common\""},
          {"unlock_type", "string", "\"soft_currency\""}}},
        {"Win", AnalyticsChannel::Engine,
         "the score menu fills its statistics at the end of a stage and the player's ship has a unit",
         statistics},
        {"Lose", AnalyticsChannel::Engine,
         "the score menu fills its statistics at the end of a stage and the player's ship has no unit",
         statistics},
    };
}

// Looked up on each use and not cached, so the functions follow whichever engine is current.
engine::Engine& Current() {
    return engine::Engine::Current();
}

// A missing key reads as 0, so a fresh store reports level number 1 and loop 1.
int GetInt(const char* key) {
    return Current().prefs().GetInt(key, 0);
}

}  // namespace

std::string_view AnalyticsChannelName(AnalyticsChannel channel) {
    switch (channel) {
        case AnalyticsChannel::Sdk:
            return "sdk";
        case AnalyticsChannel::Engine:
            return "engine";
        case AnalyticsChannel::Both:
            return "sdk, engine";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, which lets
    // the compiler warn when a new channel is not handled.
    return "sdk";
}

const std::vector<AnalyticsEventDef>& AnalyticsEventRegistry() {
    // Built on the first call and kept for the rest of the run, so the pointers that
    // FindAnalyticsEvent returns into it stay valid.
    static const std::vector<AnalyticsEventDef> registry = MakeRegistry();
    return registry;
}

// Compares the text exactly, including case: "Win" is found, "win" gives null. Callers must check
// for null before using the result.
const AnalyticsEventDef* FindAnalyticsEvent(std::string_view name) {
    for (const AnalyticsEventDef& def : AnalyticsEventRegistry()) {
        if (name == def.name) {
            return &def;
        }
    }
    return nullptr;
}

// Makes one Markdown row per event. Registry texts go in unescaped, so a pipe character in one of
// them would split its cell.
std::string AnalyticsEventTable() {
    std::string table =
        "| event | channel | sent when | parameters, in order (type: value) |\n"
        "|---|---|---|---|\n";
    for (const AnalyticsEventDef& def : AnalyticsEventRegistry()) {
        std::string params;
        for (const AnalyticsParamDef& param : def.params) {
            // The separator goes before each parameter but the first. It is an HTML break because
            // a real newline would end the table row.
            params += fmt::format("{}`{}` ({}: {})", params.empty() ? "" : "<br>", param.name, param.type,
                                  param.value);
        }
        table += fmt::format("| `{}` | {} | {} | {} |\n", def.name, AnalyticsChannelName(def.channel),
                             def.when, params);
    }
    return table;
}

// --- derived values ---

int AnalyticsEvents::LevelNumber() {
    return GetInt(kLevel) + 1;
}

int AnalyticsEvents::LevelLoop() {
    // Integer division groups the levels in fives: stored levels 0 to 4 give loop 1, and 5 to 9
    // give loop 2.
    return GetInt(kLevel) / 5 + 1;
}

// Splits the value into its floor and the rest, rounds to the nearest, then corrects exact halves.
// 2.5 first becomes 3 and is put back to 2 because 2 is even; 3.5 becomes 4 and stays, because 3
// is odd. The result must fit an int.
int AnalyticsEvents::RoundHalfToEven(double seconds) {
    const double floor = std::floor(seconds);
    const double rest = seconds - floor;
    double rounded = rest < 0.5 ? floor : floor + 1.0;
    // The exact comparison works because 0.5 has an exact binary form; a rest just above or below
    // it has already been rounded the right way.
    if (rest == 0.5 && std::fmod(floor, 2.0) == 0.0) {
        rounded = floor;  // a half goes to the even neighbour
    }
    return static_cast<int>(rounded);
}

int AnalyticsEvents::TimeValue() {
    return RoundHalfToEven(Current().time().timeSinceLevelLoad);
}

bool AnalyticsEvents::Connection() {
    return Current().platform().device().isConnected();
}

// --- counters ---

void AnalyticsEvents::CountStageStart() {
    engine::Prefs& prefs = Current().prefs();
    // Both branches lead to the same rule: the first call stores 1 and each later call adds one.
    prefs.SetInt(kStageCount, prefs.HasKey(kStageCount) ? prefs.GetInt(kStageCount, 0) + 1 : 1);
}

void AnalyticsEvents::CountLevelStart() {
    engine::Prefs& prefs = Current().prefs();
    // The default of 0 makes the first level start count as 1. Called after LevelStart instead of
    // before it, the event would carry the previous count.
    prefs.SetInt(kLevelCount, prefs.GetInt(kLevelCount, 0) + 1);
}

// --- events ---

void AnalyticsEvents::StageStart(int stageIndex) {
    // Read once, so that the number and its text form agree: a count of 12 goes out as stage_count
    // 12 and stage_name "12".
    const int stageCount = GetInt(kStageCount);
    engine::AnalyticsParams params;
    params["level_number"] = LevelNumber();
    params["stage_count"] = stageCount;
    // The caller passes a zero-based index; the event counts from one, so index 0 is reported as
    // stage 1.
    params["stage_number"] = stageIndex + 1;
    params["level_diff"] = "normal";
    params["level_type"] = "normal";
    params["stage_name"] = std::to_string(stageCount);
    params["level_random"] = false;
    params["level_loop"] = LevelLoop();
    params["level_count"] = GetInt(kLevelCount);
    Send(AnalyticsChannel::Sdk, "stage_start", params);
}

// Reads the counters without raising them, so a finish carries the same stage_count as its start
// as long as CountStageStart has not run in between.
void AnalyticsEvents::StageFinish(int stageIndex, bool win) {
    const int stageCount = GetInt(kStageCount);
    engine::AnalyticsParams params;
    params["level_number"] = LevelNumber();
    params["stage_number"] = stageIndex + 1;
    params["stage_count"] = stageCount;
    params["level_diff"] = "normal";
    params["level_type"] = "normal";
    params["result"] = win ? "win" : "lose";
    params["time"] = TimeValue();
    // All or nothing for a single stage; LevelFinish gives partial progress for a loss.
    params["progress"] = win ? 100 : 0;
    params["continue"] = 0;
    params["stage_name"] = std::to_string(stageCount);
    params["level_random"] = false;
    params["level_loop"] = LevelLoop();
    params["level_count"] = GetInt(kLevelCount);
    Send(AnalyticsChannel::Sdk, "stage_finish", params);
}

void AnalyticsEvents::LevelStart() {
    engine::AnalyticsParams params;
    params["level_number"] = LevelNumber();
    params["level_count"] = GetInt(kLevelCount);
    params["level_diff"] = "normal";
    params["level_loop"] = LevelLoop();
    params["level_random"] = false;
    params["level_type"] = "normal";
    Send(AnalyticsChannel::Both, "level_start", params);
}

// Must be sent while "Level" still holds the finished level. With 2 stored it reports level 3;
// after the raise it would report 4, and every fifth level would also fall into the next loop.
void AnalyticsEvents::LevelFinish(int stageIndex, bool win) {
    engine::AnalyticsParams params;
    params["level_number"] = LevelNumber();
    params["level_count"] = GetInt(kLevelCount);
    params["level_diff"] = "normal";
    params["level_type"] = "normal";
    params["result"] = win ? "win" : "lose";
    params["time"] = TimeValue();
    // A loss counts 25 for each stage before the lost one: index 0 gives 0, index 1 gives 25 and
    // index 3 gives 75.
    params["progress"] = win ? 100 : stageIndex * 25;
    params["continue"] = 0;
    Send(AnalyticsChannel::Sdk, "level_finish", params);
}

namespace {

// Shared by the three advert events so that each carries the same four keys. The connection is
// sampled when the event is built, not when the advert was requested, so it can differ between
// events of one advert.
engine::AnalyticsParams AdvertEventParams(const std::string& adType, const std::string& placement,
                                          const std::string& result) {
    engine::AnalyticsParams params;
    params["ad_type"] = adType;
    params["placement"] = placement;
    params["result"] = result;
    params["connection"] = AnalyticsEvents::Connection();
    return params;
}

}  // namespace

// The result is passed on unchecked: an offer gives the unit's status, while the advert manager
// gives "waited" once a load it waited for arrives.
void AnalyticsEvents::VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                        const std::string& result) {
    Send(AnalyticsChannel::Sdk, "video_ads_available", AdvertEventParams(adType, placement, result));
}

// Sent when the show is requested, before the SDK confirms that the advert is on screen, so a
// display failure can still follow.
void AnalyticsEvents::VideoAdsStarted(const std::string& adType, const std::string& placement) {
    Send(AnalyticsChannel::Sdk, "video_ads_started", AdvertEventParams(adType, placement, "start"));
}

// The advert manager turns "rewarded" into "watched" before calling this and returns earlier on a
// failure, so a failed advert leaves a started event with no watch event.
void AnalyticsEvents::VideoAdsWatch(const std::string& adType, const std::string& placement,
                                    const std::string& result) {
    Send(AnalyticsChannel::Sdk, "video_ads_watch", AdvertEventParams(adType, placement, result));
}

// The score is sent as given; no range is enforced here.
void AnalyticsEvents::RateUs(int rateResult) {
    engine::AnalyticsParams params;
    params["show_reason"] = "new_player";
    params["rate_result"] = rateResult;
    Send(AnalyticsChannel::Both, "rate_us", params);
}

void AnalyticsEvents::SkinUnlock(int skinIndex) {
    engine::AnalyticsParams params;
    params["skin_type"] = "island_color";
    // The index goes into the name as it is, without adding one: skin 3 becomes "color_3".
    params["skin_name"] = fmt::format("color_{}", skinIndex);
    params["skin_rarity"] = "common";
    params["unlock_type"] = "soft_currency";
    Send(AnalyticsChannel::Sdk, "skin_unlock", params);
}

void AnalyticsEvents::StageStatistics(int islands, int units) {
    engine::AnalyticsParams params;
    params["Islands"] = islands;
    params["Units"] = units;
    // The unit count alone decides the event name: one unit left is a "Win", none is a "Lose",
    // whatever the number of islands.
    Send(AnalyticsChannel::Engine, units > 0 ? "Win" : "Lose", params);
}

void AnalyticsEvents::Flush() {
    // Reaches only the analytics SDK; events sent to the engine's own service are not affected.
    Current().platform().analytics().Flush();
}

// Every event leaves through here. The name is not checked against the registry, so a misspelt one
// would still be sent.
void AnalyticsEvents::Send(AnalyticsChannel channel, const std::string& name,
                           const engine::AnalyticsParams& params) {
    engine::Platform& platform = Current().platform();
    // Two exclusions cover three channels: Sdk passes only this test, Engine only the next one,
    // and Both passes the two of them.
    if (channel != AnalyticsChannel::Engine) {
        platform.analytics().ReportEvent(name, params);
    }
    if (channel != AnalyticsChannel::Sdk) {
        platform.engineAnalytics().CustomEvent(name, params);
    }
}

}  // namespace Kesto::Ads
