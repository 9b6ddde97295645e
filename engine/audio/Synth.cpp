#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/audio/Audio.h"

namespace engine::detail {

namespace {

constexpr float Rate = static_cast<float>(AudioClip::SampleRate);
constexpr float TwoPi = 6.28318530718f;

// A fixed noise source, so that every run sounds the same.
class Noise {
public:
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 7;
        _state ^= _state << 17;
        return static_cast<float>(_state >> 40) / static_cast<float>(1ull << 23) - 1.0f;
    }

private:
    std::uint64_t _state = 0x9E3779B97F4A7C15ull;
};

std::size_t BufferLength(float seconds) {
    return static_cast<std::size_t>(seconds * Rate);
}

std::vector<float> Buffer(float seconds) {
    return std::vector<float>(BufferLength(seconds), 0.0f);
}

float Seconds(std::size_t i) {
    return static_cast<float>(i) / Rate;
}

// A soft square: rounder than a square, brighter than a sine.
float SoftSquare(float phase) {
    return std::tanh(3.0f * std::sin(phase));
}

float Triangle(float phase) {
    const float x = phase / TwoPi - std::floor(phase / TwoPi);
    return 4.0f * std::abs(x - 0.5f) - 1.0f;
}

// Adds a note: an attack of 5 ms, then an exponential fall.
void Note(std::vector<float>& out, float start, float length, float frequency, float gain, float decay,
          float (*wave)(float)) {
    const auto first = static_cast<std::size_t>(start * Rate);
    const auto count = static_cast<std::size_t>(length * Rate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = Seconds(i);
        const float envelope =
            std::min(1.0f, t / 0.005f) * std::exp(-t * decay) * std::min(1.0f, (length - t) / 0.01f);
        out[first + i] += gain * envelope * wave(TwoPi * frequency * t);
    }
}

void Normalise(std::vector<float>& s, float peak) {
    float top = 0.0f;
    for (float v : s) {
        top = std::max(top, std::abs(v));
    }
    if (top > 0.0f) {
        for (float& v : s) {
            v *= peak / top;
        }
    }
}

std::vector<float> Pop(float seconds) {
    auto s = Buffer(seconds);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        phase += TwoPi * (180.0f + 520.0f * std::exp(-t * 40.0f)) / Rate;
        s[i] = std::sin(phase) * std::exp(-t * 30.0f) * std::min(1.0f, t / 0.002f);
    }
    Normalise(s, 0.8f);
    return s;
}

std::vector<float> Click(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        s[i] = (0.5f * noise.Next() + std::sin(TwoPi * 2200.0f * t)) * std::exp(-t * 160.0f);
    }
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> Coin(float seconds) {
    auto s = Buffer(seconds);
    Note(s, 0.0f, 0.08f, 987.8f, 0.6f, 4.0f, SoftSquare);    // B5
    Note(s, 0.07f, 0.35f, 1318.5f, 0.6f, 9.0f, SoftSquare);  // E6
    Normalise(s, 0.7f);
    return s;
}

std::vector<float> Explosion(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    float low = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        // A low-pass that closes as the blast dies away, over a falling thump.
        const float cutoff = 0.02f + 0.35f * std::exp(-t * 5.0f);
        low += cutoff * (noise.Next() - low);
        const float thump = std::sin(TwoPi * (45.0f + 60.0f * std::exp(-t * 8.0f)) * t) * std::exp(-t * 6.0f);
        s[i] = (low * 2.5f + thump) * std::exp(-t * 3.2f) * std::min(1.0f, t / 0.004f);
    }
    Normalise(s, 0.9f);
    return s;
}

std::vector<float> Gunfire(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    float band = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        band += 0.45f * (noise.Next() - band);
        const float thump = std::sin(TwoPi * 140.0f * t) * std::exp(-t * 45.0f);
        s[i] = (band * 1.6f + thump) * std::exp(-t * 32.0f);
    }
    Normalise(s, 0.7f);
    return s;
}

// Gentle surf: filtered noise swelling in slow waves; two and four swells per 4 s loop.
std::vector<float> Water(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    float low = 0.0f, lower = 0.0f;
    const std::size_t fade = static_cast<std::size_t>(0.25f * Rate);
    std::vector<float> head(fade);
    for (std::size_t i = 0; i < s.size() + fade; ++i) {
        const float t = Seconds(i);
        low += 0.08f * (noise.Next() - low);
        lower += 0.01f * (noise.Next() - lower);
        const float swell =
            0.55f + 0.3f * std::sin(TwoPi * 0.5f * t) + 0.15f * std::sin(TwoPi * 0.25f * t + 1.0f);
        const float v = (low * 1.2f + lower * 3.0f) * swell;
        if (i < s.size()) {
            s[i] = v;
        } else {
            head[i - s.size()] = v;
        }
    }
    // The tail continues into the beginning: blend the first samples with what would follow the end.
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * k + head[i] * (1.0f - k);
    }
    Normalise(s, 0.5f);
    return s;
}

