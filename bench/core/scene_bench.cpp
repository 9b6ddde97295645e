// Whole game scenes, frame by frame: the cost of a battle frame and the heap allocations per frame
// once a scene has settled. A plain timer rather than Google Benchmark: each workload pins its own
// frames. Prints one line per workload:
//   <name> frames=<n> us_per_frame=<t> allocs_per_frame=<a> max_allocs_in_a_frame=<m>
// where the time is the processor time of the benchmark's thread.
//
// battle:     the sandbox, the player's ship of three rafts and twelve soldiers with four enemy
//             ships touching it on every side, so that four battles start at once; measured from
//             two seconds after they started (every gun has opened fire), while all of them are
//             still being fought.
// sandbox:    the bare sandbox scene left alone.
// playground: the playground scene left alone (loose rafts and soldiers, an enemy, the labels).
// paths:      the sandbox with a 12 x 12 island (a wall with one gap across it) asking its path
//             search for a path from corner to corner each time an answer arrives: a search a frame.
// localized:  the interface test screen in Arabic and in Japanese, its draw list built each frame.
// popups:     the sandbox with a gain pop-up shown every tenth of a second, about eleven in the
//             air at once; frames that show one and frames that only fly them are both counted.
//
// Allocations are counted in this binary only: the global operator new is replaced below, and
// Bullet's allocator is pointed at a counting one.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>
#include <string>

#include <LinearMath/btAlignedAllocator.h>

#include "bench/support/BenchScene.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Config.h"
#include "engine/ui/UI.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Game.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/Units/Pathfinding/Pathfinding.h"

namespace {

std::atomic<long long> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}

void* BulletAllocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void BulletFree(void* p) {
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;  // the harness's fixed clock

using bench::StartScene;

void Spawn(engine::Engine& engine, const char* prefab, float x, float z) {
    engine.content().Instantiate(engine.content().GetPrefab(prefab), {x, 0.0f, z}, engine::math::Identity);
}

// The battle's opening: rafts and soldiers join the player's ship, then four enemies are placed
// against its four sides.
void SetUpBattle(engine::Engine& engine) {
    engine.Frame(FrameSeconds);
    Spawn(engine, "prefabs/rafts/raft", 2.1f, 0.0f);
    Spawn(engine, "prefabs/rafts/raft", -2.1f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        engine.Frame(FrameSeconds);
    }
    for (int i = 0; i < 12; ++i) {
        Spawn(engine, "prefabs/units/soldier", 0.0f, 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        engine.Frame(FrameSeconds);
    }
    Spawn(engine, "prefabs/ships/enemy", 0.0f, 2.1f);
    Spawn(engine, "prefabs/ships/enemy", 0.0f, -2.1f);
    Spawn(engine, "prefabs/ships/enemy", 4.2f, 0.0f);
    Spawn(engine, "prefabs/ships/enemy", -4.2f, 0.0f);
}

struct Measure {
    long frames = 0;
    double seconds = 0.0;
    long long allocations = 0;
    long long maxInFrame = 0;
};

// The thread's own processor time: on a machine shared with other work, time spent waiting for a
// processor does not count against the frame.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// `draw`: also build the interface's draw list each frame, as the renderer does after the frame.
Measure RunFrames(engine::Engine& engine, long frames, bool draw = false) {
    Measure m;
    m.frames = frames;
    const double start = ThreadSeconds();
    for (long i = 0; i < frames; ++i) {
        const long long before = allocations.load(std::memory_order_relaxed);
        engine.Frame(FrameSeconds);
        if (draw) {
            engine::ui::BuildDrawList(engine.scene(), engine.input().screenSize());
        }
        const long long inFrame = allocations.load(std::memory_order_relaxed) - before;
        m.allocations += inFrame;
        m.maxInFrame = std::max(m.maxInFrame, inFrame);
    }
    m.seconds = ThreadSeconds() - start;
    return m;
}

// The battles the player's ship is in, as the dump counts them.
int PlayerBattles(engine::Engine& engine) {
    nlohmann::ordered_json dump;
    Kesto::Dump(engine, dump);
    return dump["player"]["battles"].get<int>();
}

void Print(const char* name, const Measure& m) {
    std::printf("%s frames=%ld us_per_frame=%.2f allocs_per_frame=%.2f max_allocs_in_a_frame=%lld\n", name,
                m.frames, 1e6 * m.seconds / static_cast<double>(m.frames),
                static_cast<double>(m.allocations) / static_cast<double>(m.frames), m.maxInFrame);
}

constexpr long BattleFrames = 300;  // five seconds of the battle: every ship is still fighting

bool RunBattle(int repeats) {
    Measure best;
    for (int r = 0; r < repeats; ++r) {
        auto engine = StartScene("sandbox");
        SetUpBattle(*engine);
        RunFrames(*engine, 120);  // the battles start, the ships bounce apart, every gun opens fire
        if (PlayerBattles(*engine) != 4) {
            std::printf("battle: the player is in %d battles, not 4; the set-up no longer holds\n",
                        PlayerBattles(*engine));
            return false;
        }
        const Measure m = RunFrames(*engine, BattleFrames);
        if (PlayerBattles(*engine) != 4) {
            std::printf("battle: a battle ended within the measured frames; the set-up no longer holds\n");
            return false;
        }
        if (r == 0 || m.seconds < best.seconds) {
            best = m;
        }
    }
    Print("battle", best);
    return true;
}

void RunIdle(const char* scene, int repeats) {
    Measure best;
    for (int r = 0; r < repeats; ++r) {
        auto engine = StartScene(scene);
        RunFrames(*engine, 120);  // settle: starts, first contacts, the labels' first layout
        const Measure m = RunFrames(*engine, 600);
        if (r == 0 || m.seconds < best.seconds) {
            best = m;
        }
    }
    Print(scene, best);
}

// A ship of 12 x 12 rafts laid out in code, with a wall of holes across its middle but for one
// gap, that keeps asking for a path from one corner to the opposite one (and back): the search's
// heap, closed marks, trail and waypoints are reused from the first answer on.
bool RunPaths(int repeats) {
    constexpr int Size = 12;
    Measure best;
    long answered = 0;
    for (int r = 0; r < repeats; ++r) {
        auto engine = StartScene("sandbox");
        engine::Scene& scene = engine->scene();
        auto& ship = scene.CreateGameObject("PathShip").AddComponent<Kesto::Core::Ship>();
        ship.transform().SetPosition({100.0f, 0.0f, 100.0f});
        auto tile = [&](int x, int y) -> Kesto::Core::Raft& {
            engine::GameObject& object = scene.CreateGameObject("Tile", &ship.transform());
            object.transform().SetLocalPosition(
                {2.0f * static_cast<float>(x), 0.0f, 2.0f * static_cast<float>(y)});
            object.AddComponent<Kesto::Pathfinding::NodeToRaft>();
            return object.AddComponent<Kesto::Core::Raft>();
        };
        Kesto::Core::Raft& origin = tile(0, 0);
        auto& search = ship.AddSystem<Kesto::Pathfinding::Pathfinding>();
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const bool wall = y == Size / 2 && x != Size - 2;
                if ((x != 0 || y != 0) && !wall) {
                    search.grid().ConnectRaftAction(origin, tile(x, y));
                }
            }
        }
        auto& requests = ship.GetSystem<Kesto::Pathfinding::PathRequestManager>();
        const engine::Vector3 a{0.0f, 0.0f, 0.0f};
        const engine::Vector3 b{2.0f * (Size - 1), 0.0f, 2.0f * (Size - 1)};
        // The asker's state behind one pointer, so that the callback fits in std::function without
        // a heap block of its own and what is counted is the search's.
        struct Asker {
            Kesto::Pathfinding::PathRequestManager* requests;
            engine::Vector3 a, b;
            bool forth = true;
            long answers = 0;
            void Ask() {
                requests->RequestPath(forth ? a : b, forth ? b : a,
                                      [this](std::span<const engine::Vector3>, bool success) {
                                          answers += success ? 1 : 0;
                                          forth = !forth;
                                          Ask();
                                      });
            }
        } asker{&requests, a, b};
        asker.Ask();
        RunFrames(*engine, 120);
        asker.answers = 0;
        const Measure m = RunFrames(*engine, 600);
        answered = asker.answers;
        if (r == 0 || m.seconds < best.seconds) {
            best = m;
        }
    }
    if (answered < 590) {
        std::printf("paths: only %ld of 600 frames answered with a path; the set-up no longer holds\n",
                    answered);
        return false;
    }
    Print("paths", best);
    return true;
}

