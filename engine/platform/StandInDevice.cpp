/*
 * Answers the game's questions about the device from the run's options and the system clock. With
 * the virtual clock on, Now() and millisecond() both derive from the start time and the seconds
 * fed to Advance, so the same frame times give the same date-times. Requests that would leave the
 * game, opening a link or quitting, are only logged and recorded.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page hands the player the file's bytes as a download (scripts/web/pre.js); false when the
// file cannot be read from the page's file system.
// clang-format off
EM_JS(int, DriftholmOfferFile, (const char* path), {
    if (!Module['driftholmOfferFile']) return 0;
    return Module['driftholmOfferFile'](UTF8ToString(path)) ? 1 : 0;
});
// clang-format on
#endif

namespace engine {

namespace {

std::chrono::system_clock::duration SinceEpochNow() {
    return std::chrono::system_clock::now().time_since_epoch();
}

}  // namespace

// The clock start is parsed only when the virtual clock is on; otherwise its text is not looked
// at.
StandInDevice::StandInDevice(const PlatformOptions& options)
    : _language(options.language), _offline(options.offline), _virtualClock(options.virtualClock) {
    if (_virtualClock) {
        std::string error;
        const auto start = DateTime::Parse(options.clockStart, &error);
        if (!start) {
            throw Error("Clock start: " + error);
        }
        _clockStart = *start;
    }
}

Reachability StandInDevice::reachability() const {
    return _offline ? Reachability::NotReachable : Reachability::ViaLocalAreaNetwork;
}

DateTime StandInDevice::Now() const {
    // Whole seconds only; millisecond() gives the rest. With a start of 12:00:00 and 61.25 s
    // elapsed this is 12:01:01, and millisecond() is 250.
    if (_virtualClock) {
        return _clockStart.AddSeconds(static_cast<std::int64_t>(std::floor(_elapsed)));
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    DateTime result;
    // std::tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = std::min(local.tm_sec, 59);  // a leap second reads as :59
    return result;
}

int StandInDevice::millisecond() const {
    if (_virtualClock) {
        const double fraction = _elapsed - std::floor(_elapsed);
        return std::min(999, static_cast<int>(fraction * 1000.0));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SinceEpochNow()).count();
    return static_cast<int>(ms % 1000);
}

void StandInDevice::Advance(double seconds) {
    if (_virtualClock && seconds > 0.0) {
        _elapsed += seconds;
    }
}

void StandInDevice::OpenURL(const std::string& url) {
    Log::Info("Open URL: {}", url);
    _lastOpenedUrl = url;
    ++_openedUrlCount;
}

bool StandInDevice::OfferFile(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
    // A page without the download hook gives 0 as well, so it is reported as failed.
    const bool offered = DriftholmOfferFile(file.c_str()) != 0;
    Log::Info("Offered as a download: {} ({})", file.filename().string(), offered ? "yes" : "failed");
    return offered;
#else
    return Device::OfferFile(file);
#endif
}

void StandInDevice::Quit() {
    if (!_quitRequested) {
        Log::Info("Quit requested");
    }
    _quitRequested = true;
}

}  // namespace engine
