/*
 * Plays the voices of a scene through OpenAL sources. OpenAudioDevice calls Open and takes the
 * silent device when that fails. Update matches the voices the scene lists against a map keyed by
 * voice serial: a new serial gets a source and starts, a known one only has its gain set, and one
 * no longer listed gives its source back to the idle list. Buffers are made once for each clip id
 * and live until the destructor.
 */
#include "engine/audio/al/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct OpenAlDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<std::uint64_t, ALuint> buffers;  // by clip id
    struct Playing {
        ALuint source = 0;
        bool seen = false;
    };
    std::unordered_map<std::uint64_t, Playing> voices;  // by voice serial
    std::vector<ALuint> idle;                           // sources to reuse

    // The clip's volume is multiplied into the samples when the buffer is first made, so later
    // calls for the same id return that loudness unchanged.
    ALuint BufferFor(const AudioClip& clip) {
        auto [it, inserted] = buffers.try_emplace(clip.id(), 0);
        if (inserted) {
            const auto& samples = clip.samples();
            std::vector<std::int16_t> pcm(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const float v = samples[i] * clip.volume;
                // Clamped before the cast, since a float outside the int16 range has no defined
                // conversion: 0.8 at volume 1.5 gives 1.2, is held at 1.0 and becomes 32767.
                pcm[i] = static_cast<std::int16_t>(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f);
            }
            alGenBuffers(1, &it->second);
            alBufferData(it->second, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
                         AudioClip::SampleRate);
        }
        return it->second;
    }

    // A reused source keeps the settings of its last voice, so the caller must set each one it
    // depends on.
    ALuint TakeSource() {
        if (!idle.empty()) {
            const ALuint s = idle.back();
            idle.pop_back();
            return s;
        }
        ALuint s = 0;
        alGenSources(1, &s);
        return s;
    }
};

OpenAlDevice::OpenAlDevice() : _impl(std::make_unique<Impl>()) {}

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open(std::string& error) {
    std::unique_ptr<OpenAlDevice> device(new OpenAlDevice());
    Impl& a = *device->_impl;
    a.device = alcOpenDevice(nullptr);
    // Returning early destroys `device`, whose destructor frees just the parts that were opened.
    if (a.device == nullptr) {
        error = "no sound device opens (a machine without one can use ALSOFT_DRIVERS=null)";
        return nullptr;
    }
    a.context = alcCreateContext(a.device, nullptr);
    if (a.context == nullptr || alcMakeContextCurrent(a.context) != ALC_TRUE) {
        error = "the sound device gives no context";
        return nullptr;
    }
    return device;
}

// Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a source;
// the context goes before its device.
OpenAlDevice::~OpenAlDevice() {
    Impl& a = *_impl;
    if (a.context != nullptr) {
        for (auto& [serial, p] : a.voices) {
            alSourceStop(p.source);
            alDeleteSources(1, &p.source);
        }
        for (ALuint s : a.idle) {
            alDeleteSources(1, &s);
        }
        for (auto& [id, b] : a.buffers) {
            alDeleteBuffers(1, &b);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(a.context);
    }
    if (a.device != nullptr) {
        alcCloseDevice(a.device);
    }
}

void OpenAlDevice::Update(const Scene& scene, float listenerVolume) {
    Impl& a = *_impl;
    alListenerf(AL_GAIN, listenerVolume);
    // Voices are marked and swept: the flags are cleared here, set again for listed voices, and
    // what stays unmarked is stopped below.
    for (auto& [serial, p] : a.voices) {
        p.seen = false;
    }
    for (const AudioSource* source : AudioSources(scene)) {
        for (const AudioSource::Voice& v : source->voices()) {
            auto [it, begun] = a.voices.try_emplace(v.serial);
            it->second.seen = true;
            if (begun) {
                const ALuint s = a.TakeSource();
                it->second.source = s;
                alSourcei(s, AL_BUFFER, static_cast<ALint>(a.BufferFor(*v.clip)));
                alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
                alSourcef(s, AL_GAIN, v.volume);
                alSourcei(s, AL_SOURCE_RELATIVE,
                          AL_TRUE);  // no positional sound: the game is heard as a whole
                alSourcePlay(s);
            } else {
                alSourcef(it->second.source, AL_GAIN, v.volume);
            }
        }
    }
    for (auto it = a.voices.begin(); it != a.voices.end();) {
        if (!it->second.seen) {
            alSourceStop(it->second.source);
            // Detached so that an idle source holds no buffer.
            alSourcei(it->second.source, AL_BUFFER, 0);
            a.idle.push_back(it->second.source);
            it = a.voices.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<AudioDevice> OpenAudioDevice() {
    std::string error;
    if (auto device = OpenAlDevice::Open(error)) {
        return device;
    }
    Log::Warning("Audio: {}; playing silently", error);
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
