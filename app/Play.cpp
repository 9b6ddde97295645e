// `driftholm play` with a window: the game at its target frame rate, drawn with OpenGL ES, heard
// through OpenAL, steered with the mouse (the on-screen joystick) or the keyboard.
#include "app/Play.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Record.h"
#include "app/StopSignal.h"
#include "engine/Engine.h"
#include "engine/StandInScreens.h"
#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/persistence/StoreFile.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StandIns.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UI.h"
#include "engine/window/ConsoleWindow.h"
#include "engine/window/Window.h"
#if DRIFTHOLM_WITH_OPENAL
#include "engine/audio/al/OpenAlDevice.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <string>

#include <fmt/format.h>

#include "app/Harness.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Layout.h"
#endif

namespace driftholm {

namespace {

using Clock = std::chrono::steady_clock;

// The desktop's frame rates: the game's target when it sets none, and the rate while the window
// cannot be seen (the game goes on, slowly, sparing the battery and the fan).
constexpr int DefaultFrameRate = 60;
constexpr int OutOfSightFrameRate = 10;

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

// Frames counted over half a second, for the console's display.
class FrameRateMeter {
public:
    void Count(Clock::time_point now) {
        ++_frames;
        const double span = std::chrono::duration<double>(now - _since).count();
        if (span >= 0.5) {
            _perSecond = static_cast<float>(_frames / span);
            _frames = 0;
            _since = now;
        }
    }
    float perSecond() const { return _perSecond; }

private:
    Clock::time_point _since = Clock::now();
    int _frames = 0;
    float _perSecond = 0.0f;
};

// Sleeps between frames so that they start `rate` times a second. A frame that ran late starts
// the schedule afresh instead of being followed by a burst of frames to catch up.
class FramePacer {
public:
    void Wait(int rate) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        _next += period;
        const Clock::time_point now = Clock::now();
        if (_next + period < now) {
            _next = now;
        } else if (_next > now) {
            std::this_thread::sleep_until(_next);
        }
    }

private:
    Clock::time_point _next = Clock::now();
};

#ifdef __EMSCRIPTEN__
// What the page asks the running game (window.driftholm in scripts/web/pre.js): its state as the
// harness dumps it, and how long its frames take.
struct PageHooks {
    engine::Engine* engine = nullptr;
    std::string answer;  // the last answer, kept until the page has read it
    // The last frames' times in milliseconds: the work of each (poll to swap) and the period
    // from the start of one to the start of the next, which the display refresh paces.
    static constexpr std::size_t Kept = 600;
    std::array<float, Kept> work{};
    std::array<float, Kept> period{};
    std::size_t count = 0;
    double lastStart = 0.0;
    double lastSave = 0.0;  // when the store was last committed (emscripten_get_now)

    // The drawing buffer's density steps down (2, 1.5, 1 pixels per CSS pixel) while the page
    // cannot keep 20 frames a second over two seconds: a slow phone, or software WebGL, plays
    // smoother with fewer pixels. It never steps back up, so it cannot swing to and fro.
    // The first two seconds (shaders compiled, icons drawn) are not counted.
    double paceSince = 0.0;
    int paceFrames = 0;
    int paceWindows = 0;
    void Pace(engine::Window& window, double now) {
        if (paceFrames++ == 0) {
            paceSince = now;
            return;
        }
        if (now - paceSince < 2000.0) {
            return;
        }
        if (paceWindows++ == 0) {
            paceFrames = 0;
            return;
        }
        const double mean = (now - paceSince) / (paceFrames - 1);
        if (mean > 50.0 && window.pixelScale() > 1.0f) {
            window.SetPixelScale(std::max(1.0f, window.pixelScale() - 0.5f));
            engine::Log::Info("Window: {:.0f} ms a frame, drawing {} pixels per CSS pixel", mean,
                              window.pixelScale());
        }
        paceFrames = 0;
    }

