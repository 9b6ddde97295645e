#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/RecentLog.h"
#include "engine/platform/Platform.h"

// The local stand-ins for the outside services: they behave the way the real services do on a
// phone (asynchronous answers, adverts that take time to load and stay on screen), deterministically,
// and offer controls so that tests and the harness can force every outcome.

namespace engine {

// Analytics of both channels, written to one file of JSON lines (one object a line, appended,
// flushed after each line so a running game's events can be read at once):
//
//     {"channel":"sdk","name":"stage_start","params":{"level_number":1,"stage_count":1,...}}
//     {"channel":"sdk","flush":true}
//     {"channel":"engine","name":"Win","params":{"Islands":12,"Units":7}}
//
// "params" keeps the order in which the game added the parameters. With no file (empty path) the
// records are only kept in memory. The file is made when the stand-in starts, even if no event follows.
//
// With a size limit the file never grows past it by more than one line: the line that reaches the
// limit closes the file, which moves to RotatedFile() ("analytics.1.jsonl" beside
// "analytics.jsonl", replacing an older one), and the next line starts a fresh file.
class StandInAnalytics final : public AnalyticsSdk, public EngineAnalytics {
public:
    explicit StandInAnalytics(std::filesystem::path file, std::uintmax_t sizeLimit = 0);

    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
    void Flush() override;
    void CustomEvent(const std::string& name, const AnalyticsParams& params) override;

    // Every record of this run, as written to the file.
    const std::vector<nlohmann::ordered_json>& records() const { return _records; }
    const std::filesystem::path& file() const { return _file; }
    static std::filesystem::path RotatedFile(const std::filesystem::path& file);

private:
    void Open();
    void Write(nlohmann::ordered_json record);
    void Rotate();

    std::filesystem::path _file;
    std::uintmax_t _sizeLimit = 0;  // bytes; 0: no limit
    std::uintmax_t _size = 0;       // bytes in the file now
    std::ofstream _out;
    bool _openFailed = false;
    std::vector<nlohmann::ordered_json> _records;
};

// The device: language and reachability from the options, the real local clock or a virtual one,
// and URL opening and quitting, which are logged and remembered instead of done.
class StandInDevice final : public Device {
public:
    explicit StandInDevice(const PlatformOptions& options);

    std::string language() const override { return _language; }
    Reachability reachability() const override;
    DateTime Now() const override;
    int millisecond() const override;
    void OpenURL(const std::string& url) override;
    void Quit() override;
    bool quitRequested() const override { return _quitRequested; }
    // In the browser the page offers the file as a download of the same name; on the desktop the
    // file stays where it was written.
    bool OfferFile(const std::filesystem::path& file) override;

    // Moves the virtual clock on (Tick does this with the unscaled frame time); the real clock
    // ignores it.
    void Advance(double seconds);
    bool usesVirtualClock() const { return _virtualClock; }

    void SetLanguage(std::string language) { _language = std::move(language); }
    void SetOffline(bool offline) { _offline = offline; }
    const std::string& lastOpenedUrl() const { return _lastOpenedUrl; }  // empty before the first
    int openedUrlCount() const { return _openedUrlCount; }

private:
    std::string _language;
    bool _offline = false;
    bool _virtualClock = false;
    DateTime _clockStart;
    double _elapsed = 0.0;  // virtual seconds since _clockStart
    std::string _lastOpenedUrl;
    int _openedUrlCount = 0;
    bool _quitRequested = false;
};

// Haptics: records what the device played, oldest first: the type's name ("RigidImpact", ...),
// "Vibrate" for the plain vibration. A typed haptic on a device without the library plays nothing
// and is not recorded. The record keeps the latest PlayedCapacity until cleared (the harness's dump
// reads and clears it), so a long run that nobody reads stays small.
class StandInHaptics final : public Haptics {
public:
    static constexpr std::size_t PlayedCapacity = 256;
    using PlayedLog = RecentLog<std::string_view, PlayedCapacity>;  // views of static names

    explicit StandInHaptics(bool supported) : _supported(supported) {}

    bool supported() const override { return _supported; }
    void Play(HapticType type) override;
    void Vibrate() override;

    void SetSupported(bool supported) { _supported = supported; }
    const PlayedLog& record() const { return _played; }
    std::vector<std::string> played() const;  // a copy of the record
    void ClearPlayed() { _played.Clear(); }

private:
    bool _supported;
    PlayedLog _played;
};

// How the review stand-in answers (the harness's --review): both operations succeed, the request
// fails (NetworkError), or the request succeeds and the launch fails (InternalError).
enum class ReviewMode { Success, RequestError, LaunchError };

std::optional<ReviewMode> ParseReviewMode(std::string_view text);  // "success", "requestError", "launchError"

// The review service: each operation completes on the Tick after the one during which it was
// started (or on the first Tick when started between frames), with NoError unless a failure was
// set. Launching with a ticket that no successful request handed out fails with InvalidRequest.
class StandInReview final : public ReviewService {
public:
    std::shared_ptr<const ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<const ReviewOperation> LaunchReviewFlow(ReviewTicket ticket) override;

