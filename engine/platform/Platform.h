#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Config.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Device.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Review.h"
#include "engine/platform/Social.h"

namespace engine {

class StandInPlatform;

// How the stand-ins for the outside services behave in this run (from the command line).
struct PlatformOptions {
    std::string language = "English";  // device language (a platform language name)
    bool offline = false;              // network reachability; offline also makes advert loads fail
    std::filesystem::path eventsFile;  // analytics JSON lines; empty: <data dir>/analytics.jsonl
    // <data dir>/analytics.jsonl moves aside to analytics.1.jsonl when it reaches this many bytes
    // (one older generation is kept), so a game played for months keeps at most twice this on disk.
    // An events file named by the options is left to grow: a run reads it whole.
    std::uintmax_t analyticsFileLimit = 4u * 1024u * 1024u;
    std::string adsMode = "fill";  // "fill", "nofill" (loads fail) or "fail" (loads, fails to display)
    float adLoadSeconds = 1.0f;    // unscaled seconds an advert takes to load
    float adShowSeconds = 5.0f;    // an advert on screen closes itself, rewarded, after this; 0: never
    bool hapticsSupported = true;
    // Virtual wall clock: when set, local date-time starts here ("YYYY-MM-DD HH:MM:SS") and
    // advances with unscaled game time, so that runs repeat exactly.
    bool virtualClock = false;
    std::string clockStart = "2026-01-01 12:00:00";
    Config config;  // the deployment's settings (content/config.json), handed to the game as is
};

// The outside services the game calls, each behind an interface. One Platform lives as long as
// the engine; the services it returns live as long as it. Every service callback reaches the game
// on the main thread, either inside the call that caused it or from Tick().
struct Platform {
    virtual ~Platform() = default;

    virtual const Config& config() const = 0;
    virtual AnalyticsSdk& analytics() = 0;
    virtual EngineAnalytics& engineAnalytics() = 0;
    virtual Device& device() = 0;
    virtual DebugConsole& console() = 0;
    virtual Haptics& haptics() = 0;
    virtual ReviewService& review() = 0;
    virtual SocialSdk& social() = 0;
    virtual AdMediation& ads() = 0;

    // Called once per frame with the unscaled frame time (advances the virtual clock, delivers the
    // services' pending callbacks, runs the advert timers).
    virtual void Tick(float unscaledDelta) = 0;

    // The local stand-ins with their controls for tests and the harness (engine/platform/StandIns.h);
    // null for a backend that talks to real services.
    virtual StandInPlatform* standIn() { return nullptr; }
};

// The platform of every desktop and headless run: local stand-ins for all services. Throws
// engine::Error for an unknown ads mode or an unreadable clock start.
std::unique_ptr<Platform> CreateStandInPlatform(const PlatformOptions& options,
                                                const std::filesystem::path& dataDir);

}  // namespace engine
