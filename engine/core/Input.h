#pragma once

#include <set>
#include <string>

#include "engine/math/Math.h"

namespace engine {

// What the player is doing this frame, written by the platform (window, touch) or by the harness.
class Input {
public:
    // The on-screen joystick's two-axis direction, each axis in [-1, 1].
    Vector2 joystick() const { return _joystick; }
    void SetJoystick(Vector2 direction);

    // Keyboard axes "Horizontal" and "Vertical", in [-1, 1]; 0 for unknown names.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float value);

    // Keys by name ("Escape", "Return", "Alpha1", ...) pressed during this frame.
    bool GetKeyDown(const std::string& name) const { return _keysDown.count(name) > 0; }
    void PressKey(const std::string& name) { _keysDown.insert(name); }
    // Called by the frame loop once the frame is over.
    void EndFrame() { _keysDown.clear(); }

private:
    Vector2 _joystick{0.0f};
    float _horizontal = 0.0f;
    float _vertical = 0.0f;
    std::set<std::string> _keysDown;
};

}  // namespace engine
