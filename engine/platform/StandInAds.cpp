/*
 * Plays the advert service locally, as one small state machine per advert unit: Empty, Loading,
 * Ready, Opening, Showing and back to Empty. The SDK calls record a request, and a later Tick
 * answers it by raising the matching event, after the call itself has returned. The control
 * methods make the same transitions at once, which lets a script force an outcome. Both paths go
 * through Enter, which stamps the unit with the current tick so that a timed step never follows in
 * the Tick that caused it. A timed load succeeds only after Initialize has been answered.
 */
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

namespace engine {

namespace {

// Frame times arrive as floats; 60 frames of 1/60 s must make a full second.
constexpr double kTimeEpsilon = 1e-6;

// There is no default case, so a compiler can warn when a new code has no text; the return after
// the switch catches a value outside the enum. The name functions below are built the same way.
std::string_view AdErrorMessage(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill:
            return "no advert available for this unit";
        case AdErrorCode::NetworkError:
            return "no network connection";
        case AdErrorCode::NotInitialized:
            return "the SDK is not initialised";
        case AdErrorCode::NotReady:
            return "no advert is loaded for this unit";
        case AdErrorCode::DisplayFailed:
            return "the advert could not be displayed";
        case AdErrorCode::Unknown:
            return "unknown error";
    }
    return "unknown error";
}

AdError MakeError(AdErrorCode code) {
    return AdError{code, std::string(AdErrorMessage(code))};
}

}  // namespace

std::string_view AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NotInitialized:
            return "NotInitialized";
        case AdErrorCode::NotReady:
            return "NotReady";
        case AdErrorCode::DisplayFailed:
            return "DisplayFailed";
        case AdErrorCode::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

std::string AdError::ToString() const {
    return message.empty() ? std::string(AdErrorCodeName(code))
                           : fmt::format("{} ({})", AdErrorCodeName(code), message);
}

std::optional<AdsMode> ParseAdsMode(std::string_view text) {
    if (text == "fill") {
        return AdsMode::Fill;
    }
    if (text == "nofill") {
        return AdsMode::NoFill;
    }
    if (text == "fail") {
        return AdsMode::Fail;
    }
    return std::nullopt;
}

std::string_view AdStateName(AdState state) {
    switch (state) {
        case AdState::Empty:
            return "Empty";
        case AdState::Loading:
            return "Loading";
        case AdState::Ready:
            return "Ready";
        case AdState::Opening:
            return "Opening";
        case AdState::Showing:
            return "Showing";
    }
    return "Empty";
}

StandInAds::StandInAds(const PlatformOptions& options, const Device& device)
    : _device(device), _loadSeconds(options.adLoadSeconds), _showSeconds(options.adShowSeconds) {
    const auto mode = ParseAdsMode(options.adsMode);
    if (!mode) {
        throw Error(fmt::format("Unknown ads mode \"{}\" (expected fill, nofill or fail)", options.adsMode));
    }
    _mode = *mode;
}

// --- SDK operations ---

void StandInAds::SetSdkKey(const std::string& key) {
    _sdkKey = key;
    Log::Info("Ad SDK key set ({} characters)", key.size());
}

// A missing key is only logged and the start goes ahead. OnInitialized comes from a later Tick, so
// a listener added right after this call still hears it. A later second call raises the event
// again.
void StandInAds::Initialize() {
    if (_sdkKey.empty()) {
        Log::Warning("Ad SDK initialised without an SDK key");
    }
    _initializing = true;
    _initializeTick = _tick;
}

void StandInAds::SetUserConsent(bool consent) {
    _consent = consent;
    Log::Info("Ad SDK user consent: {}", consent);
}

// An Empty unit starts its wait here, but success or failure is decided only when the wait is
// over. An empty id is logged and dropped without an event, so a caller waiting for a load result
// would get none.
void StandInAds::LoadRewardedAd(const std::string& adUnitId) {
    if (adUnitId.empty()) {
        Log::Error("Rewarded advert load without an advert unit id");
        return;
    }
    _lastUnit = adUnitId;
    Unit& unit = UnitFor(adUnitId);
    // A unit holds one advert: a load while one is loading, ready or on screen changes nothing.
    if (unit.state == AdState::Empty) {
        Enter(unit, AdState::Loading, _loadSeconds);
    }
}

bool StandInAds::IsRewardedAdReady(const std::string& adUnitId) const {
    const Unit* unit = FindUnit(adUnitId);
    return unit != nullptr && unit->state == AdState::Ready;
}

