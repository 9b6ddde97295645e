#pragma once

// Sound: clips, the sources that play them, the listener volume, and the device that makes them
// heard. Sources keep their own state (what sounds, since when), so they behave the same with a
// real device and headless: a clip played once stops being "playing" when its length has passed
// on the unscaled clock. The device only mirrors that state each frame (OpenAL Soft on the
// desktop, engine/audio/al; the null device headless).
//
//     {"type": "AudioSource", "clip": "audio/water", "loop": true, "playOnAwake": true}
//     source.PlayOneShot(*coin);
//     AudioListener::SetVolume(0.0f);   // the sound setting

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/RecentLog.h"
#include "engine/core/SceneLists.h"

namespace engine {

class Content;
class Engine;
class Scene;

// A mono sound at SampleRate. A content asset ("audio/coin.json": {"type": "AudioClip", "synth":
// "coin"}) names a recipe synthesised at first use or a small 16-bit PCM WAV file under content/.
class AudioClip {
public:
    static constexpr int SampleRate = 22050;

    // recipe: pop, click, coin, explosion, gunfire, water, battle, win, lose, raft_join, unit_join,
    // horn, alarm, siren, wake
    std::string synth;
    std::string file;  // or a WAV file in the running engine's content folder ("audio/coin.wav")
    float volume = 1.0f;

    AudioClip();

    // The samples in [-1, 1], made or read on first call. Empty for an unknown recipe or an
    // unreadable file (logged once).
    const std::vector<float>& samples() const;
    // How many samples there are: a recipe's count is known without making them (which only a
    // device that plays the clip needs); a file is read for it.
    std::size_t sampleCount() const;
    float length() const;  // seconds
    std::uint64_t id() const { return _id; }
    // What the clip is called in records of what sounded: its recipe, else its file's name
    // without folder and extension ("coin"); empty for a clip made from samples in code.
    const std::string& name() const;

    // A clip of a recipe, shared by every caller.
    static std::shared_ptr<const AudioClip> Synthesised(std::string_view recipe);
    static std::vector<std::string_view> Recipes();
    // A clip from samples made in code (tests, generated effects).
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> samples);
    static void Fields(engine::Fields<AudioClip>& f);

private:
    std::uint64_t _id;
    mutable std::vector<float> _samples;
    mutable bool _made = false;
    mutable std::string _name;
    mutable bool _named = false;
};

// The volume everything is heard at, 0 to 1; the sound setting writes it. Process-wide, as on a
// phone: one listener hears the whole game.
class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume);

    // The names of the clips that began to sound, oldest first: every Play and PlayOneShot that
    // started a voice, a source playing on awake when it is switched on. Named clips only. Kept
    // whatever the volume (a muted game still plays its sounds, unheard), the latest
    // StartedCapacity of them until someone clears the record (the harness's dump does).
    static constexpr std::size_t StartedCapacity = 256;
    using StartedClips = RecentLog<std::string, StartedCapacity>;
    static const StartedClips& started();
    static void ClearStarted();
};

class AudioSource final : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    AssetRef<AudioClip> clip;  // what Play() plays
    bool loop = false;
    bool playOnAwake = false;  // starts playing whenever the source is switched on
    float volume = 1.0f;

    // Starts `clip` from its beginning (restarting it if it was playing).
    void Play();
    // Stops everything this source plays, one-shots included.
    void Stop();
    // Plays a clip once over whatever already plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // True while any of its clips sounds. A switched-off source is silent.
    bool isPlaying() const;

    // What sounds now: the backends read this.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double started = 0.0;  // unscaled seconds
        bool loop = false;
        float volume = 1.0f;
        std::uint64_t serial = 0;  // unique per start
    };
    const std::vector<Voice>& voices() const { return _voices; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Fields(engine::Fields<AudioSource>& f);

private:
    friend class SceneLists;
    void Begin(std::shared_ptr<const AudioClip> sound, bool looping, float gain, bool main);
    void Expire();

    std::vector<Voice> _voices;
    std::uint64_t _mainSerial = 0;  // the voice Play() started, 0 for none
    ListSlot _listSlot;
};

// Makes the scene's sources heard. Called once per frame, after the frame.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    virtual void Update(const Scene& scene, float listenerVolume) = 0;
};

// Headless: hears nothing, but counts what a device would have started and stopped.
class NullAudioDevice final : public AudioDevice {
public:
    std::string_view name() const override { return "null"; }
    void Update(const Scene& scene, float listenerVolume) override;

    int started() const { return _started; }
    int stopped() const { return _stopped; }
    int sounding() const { return static_cast<int>(_sounding.size()); }
    float volume() const { return _volume; }

private:
    std::vector<std::uint64_t> _sounding;
    std::vector<std::uint64_t> _now, _changed;  // scratch, kept from frame to frame
    int _started = 0;
    int _stopped = 0;
    float _volume = 1.0f;
};

// The enabled sources of a scene, for devices.
const std::vector<AudioSource*>& AudioSources(const Scene& scene);

// Makes (or reads) every clip asset under content/audio now, so that no sound is synthesised in
// the middle of play. Returns how many clips are ready.
int PreloadAudioClips(Content& content);

// Reads a 16-bit PCM WAV (mono or stereo, any rate) into mono samples at AudioClip::SampleRate.
bool ReadWav(const std::string& path, std::vector<float>& samples, std::string& error);

}  // namespace engine
