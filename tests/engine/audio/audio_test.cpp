// Sound without a sound card: the synthesised clips, what sources play and for how long, the
// null device's view of it, clips named in content and WAV files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/support/TempDir.h"

namespace engine::testing {
namespace {

// Each case gives the range its clip's length must fall in; the three clips that loop have equal
// bounds, which fixes their length.
TEST(AudioClipTest, EveryRecipeMakesAShortBoundedSoundAndTheLoopsCloseOnThemselves) {
    struct Case {
        const char* recipe;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {{"pop", 0.05f, 0.3f},      {"click", 0.01f, 0.1f},    {"coin", 0.2f, 0.6f},
                          {"explosion", 0.8f, 2.0f}, {"gunfire", 0.05f, 0.3f},  {"water", 4.0f, 4.0f},
                          {"battle", 4.0f, 4.0f},    {"win", 0.8f, 2.0f},       {"lose", 1.0f, 2.5f},
                          {"raft_join", 0.1f, 0.4f}, {"unit_join", 0.1f, 0.3f}, {"horn", 0.4f, 1.0f},
                          {"alarm", 0.4f, 1.0f},     {"siren", 1.0f, 2.0f},     {"wake", 2.0f, 2.0f}};
    // A recipe added without a case here fails at this line, so the table has to grow with the
    // recipes.
    EXPECT_EQ(AudioClip::Recipes().size(), std::size(cases));
    for (const Case& c : cases) {
        // A clip knows its length before its samples are made, and it is theirs.
        AudioClip unmade;
        unmade.synth = c.recipe;
        // Asked before anything makes the samples: the count has to come from the recipe's name
        // alone and still match the finished clip.
        const std::size_t count = unmade.sampleCount();
        const auto clip = AudioClip::Synthesised(c.recipe);
        const auto& s = clip->samples();
        ASSERT_FALSE(s.empty()) << c.recipe;
        EXPECT_EQ(count, s.size()) << c.recipe;
        EXPECT_EQ(unmade.length(), clip->length()) << c.recipe;
        EXPECT_GE(clip->length(), c.minSeconds - 1e-3f) << c.recipe;
        EXPECT_LE(clip->length(), c.maxSeconds + 1e-3f) << c.recipe;
        float peak = 0.0f, energy = 0.0f;
        for (float v : s) {
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 1.0f) << c.recipe;
        // The mean square must pass 0.0001, which is an RMS level of 0.01, so a clip with a single
        // loud sample in silence does not get through.
        EXPECT_GT(energy / static_cast<float>(s.size()), 1e-4f) << c.recipe << " is not silent";
    }
    for (const char* loop : {"water", "battle", "wake"}) {
        const auto& s = AudioClip::Synthesised(loop)->samples();
        // When a loop repeats, the last sample is followed by the first, and a large step between
        // them is heard as a click.
        EXPECT_LT(std::abs(s.back() - s.front()), 0.1f) << loop << " clicks where it repeats";
    }
    // Compares the pointers, not the sound: asking twice must give the same shared clip.
    EXPECT_EQ(AudioClip::Synthesised("coin"), AudioClip::Synthesised("coin")) << "one clip per recipe";
}

// What a clip sounds like, in numbers an ear would agree with.
struct Traits {
    // Lower and upper mean the first and the second half of the clip in time, not low and high
    // pitch. A steady tone crosses zero twice a period, so 200 Hz reads as 400.
    float lowerRate = 0.0f, upperRate = 0.0f;  // zero crossings a second in each half: pitch, brightness
    float periodicity = 0.0f;  // 1 for a steady tone, near 0 for noise (around the loudest moment)
    float loudestAt = 0.0f;    // seconds: 0 for a knock, later for a slow swell
    int pulses = 0;            // separate bursts of sound
};

// Measures a clip in three passes: zero crossings in each half, loudness in short steps, and how
// well the loudest part matches itself when shifted. The clip needs at least window + 900 samples,
// which is 2002 at 22050 samples a second, because the start of the last pass is found by an
// unsigned subtraction.
Traits Hear(const std::vector<float>& s) {
    const auto rate = static_cast<float>(AudioClip::SampleRate);
    Traits t;
    const auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            // Zero counts as positive, so a run of exact zeros adds no crossings. Silence still
            // counts in the length divided by, and so lowers the rate.
            n += (s[i - 1] < 0.0f) != (s[i] < 0.0f) ? 1 : 0;
        }
        return static_cast<float>(n) * rate / static_cast<float>(to - from);
    };
    t.lowerRate = crossings(0, s.size() / 2);
    t.upperRate = crossings(s.size() / 2, s.size());
    // Loudness in 10 ms steps: where it peaks, and how often it rises past half the peak.
    const std::size_t step = AudioClip::SampleRate / 100;
    std::vector<float> loudness;
    // A tail shorter than a full step is left out, so that each value averages the same number of
    // samples.
    for (std::size_t at = 0; at + step <= s.size(); at += step) {
        float e = 0.0f;
        for (std::size_t i = at; i < at + step; ++i) {
            e += s[i] * s[i];
        }
        loudness.push_back(std::sqrt(e / static_cast<float>(step)));
    }
    const auto peak = std::max_element(loudness.begin(), loudness.end());
    t.loudestAt = static_cast<float>(peak - loudness.begin()) * 0.01f;
    bool up = false;
    for (float l : loudness) {
        // Two thresholds keep a wobble from counting as several pulses. With a peak of 0.8, a
        // pulse counts when loudness passes 0.4, and the next one can count only after it has
        // fallen below 0.2.
        if (!up && l > 0.5f * *peak) {
            ++t.pulses;
            up = true;
        } else if (up && l < 0.25f * *peak) {
            up = false;
        }
    }
    // The best match of 50 ms around the peak with itself shifted by 1 to 20 ms.
    const std::size_t window = AudioClip::SampleRate / 20;
    // Starts at the loudest step, but pulled back from the end when needed: the 900 spare samples
    // cover the largest shift, which stays below 441 at 22050 samples a second, so s[i + lag]
    // remains inside the clip.
    const std::size_t from =
        std::min(static_cast<std::size_t>(peak - loudness.begin()) * step, s.size() - window - 900);
    for (std::size_t lag = AudioClip::SampleRate / 1000; lag < AudioClip::SampleRate / 50; ++lag) {
        double num = 0.0, a = 0.0, b = 0.0;
        for (std::size_t i = from; i < from + window; ++i) {
            num += s[i] * s[i + lag];
            a += s[i] * s[i];
            b += s[i + lag] * s[i + lag];
        }
        // Normalised correlation: dividing by both energies makes the result independent of
        // volume, and 1 means the shifted stretch has the same shape. A 200 Hz tone gets there at
        // a shift of 5 ms, one period. The small constant avoids 0/0 in silence, and starting from
        // 0 drops negative matches.
        t.periodicity = std::max(t.periodicity, static_cast<float>(num / std::sqrt(a * b + 1e-12)));
    }
    return t;
}

// The island's feedback sounds are told apart by ear: each is a different kind of sound.
TEST(AudioClipTest, TheFeedbackClipsEachSoundDifferent) {
    // The predicate decides; the text in `sounds` is only printed when it fails, so the two have
    // to be changed together.
    struct Case {
        const char* recipe;
        const char* sounds;  // what the ear should hear
        std::function<bool(const Traits&)> heard;
    };
    const Case cases[] = {
        {"raft_join", "a low knock, loudest at once",
         [](const Traits& t) { return t.lowerRate < 400.0f && t.loudestAt < 0.02f && t.pulses == 1; }},
        {"unit_join", "a tone gliding up",
         [](const Traits& t) { return t.upperRate > 1.5f * t.lowerRate && t.periodicity > 0.6f; }},
        {"horn", "a low steady tone swelling slowly",
         [](const Traits& t) {
             // Under 400 crossings a second is a tone below about 200 Hz. A peak later than 0.1 s
             // tells the swell from the knock of raft_join, whose peak has to fall in the first
             // two loudness steps.
             return t.lowerRate < 400.0f && t.periodicity > 0.9f && t.loudestAt > 0.1f && t.pulses == 1;
         }},
        {"alarm", "four high beeps",
         [](const Traits& t) { return t.lowerRate > 1000.0f && t.periodicity > 0.9f && t.pulses == 4; }},
        {"siren", "a tone sliding up and down, twice",
         [](const Traits& t) {
             // One pulse means the loudness never drops below a quarter of its peak and rises
             // again: the siren slides in pitch without a gap, unlike the alarm's separate beeps.
             return t.periodicity > 0.9f && t.lowerRate > 400.0f && t.lowerRate < 1000.0f && t.pulses == 1;
         }},
        {"wake", "rhythmic noise, four strokes",
         [](const Traits& t) { return t.periodicity < 0.3f && t.pulses == 4; }},
    };
    for (const Case& c : cases) {
        const Traits t = Hear(AudioClip::Synthesised(c.recipe)->samples());
        EXPECT_TRUE(c.heard(t)) << c.recipe << " should sound like " << c.sounds << ": crossings/s "
                                << t.lowerRate << " then " << t.upperRate << ", periodicity " << t.periodicity
                                << ", loudest at " << t.loudestAt << " s, " << t.pulses << " pulses";
    }
}

// Gives each test its own engine with one source in the scene and two clips, a short one that ends
// and a long one for looping. Time passes only through Run, so checks made without it see the
// state right after the calls.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : engine(support::BareConfig()) {
        source = &engine.scene().CreateGameObject("Speaker").AddComponent<AudioSource>();
        coin = AudioClip::Synthesised("coin");
        water = AudioClip::Synthesised("water");
    }

    // Frames of 1/60 s covering `seconds`.
    void Run(float seconds) { support::Frames(engine, static_cast<int>(std::ceil(seconds * 60.0f))); }

    // The source belongs to an object in this engine's scene, so the pointer below is good only
    // while the engine and that object live.
    Engine engine;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> coin, water;
};