// Only a Ready advert can open; the next Tick then displays it or fails it. In any other state the
// unit is left as it is and the refusal is queued. Two shows of a Ready unit in one frame give
// both: the first moves it to Opening, the second is reported as NotReady on the next Tick, before
// the first one's own result.
void StandInAds::ShowRewardedAd(const std::string& adUnitId) {
    if (adUnitId.empty()) {
        Log::Error("Rewarded advert show without an advert unit id");
        return;
    }
    _lastUnit = adUnitId;
    Unit& unit = UnitFor(adUnitId);
    if (unit.state == AdState::Ready) {
        Enter(unit, AdState::Opening);
    } else {
        _refusedShows.push_back({adUnitId, _tick});
    }
}

void StandInAds::ShowMediationTestPage() {
    ++_testPageOpens;
    Log::Info("Ad mediation test page opened");
}

// --- Time ---

void StandInAds::Tick(float unscaledDelta) {
    // The count goes up before anything is compared, so work recorded between frames is older than
    // this Tick and gets its turn now, while work that a handler adds during it has an equal count
    // and waits for the next.
    ++_tick;
    const double delta = unscaledDelta;
    if (_initializing && _initializeTick < _tick) {
        _initializing = false;
        _initialized = true;
        Log::Info("Ad SDK initialised");
        OnInitialized.Raise();
    }

    if (!_refusedShows.empty()) {
        // Due refusals are moved to a list of their own before an event is raised: a handler that
        // calls ShowRewardedAd again adds to _refusedShows, which would upset a loop running over
        // it.
        _failingShows.clear();
        for (auto it = _refusedShows.begin(); it != _refusedShows.end();) {
            if (it->tick < _tick) {
                _failingShows.push_back(std::move(*it));
                it = _refusedShows.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& show : _failingShows) {
            Log::Info("Ads stand-in: {} failed to display: {}", show.adUnitId,
                      AdErrorCodeName(AdErrorCode::NotReady));
            OnRewardedDisplayFailed.Raise(show.adUnitId, MakeError(AdErrorCode::NotReady));
        }
    }

    // Handlers may load or show other units; the units are taken first so that each steps once.
    _steppingUnits.clear();
    // The pointers must survive a handler that adds a unit, so _units has to be a container whose
    // entries stay in place on insertion. Nothing here erases one: a finished unit goes back to
    // Empty.
    for (auto& entry : _units) {
        _steppingUnits.push_back(&entry);
    }
    for (auto* entry : _steppingUnits) {
        StepUnit(entry->first, entry->second, delta);
    }
}

// Moves one unit on by one frame. A 1 s load requested after Tick 10 has since = 10, so Tick 11
// takes off the first delta; at 60 frames a second the wait ends on Tick 70, where the tolerance
// absorbs the rounding left in timeLeft.
void StandInAds::StepUnit(const std::string& id, Unit& unit, double delta) {
    if (unit.since >= _tick) {
        return;  // entered during this Tick: answers on the next one
    }
    switch (unit.state) {
        case AdState::Empty:
        case AdState::Ready:
            break;
        case AdState::Loading:
            unit.timeLeft -= delta;
            if (unit.timeLeft <= kTimeEpsilon) {
                // The order picks which error wins: when the SDK is down and the device is offline
                // too, the load reports NotInitialized. All of it is checked at the end of the
                // wait, so a load started before the SDK was up, or while offline, can still
                // succeed.
                if (!_initialized) {
                    LoadFailed(id, unit, AdErrorCode::NotInitialized);
                } else if (!_device.isConnected()) {
                    LoadFailed(id, unit, AdErrorCode::NetworkError);
                } else if (_mode == AdsMode::NoFill) {
                    LoadFailed(id, unit, AdErrorCode::NoFill);
                } else {
                    Loaded(id, unit);
                }
            }
            break;
        case AdState::Opening:
            if (_mode == AdsMode::Fail) {
                DisplayFailed(id, unit, AdErrorCode::DisplayFailed);
            } else {
                Displayed(id, unit);
            }
            break;
        case AdState::Showing:
            if (_showSeconds <= 0.0 || unit.scripted) {
                break;  // stays until closed
            }
            unit.timeLeft -= delta;
            if (unit.timeLeft <= kTimeEpsilon) {
                // Watched to the end: the reward first, then the advert closes.
                if (!unit.rewarded) {
                    unit.rewarded = true;
                    OnRewardedRewardReceived.Raise(id, _reward);
                }
                if (unit.state == AdState::Showing) {
                    Hidden(id, unit);
                }
            }
            break;
    }
}

// --- Transitions (each sets the state before raising, so that handlers see the new one) ---

void StandInAds::Enter(Unit& unit, AdState state, double timeLeft) {
    unit.state = state;
    unit.timeLeft = timeLeft;
    unit.since = _tick;
    if (state != AdState::Showing) {
        unit.rewarded = false;
    }
    if (state == AdState::Empty) {
        unit.scripted = false;  // the script's advert is gone; the next one plays by itself
    }
}

void StandInAds::Loaded(const std::string& id, Unit& unit) {
    Enter(unit, AdState::Ready);
    Log::Info("Ads stand-in: {} loaded", id);
    OnRewardedLoaded.Raise(id);
}

void StandInAds::LoadFailed(const std::string& id, Unit& unit, AdErrorCode code) {
    Enter(unit, AdState::Empty);
    Log::Info("Ads stand-in: {} failed to load: {}", id, AdErrorCodeName(code));
    OnRewardedLoadFailed.Raise(id, MakeError(code));
}

void StandInAds::Displayed(const std::string& id, Unit& unit) {
    Enter(unit, AdState::Showing, _showSeconds);
    unit.rewarded = false;
    Log::Info("Ads stand-in: {} displayed", id);
    OnRewardedDisplayed.Raise(id);
}

void StandInAds::DisplayFailed(const std::string& id, Unit& unit, AdErrorCode code) {
    Enter(unit, AdState::Empty);  // the advert is used up
    Log::Info("Ads stand-in: {} failed to display: {}", id, AdErrorCodeName(code));
    OnRewardedDisplayFailed.Raise(id, MakeError(code));
}

void StandInAds::Hidden(const std::string& id, Unit& unit) {
    Enter(unit, AdState::Empty);
    Log::Info("Ads stand-in: {} hidden", id);
    OnRewardedHidden.Raise(id);
}

// --- Controls ---

StandInAds::Unit* StandInAds::ControlUnit(const std::string& adUnitId, const char* control,
                                          std::string& resolved) {
    // The caller gets a copy, so the id used in the events stays the same even if a handler loads
    // another unit and so changes _lastUnit.
    resolved = adUnitId.empty() ? _lastUnit : adUnitId;
    if (resolved.empty()) {
        Log::Warning("Ad {}: no advert unit has been loaded or shown yet", control);
        return nullptr;
    }
    Unit& unit = UnitFor(resolved);
    if (_driving) {
        // Marked before the control acts, so that an advert it ends (and a load that a handler
        // starts in its place) is not the script's.
        unit.scripted = true;
    }
    return &unit;
}

bool StandInAds::Refuse(const char* control, const std::string& id, const Unit& unit) const {
    Log::Warning("Ad {}: advert unit {} is {}", control, id, AdStateName(unit.state));
    return false;
}

// Ends the wait at once and without the checks of a timed load: it succeeds while offline, before
// initialisation and in nofill mode. An Empty unit is accepted too, so the game can hear
// OnRewardedLoaded without having asked for a load.
bool StandInAds::Load(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "load", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Empty && unit->state != AdState::Loading) {
        return Refuse("load", id, *unit);
    }
    Loaded(id, *unit);
    return true;
}