    void Count(double start, double end) {
        const std::size_t slot = count % Kept;
        work[slot] = static_cast<float>(end - start);
        period[slot] = lastStart > 0.0 ? static_cast<float>(start - lastStart) : 0.0f;
        lastStart = start;
        ++count;
    }
};
PageHooks g_page;
#endif

// --record: the presses and edits the window's pointer and keyboard make, as script lines.
class RecordedActions : public engine::ui::PlayerActionListener {
public:
    explicit RecordedActions(Recorder& recorder) : _recorder(recorder) {}
    void Pressed(const engine::GameObject& control) override {
        _recorder.Line("click " + engine::ui::ScenePath(control));
    }
    void Edited(const engine::GameObject& field, const std::string& text) override {
        // A script line holds one line of text with no comment mark; an emptied field has no `type`.
        if (!text.empty() && text.find_first_of("#\n") == std::string::npos) {
            _recorder.Line("type " + engine::ui::ScenePath(field) + " " + text);
        }
    }

private:
    Recorder& _recorder;
};

// The keys the game itself reads (the back key, the developer's number keys), written as `key`
// lines when pressed with no input field taking them; the steering keys are in the joystick.
void RecordKeys(Recorder& recorder, engine::Engine& engine) {
    static constexpr const char* Keys[] = {"Escape", "Home",   "Return", "Space",  "Alpha0",
                                           "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
                                           "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    const engine::ui::EventSystem* events = engine::ui::EventSystem::Find(engine.scene());
    if (events != nullptr && events->focused() != nullptr) {
        return;
    }
    for (const char* key : Keys) {
        if (engine.input().GetKeyDown(key)) {
            recorder.Key(engine.input(), key);
            return;  // a `key` line runs one frame: a second key of the same frame cannot follow
        }
    }
}

std::unique_ptr<engine::AudioDevice> OpenSound() {
#if DRIFTHOLM_WITH_OPENAL
    return engine::OpenAudioDevice();
#else
    return std::make_unique<engine::NullAudioDevice>();
#endif
}

}  // namespace

struct PlaySession {
    engine::Window& window;
    engine::Engine& engine;
    engine::Renderer& renderer;
    engine::GlBackend& backend;
    engine::AudioDevice& audio;
    engine::ConsoleWindow& console;
    engine::StandInAdScreens& adScreens;
    KeyboardStick keyboard;
    FrameRateMeter meter;
    Recorder* recorder = nullptr;  // --record
    Clock::time_point last = Clock::now();
    bool drawing = true;  // the renderer is attached

