#pragma once

// The sound players: one-shot clips from a numbered list, and the two loops (under way, in
// battle) that are heard while their source is switched on.
//
//     {"type": "AudioSource"},
//     {"type": "Sounder", "shot": ["audio/raft_join", "audio/unit_join", "audio/horn"]},
//     {"type": "MoveSounder", "_audioSource": "MoveSound"}   // a child with a looping source

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Kesto::Utility {

// Plays the clips of its list on the audio source of its object.
class Sounder : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audioSource;  // the source on the same object, found at first use
    std::vector<engine::AssetRef<engine::AudioClip>> shot;
    bool once = false;  // true: no clip starts while the source still plays one

    // Plays clip `i` once over whatever already plays; nothing on a switched-off source, or while
    // one plays when `once` is set. An index beyond the list is a content error (logged).
    void Shot(int i);
    void Play(std::shared_ptr<const engine::AudioClip> clip);
    // Stops everything the source plays.
    void Stop();

    static void Fields(engine::Fields<Sounder>& f);

private:
    engine::AudioSource* Source();
};

// A looping source that sounds while it is switched on. The base of the two loops below.
class LoopSwitch : public engine::Behaviour {
public:
    engine::AudioSource* source() const { return _audioSource.get(); }

protected:
    void Switch(bool on);

    engine::Ref<engine::AudioSource> _audioSource;  // set in the template
};

// The sound of the island under way.
class MoveSounder : public LoopSwitch {
public:
    void StartSound() { Switch(true); }
    void EndSound() { Switch(false); }

    static void Fields(engine::Fields<MoveSounder>& f);
};

// The drums of a battle.
class BattleSounder : public LoopSwitch {
public:
    void StartBattle() { Switch(true); }
    void EndBattle() { Switch(false); }

    static void Fields(engine::Fields<BattleSounder>& f);
};

// The sound setting: the stored "Sound" of 1 means the game is muted, which is done with the
// listener's volume (sources go on playing, unheard). The settings panel flips it; the scene
// applies it when it is created.
class SoundSetting : public engine::Behaviour {
public:
    static bool Muted();  // stored "Sound" is 1
    // Flips the stored setting and the volume with it: to 0 (stored 1) or back to 1 (stored 0).
    static void SoundChange();

    // Volume 1, or 0 when muted; the mute comes one physics step after creation, so that it holds
    // whatever else sets the volume while the scene is made.
    void Awake() override;
};

}  // namespace Kesto::Utility
