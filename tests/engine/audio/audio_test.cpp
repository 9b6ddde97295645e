// Sound without a sound card: the synthesised clips, what sources play and for how long, the
// null device's view of it, clips named in content and WAV files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/TestEngine.h"

namespace engine::testing {
namespace {

TEST(AudioClipTest, EveryRecipeMakesAShortBoundedSoundAndTheLoopsCloseOnThemselves) {
    struct Case {
        const char* recipe;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{"pop", 0.05f, 0.3f},      {"click", 0.01f, 0.1f},   {"coin", 0.2f, 0.6f},
                          {"explosion", 0.8f, 2.0f}, {"gunfire", 0.05f, 0.3f}, {"water", 4.0f, 4.0f},
                          {"battle", 4.0f, 4.0f},    {"win", 0.8f, 2.0f},      {"lose", 1.0f, 2.5f}};
    EXPECT_EQ(AudioClip::Recipes().size(), std::size(cases));
    for (const Case& c : cases) {
        const auto clip = AudioClip::Synthesised(c.recipe);
        const auto& s = clip->samples();
        ASSERT_FALSE(s.empty()) << c.recipe;
        EXPECT_GE(clip->length(), c.minSeconds - 1e-3f) << c.recipe;
        EXPECT_LE(clip->length(), c.maxSeconds + 1e-3f) << c.recipe;
        float peak = 0.0f, energy = 0.0f;
        for (float v : s) {
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 1.0f) << c.recipe;
        EXPECT_GT(energy / static_cast<float>(s.size()), 1e-4f) << c.recipe << " is not silent";
    }
    for (const char* loop : {"water", "battle"}) {
        const auto& s = AudioClip::Synthesised(loop)->samples();
        EXPECT_LT(std::abs(s.back() - s.front()), 0.1f) << loop << " clicks where it repeats";
    }
    EXPECT_EQ(AudioClip::Synthesised("coin"), AudioClip::Synthesised("coin")) << "one clip per recipe";
}

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : engine(BareConfig()) {
        source = &engine.scene().CreateGameObject("Speaker").AddComponent<AudioSource>();
        coin = AudioClip::Synthesised("coin");
        water = AudioClip::Synthesised("water");
    }

    // Frames of 1/60 s covering `seconds`.
    void Run(float seconds) { RunFrames(engine, static_cast<int>(std::ceil(seconds * 60.0f))); }

    Engine engine;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> coin, water;
};

TEST_F(AudioSourceTest, AClipPlayedOnceStopsWhenItsLengthHasPassedAndALoopGoesOn) {
    source->PlayOneShot(coin);
    EXPECT_TRUE(source->isPlaying());
    Run(coin->length() * 0.5f);
    EXPECT_TRUE(source->isPlaying());
    Run(coin->length() * 0.5f + 0.05f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->voices().empty());

    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->loop = true;
    source->Play();
    Run(water->length() * 2.5f);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndPlayRestartsItsClipInsteadOfStackingIt) {
    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->Play();
    source->Play();
    EXPECT_EQ(source->voices().size(), 1u);
    source->PlayOneShot(coin);
    source->PlayOneShot(coin);
    EXPECT_EQ(source->voices().size(), 3u);
}

TEST_F(AudioSourceTest, ASwitchedOffSourceIsSilentAndPlaysOnAwakeWhenSwitchedOnAgain) {
    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->loop = true;
    source->playOnAwake = true;
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(coin);
    EXPECT_FALSE(source->isPlaying()) << "nothing starts on a switched-off source";
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TheNullDeviceHearsWhatStartsAndStopsAndTheListenerVolume) {
    NullAudioDevice device;
    source->PlayOneShot(coin);
    source->PlayOneShot(coin);
    AudioListener::SetVolume(0.0f);
    device.Update(engine.scene(), AudioListener::volume());
    EXPECT_EQ(device.started(), 2);
    EXPECT_EQ(device.sounding(), 2);
    EXPECT_EQ(device.volume(), 0.0f);
    Run(coin->length() + 0.05f);
    device.Update(engine.scene(), AudioListener::volume());
    EXPECT_EQ(device.stopped(), 2);
    EXPECT_EQ(device.sounding(), 0);
    AudioListener::SetVolume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "clamped";
}

TEST(AudioContentTest, SourcesInTemplatesNameClipsByContentPath) {
    EngineConfig config = BareConfig();
    config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
    Engine engine(config);
    for (const char* name :
         {"pop", "click", "coin", "explosion", "gunfire", "water", "battle", "win", "lose"}) {
        const auto clip = engine.content().GetAsset<AudioClip>(std::string("audio/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->samples().empty()) << name;
    }
    EXPECT_EQ(PreloadAudioClips(engine.content()), 9);
    const auto water = engine.content().GetAsset<AudioClip>("audio/water");
    EXPECT_LT(water->volume, 1.0f) << "the loops sit under the effects";
}

TEST(AudioWavTest, ReadsSixteenBitPcmAndResamplesToTheEngineRate) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("driftholm-" + std::to_string(std::random_device()()) + ".wav");
    const int rate = 44100, frames = 4410;  // 0.1 s of stereo
    {
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + frames * 4);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(2);
        u32(rate);
        u32(rate * 4);
        u16(4);
        u16(16);
        out.write("data", 4);
        u32(frames * 4);
        for (int i = 0; i < frames; ++i) {
            u16(static_cast<std::uint16_t>(16384));  // left 0.5
            u16(0);                                  // right 0
        }
    }
    std::vector<float> samples;
    std::string error;
    ASSERT_TRUE(ReadWav(path.string(), samples, error)) << error;
    EXPECT_EQ(samples.size(), 2205u);
    EXPECT_NEAR(samples[100], 0.25f, 1e-3f) << "the channels are mixed";
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadWav(path.string(), samples, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
