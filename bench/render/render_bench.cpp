// Rafts on screen: the cost of a frame and its draw calls for 100 and 1000 tiles (each a deck,
// four rails, a shadow and foam). The draw calls must stay the same as the count grows: every
// tile joins the same instanced batches. BM_BuildFrame times the frame builder alone (the null
// backend); BM_DrawFrame adds the OpenGL ES backend offscreen (skipped without EGL).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"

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

void Report(benchmark::State& state, const engine::Renderer& renderer) {
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
    state.counters["rafts"] = static_cast<double>(state.range(0));
}

void BM_BuildFrame(benchmark::State& state) {
    auto engine = RaftSea(static_cast<int>(state.range(0)));
    engine::Renderer renderer(*engine, std::make_unique<engine::NullRenderBackend>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.BuildFrame());
    }
    Report(state, renderer);
}
BENCHMARK(BM_BuildFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    auto engine = RaftSea(static_cast<int>(state.range(0)));
    std::string error;
    auto renderer = engine::CreateOffscreenRenderer(*engine, 540, 960, error);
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
    Report(state, *renderer);
}
BENCHMARK(BM_DrawFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
