#pragma once

// The desktop window: GLFW with an OpenGL ES 3.0 context, portrait 540x960 by default and
// resizable, vsync on. It feeds the keyboard and mouse into engine::Input each frame (keys by
// name, the "Horizontal"/"Vertical" axes from the arrows and WASD, the pointer with y up, typed
// text, Escape as the back key) and reports focus loss and iconify as the game being hidden.
// In a browser the window is the page's canvas (WebGL 2): its drawing buffer follows the canvas's
// size on screen, the first finger on it is the pointer (other fingers are left out), the page's
// safe area goes into Input, and a tab in the background counts as iconified.

#include <functional>
#include <memory>
#include <string>

#include "engine/math/Math.h"

struct GLFWwindow;

namespace engine {

class Input;

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Driftholm";
    bool vsync = true;
    bool visible = true;
};

class Window {
public:
    // Whether a window can be opened here (a display server is reachable).
    static bool DisplayAvailable();
    // Null with `error` filled when no window (or no ES 3.0 context) can be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands the events since the last call to `input`. Keys the console window holds are kept
    // from the game.
    void PollEvents(Input& input);
    void SwapBuffers();
    bool ShouldClose() const;
    void RequestClose();

    // The drawable size in pixels (differs from the window size on high-density screens).
    int framebufferWidth() const;
    int framebufferHeight() const;
    // Whether nothing of the window can be seen: iconified or hidden. (Losing focus alone does not
    // count; the game is told of that through the hidden handler.)
    bool outOfSight() const;
    // Whether the keyboard arrows or WASD were held this frame.
    bool steeringKeysHeld() const { return _steering; }

    // Called with true when the window loses focus or is iconified, false when it is back.
    void SetHiddenHandler(std::function<void(bool hidden)> handler) { _onHidden = std::move(handler); }
    // While true, keys and the mouse go to the developer console instead of the game.
    void SetCaptureQuery(std::function<bool(bool keyboard)> query) { _captured = std::move(query); }

    GLFWwindow* handle() const { return _window; }

private:
    Window() = default;
    void Hidden(bool focusLost, bool iconified);
#ifdef __EMSCRIPTEN__
    static void ListenToPage(Window& window);
    void FollowCanvas();

public:
    // The most drawing-buffer pixels per CSS pixel (at most the screen's density; 2 at first):
    // a page too slow to keep up draws fewer pixels.
    float pixelScale() const {
        return _pixelScale;
    }
    void SetPixelScale(float scale) {
        _pixelScale = scale;
    }

private:
    float _pixelScale = 2.0f;
#endif

    GLFWwindow* _window = nullptr;
    std::function<void(bool)> _onHidden;
    std::function<bool(bool)> _captured;
    bool _unfocused = false;
    bool _iconified = false;
    bool _steering = false;
    bool _wasDown = false;

    struct Pending;
    std::unique_ptr<Pending> _pending;  // events gathered by the callbacks until PollEvents
    struct Touch;
    std::unique_ptr<Touch> _touch;  // the finger on the stick (browsers only)
};

}  // namespace engine
