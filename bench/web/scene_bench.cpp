// The scene the web page's frame time is measured on, played natively: the game scene after the
// start button (a full stage, as the player first sees it), each frame stepped by 1/60 s and
// drawn offscreen at the page's size (780x1688 pixels, or the WIDTHxHEIGHT given) with its interface, waiting
// for the finished picture; 300 frames timed after two settling seconds. Prints one line, the figures the
// page reports for its own frames:
//   native frames=<n> pixels=<w>x<h> work_ms_mean=<t> work_ms_max=<t> renderer=<name>
// A plain timer over the wall clock; bench/web/run.sh sets it beside the page's.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchScene.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Config.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UI.h"
#include "engine/ui/Widgets.h"
#include "game/Game.h"

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int Frames = 300;

bool Press(engine::Engine& engine, const char* path) {
    engine::GameObject* object = engine.scene().Find(path);
    auto* button = object != nullptr ? object->GetComponent<engine::ui::Button>() : nullptr;
    return button != nullptr && object->activeInHierarchy() && button->Click();
}

}  // namespace

int main(int argc, char** argv) {
    // The page's pixels: 780x1688 (a phone at twice the density) unless told WIDTHxHEIGHT.
    int width = 780;
    int height = 1688;
    if (argc > 1 && (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
        std::fprintf(stderr, "usage: web_scene_bench [WIDTHxHEIGHT]\n");
        return 2;
    }
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    const auto owned =
        bench::StartScene("game", "English", static_cast<float>(width), static_cast<float>(height));
    engine::Engine& engine = *owned;

    std::string error;
    auto renderer = engine::CreateOffscreenRenderer(engine, width, height, error);
    if (!renderer) {
        std::fprintf(stderr, "web_scene_bench: no offscreen rendering: %s\n", error.c_str());
        return 1;
    }
    renderer->SetUiHook(
        [&] { return &engine::ui::BuildDrawList(engine.scene(), engine.input().screenSize()); });
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    const auto frame = [&] {
        engine.Frame(FrameSeconds);
        renderer->Render();
        renderer->backend().ReadPixels(w, h, pixels);  // waits for the picture to be finished
    };
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    if (!Press(engine, "Canvas/Terms/Accept") || !Press(engine, "Canvas/StartScreen/Start")) {
        std::fprintf(stderr, "web_scene_bench: the start screen's buttons are not there\n");
        return 1;
    }
    for (int i = 0; i < 120; ++i) {
        frame();  // the stage settles in
    }
    double total = 0.0, worst = 0.0;
    for (int i = 0; i < Frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("native frames=%d pixels=%dx%d work_ms_mean=%.3f work_ms_max=%.3f renderer=\"%s\"\n", Frames,
                width, height, total / Frames, worst,
                static_cast<engine::GlBackend&>(renderer->backend()).rendererName().c_str());
    return 0;
}
