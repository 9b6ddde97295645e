#pragma once

// Shows the developer console to whoever names their island with the unlock name. The name comes
// from the game's configuration ("consoleUnlockName") unless the scene sets `_secretName`; it must
// match exactly, letter case included, and any other name hides the console again.
//
//     {"type": "SecretName"}  // in the game scene; each island name the start screen accepts is checked

#include <string>
#include <utility>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class DebugConsole;
}

namespace Kesto::Console {

class SecretName : public engine::Behaviour {
public:
    // Takes the configured unlock name when the scene left `_secretName` empty, and listens to
    // the start screen's island name.
    void Awake() override;
    void OnDestroy() override;

    // Shows the console for the unlock name, hides it for any other. An empty unlock name (none
    // configured) shows it for nothing.
    void CheckName(const std::string& name);

    const std::string& secretName() const { return _secretName; }
    // Another unlock name from now on (a build without a configuration, the tests).
    void SetSecretName(std::string name) { _secretName = std::move(name); }

    static void Fields(engine::Fields<SecretName>& f);

private:
    engine::DebugConsole& InGameConsole() const;

    std::string _secretName;
    engine::EventToken _nameEdited;
    bool _listening = false;
};

}  // namespace Kesto::Console
