#pragma once

// Turns what the game told an Animator into a small procedural motion of the models under it:
// running soldiers bob and lean, shooting kicks back and flashes, a "Hit" throws the soldier back
// for a moment, "Death" topples, "Fall" spins the soldier through its flight overboard, "Onboat"
// hops, a pickup's "Enter" shrinks it away. It reads the animator's call record since the last
// frame, so the order of calls decides (a "Play" after a "Death" stands the soldier up again).
// Seen for the first time, an animator's past calls count as long finished.

#include <cstdint>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
}

namespace engine::detail {

struct AnimationPose {
    // Applied in the animator's own frame: world' = animatorWorld * offset * inverse(animatorWorld) * world.
    Matrix4 offset{1.0f};
    bool flash = false;  // a muzzle flash shows this frame
    float flashScale = 0.0f;
    // 0 when the shot goes off, 1 when its flash is gone (under reduced motion: at the next shot)
    float flashPhase = 0.0f;
};

class AnimationTracker {
public:
    // The pose at `time` (game seconds); evaluated once per animator and frame.
    const AnimationPose& Evaluate(Animator& animator, double time, std::int64_t frame);
    // Forgets animators that no longer exist.
    void Sweep();
    std::size_t tracked() const { return _states.size(); }

private:
    struct State {
        Ref<Animator> animator;
        std::size_t seenCalls = 0;
        double hopStart = -1e9;
        double toppleStart = -1e9;
        double fallStart = -1e9;
        double shrinkStart = -1e9;
        double hitStart = -1e9;
        bool toppled = false;
        bool falling = false;
        bool shrunk = false;
        float phase = 0.0f;  // so that a crowd does not bob in step
        std::int64_t frame = -1;
        AnimationPose pose;
    };

    void ReadCalls(State& state, const Animator& animator, double time, bool first);

    std::unordered_map<const Animator*, State> _states;
    std::uint32_t _met = 0;  // animators seen so far: each one's place in the crowd's step
};

}  // namespace engine::detail
