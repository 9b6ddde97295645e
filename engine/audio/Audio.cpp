/*
 * Turns recipes or WAV files into mono samples and tracks which clips sound, by clock time rather
 * than by playback progress. A source's Play and PlayOneShot both go through Begin, which stamps a
 * voice with the unscaled time and a fresh serial; Expire later drops voices whose length has
 * passed. A device reads the voices of the listed sources each frame and tells new from ended ones
 * by serial. Clip samples and names are made lazily and cached, while the listener volume, the
 * record of started clips and the serial counters are shared by the whole process.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/audio/Synth.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

std::atomic<std::uint64_t> g_nextClipId{1};
// Starts at 1 because a source's _mainSerial uses 0 for "no voice".
std::uint64_t g_nextVoice = 1;
float g_listenerVolume = 1.0f;
AudioListener::StartedClips g_started;

double Now(const Engine& engine) {
    return engine.time().unscaledTime;
}

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Low byte first: the bytes 0x22 0x56 give 0x5622, which is 22050.
std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// --- AudioClip ---

AudioClip::AudioClip() : _id(g_nextClipId++) {}

const std::vector<float>& AudioClip::samples() const {
    if (_made) {
        return _samples;
    }
    // Set before the work, so a failed read or unknown recipe is logged once and stays empty
    // instead of being retried on every call.
    _made = true;
    if (!file.empty()) {
        std::filesystem::path path = file;
        // Without a running engine a relative path is left as it is and resolves against the
        // working directory.
        if (path.is_relative() && Engine::HasCurrent()) {
            path = Engine::Current().content().root() / path;
        }
        std::string error;
        if (!ReadWav(path.string(), _samples, error)) {
            Log::Error("AudioClip: {}", error);
        }
    } else if (!synth.empty()) {
        _samples = detail::Synthesise(synth);
        if (_samples.empty()) {
            Log::Error("AudioClip: no sound recipe named '{}'", synth);
        }
    }
    return _samples;
}

const std::string& AudioClip::name() const {
    if (!_named) {
        _named = true;
        _name = !synth.empty() ? synth : std::filesystem::path(file).stem().string();
    }
    return _name;
}

std::size_t AudioClip::sampleCount() const {
    // Answers from the recipe table, so asking for a length does not synthesise the sound. A file,
    // an unknown recipe or a clip already made falls through to samples().
    if (!_made && file.empty() && !synth.empty()) {
        if (const std::size_t count = detail::SynthesisedLength(synth); count > 0) {
            return count;
        }
    }
    return samples().size();  // an unknown recipe is logged as it always was
}

float AudioClip::length() const {
    return static_cast<float>(sampleCount()) / static_cast<float>(SampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::Synthesised(std::string_view recipe) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    // Held through synthesis as well, so two threads asking for the same recipe get one clip, and
    // its samples are made before anyone else can see it. An unknown recipe is cached too, as an
    // empty clip.
    const std::lock_guard lock(mutex);
    if (const auto it = clips.find(recipe); it != clips.end()) {
        return it->second;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->synth = std::string(recipe);
    clip->samples();
    clips.emplace(std::string(recipe), clip);
    return clip;
}

std::vector<std::string_view> AudioClip::Recipes() {
    return detail::SynthRecipes();
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->_samples = std::move(samples);
    // Marks the samples as final; otherwise the first samples() call would go on to look at file
    // and synth.
    clip->_made = true;
    return clip;
}

void AudioClip::Fields(engine::Fields<AudioClip>& f) {
    f.Field("synth", &AudioClip::synth);
    f.Field("file", &AudioClip::file);
    f.Field("volume", &AudioClip::volume);
}

// --- AudioListener ---

float AudioListener::volume() {
    return g_listenerVolume;
}

void AudioListener::SetVolume(float volume) {
    // Out-of-range settings are pulled to the nearest end: 1.7 becomes 1, -0.2 becomes 0.
    g_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

const AudioListener::StartedClips& AudioListener::started() {
    return g_started;
}

void AudioListener::ClearStarted() {
    g_started.Clear();
}

// --- AudioSource ---

AudioSource::AudioSource() = default;

// The scene's list holds raw pointers, so a source has to leave it before its memory goes.
AudioSource::~AudioSource() {
    SceneLists::Remove(*this);
}

// Ignores a missing or empty clip and a switched-off source. Loop and gain are copied into the
// voice, so changing the source's fields later does not alter what already sounds.
void AudioSource::Begin(std::shared_ptr<const AudioClip> sound, bool looping, float gain, bool main) {
    if (!sound || sound->sampleCount() == 0 || !isActiveAndEnabled()) {
        return;
    }
    Voice voice;
    voice.clip = std::move(sound);
    voice.started = Now(engine());
    voice.loop = looping;
    voice.volume = gain;
    voice.serial = g_nextVoice++;
    if (main) {
        _mainSerial = voice.serial;
    }
    if (const std::string& name = voice.clip->name(); !name.empty()) {
        g_started.Push(name);
    }
    _voices.push_back(std::move(voice));
    // A resting source gets no Update, so without waking it the new voice would never be expired.
    if (updateResting()) {
        SetUpdateResting(false);  // it has voices to let go of again
    }
}

void AudioSource::Play() {
    // Only the voice of the last Play goes; one-shots keep sounding. This happens before Begin
    // checks the clip, so Play with no usable clip still silences the old one.
    if (_mainSerial != 0) {
        _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                     [&](const Voice& v) { return v.serial == _mainSerial; }),
                      _voices.end());
        _mainSerial = 0;
    }
    Begin(clip.shared(), loop, volume, true);
}

void AudioSource::Stop() {
    _voices.clear();
    _mainSerial = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    // Passing false for main keeps a later Play from cutting the one-shot off. The gain is fixed
    // here: volume 0.5 with scale 0.5 sounds at 0.25.
    Begin(std::move(oneShot), false, volume * volumeScale, false);
}

bool AudioSource::isPlaying() const {
    const double now = Now(engine());
    // Checks the clock rather than whether _voices is empty, since a finished voice stays there
    // until the next Expire.
    return std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) {
        return v.loop || now - v.started < static_cast<double>(v.clip->length());
    });
}

void AudioSource::Expire() {
    const double now = Now(engine());
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                 [&](const Voice& v) {
                                     const bool over =
                                         !v.loop && now - v.started >= static_cast<double>(v.clip->length());
                                     // Forget the main voice along with its entry, so _mainSerial
                                     // never names a voice that has ended.
                                     if (over && v.serial == _mainSerial) {
                                         _mainSerial = 0;
                                     }
                                     return over;
                                 }),
                  _voices.end());
}

void AudioSource::OnEnable() {
    // Listed before Play, so devices can find the source by the time it has a voice.
    scene().lists().Add(*this);
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    // Voices do not survive being switched off; on return only playOnAwake starts the clip again,
    // from its beginning.
    Stop();
    SceneLists::Remove(*this);
}

void AudioSource::Update() {
    Expire();
    if (_voices.empty()) {
        SetUpdateResting(true);  // nothing to let go of until it plays again
    }
}

void AudioSource::Fields(engine::Fields<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip);
    f.Field("loop", &AudioSource::loop);
    f.Field("playOnAwake", &AudioSource::playOnAwake);
    f.Field("volume", &AudioSource::volume);
}

const std::vector<AudioSource*>& AudioSources(const Scene& scene) {
    return scene.lists().Of<AudioSource>();
}

// --- NullAudioDevice ---

void NullAudioDevice::Update(const Scene& scene, float listenerVolume) {
    _volume = listenerVolume;
    // Into the buffers of earlier frames: a steady game starts and stops voices without allocating.
    _now.clear();
    for (const AudioSource* source : AudioSources(scene)) {
        for (const AudioSource::Voice& v : source->voices()) {
            _now.push_back(v.serial);
        }
    }
    // set_difference needs both ranges sorted, and serials gathered source by source are not in
    // order. If 3 and 4 sounded last frame and 4 and 5 do now, the first difference is 5 (started)
    // and the second is 3 (stopped).
    std::sort(_now.begin(), _now.end());
    _changed.clear();
    std::set_difference(_now.begin(), _now.end(), _sounding.begin(), _sounding.end(),
                        std::back_inserter(_changed));
    _started += static_cast<int>(_changed.size());
    _changed.clear();
    std::set_difference(_sounding.begin(), _sounding.end(), _now.begin(), _now.end(),
                        std::back_inserter(_changed));
    _stopped += static_cast<int>(_changed.size());
    // This frame's sorted serials become the next comparison's baseline, and the old buffer is
    // kept for reuse.
    _sounding.swap(_now);
}

int PreloadAudioClips(Content& content) {
    const std::filesystem::path folder = content.root() / "audio";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return 0;
    }
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") {
            // Asset paths carry no extension: coin.json becomes "audio/coin".
            paths.push_back("audio/" + entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting makes clips load in the same order everywhere.
    std::sort(paths.begin(), paths.end());
    int ready = 0;
    for (const std::string& path : paths) {
        // Calls samples() because sampleCount() would answer for a recipe without making it.
        if (!content.GetAsset<AudioClip>(path)->samples().empty()) {
            ++ready;
        }
    }
    return ready;
}

// --- WAV files ---

bool ReadWav(const std::string& path, std::vector<float>& samples, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path + "'";
        return false;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        error = "'" + path + "' is not a WAV file";
        return false;
    }
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    std::size_t pcmBytes = 0;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::uint32_t size = Le32(&data[at + 4]);
        const unsigned char* body = &data[at + 8];
        // A chunk claiming more bytes than the file holds ends the walk, so body is never read
        // past the data.
        if (at + 8 + size > data.size()) {
            break;
        }
        if (std::memcmp(&data[at], "fmt ", 4) == 0 && size >= 16) {
            if (Le16(body) != 1) {
                error = "'" + path + "' is not plain PCM";
                return false;
            }
            channels = Le16(body + 2);
            rate = static_cast<int>(Le32(body + 4));
            bits = Le16(body + 14);
        } else if (std::memcmp(&data[at], "data", 4) == 0) {
            pcm = body;
            pcmBytes = size;
        }
        // RIFF chunks are padded to an even length: a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    // Checked after the walk, so the order of the fmt and data chunks does not matter.
    if (pcm == nullptr || channels < 1 || channels > 2 || bits != 16 || rate <= 0) {
        error = "'" + path + "' needs 16-bit PCM, mono or stereo";
        return false;
    }
    const std::size_t frames = pcmBytes / (2u * static_cast<std::size_t>(channels));
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const auto v = static_cast<std::int16_t>(
                Le16(pcm + (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2));
            // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1; averaging the
            // channels below keeps that range.
            sum += static_cast<float>(v) / 32768.0f;
        }
        mono[i] = sum / static_cast<float>(channels);
    }
    // To the engine's rate by linear interpolation.
    const double step = static_cast<double>(rate) / AudioClip::SampleRate;
    // A 44100 Hz file has step 2, so 1000 frames become 500 samples. At 11025 Hz step is 0.5, and
    // output sample 3 reads x = 1.5, halfway between frames 1 and 2.
    const auto count = static_cast<std::size_t>(static_cast<double>(frames) / step);
    samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(x);
        const float k = static_cast<float>(x - static_cast<double>(j));
        const float a = mono[std::min(j, frames - 1)];
        // The last output samples may have no following frame, so the index is held at the final
        // one. With no frames count is 0 and the loop never runs, so frames - 1 is not evaluated.
        const float b = mono[std::min(j + 1, frames - 1)];
        samples[i] = a + (b - a) * k;
    }
    return true;
}

}  // namespace engine
