/*
 * Compares each accepted island name with the unlock name and shows or hides the console
 * accordingly. Awake settles the unlock name before it subscribes, so the first name heard is
 * already checked against it.
 */
#include "game/Console/SecretName.h"

#include "engine/core/Engine.h"
#include "engine/platform/Config.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "game/UI/StartScreen.h"

namespace Kesto::Console {

void SecretName::Awake() {
    if (_secretName.empty()) {
        _secretName = engine().platform().config().consoleUnlockName;
    }
    // The listener captures this component, so OnDestroy must remove it by the token kept here.
    _nameEdited = UI::StartScreen::OnNameEdited.Add([this](const std::string& name) { CheckName(name); });
    _listening = true;
}

void SecretName::OnDestroy() {
    if (_listening) {
        UI::StartScreen::OnNameEdited.Remove(_nameEdited);
        _listening = false;
    }
}

void SecretName::CheckName(const std::string& name) {
    InGameConsole().SetVisible(!_secretName.empty() && name == _secretName);
}

engine::DebugConsole& SecretName::InGameConsole() const {
    return engine().platform().console();
}

void SecretName::Fields(engine::Fields<SecretName>& f) {
    f.Field("_secretName", &SecretName::_secretName);
}

}  // namespace Kesto::Console
