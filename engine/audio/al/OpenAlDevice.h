#pragma once

// The desktop's sound device, OpenAL Soft. Each frame it starts an OpenAL source for every voice
// that began, stops those that ended and sets the listener's gain. A machine without a sound
// card has no default device: Open then fails (set ALSOFT_DRIVERS=null for a silent one) and the
// game goes on with the null device.

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

class OpenAlDevice final : public AudioDevice {
public:
    // Null with `error` filled when no device opens.
    static std::unique_ptr<OpenAlDevice> Open(std::string& error);
    ~OpenAlDevice() override;

    std::string_view name() const override { return "openal"; }
    void Update(const Scene& scene, float listenerVolume) override;

private:
    struct Impl;
    OpenAlDevice();
    std::unique_ptr<Impl> _impl;
};

// The best device this machine has: OpenAL, or the null device when none opens (logged).
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace engine