TEST_F(AudioSourceTest, AClipPlayedOnceStopsWhenItsLengthHasPassedAndALoopGoesOn) {
    source->PlayOneShot(coin);
    EXPECT_TRUE(source->isPlaying());
    Run(coin->length() * 0.5f);
    EXPECT_TRUE(source->isPlaying());
    // The extra 0.05 s is three frames, which puts the end of the clip safely behind even when its
    // length falls between two frames.
    Run(coin->length() * 0.5f + 0.05f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->voices().empty());
    // Silent, the source rests off the frame's pass; a sound played then still ends on time.
    Run(0.5f);
    source->PlayOneShot(coin);
    Run(coin->length() + 0.05f);
    EXPECT_TRUE(source->voices().empty());

    // The source's clip field takes a pointer to a non-const clip while the recipes hand out const
    // ones, hence the cast. The clip is shared by everyone who asks for that recipe, so nothing
    // may change it through this pointer.
    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->loop = true;
    source->Play();
    // Two and a half lengths take the loop past its end twice, so a source that repeats only once
    // would be caught.
    Run(water->length() * 2.5f);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

// No frame runs here, so no voice can end by itself: the second Play leaves one voice, and the two
// one-shots bring the count to three.
TEST_F(AudioSourceTest, OneShotsOverlapAndPlayRestartsItsClipInsteadOfStackingIt) {
    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->Play();
    source->Play();
    EXPECT_EQ(source->voices().size(), 1u);
    source->PlayOneShot(coin);
    source->PlayOneShot(coin);
    EXPECT_EQ(source->voices().size(), 3u);
}

// The flag is set after the source was created, so it is the switch back on that has to start the
// clip. Switching off the whole object silences it as well.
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

// The device is told of the scene only by Update, so it is called once while both sounds play and
// once after they have ended. Two plays of one clip count as two, also at volume 0.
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
    // The volume belongs to the listener as a whole and outlives this engine, so ending on the
    // clamped 1 also undoes the mute for the tests that follow.
    AudioListener::SetVolume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "clamped";
}