// The interface test screen in a language that needs shaping (Arabic joins and runs right to left,
// Japanese falls back to another face), its draw list built each frame: texts that do not change
// are neither shaped nor laid out again, and their glyphs come from the atlas.
void RunLocalized(int repeats) {
    for (const char* language : {"Arabic", "Japanese"}) {
        Measure best;
        for (int r = 0; r < repeats; ++r) {
            auto engine = StartScene("uitest", language);
            RunFrames(*engine, 120, true);
            const Measure m = RunFrames(*engine, 600, true);
            if (r == 0 || m.seconds < best.seconds) {
                best = m;
            }
        }
        Print((std::string("uitest-") + language).c_str(), best);
    }
}

// A gain pop-up every sixth frame over the player's island, for `frames` frames.
Measure RunPopUpStream(engine::Engine& engine, long frames) {
    Measure m;
    m.frames = frames;
    const double start = ThreadSeconds();
    for (long i = 0; i < frames; ++i) {
        const long long before = allocations.load(std::memory_order_relaxed);
        if (i % 6 == 0) {
            Kesto::PopUps::IGPopUps::ShowGain(Kesto::PopUps::PresetType::Money, static_cast<int>(i % 100),
                                              {0.0f, 0.0f, 0.0f});
        }
        engine.Frame(FrameSeconds);
        const long long inFrame = allocations.load(std::memory_order_relaxed) - before;
        m.allocations += inFrame;
        m.maxInFrame = std::max(m.maxInFrame, inFrame);
    }
    m.seconds = ThreadSeconds() - start;
    return m;
}

void RunPopUps(int repeats) {
    Measure best;
    for (int r = 0; r < repeats; ++r) {
        auto engine = StartScene("sandbox");
        RunFrames(*engine, 120);
        RunPopUpStream(*engine, 180);  // the pool warms up: every widget has flown
        const Measure m = RunPopUpStream(*engine, 600);
        if (r == 0 || m.seconds < best.seconds) {
            best = m;
        }
    }
    Print("popups", best);
}

}  // namespace

// Usage: scene_bench [repeats] [battle|sandbox|playground|localized|paths|popups]. Each workload
// (all unless one is named) runs `repeats` times (5 unless given); the fastest run is printed, as the
// machine's other work only ever slows a run down.
int main(int argc, char** argv) {
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    if (!only.empty() && only != "battle" && only != "sandbox" && only != "playground" &&
        only != "localized" && only != "paths" && only != "popups") {
        std::fprintf(stderr, "scene_bench: unknown workload '%s'\n", only.c_str());
        return 2;
    }
    try {
        bool ok = true;
        if (only.empty() || only == "battle") {
            ok = RunBattle(repeats);
        }
        for (const char* scene : {"sandbox", "playground"}) {
            if (only.empty() || only == scene) {
                RunIdle(scene, repeats);
            }
        }
        if (only.empty() || only == "localized") {
            RunLocalized(repeats);
        }
        if (only.empty() || only == "paths") {
            ok = RunPaths(repeats) && ok;
        }
        if (only.empty() || only == "popups") {
            RunPopUps(repeats);
        }
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scene_bench: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