    // The frame rate the desktop aims for now.
    int TargetFrameRate() const {
        const int target =
            engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : DefaultFrameRate;
        return window.outOfSight() ? std::min(target, OutOfSightFrameRate) : target;
    }
};

// One frame of the windowed game. The app-level order, in one place (the game's own order inside
// step 2 is written down at Engine::Frame):
//   1. Poll: the window's events since the last frame go into Input (keys the console window holds
//      are kept from the game), and held steering keys move the stick.
//   2. Frame: the advert stand-in's screens follow the SDK's state (an advert on screen, the test
//      page); then the engine's frame, timed by the real time since the last one (at most 0.1 s, so
//      a dragged window does not run the game in one huge step); its rendering draws the picture
//      at the window's framebuffer size.
//   3. Present: the picture is copied onto the window's framebuffer.
//   4. Console: the developer console window is drawn over it, with the frame rate.
//   5. Audio: the sound device starts and stops voices to match the scene's sources.
//   6. Swap: the window shows the finished frame.
// While nothing of the window can be seen (iconified or hidden) the game goes on without drawing:
// the frame renders nothing and steps 3, 4 and 6 are left out.
bool PlayFrame(PlaySession& s) {
    if (s.window.ShouldClose() || s.engine.platform().device().quitRequested() || StopSignal() != 0) {
        return false;
    }
    const Clock::time_point frameStart = Clock::now();
    const float delta = std::min(std::chrono::duration<float>(frameStart - s.last).count(), 0.1f);
    s.last = frameStart;

    s.window.PollEvents(s.engine.input());
    s.keyboard.Apply(s.engine.input(), s.window.steeringKeysHeld());

    const bool seen = !s.window.outOfSight();
    if (seen && !s.drawing) {
        s.renderer.Attach();
    } else if (!seen && s.drawing) {
        s.renderer.Detach();
    }
    s.drawing = seen;
    const int width = s.window.framebufferWidth();
    const int height = s.window.framebufferHeight();
    s.renderer.SetPixelSize(width, height);
    s.adScreens.Update();
    if (s.recorder != nullptr) {
        RecordKeys(*s.recorder, s.engine);
        s.recorder->BeforeFrame(s.engine.input());
    }
    s.engine.Frame(delta > 0.0f ? delta : 1.0f / DefaultFrameRate);
    if (s.recorder != nullptr) {
        s.recorder->AfterFrame();
    }

    s.meter.Count(frameStart);
    if (seen) {
        s.backend.PresentToWindow(width, height);
        s.console.ShowFrameRate(s.meter.perSecond(), s.TargetFrameRate());
        s.console.Draw(width, height);
    }

    s.audio.Update(s.engine.scene(), engine::AudioListener::volume());

    if (seen) {
        s.window.SwapBuffers();
    }
    return true;
}

bool CanOpenWindow() {
    return engine::Window::DisplayAvailable();
}

int RunPlayWindowed(const RunOptions& options, std::ostream& out, std::ostream& err) {
    if (const std::string problem = CheckRunOptions(options, /*sim=*/false); !problem.empty()) {
        err << "driftholm play: " << problem << '\n';
        return ExitUsage;
    }
    if (!options.log.empty() && !engine::Log::SetFile(options.log)) {
        err << "driftholm play: --log: cannot write '" << options.log.string() << "'\n";
        return ExitUsage;
    }
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    if (!CheckContentBeforeStart("play", err)) {
        return ExitFailure;
    }
    std::string error;
    auto window = engine::Window::Open(engine::WindowOptions{}, error);
    if (!window) {
        err << "driftholm play: " << error << "; running headless instead\n";
        return RunPlayHeadless(options, out, err);
    }

    RunOptions play = options;
    engine::Engine engine(MakeEngineConfig(play, /*virtualClock=*/false));
    ApplyScreenOptions(engine, play);
    ApplyReviewOption(engine, play);
    StartGame(engine, play.scene);

    auto backendOwner = std::make_unique<engine::GlBackend>();
    engine::GlBackend& backend = *backendOwner;
    engine::Renderer renderer(engine, std::move(backendOwner));
    renderer.SetUiHook(
        [&] { return &engine::ui::BuildDrawList(engine.scene(), engine.input().screenSize()); });
    renderer.Attach();
    const std::unique_ptr<engine::AudioDevice> audio = OpenSound();
    engine::PreloadAudioClips(engine.content());
    engine::ConsoleWindow console(engine, *window);
    window->SetCaptureQuery([&](bool keyboard) { return console.WantsInput(keyboard); });
    window->SetHiddenHandler([&](bool hidden) {
        engine.SetHidden(hidden);  // saves the store as the game goes out of sight
#ifdef __EMSCRIPTEN__
        // A tab in the background pauses the game outright (the desktop's goes on slowly): no
        // frame runs until the player is back, and then the first step is a short one.
        if (window->outOfSight()) {
            engine.prefs().Save();
            emscripten_pause_main_loop();
        } else {
            g_page.paceFrames = 0;  // the time away is no frame's
            emscripten_resume_main_loop();
        }
#endif
    });
    out << "Driftholm: " << backend.rendererName() << ", sound: " << audio->name() << ", scene '"
        << play.scene << "'" << (options.seconds ? "" : " (close the window to quit)") << std::endl;

    engine::StandInAdScreens adScreens(engine);
    PlaySession session{*window,   engine, renderer, backend, *audio,       console,
                        adScreens, {},     {},       nullptr, Clock::now(), true};
    Recorder recorder;
    RecordedActions recordedActions(recorder);
    if (!options.record.empty()) {
        if (!StartRecording(recorder, engine, play, window->framebufferWidth(), window->framebufferHeight(),
                            "driftholm play", error)) {
            err << "driftholm play: " << error << '\n';
            return ExitUsage;
        }
        session.recorder = &recorder;
        engine::ui::SetPlayerActionListener(&recordedActions);
        out << "recording to " << std::filesystem::absolute(options.record).string() << std::endl;
    }
#ifdef __EMSCRIPTEN__
    // In a browser the page runs the frames, one per display refresh. The call never returns:
    // the session and everything it refers to stay where they are for the life of the page, and
    // the store needs no save on the way out (every save is written through at once).
    g_page.engine = &engine;
    // A page is never asked before it goes: a phone drops a tab in the background at will. What
    // the store was told is committed (and so written to IndexedDB) within a second, and at once
    // when the tab is hidden or closed.
    emscripten_set_beforeunload_callback(&engine, [](int, const void*, void* data) -> const char* {
        static_cast<engine::Engine*>(data)->prefs().Save();
        return nullptr;
    });
    emscripten_set_main_loop_arg(
        [](void* arg) {
            const double start = emscripten_get_now();
            PlaySession& s = *static_cast<PlaySession*>(arg);
            if (!PlayFrame(s)) {
                emscripten_cancel_main_loop();
            }
            g_page.Pace(s.window, start);
            if (start - g_page.lastSave >= 1000.0) {
                s.engine.prefs().Save();  // nothing to do when nothing changed
                g_page.lastSave = start;
            }
            g_page.Count(start, emscripten_get_now());
        },
        &session, 0, true);
#endif
    const Clock::time_point begin = Clock::now();
    FramePacer pacer;
    int status = ExitOk;
    while (PlayFrame(session)) {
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
        pacer.Wait(session.TargetFrameRate());
    }
    engine.prefs().Save("quit");  // every way out keeps everything the store was told
    if (session.recorder != nullptr) {
        engine::ui::SetPlayerActionListener(nullptr);
        recorder.Finish(engine.input());
    }
    return status;
}

bool StartRecording(Recorder& recorder, engine::Engine& engine, const RunOptions& options, int width,
                    int height, const std::string& recordedBy, std::string& error) {
    std::vector<std::pair<std::string, std::string>> settings =
        RecordingSettings(options, engine.config().seed);
    // The replay's virtual clock starts when this game did, and its screen is this one.
    for (auto& [name, value] : settings) {
        if (name == "clock" && options.clock.empty()) {
            value = engine.platform().device().Now().ToString();
        }
    }
    if (!options.screen) {
        settings.emplace_back("screen", std::to_string(width) + "x" + std::to_string(height));
    }
    // The player's progress as the recording starts, for the replay's data folder.
    std::filesystem::path progress = options.record;
    progress += ".progress.json";
    if (engine::ExportStore(engine.prefs(), progress)) {
        settings.emplace_back("progress",
                              progress.filename().string() +
                                  " (the store it started from: driftholm save import it into the "
                                  "replay's data folder first)");
    }
    if (!recorder.Open(options.record, recordedBy, settings, error)) {
        return false;
    }
    recorder.Start(engine.input());
    return true;
}

}  // namespace driftholm

