/*
 * Builds StandInPlatform from the options and the data directory, settles where analytics events
 * are written, and forwards each Tick to the services that need it.
 */
#include "engine/platform/Platform.h"

#include "engine/platform/StandIns.h"

namespace engine {

namespace {

std::filesystem::path EventsFile(const PlatformOptions& options, const std::filesystem::path& dataDir) {
    if (!options.eventsFile.empty()) {
        return options.eventsFile;
    }
    // Without a data directory (an engine living in memory only) the events stay in memory too.
    return dataDir.empty() ? std::filesystem::path() : dataDir / "analytics.jsonl";
}

}  // namespace

// An events file named in the options gets a limit of 0; otherwise analyticsFileLimit applies.
// Members are initialised in the class's declaration order, not the order written here, which
// matters when changing what _ads receives.
StandInPlatform::StandInPlatform(const PlatformOptions& options, const std::filesystem::path& dataDir)
    : _config(options.config),
      _analytics(EventsFile(options, dataDir), options.eventsFile.empty() ? options.analyticsFileLimit : 0),
      _device(options),
      _haptics(options.hapticsSupported),
      _ads(options, _device) {}

// _device moves on before _ads, which was constructed with it.
void StandInPlatform::Tick(float unscaledDelta) {
    _device.Advance(unscaledDelta);
    _review.Tick();
    _social.Tick();
    _ads.Tick(unscaledDelta);
}

std::unique_ptr<Platform> CreateStandInPlatform(const PlatformOptions& options,
                                                const std::filesystem::path& dataDir) {
    return std::make_unique<StandInPlatform>(options, dataDir);
}

}  // namespace engine