    void Tick();

    // Sets both results for the chosen outcome.
    void SetMode(ReviewMode mode);

    // The outcome of the requests / launches started from now on.
    void SetRequestResult(ReviewError error) { _requestResult = error; }
    void SetLaunchResult(ReviewError error) { _launchResult = error; }
    int requestCount() const { return _requestCount; }
    int launchCount() const { return _launchCount; }  // launches that showed the dialogue

private:
    struct Pending {
        std::shared_ptr<ReviewOperation> operation;
        bool isLaunch = false;
        ReviewTicket ticket;
        std::uint64_t startedTick = 0;
    };

    std::vector<Pending> _pending;
    std::uint64_t _tick = 0;
    std::uint64_t _nextTicket = 0;
    std::vector<ReviewTicket> _issued;
    ReviewError _requestResult = ReviewError::NoError;
    ReviewError _launchResult = ReviewError::NoError;
    int _requestCount = 0;
    int _launchCount = 0;
};

// The social SDK: Initialize completes on the next Tick; SetHidden plays the window's focus and
// iconify reports (or a test) into the visibility callback.
class StandInSocial final : public SocialSdk {
public:
    bool isInitialized() const override { return _initialized; }
    void Initialize(InitializedCallback onInitialized, VisibilityCallback onVisibility) override;
    void ActivateApp() override;

    void Tick();

    // Runs the visibility callback with `!hidden` when the state changes.
    void SetHidden(bool hidden);
    bool hidden() const { return _hidden; }
    int activationCount() const { return _activations; }

private:
    InitializedCallback _onInitialized;
    VisibilityCallback _onVisibility;
    bool _initializing = false;
    bool _initialized = false;
    bool _hidden = false;
    int _activations = 0;
};

// How the advert stand-in answers: every load fills, no load fills, or loads fill but every
// display fails.
enum class AdsMode { Fill, NoFill, Fail };

std::optional<AdsMode> ParseAdsMode(std::string_view text);  // "fill", "nofill", "fail"

// Where an advert unit stands.
enum class AdState {
    Empty,    // no advert: never loaded, or consumed by a show or a failure
    Loading,  // a load is under way (PlatformOptions::adLoadSeconds)
    Ready,    // loaded, can be shown
    Opening,  // the game asked to show it; displayed (or failed) on the next Tick
    Showing,  // on screen until closed (by the player, the harness, or after adShowSeconds)
};

std::string_view AdStateName(AdState state);

// The ad-mediation SDK, rewarded adverts. SDK operations answer from a later Tick, as a real SDK
// would: Initialize on the next Tick; a load after adLoadSeconds of unscaled time (failing with
// NoFill in "nofill" mode, NetworkError when the device is offline); a show of a ready advert is
// displayed on the next Tick (failing with DisplayFailed in "fail" mode; a show of an advert that
// is not ready fails with NotReady on the next Tick). An advert on screen stays until Close(), or
// closes itself after adShowSeconds with its reward: reward received, then hidden.
//
// The controls (the harness's `ad load|show|close|click|reward|fail|finish`) act at once, like the
// player's own taps, and take the unit the game last loaded or showed when none is named. Each
// returns false, with a warning in the log, when the unit is in no state for it. An advert that a
// control driven by Drive() (the harness's script) has acted on is the script's from then on: on
// screen it no longer closes by itself, until it is gone.
class StandInAds final : public AdMediation {
public:
    StandInAds(const PlatformOptions& options, const Device& device);

    void SetSdkKey(const std::string& key) override;
    void Initialize() override;
    bool isInitialized() const override { return _initialized; }
    void SetUserConsent(bool consent) override;
    bool userConsent() const override { return _consent; }
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void ShowMediationTestPage() override;

    void Tick(float unscaledDelta);

    // Controls, each on the named unit or the last one used:
    // Load: finishes the load under way (or starts and finishes one) now: loaded.
    // Show: puts a ready advert on screen now: displayed.
    // Close: the player closes the advert: hidden (no reward unless one was granted).
    // Click: the player taps the advert: clicked; it stays on screen.
    // Reward: the advert grants its reward: reward received (once per advert).
    // Finish: the advert is watched to the end: its reward (unless granted), then hidden.
    // Fail: the load under way fails (load failed), or the advert fails to display.
    bool Load(const std::string& adUnitId = "");
    bool Show(const std::string& adUnitId = "");
    bool Close(const std::string& adUnitId = "");
    bool Click(const std::string& adUnitId = "");
    bool Reward(const std::string& adUnitId = "");
    bool Finish(const std::string& adUnitId = "");
    bool Fail(const std::string& adUnitId = "");
    // Runs one control by the harness's word; false with a message for an unknown word or a
    // control that did not apply.
    bool Drive(std::string_view action, std::string* error = nullptr);

