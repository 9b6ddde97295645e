// Stage generation on the game scene: how long the generator takes to start each authored stage
// (clear the last one, lay the lattice, place everything, grow the enemy islands), and the boss's
// assembly when its countdown ends. A stage starts inside one frame, so it must stay well under the
// frame budget of 16 ms. A plain timer: the processor time of the benchmark's thread. Prints
//   stage level=<L> stage=<S> area=<S> enemies=<n> ms=<t>             one line per authored stage
//   heaviest level=<L> stage=<S> runs=100 ms_mean=<t> ms_max=<t> boss_ms_mean=<t>
// Each start is made on top of the previous stage, as a revive or the next stage makes it.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchScene.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Config.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Game.h"

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::unique_ptr<engine::Engine> StartGameScene() {
    auto engine = bench::StartScene("game");
    engine->Frame(FrameSeconds);
    return engine;
}

// Milliseconds of one stage start as the game makes it: on top of the last stage, whose objects
// go at the end of the frame (that frame is run untimed after the start).
double TimeStart(engine::Engine& engine, Kesto::Balance::Generator& generator, int level, int stage) {
    const double start = ThreadSeconds();
    generator.StartStage(level, stage);
    const double ms = 1000.0 * (ThreadSeconds() - start);
    engine.Frame(FrameSeconds);
    return ms;
}

int Run() {
    auto engine = StartGameScene();
    auto* generator = engine->scene().FindObjectOfType<Kesto::Balance::Generator>();
    if (generator == nullptr) {
        std::fprintf(stderr, "the game scene has no generator\n");
        return 1;
    }
    const int levels = static_cast<int>(generator->Levels.size());
    double heaviestMs = -1.0;
    int heavyLevel = 0;
    int heavyStage = 0;
    for (int level = 0; level < levels; ++level) {
        for (int stage = 0; stage < 5; ++stage) {
            // The fastest of five starts: the stage's own cost, not the machine's other work.
            double best = 1e9;
            for (int i = 0; i < 5; ++i) {
                best = std::min(best, TimeStart(*engine, *generator, level, stage));
            }
            const auto* recipe = generator->CurrentStage();
            std::printf("stage level=%d stage=%d area=%d enemies=%d ms=%.3f\n", level, stage,
                        recipe->GameArea, recipe->EnemesCount, best);
            if (best > heaviestMs) {
                heaviestMs = best;
                heavyLevel = level;
                heavyStage = stage;
            }
        }
    }
    constexpr int Runs = 100;
    double total = 0.0;
    double worst = 0.0;
    double bossTotal = 0.0;
    for (int i = 0; i < Runs; ++i) {
        const double ms = TimeStart(*engine, *generator, heavyLevel, heavyStage);
        total += ms;
        worst = std::max(worst, ms);
        const double start = ThreadSeconds();
        generator->CallBoss();
        bossTotal += 1000.0 * (ThreadSeconds() - start);
    }
    std::printf("heaviest level=%d stage=%d runs=%d ms_mean=%.3f ms_max=%.3f boss_ms_mean=%.3f\n", heavyLevel,
                heavyStage, Runs, total / Runs, worst, bossTotal / Runs);
    return 0;
}

}  // namespace

int main() {
    engine::Log::SetConsole(false);
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stage_bench: %s\n", e.what());
        return 1;
    }
}