bool StandInAds::Show(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "show", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Ready && unit->state != AdState::Opening) {
        return Refuse("show", id, *unit);
    }
    Displayed(id, *unit);
    return true;
}

bool StandInAds::Close(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "close", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Showing) {
        return Refuse("close", id, *unit);
    }
    Hidden(id, *unit);
    return true;
}

bool StandInAds::Click(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "click", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Showing) {
        return Refuse("click", id, *unit);
    }
    Log::Info("Ads stand-in: {} clicked", id);
    OnRewardedClicked.Raise(id);
    return true;
}

// Pays at most once per showing and leaves the advert open. The flag is set before the event, so a
// handler that calls Reward again is refused, and a later Finish or timer end only closes the
// advert.
bool StandInAds::Reward(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "reward", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Showing || unit->rewarded) {
        return Refuse("reward", id, *unit);
    }
    unit->rewarded = true;
    Log::Info("Ads stand-in: {} granted its reward", id);
    OnRewardedRewardReceived.Raise(id, _reward);
    return true;
}

// Does what the timer does at its end, but at once: the reward if it is still owed, then the
// close. After an earlier Reward only the close is left.
bool StandInAds::Finish(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "finish", id);
    if (unit == nullptr) {
        return false;
    }
    if (unit->state != AdState::Showing) {
        return Refuse("finish", id, *unit);
    }
    if (!unit->rewarded) {
        unit->rewarded = true;
        Log::Info("Ads stand-in: {} granted its reward", id);
        OnRewardedRewardReceived.Raise(id, _reward);
    }
    if (unit->state == AdState::Showing) {  // a reward handler may have closed it already
        Hidden(id, *unit);
    }
    return true;
}

