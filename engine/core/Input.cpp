#include "engine/core/Input.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstdint>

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

void Input::SetPointerDown(bool down) {
    if (down && !_pointerDown) {
        _pointerPressed = true;
    } else if (!down && _pointerDown) {
        _pointerReleased = true;
    }
    _pointerDown = down;
}

void Input::TypeText(std::string_view utf8) {
    for (const char c : utf8) {
        // Control characters (new lines, tabs, deletes) are editing keys, not text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            _typedText.push_back(c);
        }
    }
}

void Input::TypeCharacter(char32_t codepoint) {
    if (codepoint < 0x20 || codepoint == 0x7F || codepoint > 0x10FFFF ||
        (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        return;
    }
    AppendUtf8(_typedText, codepoint);
}

}  // namespace engine
