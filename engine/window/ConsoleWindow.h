#pragma once

// The developer console window of the desktop game (Dear ImGui): the log as it is written and a
// command line that runs the debug console's commands. It shows while the game's console
// registry says visible; F1 flips that in debug builds.

#include <deque>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace engine {

class Engine;
class Window;

class ConsoleWindow {
public:
    ConsoleWindow(Engine& engine, Window& window);
    ~ConsoleWindow();
    ConsoleWindow(const ConsoleWindow&) = delete;
    ConsoleWindow& operator=(const ConsoleWindow&) = delete;

    // Builds and draws the window over the current framebuffer (call after the game's picture).
    void Draw(int framebufferWidth, int framebufferHeight);
    // Whether the console holds the keyboard (typing a command) or the mouse (over the window).
    bool WantsInput(bool keyboard) const;
    // The frame rate the window runs at and the one it aims for, shown above the log.
    void ShowFrameRate(float framesPerSecond, int target) {
        _framesPerSecond = framesPerSecond;
        _targetFrameRate = target;
    }

private:
    struct Renderer;
    void Add(LogLevel level, std::string text);
    void Submit();

    Engine& _engine;
    Window& _window;
    std::unique_ptr<Renderer> _renderer;
    std::deque<LogEntry> _lines;
    std::string _command;
    int _sink = 0;
    float _framesPerSecond = 0.0f;
    int _targetFrameRate = 0;
    bool _scrollDown = false;
    bool _focusInput = false;
    bool _f1Held = false;
};

}  // namespace engine