    void SetMode(AdsMode mode) { _mode = mode; }
    AdsMode mode() const { return _mode; }
    AdState state(const std::string& adUnitId = "") const;
    float showTimeLeft(const std::string& adUnitId = "") const;  // seconds until it closes itself
    bool scripted(const std::string& adUnitId = "") const;       // the script drives it: no self-close
    float showSeconds() const { return static_cast<float>(_showSeconds); }
    bool initializing() const { return _initializing; }
    const std::string& sdkKey() const { return _sdkKey; }
    const std::string& lastUnit() const { return _lastUnit; }
    // Every advert unit the game has used, with its state, by unit id.
    std::vector<std::pair<std::string, AdState>> units() const;
    int testPageOpenCount() const { return _testPageOpens; }
    // What the SDK reports as the reward of a watched advert.
    void SetReward(AdReward reward) { _reward = std::move(reward); }

private:
    struct Unit {
        AdState state = AdState::Empty;
        double timeLeft = 0.0;    // of the load, or of the advert on screen
        std::uint64_t since = 0;  // tick during which the state was entered
        bool rewarded = false;    // the reward of the advert on screen was granted
        bool scripted = false;    // a harness control acted on this advert: it does not close itself
    };
    struct RefusedShow {  // a show of an advert that was not ready, failing on the next Tick
        std::string adUnitId;
        std::uint64_t tick = 0;
    };

    Unit& UnitFor(const std::string& adUnitId);
    const Unit* FindUnit(const std::string& adUnitId) const;
    // The unit a control acts on; null (with a warning) when there is none yet.
    Unit* ControlUnit(const std::string& adUnitId, const char* control, std::string& resolved);
    void Enter(Unit& unit, AdState state, double timeLeft = 0.0);
    void StepUnit(const std::string& id, Unit& unit, double delta);
    void Loaded(const std::string& id, Unit& unit);
    void LoadFailed(const std::string& id, Unit& unit, AdErrorCode code);
    void Displayed(const std::string& id, Unit& unit);
    void DisplayFailed(const std::string& id, Unit& unit, AdErrorCode code);
    void Hidden(const std::string& id, Unit& unit);
    bool Refuse(const char* control, const std::string& id, const Unit& unit) const;

    const Device& _device;
    AdsMode _mode = AdsMode::Fill;
    double _loadSeconds = 1.0;
    double _showSeconds = 5.0;
    std::string _sdkKey;
    bool _initializing = false;
    bool _initialized = false;
    std::uint64_t _initializeTick = 0;
    bool _consent = false;
    std::map<std::string, Unit> _units;
    std::vector<RefusedShow> _refusedShows;
    // Scratch of each Tick, kept so that a frame allocates nothing: the shows failing now, and the
    // units to step (a unit is never removed, so its map entry stays put).
    std::vector<RefusedShow> _failingShows;
    std::vector<std::pair<const std::string, Unit>*> _steppingUnits;
    std::string _lastUnit;
    bool _driving = false;  // inside Drive(): the controlled advert becomes the script's
    std::uint64_t _tick = 0;
    int _testPageOpens = 0;
    AdReward _reward{"Reward", 1};
};

// All stand-ins together. Tests may build one directly; the engine gets one from
// CreateStandInPlatform. Tick order: clock, review, social SDK, adverts.
class StandInPlatform final : public Platform {
public:
    StandInPlatform(const PlatformOptions& options, const std::filesystem::path& dataDir);

    const Config& config() const override { return _config; }
    StandInAnalytics& analytics() override { return _analytics; }
    StandInAnalytics& engineAnalytics() override { return _analytics; }
    StandInDevice& device() override { return _device; }
    DebugConsole& console() override { return _console; }
    StandInHaptics& haptics() override { return _haptics; }
    StandInReview& review() override { return _review; }
    StandInSocial& social() override { return _social; }
    StandInAds& ads() override { return _ads; }

    void Tick(float unscaledDelta) override;
    StandInPlatform* standIn() override { return this; }

private:
    Config _config;
    StandInAnalytics _analytics;
    StandInDevice _device;
    DebugConsole _console;
    StandInHaptics _haptics;
    StandInReview _review;
    StandInSocial _social;
    StandInAds _ads;  // after _device, which it reads
};

}  // namespace engine
