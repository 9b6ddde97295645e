#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Analytics.h"

namespace Kesto::Ads {

// Where an event goes: the analytics SDK, the engine's own analytics service, or both (the same
// name and parameters to each).
enum class AnalyticsChannel { Sdk, Engine, Both };

std::string_view AnalyticsChannelName(AnalyticsChannel channel);  // "sdk", "engine", "sdk, engine"

// One parameter of an event as the dashboards receive it: its key, its JSON type ("int", "string"
// or "bool") and where its value comes from.
struct AnalyticsParamDef {
    const char* name;
    const char* type;
    const char* value;
};

// One event the game reports: its name, its channel, the moment it is sent and its parameters in
// the order they are added.
struct AnalyticsEventDef {
    const char* name;
    AnalyticsChannel channel;
    const char* when;
    std::vector<AnalyticsParamDef> params;
};

// Every event the game reports, in the order docs/analytics.md lists them. The reporting functions
// below send exactly these (a test holds them to it, and the docs table to this list).
const std::vector<AnalyticsEventDef>& AnalyticsEventRegistry();
const AnalyticsEventDef* FindAnalyticsEvent(std::string_view name);

// The events table of docs/analytics.md, made from the registry.
std::string AnalyticsEventTable();

// The game's analytics events, one function per event, with the parameters built from the store
// and the clock of the running engine. Nothing is queued or retried here: delivery is the
// services' business.
//
// Store keys read (all ints, default 0): "Level" (index of the current level), "StageStartCountAllTime"
// and "LevelStartCountAllTime" (raised by CountStageStart / CountLevelStart before the start events).
class AnalyticsEvents {
public:
    // --- progression ---
    // "stage_start": a stage starts (also a revived player's restart of the same stage).
    static void StageStart(int stageIndex);
    // "stage_finish": the player leaves the score menu for the next stage; win unless it lost.
    static void StageFinish(int stageIndex, bool win);
    // "level_start": a level starts from the start screen (both channels).
    static void LevelStart();
    // "level_finish": after the fifth won stage's "stage_finish" (before "Level" is raised), or
    // after a lost stage's.
    static void LevelFinish(int stageIndex, bool win);

    // --- the advert funnel (all four parameters always present) ---
    static void VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                  const std::string& result);
    static void VideoAdsStarted(const std::string& adType, const std::string& placement);
    static void VideoAdsWatch(const std::string& adType, const std::string& placement,
                              const std::string& result);

    // --- the rest ---
    // "rate_us": the player picked a score on the rate-us panel (both channels).
    static void RateUs(int rateResult);
    // "skin_unlock": a skin was unlocked by a rewarded advert.
    static void SkinUnlock(int skinIndex);
    // "Win" / "Lose" (engine service): the score menu fills its statistics at the end of a stage;
    // "Win" when the player's ship still has a unit.
    static void StageStatistics(int islands, int units);

    // Pushes the analytics SDK's event buffer out.
    static void Flush();

    // The store's counters, raised before the start events read them.
    static void CountStageStart();  // "StageStartCountAllTime": 1 when absent, otherwise + 1
    static void CountLevelStart();  // "LevelStartCountAllTime" + 1

    // Derived values.
    static int LevelNumber();  // "Level" + 1
    static int LevelLoop();    // "Level" / 5 + 1
    // Seconds since the scene was loaded, to the nearest whole second, halves to even.
    static int TimeValue();
    static int RoundHalfToEven(double seconds);
    static bool Connection();  // the device has any network reachability

private:
    static void Send(AnalyticsChannel channel, const std::string& name,
                     const engine::AnalyticsParams& params);
};

}  // namespace Kesto::Ads
