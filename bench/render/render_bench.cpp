// Rafts on screen: the cost of a frame and its draw calls for 100 and 1000 tiles (each a deck,
// four rails, a shadow and foam). The draw calls must stay the same as the count grows: every
// tile joins the same instanced batches. BM_BuildFrame times the frame builder alone (the null
// backend); BM_DrawFrame adds the OpenGL ES backend offscreen (skipped without EGL). BM_BattleFrame
// and BM_BattleDraw do the same for a battle with twenty explosions in flight (E/S = 20/0), and
// with twenty splashes, twenty join pops and a sinking wreck as well (20/20), against none (0/0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/support/BenchScene.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Config.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "game/Game.h"
#include "game/World/SeaEffects.h"

namespace {

std::unique_ptr<engine::Engine> RaftSea(int rafts) {
    engine::EngineConfig config;
    config.openStore = false;
    config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
    auto engine = std::make_unique<engine::Engine>(config);
    engine::Scene& scene = engine->scene();
    scene.CreateGameObject("Sea").AddComponent<engine::WaterPlane>();
    scene.CreateGameObject("Sun").transform().SetRotation(engine::math::Euler({52.0f, -30.0f, 0.0f}));
    const auto tile = engine->content().GetPrefab("prefabs/visuals/raft_tile");
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(rafts))));
    for (int i = 0; i < rafts; ++i) {
        const float x = (static_cast<float>(i % side) - side * 0.5f) * 2.2f;
        const float z = (static_cast<float>(i / side) - side * 0.5f) * 2.2f;
        engine->content().Instantiate(tile, {x, 0.0f, z}, engine::math::Identity);
    }
    // A camera that frames the whole field.
    engine::GameObject& camera = scene.CreateGameObject("Main Camera");
    camera.AddComponent<engine::Camera>();
    auto& group = scene.CreateGameObject("TargetGroup").AddComponent<engine::CameraTargetGroup>();
    engine::GameObject& centre = scene.CreateGameObject("Centre");
    group.AddMember(centre.transform(), 1.0f, static_cast<float>(side) * 1.2f);
    auto& rig = camera.AddComponent<engine::CameraRig>();
    rig.group = &group;
    rig.maxDistance = 400.0f;
    engine->Frame(1.0f / 60.0f);
    return engine;
}

// Draw calls and instances of the last frame, and what the run's argument counts (`counted`).
void Report(benchmark::State& state, const engine::Renderer& renderer, const char* counted) {
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
    state.counters[counted] = static_cast<double>(state.range(0));
}

// Renders `engine`'s scene offscreen at phone size each iteration, waiting for every picture.
void TimeDrawing(benchmark::State& state, engine::Engine& engine, const char* counted) {
    std::string error;
    auto renderer = engine::CreateOffscreenRenderer(engine, 540, 960, error);
    if (!renderer) {
        state.SkipWithError(("no offscreen rendering: " + error).c_str());
        return;
    }
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    for (auto _ : state) {
        renderer->Render();
        renderer->backend().ReadPixels(w, h, pixels);  // waits for the picture to be finished
    }
    Report(state, *renderer, counted);
}

void BM_BuildFrame(benchmark::State& state) {
    auto engine = RaftSea(static_cast<int>(state.range(0)));
    engine::Renderer renderer(*engine, std::make_unique<engine::NullRenderBackend>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.BuildFrame());
    }
    Report(state, renderer, "rafts");
}
BENCHMARK(BM_BuildFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    auto engine = RaftSea(static_cast<int>(state.range(0)));
    TimeDrawing(state, *engine, "rafts");
}
BENCHMARK(BM_DrawFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The sandbox battle of the scene benchmark (the player's ship of three rafts and twelve soldiers
// against four enemies, every gun firing) with 0 or 20 more explosions in flight, each a flash,
// fireball, smoke, planks and a splash ring, and as many splashes and join pops on the water with
// a wreck going down. Frame time and draw calls must both stay within twice the figures without
// them: every blast and splash joins the same few particle batches.
std::unique_ptr<engine::Engine> BattleWithExplosions(int explosions, int splashes) {
    constexpr float Step = 1.0f / 60.0f;
    auto engine = bench::StartScene("sandbox");
    auto spawn = [&](const char* prefab, float x, float y, float z) {
        engine->content().Instantiate(engine->content().GetPrefab(prefab), {x, y, z}, engine::math::Identity);
    };
    engine->Frame(Step);
    spawn("prefabs/rafts/raft", 2.1f, 0.0f, 0.0f);
    spawn("prefabs/rafts/raft", -2.1f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        engine->Frame(Step);
    }
    for (int i = 0; i < 12; ++i) {
        spawn("prefabs/units/soldier", 0.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        engine->Frame(Step);
    }
    spawn("prefabs/ships/enemy", 0.0f, 0.0f, 2.1f);
    spawn("prefabs/ships/enemy", 0.0f, 0.0f, -2.1f);
    spawn("prefabs/ships/enemy", 4.2f, 0.0f, 0.0f);
    spawn("prefabs/ships/enemy", -4.2f, 0.0f, 0.0f);
    for (int i = 0; i < 120; ++i) {  // the battles start and every gun opens fire
        engine->Frame(Step);
    }
    for (int i = 0; i < explosions; ++i) {
        spawn("prefabs/effects/explosion", static_cast<float>(i % 5 - 2) * 2.5f, 1.0f,
              static_cast<float>(i / 5 - 2) * 2.5f);
    }
    for (int i = 0; i < splashes; ++i) {
        const engine::Vector3 at(static_cast<float>(i % 5 - 2) * 2.5f + 1.2f, 0.0f,
                                 static_cast<float>(i / 5 - 2) * 2.5f + 1.2f);
        Kesto::World::SeaEffects::Splash(at);
        Kesto::World::SeaEffects::Pop(at + engine::Vector3(0.0f, 0.5f, 0.0f));
    }
    if (Kesto::World::SeaEffects* sea = Kesto::World::SeaEffects::instance();
        sea != nullptr && splashes > 0) {
        const int wreck = sea->StartWreck({0.0f, 0.0f, 8.0f}, engine::math::Identity);
        for (int i = 0; i < 6; ++i) {
            sea->AddWreckTile(wreck,
                              {static_cast<float>(i % 3) * 2.05f - 2.05f, 0.0f, 8.0f + (i / 3) * 2.05f});
        }
    }
    for (int i = 0; i < 12; ++i) {  // a fifth of a second: every part of every blast is in the air
        engine->Frame(Step);
    }
    return engine;
}

void BM_BattleFrame(benchmark::State& state) {
    auto engine = BattleWithExplosions(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine::Renderer renderer(*engine, std::make_unique<engine::NullRenderBackend>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.BuildFrame());
    }
    Report(state, renderer, "explosions");
    state.counters["splashes"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_BattleFrame)->Args({0, 0})->Args({20, 0})->Args({20, 20})->Unit(benchmark::kMicrosecond);

void BM_BattleDraw(benchmark::State& state) {
    auto engine = BattleWithExplosions(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    TimeDrawing(state, *engine, "explosions");
    state.counters["splashes"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_BattleDraw)->Args({0, 0})->Args({20, 0})->Args({20, 20})->Unit(benchmark::kMillisecond);

}  // namespace