// Drums and a bass line at 120 beats a minute: eight beats make the 4 s loop.
std::vector<float> Battle(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    const float beat = 0.5f;
    for (int b = 0; b < 8; ++b) {
        const float at = beat * static_cast<float>(b);
        // Kick on every beat: a falling sine.
        const auto first = static_cast<std::size_t>(at * Rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.25f * Rate) && first + i < s.size(); ++i) {
            const float t = Seconds(i);
            s[first + i] +=
                0.9f * std::sin(TwoPi * (50.0f + 90.0f * std::exp(-t * 30.0f)) * t) * std::exp(-t * 14.0f);
        }
        // Snare on the off-beats: a noise burst.
        if (b % 2 == 1) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.18f * Rate) && first + i < s.size(); ++i) {
                s[first + i] += 0.5f * noise.Next() * std::exp(-Seconds(i) * 22.0f);
            }
        }
        // Bass: A2 A2 C3 D3 ...
        const float bass[8] = {110.0f, 110.0f, 130.8f, 146.8f, 110.0f, 110.0f, 98.0f, 103.8f};
        Note(s, at, beat, bass[b], 0.35f, 3.0f, Triangle);
    }
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> Win(float seconds) {
    auto s = Buffer(seconds);
    const float notes[4] = {523.3f, 659.3f, 784.0f, 1046.5f};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        Note(s, 0.11f * static_cast<float>(i), 0.3f, notes[i], 0.5f, 5.0f, Triangle);
    }
    Note(s, 0.45f, 0.85f, 523.3f, 0.35f, 2.5f, Triangle);
    Note(s, 0.45f, 0.85f, 659.3f, 0.35f, 2.5f, Triangle);
    Note(s, 0.45f, 0.85f, 784.0f, 0.35f, 2.5f, Triangle);
    Normalise(s, 0.7f);
    return s;
}

// Four falling notes, the last one long and wavering.
std::vector<float> Lose(float seconds) {
    auto s = Buffer(seconds);
    const float notes[3] = {392.0f, 370.0f, 349.2f};  // G4 F#4 F4
    for (int i = 0; i < 3; ++i) {
        Note(s, 0.28f * static_cast<float>(i), 0.3f, notes[i], 0.5f, 3.0f, SoftSquare);
    }
    const auto first = static_cast<std::size_t>(0.84f * Rate);
    float phase = 0.0f;
    for (std::size_t i = 0; first + i < s.size(); ++i) {
        const float t = Seconds(i);
        phase += TwoPi * (329.6f + 6.0f * std::sin(TwoPi * 6.0f * t)) / Rate;  // E4 with vibrato
        s[first + i] += 0.5f * SoftSquare(phase) * std::exp(-t * 1.8f) * std::min(1.0f, t / 0.005f);
    }
    Normalise(s, 0.7f);
    return s;
}

// The feedback of the player's island: each a different kind of sound, so that the ear tells the
// events apart without looking: a knock (low, noisy onset), a chirp (a rising tone), a horn (low,
// buzzing, held), an alarm (high pulses) and the paddling loop (rhythmic noise).

// A raft knocks against the island's edge: a woody thunk falling from 160 to 90 Hz under a short
// burst of bright noise.
std::vector<float> RaftJoin(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    float phase = 0.0f, band = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        phase += TwoPi * (90.0f + 70.0f * std::exp(-t * 25.0f)) / Rate;
        band += 0.6f * (noise.Next() - band);
        const float knock = band * std::exp(-t * 90.0f);
        s[i] = (std::sin(phase) * std::exp(-t * 18.0f) + 0.8f * knock) * std::min(1.0f, t / 0.001f);
    }
    Normalise(s, 0.8f);
    return s;
}

// A soldier climbs aboard: a quick tone gliding up from 350 to 1100 Hz.
std::vector<float> UnitJoin(float seconds) {
    auto s = Buffer(seconds);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        const float glide = t / 0.18f;
        phase += TwoPi * (350.0f + 750.0f * glide * glide) / Rate;
        const float envelope = std::min(1.0f, t / 0.01f) * std::min(1.0f, (0.18f - t) / 0.04f);
        s[i] = Triangle(phase) * envelope;
    }
    Normalise(s, 0.6f);
    return s;
}