TEST_F(AudioSourceTest, TheListenerKeepsTheNamesOfTheLatestClipsStarted) {
    // The list is shared across engines, so names left by earlier tests have to go first.
    AudioListener::ClearStarted();
    const auto names = [] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < AudioListener::started().size(); ++i) {
            out.push_back(AudioListener::started()[i]);
        }
        return out;
    };
    AudioListener::SetVolume(0.0f);
    source->PlayOneShot(coin);
    source->PlayOneShot(AudioClip::FromSamples(std::vector<float>(100, 0.1f)));  // has no name
    source->clip = AssetRef<AudioClip>(std::const_pointer_cast<AudioClip>(water));
    source->playOnAwake = true;
    source->SetEnabled(false);
    source->PlayOneShot(coin);  // a switched-off source starts nothing
    source->SetEnabled(true);
    AudioListener::SetVolume(1.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{"coin", "water"})) << "muted or not";

    // Two names are already in the list, so StartedCapacity + 5 more make StartedCapacity + 7, and
    // the 7 oldest drop out. The last index is StartedCapacity + 4, which picks the coin as long
    // as the capacity is even.
    for (std::size_t i = 0; i < AudioListener::StartedCapacity + 5; ++i) {
        source->PlayOneShot(i % 2 == 0 ? coin : water);
    }
    EXPECT_EQ(AudioListener::started().size(), AudioListener::StartedCapacity);
    EXPECT_EQ(AudioListener::started().dropped(), 7u);
    EXPECT_EQ(AudioListener::started()[AudioListener::StartedCapacity - 1], "coin") << "the latest stays";
    AudioListener::ClearStarted();
    EXPECT_TRUE(AudioListener::started().empty());
}

