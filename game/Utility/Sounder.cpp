/*
 * One-shot clips go through a source that is looked up when first needed, while the loops are
 * heard or silenced by enabling their source. The mute setting works apart from both: it is kept
 * in the preferences and applied to the listener's volume, so it covers every source at once.
 * Changing it writes the preference, sets the volume and saves, in that order.
 */
#include "game/Utility/Sounder.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/persistence/Prefs.h"

namespace Kesto::Utility {

// --- Sounder ---

engine::AudioSource* Sounder::Source() {
    // Looked up again on each call while the reference is empty, so a source set in the template
    // is kept and an object without one yields null.
    if (!audioSource) {
        audioSource = GetComponent<engine::AudioSource>();
    }
    return audioSource.get();
}

void Sounder::Shot(int i) {
    engine::AudioSource* source = Source();
    if (source == nullptr || !source->enabled()) {
        return;
    }
    if (once && source->isPlaying()) {
        return;
    }
    // With three clips, 0 to 2 play, while -1 and 3 are logged and leave the source untouched.
    if (i < 0 || static_cast<std::size_t>(i) >= shot.size()) {
        engine::Log::Error("Sounder on '{}' has no clip {} (it lists {})", gameObject().name(), i,
                           shot.size());
        return;
    }
    source->PlayOneShot(shot[static_cast<std::size_t>(i)].shared());
}

// Unlike Shot, this checks neither the source's enabled state nor `once`, so the clip is handed
// over even while another plays.
void Sounder::Play(std::shared_ptr<const engine::AudioClip> clip) {
    if (engine::AudioSource* source = Source()) {
        source->PlayOneShot(std::move(clip));
    }
}

void Sounder::Stop() {
    if (engine::AudioSource* source = Source()) {
        source->Stop();
    }
}

void Sounder::Fields(engine::Fields<Sounder>& f) {
    f.Field("audioSource", &Sounder::audioSource);
    f.Field("shot", &Sounder::shot);
    f.Field("once", &Sounder::once);
}

// --- the loops ---

void LoopSwitch::Switch(bool on) {
    // Switching an already switched source again changes nothing: the loop is not restarted.
    if (engine::AudioSource* source = _audioSource.get()) {
        source->SetEnabled(on);
    }
}

void MoveSounder::Fields(engine::Fields<MoveSounder>& f) {
    f.Field("_audioSource", &MoveSounder::_audioSource);
}

void BattleSounder::Fields(engine::Fields<BattleSounder>& f) {
    f.Field("_audioSource", &BattleSounder::_audioSource);
}

// --- the sound setting ---

namespace {

constexpr const char* SoundKey = "Sound";

engine::Routine MuteAfterAStep() {
    co_await engine::WaitForFixedUpdate();
    engine::AudioListener::SetVolume(0.0f);
}

}  // namespace

bool SoundSetting::Muted() {
    // The default of 0 means that a player who has never touched the setting hears sound.
    return engine::Engine::Current().prefs().GetInt(SoundKey, 0) == 1;
}

void SoundSetting::SoundChange() {
    engine::Prefs& prefs = engine::Engine::Current().prefs();
    if (prefs.GetInt(SoundKey, 0) == 1) {
        prefs.SetInt(SoundKey, 0);
        engine::AudioListener::SetVolume(1.0f);
    } else {
        prefs.SetInt(SoundKey, 1);
        engine::AudioListener::SetVolume(0.0f);
    }
    prefs.Save("settings");
}

void SoundSetting::Awake() {
    if (Muted()) {
        engine::AudioListener::SetVolume(0.0f);
        // The volume is already 0 at this point; the routine sets it to 0 a second time,
        // overriding any change made before the next physics step.
        StartRoutine(MuteAfterAStep());
    } else {
        engine::AudioListener::SetVolume(1.0f);
    }
}

}  // namespace Kesto::Utility
