#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

// A rectangle of the screen in pixels, origin at the bottom-left corner, y up.
struct ScreenRect {
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the player is doing this frame, written by the platform (window, touch) or by the harness.
//
// Screen coordinates (pointer, safe area) are pixels with the origin at the bottom-left corner of
// the screen and y up, the convention of the interface layout. A window whose y runs down (GLFW)
// flips it: y = screenHeight - windowY.
class Input {
public:
    // The on-screen joystick's two-axis direction, each axis in [-1, 1].
    Vector2 joystick() const { return _joystick; }
    void SetJoystick(Vector2 direction);

    // Keyboard axes "Horizontal" and "Vertical", in [-1, 1]; 0 for unknown names.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float value);

    // Keys by name ("Escape", "Return", "Alpha1", ...) pressed during this frame. Input fields read
    // "Backspace", "Delete", "LeftArrow", "RightArrow", "Home", "End", "Return", "KeypadEnter" and
    // "Escape"; a window sends key repeats as further presses.
    bool GetKeyDown(const std::string& name) const { return _keysDown.count(name) > 0; }
    void PressKey(const std::string& name) { _keysDown.insert(name); }
    // Whether a keyboard has a key of this name: "A".."Z", "Alpha0".."Alpha9", "F1".."F12",
    // "Escape", "Return", "KeypadEnter", "Space", "Backspace", "Delete", "Tab", "LeftArrow",
    // "RightArrow", "UpArrow", "DownArrow", "Home", "End", "LeftShift", "RightShift" (what the
    // desktop window sends).
    static bool IsKeyName(std::string_view name);

    // --- the pointer: the mouse on the desktop, the first touch on a phone ---
    Vector2 pointerPosition() const { return _pointerPosition; }
    bool pointerDown() const { return _pointerDown; }
    // Whether the pointer went down / up during this frame. A press and a release inside one frame
    // set both, with pointerDown() false: widgets handle the press first.
    bool pointerPressedThisFrame() const { return _pointerPressed; }
    bool pointerReleasedThisFrame() const { return _pointerReleased; }
    // Where the pointer went down during this frame: a finger that landed and moved on before the
    // frame read it is pressed where it landed (a stick then starts from there), not where it is now.
    Vector2 pointerPressPosition() const { return _pressPosition; }
    void SetPointerPosition(Vector2 position) { _pointerPosition = position; }
    // Going down, the pointer is pressed at its position now.
    void SetPointerDown(bool down);

    // Text typed during this frame (UTF-8), for the focused input field. Editing keys come
    // through PressKey; control characters are dropped here.
    const std::string& typedText() const { return _typedText; }
    void TypeText(std::string_view utf8);
    void TypeCharacter(char32_t codepoint);  // a window's character callback

    // --- the screen the pointer points at ---
    // Size in pixels: the window's framebuffer; 1080x1920 (the interface's reference) headless.
    Vector2 screenSize() const { return _screenSize; }
    void SetScreenSize(Vector2 size) { _screenSize = size; }
    // The part of the screen clear of notches and rounded corners. The whole screen unless a
    // platform (or a test) sets one.
    ScreenRect safeArea() const { return _hasSafeArea ? _safeArea : ScreenRect{{0.0f, 0.0f}, _screenSize}; }
    void SetSafeArea(ScreenRect area) {
        _safeArea = area;
        _hasSafeArea = true;
    }
    void ClearSafeArea() { _hasSafeArea = false; }

    // Called by the frame loop once the frame is over: forgets the keys, the pointer's transitions
    // and the typed text of this frame.
    void EndFrame() {
        _keysDown.clear();
        _pointerPressed = false;
        _pointerReleased = false;
        _typedText.clear();
    }

private:
    Vector2 _joystick{0.0f};
    float _horizontal = 0.0f;
    float _vertical = 0.0f;
    std::set<std::string> _keysDown;
    Vector2 _pointerPosition{0.0f};
    Vector2 _pressPosition{0.0f};
    bool _pointerDown = false;
    bool _pointerPressed = false;
    bool _pointerReleased = false;
    std::string _typedText;
    Vector2 _screenSize{1080.0f, 1920.0f};
    ScreenRect _safeArea;
    bool _hasSafeArea = false;
};

}  // namespace engine