#ifdef __EMSCRIPTEN__
// The page's hooks, called from JavaScript; each answer is JSON, valid until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* driftholm_dump() {
    using driftholm::g_page;
    g_page.answer = g_page.engine != nullptr ? driftholm::DumpState(*g_page.engine).dump() : "null";
    return g_page.answer.c_str();
}

// {"frames": counted, "workMs": mean work, "worstWorkMs", "periodMs": mean period,
// "longestPeriodMs"} over the last `frames` frames (at most 600).
EMSCRIPTEN_KEEPALIVE const char* driftholm_frame_times(int frames) {
    using driftholm::g_page;
    const std::size_t have = std::min<std::size_t>(g_page.count, driftholm::PageHooks::Kept);
    const std::size_t n = std::min<std::size_t>(have, static_cast<std::size_t>(std::max(frames, 1)));
    double work = 0.0, worst = 0.0, period = 0.0, longest = 0.0;
    std::size_t periods = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t slot = (g_page.count - 1 - i) % driftholm::PageHooks::Kept;
        work += g_page.work[slot];
        worst = std::max(worst, static_cast<double>(g_page.work[slot]));
        if (g_page.period[slot] > 0.0f) {
            period += g_page.period[slot];
            longest = std::max(longest, static_cast<double>(g_page.period[slot]));
            ++periods;
        }
    }
    g_page.answer = fmt::format(
        R"({{"frames":{},"workMs":{:.3f},"worstWorkMs":{:.3f},"periodMs":{:.3f},"longestPeriodMs":{:.3f}}})",
        n, n ? work / n : 0.0, worst, periods ? period / periods : 0.0, longest);
    return g_page.answer.c_str();
}

// Where a widget is on the screen, for a page that taps it (tests from outside): {"x", "y",
// "width", "height"} in framebuffer pixels from the top-left corner, "active"; null when no
// object with a rectangle is at the scene path.
EMSCRIPTEN_KEEPALIVE const char* driftholm_widget_rect(const char* path) {
    using driftholm::g_page;
    g_page.answer = "null";
    engine::GameObject* object = g_page.engine != nullptr ? g_page.engine->scene().Find(path) : nullptr;
    const auto* rect = object != nullptr ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (rect != nullptr) {
        const engine::ui::Rect r = rect->screenRect();
        const float screenHeight = g_page.engine->input().screenSize().y;
        g_page.answer =
            fmt::format(R"({{"x":{:.1f},"y":{:.1f},"width":{:.1f},"height":{:.1f},"active":{}}})", r.min.x,
                        screenHeight - r.max.y, r.width(), r.height(), object->activeInHierarchy());
    }
    return g_page.answer.c_str();
}

// The browser's connection came or went (its online and offline events): adverts and analytics
// behave as the device's reachability says.
EMSCRIPTEN_KEEPALIVE void driftholm_set_offline(int offline) {
    using driftholm::g_page;
    if (g_page.engine != nullptr) {
        if (engine::StandInPlatform* standIn = g_page.engine->platform().standIn()) {
            standIn->device().SetOffline(offline != 0);
        }
    }
}

}  // extern "C"
#endif