// The state decides the event: while Loading it is a failed load with NoFill, from Ready on it is
// a failed display. Either way the unit is Empty when the event is raised, so the game must load
// again.
bool StandInAds::Fail(const std::string& adUnitId) {
    std::string id;
    Unit* unit = ControlUnit(adUnitId, "fail", id);
    if (unit == nullptr) {
        return false;
    }
    switch (unit->state) {
        case AdState::Empty:
            return Refuse("fail", id, *unit);
        case AdState::Loading:
            LoadFailed(id, *unit, AdErrorCode::NoFill);
            return true;
        case AdState::Ready:
        case AdState::Opening:
        case AdState::Showing:
            DisplayFailed(id, *unit, AdErrorCode::DisplayFailed);
            return true;
    }
    return false;
}

// The error text is written only on failure, and the pointer may be null. An advert loaded through
// here keeps its mark through the game's own show, so its timer stands still and it stays on
// screen until it is closed or failed by a control.
bool StandInAds::Drive(std::string_view action, std::string* error) {
    // The advert the control acts on is the script's from now on (ControlUnit marks it).
    _driving = true;
    // The destructor clears the flag on each way out, the early return and an exception included;
    // left set, it would mark adverts that direct control calls touch later.
    struct EndDriving {
        bool& driving;
        ~EndDriving() { driving = false; }
    } endDriving{_driving};
    bool done = false;
    if (action == "load") {
        done = Load();
    } else if (action == "show") {
        done = Show();
    } else if (action == "close") {
        done = Close();
    } else if (action == "click") {
        done = Click();
    } else if (action == "reward") {
        done = Reward();
    } else if (action == "finish") {
        done = Finish();
    } else if (action == "fail") {
        done = Fail();
    } else {
        if (error != nullptr) {
            *error = fmt::format(
                "unknown ad action \"{}\" (expected load, show, close, click, reward, fail or finish)",
                action);
        }
        return false;
    }
    if (!done && error != nullptr) {
        *error = _lastUnit.empty() ? fmt::format("ad {}: no advert unit has been loaded or shown yet", action)
                                   : fmt::format("ad {}: not possible while the advert is {}", action,
                                                 AdStateName(state()));
    }
    return done;
}

// --- Queries ---

AdState StandInAds::state(const std::string& adUnitId) const {
    const Unit* unit = FindUnit(adUnitId.empty() ? _lastUnit : adUnitId);
    return unit != nullptr ? unit->state : AdState::Empty;
}

std::vector<std::pair<std::string, AdState>> StandInAds::units() const {
    std::vector<std::pair<std::string, AdState>> list;
    for (const auto& [id, unit] : _units) {
        list.emplace_back(id, unit.state);
    }
    return list;
}

bool StandInAds::scripted(const std::string& adUnitId) const {
    const Unit* unit = FindUnit(adUnitId.empty() ? _lastUnit : adUnitId);
    return unit != nullptr && unit->scripted;
}

// Zero means there is no countdown to show: the unit is unknown or not on screen, or the timer is
// off. A 5 s advert stepped for 2 s gives 3; a scripted one keeps its value, as its timer stands
// still.
float StandInAds::showTimeLeft(const std::string& adUnitId) const {
    const Unit* unit = FindUnit(adUnitId.empty() ? _lastUnit : adUnitId);
    if (unit == nullptr || unit->state != AdState::Showing || _showSeconds <= 0.0) {
        return 0.0f;
    }
    return static_cast<float>(std::max(0.0, unit->timeLeft));
}

StandInAds::Unit& StandInAds::UnitFor(const std::string& adUnitId) {
    return _units[adUnitId];
}

// The queries use this rather than UnitFor, so asking about an unknown unit does not add it to
// units().
const StandInAds::Unit* StandInAds::FindUnit(const std::string& adUnitId) const {
    const auto it = _units.find(adUnitId);
    return it != _units.end() ? &it->second : nullptr;
}

}  // namespace engine