// A war horn on D3: a slow attack, a pitch that settles up into the note, a buzz of harmonics held
// for half a second. It says "no room aboard" and, with the drums, "attack".
std::vector<float> Horn(float seconds) {
    auto s = Buffer(seconds);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        phase += TwoPi *
                 (146.8f * (1.0f - 0.06f * std::exp(-t * 12.0f)) + 1.5f * std::sin(TwoPi * 5.0f * t)) / Rate;
        float v = 0.0f;
        for (int h = 1; h <= 6; ++h) {
            v += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h);
        }
        const float envelope = std::min(1.0f, t / 0.04f) * std::min(1.0f, (0.65f - t) / 0.12f);
        s[i] = std::tanh(1.5f * v) * envelope;
    }
    Normalise(s, 0.7f);
    return s;
}

// An enemy island comes into sight: four short pulses alternating between A5 and F5.
std::vector<float> Alarm(float seconds) {
    auto s = Buffer(seconds);
    const float notes[4] = {880.0f, 698.5f, 880.0f, 698.5f};
    for (int i = 0; i < 4; ++i) {
        Note(s, 0.16f * static_cast<float>(i), 0.12f, notes[i], 0.5f, 2.0f, SoftSquare);
    }
    Normalise(s, 0.6f);
    return s;
}

// The boss comes: a siren rising from 300 to 600 Hz and falling back, twice, slow and loud.
std::vector<float> Siren(float seconds) {
    auto s = Buffer(seconds);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        const float sweep = 0.5f - 0.5f * std::cos(TwoPi * t / 0.8f);  // 0 -> 1 -> 0 every 0.8 s
        phase += TwoPi * (300.0f + 300.0f * sweep) / Rate;
        const float envelope = std::min(1.0f, t / 0.05f) * std::min(1.0f, (1.6f - t) / 0.2f);
        s[i] = SoftSquare(phase) * envelope;
    }
    Normalise(s, 0.6f);
    return s;
}

// The island under way: paddles dipping twice a second, a swish of brighter noise each, over a
// quiet rush of water. Four strokes make the 2 s loop, silent where it repeats.
std::vector<float> Wake(float seconds) {
    auto s = Buffer(seconds);
    Noise noise;
    float band = 0.0f, low = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(i);
        const float inStroke = t * 2.0f - std::floor(t * 2.0f);  // 0..1 through each stroke
        const float stroke = std::sin(3.14159265f * std::min(1.0f, inStroke / 0.6f));
        const float n = noise.Next();
        band += 0.3f * (n - band);
        low += 0.05f * (n - low);
        s[i] = band * stroke * stroke + 0.2f * low * stroke;
    }
    Normalise(s, 0.5f);
    return s;
}

// Each recipe makes a buffer of its length, fixed here so that a clip's length is known without
// making its samples (only a device that plays it needs them).
struct Recipe {
    float seconds = 0.0f;
    std::vector<float> (*make)(float seconds) = nullptr;
};

const std::map<std::string_view, Recipe>& Recipes() {
    static const std::map<std::string_view, Recipe> recipes{
        {"pop", {0.12f, Pop}},
        {"click", {0.04f, Click}},
        {"coin", {0.42f, Coin}},
        {"explosion", {1.3f, Explosion}},
        {"gunfire", {0.16f, Gunfire}},
        {"water", {4.0f, Water}},
        {"battle", {4.0f, Battle}},
        {"win", {1.3f, Win}},
        {"lose", {1.7f, Lose}},
        {"raft_join", {0.25f, RaftJoin}},
        {"unit_join", {0.18f, UnitJoin}},
        {"horn", {0.65f, Horn}},
        {"alarm", {0.64f, Alarm}},
        {"siren", {1.6f, Siren}},
        {"wake", {2.0f, Wake}},
    };
    return recipes;
}

}  // namespace

std::vector<float> Synthesise(std::string_view recipe) {
    const auto& recipes = Recipes();
    const auto it = recipes.find(recipe);
    return it != recipes.end() ? it->second.make(it->second.seconds) : std::vector<float>{};
}

std::size_t SynthesisedLength(std::string_view recipe) {
    const auto& recipes = Recipes();
    const auto it = recipes.find(recipe);
    return it != recipes.end() ? BufferLength(it->second.seconds) : 0;
}

const std::vector<std::string_view>& SynthRecipes() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const auto& [name, recipe] : Recipes()) {
            n.push_back(name);
        }
        return n;
    }();
    return names;
}

}  // namespace engine::detail
