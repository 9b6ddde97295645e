#include "engine/window/Window.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The names game code and input fields use for keys (Input::IsKeyName knows the same set).
const char* KeyName(int key) {
    static const std::string letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const std::string digits[10] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                           "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    static const std::string functions[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        return letters[key - GLFW_KEY_A].c_str();
    }
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
        return digits[key - GLFW_KEY_0].c_str();
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
        return functions[key - GLFW_KEY_F1].c_str();
    }
    switch (key) {
        case GLFW_KEY_ESCAPE:
            return "Escape";
        case GLFW_KEY_ENTER:
            return "Return";
        case GLFW_KEY_KP_ENTER:
            return "KeypadEnter";
        case GLFW_KEY_SPACE:
            return "Space";
        case GLFW_KEY_BACKSPACE:
            return "Backspace";
        case GLFW_KEY_DELETE:
            return "Delete";
        case GLFW_KEY_TAB:
            return "Tab";
        case GLFW_KEY_LEFT:
            return "LeftArrow";
        case GLFW_KEY_RIGHT:
            return "RightArrow";
        case GLFW_KEY_UP:
            return "UpArrow";
        case GLFW_KEY_DOWN:
            return "DownArrow";
        case GLFW_KEY_HOME:
            return "Home";
        case GLFW_KEY_END:
            return "End";
        case GLFW_KEY_LEFT_SHIFT:
            return "LeftShift";
        case GLFW_KEY_RIGHT_SHIFT:
            return "RightShift";
        default:
            return nullptr;
    }
}

Window* Owner(GLFWwindow* window) {
    return static_cast<Window*>(glfwGetWindowUserPointer(window));
}

bool g_glfwReady = false;

#ifdef __EMSCRIPTEN__
// clang-format off
// Whether the browser event being handled is a touch: the page's GLFW also turns every touch
// (each finger, without its position) into a left button, which the touch callbacks below replace.
EM_JS(int, BrowserEventIsTouch, (), {
    return typeof window !== 'undefined' && window.event && String(window.event.type).indexOf('touch') === 0 ? 1 : 0;
});
// The safe area's insets in CSS pixels as the page measured them from env(safe-area-inset-*),
// in the order top, right, bottom, left (scripts/web/shell.html keeps them up to date).
EM_JS(double, BrowserSafeInset, (int side), {
    var insets = Module['driftholmSafeArea'];
    return insets && isFinite(insets[side]) ? insets[side] : 0;
});
// Gives the canvas's drawing buffer a new size and tells the page's GLFW (whose own
// glfwSetWindowSize turns a size equal to the screen's into a fullscreen request instead).
EM_JS(void, BrowserResizeCanvas, (int width, int height), {
    Browser.setCanvasSize(width, height);
});
// clang-format on
#endif

bool InitGlfw() {
    if (!g_glfwReady) {
        glfwSetErrorCallback([](int code, const char* text) { Log::Warning("Window: {} ({})", text, code); });
        g_glfwReady = glfwInit() == GLFW_TRUE;
    }
    return g_glfwReady;
}

}  // namespace

// The finger that steers: the first to touch the canvas, followed until it lifts, whatever
// other fingers do meanwhile (a second thumb neither moves nor lifts the stick). Positions are
// the canvas's CSS pixels from its top-left corner.
struct Window::Touch {
    int id = -1;
    bool active = false;  // the finger is down
    bool began = false;   // since the last poll
    bool ended = false;
    bool owns = false;  // the pointer follows the finger rather than the mouse
    float x = 0.0f;
    float y = 0.0f;
    float downX = 0.0f;  // where it landed
    float downY = 0.0f;
};

