#include "game/Console/SecretName.h"

#include "engine/core/Engine.h"
#include "engine/platform/Config.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"

namespace Kesto::Console {

void SecretName::Awake() {
    if (_secretName.empty()) {
        _secretName = engine().platform().config().consoleUnlockName;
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
