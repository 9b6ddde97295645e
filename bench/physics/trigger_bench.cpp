// The physics benchmark: the pinned trigger workload (see docs/physics.md), run through the engine
// (components, transforms, contact dispatch to behaviours, whole frames) and as the same world
// built directly in Bullet. Prints, for each, a line
//   <name> S=<S> steps=3000 seconds=<s> steps_per_s=<v> events_per_step=<e>
// then the engine/Bullet time ratio and how the event counts compare with the reference values.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/reference/DirectBullet.h"
#include "engine/physics/reference/TriggerWorkload.h"

namespace {

using namespace engine;
namespace wl = engine::trigger_workload;

struct Counts {
    std::int64_t loose = 0;
    std::int64_t tiles = 0;
    int looseLayer = -1;
};

// The ship's update: turn at the sea's edge. The body itself moves by its velocity.
class ShipMover final : public Behaviour {
public:
    void Awake() override { _body = GetComponent<Rigidbody>(); }
    void FixedUpdate() override { _body->SetVelocity(wl::Bounce(_body->position(), _body->velocity())); }

private:
    Rigidbody* _body = nullptr;
};

// One per side trigger: the callback each begin event reaches.
class SideCounter final : public Behaviour {
public:
    explicit SideCounter(Counts& counts) : _counts(counts) {}
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().layer() == _counts.looseLayer) {
            ++_counts.loose;
        } else {
            ++_counts.tiles;
        }
    }

private:
    Counts& _counts;
};

double behaviourLoopSeconds = 0.0;

wl::RunResult RunEngine(int shipCount) {
    EngineConfig config;
    config.openStore = false;
    Engine engine(config);
    Scene& scene = engine.scene();
    Layers& layers = engine.layers();
    layers.SetName(8, "Sides");
    layers.SetName(9, "Tiles");
    layers.SetName(10, "Loose");
    const int sides = layers.NameToLayer("Sides");
    const int tiles = layers.NameToLayer("Tiles");
    const int loose = layers.NameToLayer("Loose");
    // Only sides count: against loose objects and against other ships' tiles.
    PhysicsWorld& physics = engine.physics();
    physics.IgnoreLayerCollision(sides, sides);
    physics.IgnoreLayerCollision(tiles, loose);
    physics.IgnoreLayerCollision(tiles, tiles);
    physics.IgnoreLayerCollision(loose, loose);

    Counts counts;
    counts.looseLayer = loose;
    const wl::Layout layout = wl::MakeLayout(shipCount);
    for (std::size_t i = 0; i < layout.loose.size(); ++i) {
        GameObject& go = scene.CreateGameObject("Loose");
        go.SetLayer(loose);
        go.transform().SetPosition(layout.loose[i]);
        if (static_cast<int>(i) < wl::kLooseSpheres) {
            auto& sphere = go.AddComponent<SphereCollider>();
            sphere.SetRadius(wl::kSphereRadius);
            sphere.SetIsTrigger(true);
        } else {
            auto& box = go.AddComponent<BoxCollider>();
            box.SetSize(wl::kLooseBoxSize);
            box.SetIsTrigger(true);
        }
    }
    for (const wl::Ship& ship : layout.ships) {
        GameObject& root = scene.CreateGameObject("Ship");
        root.transform().SetPosition(ship.position);
        auto& body = root.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        body.SetConstraints(RigidbodyConstraints::FreezeRotation);
        body.SetVelocity(ship.velocity);
        root.AddComponent<ShipMover>();
        for (int t = 0; t < wl::kTilesPerShip; ++t) {
            GameObject& tile = scene.CreateGameObject("Tile", &root.transform());
            tile.SetLayer(tiles);
            tile.transform().SetLocalPosition(wl::TileOffset(t));
            tile.AddComponent<BoxCollider>().SetSize(wl::kTileSize);
            for (int s = 0; s < 4; ++s) {
                GameObject& side = scene.CreateGameObject("Side", &tile.transform());
                side.SetLayer(sides);
                side.transform().SetLocalPosition(wl::SideOffset(s));
                auto& box = side.AddComponent<BoxCollider>();
                box.SetSize(wl::SideSize(s));
                box.SetIsTrigger(true);
                side.AddComponent<SideCounter>(counts);
            }
        }
    }

    const float dt = engine.time().fixedDeltaTime;
    for (int i = 0; i < wl::kWarmUp; ++i) {
        engine.Frame(dt);
    }
    counts.loose = 0;
    counts.tiles = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < wl::kTimed; ++i) {
        engine.Frame(dt);
    }
    wl::RunResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.looseEvents = counts.loose;
    result.tileEvents = counts.tiles;

    // What the frame's three behaviour passes cost on their own, over the same behaviours.
    const auto loopsStart = std::chrono::steady_clock::now();
    for (int i = 0; i < wl::kTimed; ++i) {
        scene.RunFixedUpdate();
        scene.RunUpdate();
        scene.RunLateUpdate();
    }
    behaviourLoopSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loopsStart).count();
    return result;
}

void Print(const char* name, int ships, const wl::RunResult& r) {
    std::printf("%s S=%d steps=%d seconds=%.4f steps_per_s=%.1f events_per_step=%.3f\n", name, ships,
                wl::kTimed, r.seconds, wl::kTimed / r.seconds, static_cast<double>(r.events()) / wl::kTimed);
}

}  // namespace

// Usage: physics_bench [ships] [repeats]. Each configuration runs `repeats` times (3 unless
// given), alternating the two halves; the fastest run of each is printed, as the machine's other
// work only ever slows a run down.
int main(int argc, char** argv) {
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bool ok = true;
    for (const int ships : {10, 100}) {
        if (only != 0 && only != ships) {
            continue;
        }
        wl::RunResult viaEngine;
        wl::RunResult direct;
        double loops = 0.0;
        for (int r = 0; r < repeats; ++r) {
            const wl::RunResult e = RunEngine(ships);
            const wl::RunResult d = wl::RunDirectBullet(ships);
            if (r == 0 || e.seconds < viaEngine.seconds) {
                viaEngine = e;
            }
            if (r == 0 || behaviourLoopSeconds < loops) {
                loops = behaviourLoopSeconds;
            }
            if (r == 0 || d.seconds < direct.seconds) {
                direct = d;
            }
        }
        Print("engine", ships, viaEngine);
        Print("bullet", ships, direct);
        std::printf("ratio S=%d engine/bullet=%.3f\n", ships, viaEngine.seconds / direct.seconds);
        // The scene's behaviour passes (FixedUpdate, Update, LateUpdate over every behaviour,
        // colliders included) are part of the engine's frames; shown apart, with the ratio of the
        // rest of the frame.
        std::printf("split S=%d behaviour_passes_seconds=%.4f rest_of_frame/bullet=%.3f\n", ships, loops,
                    (viaEngine.seconds - loops) / direct.seconds);
        const double reference = wl::ReferenceEventsPerStep(ships);
        for (const auto* run : {&viaEngine, &direct}) {
            const double perStep = static_cast<double>(run->events()) / wl::kTimed;
            const double off = std::abs(perStep - reference) / reference;
            std::printf(
                "check S=%d %s events_per_step=%.3f reference=%.3f (loose %.3f, tiles %.3f) off=%.2f%%%s\n",
                ships, run == &viaEngine ? "engine" : "bullet", perStep, reference,
                static_cast<double>(run->looseEvents) / wl::kTimed,
                static_cast<double>(run->tileEvents) / wl::kTimed, 100.0 * off,
                off > 0.01 ? " MISMATCH" : "");
            ok = ok && off <= 0.01;
        }
    }
    return ok ? 0 : 1;
}