TEST(AudioContentTest, SourcesInTemplatesNameClipsByContentPath) {
    Engine engine(support::ContentConfig());
    for (const char* name : {"pop", "click", "coin", "explosion", "gunfire", "water", "battle", "win", "lose",
                             "raft_join", "unit_join", "horn", "alarm", "siren", "wake"}) {
        const auto clip = engine.content().GetAsset<AudioClip>(std::string("audio/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->samples().empty()) << name;
    }
    // The count has to equal the number of names listed above, so a clip added to the content must
    // be added in both places.
    EXPECT_EQ(PreloadAudioClips(engine.content()), 15);
    const auto water = engine.content().GetAsset<AudioClip>("audio/water");
    EXPECT_LT(water->volume, 1.0f) << "the loops sit under the effects";
}

// Writes a small stereo file by hand and reads it back as mono at the engine's rate, then asks for
// the same path once the file is gone.
TEST(AudioWavTest, ReadsSixteenBitPcmAndResamplesToTheEngineRate) {
    const support::TempDir dir{"wav"};
    const auto path = dir.path() / "half.wav";
    const int rate = 44100, frames = 4410;  // 0.1 s of stereo
    {
        // The stream lives in its own block, so it is closed and its buffer written out before
        // ReadWav opens the file.
        std::ofstream out(path, std::ios::binary);
        // Both helpers write the number as it lies in memory, which gives a valid WAV file on a
        // little-endian machine.
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The size of all that follows: 36 bytes of headers plus 4 bytes a frame, two for each
        // channel, so 17640 + 36 = 17676.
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
    // 4410 frames at 44100 a second last 0.1 s, which is 2205 samples at the engine's 22050.
    EXPECT_EQ(samples.size(), 2205u);
    // 16384 of 32768 is 0.5, and its mean with the silent right channel is 0.25. The sample is
    // taken away from the start, and the tolerance leaves room for rounding.
    EXPECT_NEAR(samples[100], 0.25f, 1e-3f) << "the channels are mixed";
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadWav(path.string(), samples, error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot open"));
}

}  // namespace
}  // namespace engine::testing
