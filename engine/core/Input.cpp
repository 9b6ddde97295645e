#include "engine/core/Input.h"

#include <algorithm>

namespace engine {

void Input::SetJoystick(Vector2 direction) {
    _joystick = {std::clamp(direction.x, -1.0f, 1.0f), std::clamp(direction.y, -1.0f, 1.0f)};
}

float Input::GetAxis(const std::string& name) const {
    if (name == "Horizontal") {
        return _horizontal;
    }
    if (name == "Vertical") {
        return _vertical;
    }
    return 0.0f;
}

void Input::SetAxis(const std::string& name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal") {
        _horizontal = value;
    } else if (name == "Vertical") {
        _vertical = value;
    }
}

}  // namespace engine
