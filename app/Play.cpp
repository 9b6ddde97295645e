// `driftholm play` with a window: the game at the real frame rate, drawn with OpenGL ES, heard
// through OpenAL, steered with the mouse (the on-screen joystick) or the keyboard.
#include "app/Play.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/al/OpenAlDevice.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StandIns.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UI.h"
#include "engine/window/ConsoleWindow.h"
#include "engine/window/Window.h"

namespace driftholm {

namespace {

using Clock = std::chrono::steady_clock;

// The keyboard steers like the on-screen stick while any steering key is held; letting go
// centres the stick once, so a mouse on the stick is never overridden.
class KeyboardStick {
public:
    void Apply(engine::Input& input, bool held) {
        if (held) {
            engine::Vector2 v{input.GetAxis("Horizontal"), input.GetAxis("Vertical")};
            if (glm::length(v) > 1.0f) {
                v = glm::normalize(v);
            }
            input.SetJoystick(v);
        } else if (_steering) {
            input.SetJoystick({0.0f, 0.0f});
        }
        _steering = held;
    }

private:
    bool _steering = false;
};

}  // namespace

bool CanOpenWindow() {
    return engine::Window::DisplayAvailable();
}

int RunPlayWindowed(const RunOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.log.empty() && !engine::Log::SetFile(options.log)) {
        err << "driftholm play: cannot write the log file " << options.log.string() << '\n';
        return ExitFailure;
    }
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    std::string error;
    auto window = engine::Window::Open(engine::WindowOptions{}, error);
    if (!window) {
        err << "driftholm play: " << error << "; running headless instead\n";
        return RunPlayHeadless(options, out, err);
    }

    RunOptions play = options;
    if (play.scene.empty()) {
        play.scene = DefaultPlayScene;
    }
    engine::Engine engine(MakeEngineConfig(play, /*virtualClock=*/false));
    StartGame(engine, play.scene);

    auto backendOwner = std::make_unique<engine::GlBackend>();
    engine::GlBackend& backend = *backendOwner;
    engine::Renderer renderer(engine, std::move(backendOwner));
    renderer.SetUiHook(
        [&] { return &engine::ui::BuildDrawList(engine.scene(), engine.input().screenSize()); });
    renderer.Attach();
    const std::unique_ptr<engine::AudioDevice> audio = engine::OpenAudioDevice();
    engine::PreloadAudioClips(engine.content());
    engine::ConsoleWindow console(engine, *window);
    window->SetCaptureQuery([&](bool keyboard) { return console.WantsInput(keyboard); });
    window->SetHiddenHandler([&](bool hidden) {
        if (engine::StandInPlatform* standIn = engine.platform().standIn()) {
            standIn->social().SetHidden(hidden);
        }
    });
    out << "Driftholm: " << backend.rendererName() << ", sound: " << audio->name() << ", scene '"
        << play.scene << "'" << (options.seconds ? "" : " (close the window to quit)") << '\n';

    KeyboardStick keyboard;
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin;
    int status = ExitOk;
    while (!window->ShouldClose() && !engine.platform().device().quitRequested()) {
        const Clock::time_point frameStart = Clock::now();
        // A long stall (a dragged window) must not run the game in one huge step.
        const float delta = std::min(std::chrono::duration<float>(frameStart - last).count(), 0.1f);
        last = frameStart;

        window->PollEvents(engine.input());
        keyboard.Apply(engine.input(), window->steeringKeysHeld());
        const int width = window->framebufferWidth();
        const int height = window->framebufferHeight();
        renderer.SetPixelSize(width, height);
        engine.Frame(delta > 0.0f ? delta : 1.0f / 60.0f);
        backend.PresentToWindow(width, height);
        console.Draw(width, height);
        audio->Update(engine.scene(), engine::AudioListener::volume());

        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if (options.seconds && elapsed >= *options.seconds) {
            if (!options.screenshot.empty()) {
                int w = 0, h = 0;
                std::vector<std::uint8_t> rgba;
                if (backend.ReadPixels(w, h, rgba) &&
                    engine::WritePng(options.screenshot.string(), w, h, rgba, error)) {
                    out << "screenshot: " << std::filesystem::absolute(options.screenshot).string() << '\n';
                } else {
                    err << "driftholm play: no screenshot: " << error << '\n';
                    status = ExitFailure;
                }
            }
            break;
        }
        window->SwapBuffers();

        // The game's target frame rate, on top of vsync.
        const int target = engine.time().targetFrameRate;
        if (target > 0) {
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(1.0 / target)));
        }
    }
    engine.prefs().Save();  // a clean exit keeps everything the store was told
    return status;
}

}  // namespace driftholm
