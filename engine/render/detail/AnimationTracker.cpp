#include "engine/render/detail/AnimationTracker.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"

namespace engine::detail {

namespace {

// Durations in seconds and sizes in world units of a 1.1-unit soldier.
constexpr double HopTime = 0.35;
constexpr float HopHeight = 0.45f;
constexpr double ToppleTime = 0.45;
constexpr double ShrinkTime = 0.3;
constexpr float ShotPeriod = 0.22f;  // seconds between shots while "Shoot" is on
constexpr float RunStride = 11.0f;   // radians per second of the bob
// A hit: the soldier is thrown back and staggers, snapping upright again within a quarter second.
// The sizes are large on purpose: at phone size a soldier is a few pixels tall.
constexpr double HitTime = 0.25;
constexpr float HitPush = 0.22f;                     // backwards, at the peak
constexpr float HitLean = 28.0f * math::Deg2Rad;     // leaning back about the heels
constexpr float HitStagger = 12.0f * math::Deg2Rad;  // the sideways wobble
constexpr float HitDrop = 0.08f;                     // knees giving a little
constexpr float CalmHitShare = 0.4f;                 // of each size under reduced motion

float Ease(float t) {
    t = math::Clamp01(t);
    return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace

void AnimationTracker::ReadCalls(State& state, const Animator& animator, double time, bool first) {
    const auto& calls = animator.calls();
    if (calls.size() < state.seenCalls) {
        state.seenCalls = 0;  // the record was cleared
    }
    const double start = first ? -1e9 : time;
    for (std::size_t i = state.seenCalls; i < calls.size(); ++i) {
        const std::string_view call = calls[i];
        if (call == "SetTrigger Death") {
            state.toppled = true;
            state.toppleStart = start;
        } else if (call == "SetTrigger Fall") {
            state.falling = true;
            state.fallStart = start;
        } else if (call == "SetTrigger Onboat") {
            state.hopStart = start;
            state.toppled = false;
            state.falling = false;
        } else if (call == "SetTrigger Hit") {
            state.hitStart = start;
        } else if (call == "SetTrigger Enter") {
            state.shrunk = true;
            state.shrinkStart = start;
        } else if (call.rfind("Play ", 0) == 0) {
            state.toppled = false;
            state.falling = false;
            state.shrunk = false;
        }
    }
    state.seenCalls = calls.size();
}

const AnimationPose& AnimationTracker::Evaluate(Animator& animator, double time, std::int64_t frame) {
    auto [it, inserted] = _states.try_emplace(&animator);
    State& state = it->second;
    if (!inserted && state.animator.get() != &animator) {
        state = State{};  // another animator now lives at this address
        inserted = true;
    }
    if (inserted) {
        state.animator = &animator;
        // From the order the animators are first drawn in, not their addresses, so that the same
        // game draws the same picture every run.
        state.phase = static_cast<float>(_met++ * 389u % 997u) * 0.37f;
    }
    if (state.frame == frame) {
        return state.pose;
    }
    state.frame = frame;
    ReadCalls(state, animator, time, inserted);

    const float t = static_cast<float>(time) + state.phase;
    Matrix4 m(1.0f);
    AnimationPose pose;

    // Hop aboard: a quick parabola with a squash at both ends.
    const double sinceHop = time - state.hopStart;
    if (sinceHop >= 0.0 && sinceHop < HopTime) {
        const float u = static_cast<float>(sinceHop / HopTime);
        m = glm::translate(m, {0.0f, HopHeight * 4.0f * u * (1.0f - u), 0.0f});
    }

    if (state.toppled) {
        // Falls backwards about the heels.
        const float k = Ease(static_cast<float>((time - state.toppleStart) / ToppleTime));
        m = glm::translate(m, {0.0f, 0.0f, -0.12f * k});
        m = glm::rotate(m, -0.5f * math::Pi * k, {1.0f, 0.0f, 0.0f});
    } else if (state.falling) {
        // Tumbles head over heels through the flight, about the waist.
        const float angle = static_cast<float>(time - state.fallStart) * 2.5f * math::Pi;
        m = glm::translate(m, {0.0f, 0.5f, 0.0f});
        m = glm::rotate(m, -angle, {1.0f, 0.0f, 0.0f});
        m = glm::translate(m, {0.0f, -0.5f, 0.0f});
    } else {
        if (animator.GetBool("Run")) {
            const float bob = std::abs(std::sin(t * RunStride));
            m = glm::translate(m, {0.0f, 0.07f * bob, 0.0f});
            m = glm::rotate(m, 12.0f * math::Deg2Rad, {1.0f, 0.0f, 0.0f});
            m = glm::rotate(m, 4.0f * math::Deg2Rad * std::sin(t * RunStride * 0.5f), {0.0f, 0.0f, 1.0f});
        }
        if (animator.GetBool("Shoot")) {
            const float p = std::fmod(t, ShotPeriod) / ShotPeriod;
            const float kick = (1.0f - p) * (1.0f - p) * (1.0f - p);
            m = glm::translate(m, {0.0f, 0.0f, -0.07f * kick});
            m = glm::rotate(m, -5.0f * math::Deg2Rad * kick, {1.0f, 0.0f, 0.0f});
            if (MotionSettings::reduceMotion) {
                // No blinking: a dim glow stays at the muzzle while it shoots and swells a little
                // with each shot (the renderer turns the phase into its brightness).
                pose.flash = true;
                pose.flashScale = 0.26f;
                pose.flashPhase = p;
            } else if (p < 0.35f) {
                pose.flash = true;
                pose.flashScale = 0.34f * (1.0f - p / 0.35f) + 0.12f;
                pose.flashPhase = p / 0.35f;
            }
        }
        const double sinceHit = time - state.hitStart;
        if (sinceHit >= 0.0 && sinceHit < HitTime) {
            const float u = static_cast<float>(sinceHit / HitTime);
            float push = 0.0f;
            float stagger = 0.0f;
            float share = 1.0f;
            if (MotionSettings::reduceMotion) {
                // A soft sway back and forth instead of a jolt.
                push = std::sin(math::Pi * u);
                share = CalmHitShare;
            } else {
                // Thrown back at once, then recovering; the wobble dies out with it.
                push = u < 0.15f ? u / 0.15f : (1.0f - (u - 0.15f) / 0.85f) * (1.0f - (u - 0.15f) / 0.85f);
                stagger = std::sin(u * 3.0f * math::Pi) * (1.0f - u);
            }
            m = glm::translate(m, {0.0f, -HitDrop * share * push, -HitPush * share * push});
            m = glm::rotate(m, -HitLean * share * push, {1.0f, 0.0f, 0.0f});
            m = glm::rotate(m, HitStagger * stagger, {0.0f, 0.0f, 1.0f});
        }
    }

    if (state.shrunk) {
        const float k = 1.0f - Ease(static_cast<float>((time - state.shrinkStart) / ShrinkTime));
        m = glm::scale(m, Vector3(std::max(k, 0.0f)));
    }
    pose.offset = m;
    state.pose = pose;
    return state.pose;
}

void AnimationTracker::Sweep() {
    for (auto it = _states.begin(); it != _states.end();) {
        if (it->second.animator.get() == nullptr) {
            it = _states.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::detail