struct Window::Pending {
    std::vector<std::string> keys;
    std::u32string text;
    bool pressed = false;   // the left button went down since the last poll
    bool released = false;  // and up
    double pressX = 0.0;    // the cursor when it went down (window coordinates)
    double pressY = 0.0;
};

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return InitGlfw();  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named = (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
    return named && InitGlfw();
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (!InitGlfw()) {
        error = "GLFW does not start (no display?)";
        return nullptr;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);  // the renderer draws into its own buffers
    int width = options.width;
    int height = options.height;
#ifdef __EMSCRIPTEN__
    // The page sized the canvas to the screen: the window is the canvas as it is.
    if (int w = 0, h = 0;
        emscripten_get_canvas_element_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w > 0 &&
        h > 0) {
        width = w;
        height = h;
    }
#endif
    GLFWwindow* handle = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    if (handle == nullptr) {
        // Some X servers offer ES contexts through GLX only.
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
        handle = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    }
    if (handle == nullptr) {
        error = "no window with an OpenGL ES 3.0 context";
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    window->_window = handle;
    window->_pending = std::make_unique<Pending>();
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwSetWindowUserPointer(handle, window.get());
    glfwSetWindowSizeLimits(handle, 180, 320, GLFW_DONT_CARE, GLFW_DONT_CARE);

    window->_touch = std::make_unique<Touch>();
#ifdef __EMSCRIPTEN__
    ListenToPage(*window);
#endif

    glfwSetKeyCallback(handle, [](GLFWwindow* w, int key, int, int action, int) {
        Window* self = Owner(w);
        if (action == GLFW_RELEASE || (self->_captured && self->_captured(true))) {
            return;
        }
        if (const char* name = KeyName(key)) {
            self->_pending->keys.emplace_back(name);
        }
    });
    glfwSetCharCallback(handle, [](GLFWwindow* w, unsigned int codepoint) {
        Window* self = Owner(w);
        if (!(self->_captured && self->_captured(true))) {
            self->_pending->text.push_back(static_cast<char32_t>(codepoint));
        }
    });
    glfwSetMouseButtonCallback(handle, [](GLFWwindow* w, int button, int action, int) {
        Window* self = Owner(w);
        if (button != GLFW_MOUSE_BUTTON_LEFT) {
            return;
        }
#ifdef __EMSCRIPTEN__
        if (BrowserEventIsTouch()) {
            return;  // the touch callbacks have it
        }
        self->_touch->owns = false;
#endif
        if (action == GLFW_PRESS && !(self->_captured && self->_captured(false))) {
            self->_pending->pressed = true;
            glfwGetCursorPos(w, &self->_pending->pressX, &self->_pending->pressY);
        } else if (action == GLFW_RELEASE) {
            self->_pending->released = true;
        }
    });
    glfwSetWindowFocusCallback(handle, [](GLFWwindow* w, int focused) {
        Window* self = Owner(w);
        self->Hidden(focused == GLFW_FALSE, self->_iconified);
    });
    glfwSetWindowIconifyCallback(handle, [](GLFWwindow* w, int iconified) {
        Window* self = Owner(w);
        self->Hidden(self->_unfocused, iconified == GLFW_TRUE);
    });
    return window;
}

Window::~Window() {
    if (_window != nullptr) {
        glfwDestroyWindow(_window);
    }
}

void Window::Hidden(bool focusLost, bool iconified) {
    const bool before = _unfocused || _iconified;
    _unfocused = focusLost;
    _iconified = iconified;
    const bool now = _unfocused || _iconified;
    if (now != before && _onHidden) {
        _onHidden(now);
    }
}

void Window::PollEvents(Input& input) {
    glfwPollEvents();
#ifdef __EMSCRIPTEN__
    FollowCanvas();
#endif
    const int width = framebufferWidth();
    const int height = framebufferHeight();
    input.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
#ifdef __EMSCRIPTEN__
    // The page's safe area (clear of notches and the home bar), from CSS pixels to the
    // framebuffer's, y up.
    if (double cssWidth = 0.0, cssHeight = 0.0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth > 0.0 && cssHeight > 0.0) {
        const double kx = width / cssWidth;
        const double ky = height / cssHeight;
        const float top = static_cast<float>(BrowserSafeInset(0) * ky);
        const float right = static_cast<float>(BrowserSafeInset(1) * kx);
        const float bottom = static_cast<float>(BrowserSafeInset(2) * ky);
        const float left = static_cast<float>(BrowserSafeInset(3) * kx);
        if (top > 0.0f || right > 0.0f || bottom > 0.0f || left > 0.0f) {
            input.SetSafeArea({{left, bottom},
                               {std::max(left, static_cast<float>(width) - right),
                                std::max(bottom, static_cast<float>(height) - top)}});
        } else {
            input.ClearSafeArea();
        }
    }
#endif

    for (const std::string& key : _pending->keys) {
        input.PressKey(key);
    }
    for (char32_t c : _pending->text) {
        input.TypeCharacter(c);
    }

    // The pointer in framebuffer pixels, y up.
    double cx = 0.0, cy = 0.0;
    glfwGetCursorPos(_window, &cx, &cy);
    int windowWidth = 1, windowHeight = 1;
    glfwGetWindowSize(_window, &windowWidth, &windowHeight);
    double sx = static_cast<double>(width) / std::max(windowWidth, 1);
    double sy = static_cast<double>(height) / std::max(windowHeight, 1);
    bool pressed = _pending->pressed;
    bool released = _pending->released;
    bool held = glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    double px = _pending->pressX, py = _pending->pressY;
    if (_touch->owns) {
        cx = _touch->x;
        cy = _touch->y;
        px = _touch->downX;
        py = _touch->downY;
        pressed = _touch->began;
        released = _touch->ended;
        held = _touch->active;
        _touch->began = false;
        _touch->ended = false;
#ifdef __EMSCRIPTEN__
        // Touches are kept in CSS pixels and turned into the drawing buffer's as it is now: a
        // finger that came down in the frame before the buffer changed size (the page lowers its
        // density when it draws too slowly) still lands where it touched.
        double cssWidth = 1.0, cssHeight = 1.0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        sx = static_cast<double>(width) / std::max(cssWidth, 1.0);
        sy = static_cast<double>(height) / std::max(cssHeight, 1.0);
#endif
    }
    const auto screen = [&](double x, double y) {
        return Vector2{static_cast<float>(x * sx), static_cast<float>(height - y * sy)};
    };
    // A press and a release in one frame are both reported, the press first, where it happened:
    // a thumb that landed and moved on since the last frame pulls the stick from where it landed.
    if (pressed && !_wasDown) {
        input.SetPointerPosition(screen(px, py));
        input.SetPointerDown(true);
        _wasDown = true;
    }
    input.SetPointerPosition(screen(cx, cy));
    if (_wasDown && (released || !held)) {
        input.SetPointerDown(false);
        _wasDown = false;
    }

    const bool keyboard = !(_captured && _captured(true));
    const auto down = [&](int a, int b) {
        return keyboard && (glfwGetKey(_window, a) == GLFW_PRESS || glfwGetKey(_window, b) == GLFW_PRESS);
    };
    const float horizontal =
        (down(GLFW_KEY_RIGHT, GLFW_KEY_D) ? 1.0f : 0.0f) - (down(GLFW_KEY_LEFT, GLFW_KEY_A) ? 1.0f : 0.0f);
    const float vertical =
        (down(GLFW_KEY_UP, GLFW_KEY_W) ? 1.0f : 0.0f) - (down(GLFW_KEY_DOWN, GLFW_KEY_S) ? 1.0f : 0.0f);
    input.SetAxis("Horizontal", horizontal);
    input.SetAxis("Vertical", vertical);
    _steering = horizontal != 0.0f || vertical != 0.0f;

    *_pending = Pending{};
}

void Window::SwapBuffers() {
    glfwSwapBuffers(_window);
}

bool Window::ShouldClose() const {
    return glfwWindowShouldClose(_window) == GLFW_TRUE;
}

void Window::RequestClose() {
    glfwSetWindowShouldClose(_window, GLFW_TRUE);
}

bool Window::outOfSight() const {
    return _iconified || glfwGetWindowAttrib(_window, GLFW_VISIBLE) == GLFW_FALSE;
}

int Window::framebufferWidth() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return std::max(w, 1);
}

