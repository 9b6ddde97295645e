/*
 * Records input as the platform reports it, for game code to read during the frame. Axes are
 * clamped to [-1, 1] and stay until set again, while pointer transitions and typed text build up
 * until EndFrame clears them. The pointer's position has to be set before SetPointerDown, because
 * a press records the position held at that moment.
 */
#include "engine/core/Input.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace engine {

bool Input::IsKeyName(std::string_view name) {
    static constexpr std::string_view named[] = {
        "Escape",     "Return",  "KeypadEnter", "Space", "Backspace", "Delete",    "Tab",       "LeftArrow",
        "RightArrow", "UpArrow", "DownArrow",   "Home",  "End",       "LeftShift", "RightShift"};
    if (std::find(std::begin(named), std::end(named), name) != std::end(named)) {
        return true;
    }
    if (name.size() == 1) {
        return name[0] >= 'A' && name[0] <= 'Z';
    }
    if (name.size() == 6 && name.substr(0, 5) == "Alpha") {
        return name[5] >= '0' && name[5] <= '9';
    }
    // Three characters pass only as F10 to F12: "F12" has '1' then '2', while "F13" fails on its
    // last digit and "F05" on its first.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        return name.size() == 2 || (name[1] == '1' && name[2] >= '0' && name[2] <= '2');
    }
    return false;
}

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
    // Only a change of state counts, so repeating down while held neither presses again nor moves
    // the press position.
    if (down && !_pointerDown) {
        _pointerPressed = true;
        _pressPosition = _pointerPosition;
    } else if (!down && _pointerDown) {
        _pointerReleased = true;
    }
    _pointerDown = down;
}

void Input::TypeText(std::string_view utf8) {
    for (const char c : utf8) {
        // Control characters (new lines, tabs, deletes) are editing keys, not text.
        const auto byte = static_cast<unsigned char>(c);
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so filtering byte by byte
        // cannot split one.
        if (byte >= 0x20 && byte != 0x7F) {
            _typedText.push_back(c);
        }
    }
}

void Input::TypeCharacter(char32_t codepoint) {
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form.
    if (codepoint < 0x20 || codepoint == 0x7F || codepoint > 0x10FFFF ||
        (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        return;
    }
    AppendUtf8(_typedText, codepoint);
}

}  // namespace engine
