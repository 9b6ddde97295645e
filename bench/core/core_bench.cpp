// One frame of a scene full of behaviours: the fixed cost the engine adds to every game frame.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

// Turns at 90 degrees a second whatever the frame rate: a deltaTime of 1/60 s adds 1.5 degrees.
// The angle is never wrapped.
struct Spinner : engine::Behaviour {
    float angle = 0.0f;
    void Update() override {
        angle += time().deltaTime * 90.0f;
        transform().SetLocalRotation(engine::math::Euler({0.0f, angle, 0.0f}));
    }
};

struct Pulse : engine::Behaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Never finishes: each resume lifts the tile by 0.001 and suspends again, so the height counts
// resumes, not seconds. The transform behind `t` must outlive the routine.
engine::Routine Bob(engine::Transform* t) {
    while (true) {
        t->SetLocalPosition(t->localPosition() + engine::Vector3(0.0f, 0.001f, 0.0f));
        co_await engine::NextFrame();
    }
}

void BM_FrameWithBehaviours(benchmark::State& state) {
    engine::EngineConfig config;
    config.openStore = false;
    engine::Engine engine(config);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& ship = engine.scene().CreateGameObject("Ship");
        engine::GameObject& tile = engine.scene().CreateGameObject("Tile", &ship.transform());
        ship.AddComponent<Spinner>();
        auto& pulse = tile.AddComponent<Pulse>();
        pulse.StartRoutine(Bob(&tile.transform()));
    }
    // The scene is built before this loop, so its cost stays out of the timing.
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
    }
    // One item is a ship with its tile: 10 iterations at 1000 count as 10000.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