int Window::framebufferHeight() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return std::max(h, 1);
}

#ifdef __EMSCRIPTEN__
void Window::FollowCanvas() {
    // The canvas fills the page (scripts/web/shell.html): its drawing buffer follows its size on
    // screen in device pixels, through a turn of the phone or a resized browser window.
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), static_cast<double>(_pixelScale));
    const int wanted[2] = {std::max(1, static_cast<int>(cssWidth * ratio + 0.5)),
                           std::max(1, static_cast<int>(cssHeight * ratio + 0.5))};
    int w = 0, h = 0;
    glfwGetWindowSize(_window, &w, &h);
    if (w != wanted[0] || h != wanted[1]) {
        BrowserResizeCanvas(wanted[0], wanted[1]);
    }
}

void Window::ListenToPage(Window& window) {
    // Touches: CSS pixels from the canvas's top-left corner.
    const auto touched = [](int type, const EmscriptenTouchEvent* event, void* data) -> EM_BOOL {
        Window& self = *static_cast<Window*>(data);
        Touch& touch = *self._touch;
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            if (!point.isChanged) {
                continue;
            }
            const bool first = type == EMSCRIPTEN_EVENT_TOUCHSTART && !touch.active;
            if (!first && point.identifier != touch.id) {
                continue;  // another finger
            }
            touch.x = static_cast<float>(point.targetX);
            touch.y = static_cast<float>(point.targetY);
            touch.owns = true;
            if (first) {
                touch.downX = touch.x;
                touch.downY = touch.y;
                touch.id = point.identifier;
                touch.active = true;
                touch.began = !(self._captured && self._captured(false));
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                touch.active = false;
                touch.ended = true;
                touch.id = -1;
            }
        }
        return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
    };
    emscripten_set_touchstart_callback("#canvas", &window, EM_TRUE, touched);
    emscripten_set_touchmove_callback("#canvas", &window, EM_TRUE, touched);
    emscripten_set_touchend_callback("#canvas", &window, EM_TRUE, touched);
    emscripten_set_touchcancel_callback("#canvas", &window, EM_TRUE, touched);
    // A tab in the background counts as iconified: nothing of it can be seen.
    emscripten_set_visibilitychange_callback(
        &window, EM_TRUE, [](int, const EmscriptenVisibilityChangeEvent* event, void* data) -> EM_BOOL {
            Window& self = *static_cast<Window*>(data);
            self.Hidden(self._unfocused, event->hidden != 0);
            return EM_FALSE;
        });
}
#endif

}  // namespace engine
