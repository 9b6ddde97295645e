#pragma once

// Gives the developer console "call.gpreview": the store's in-app review offer on demand, to try
// the review dialogue without waiting for the moment the game would offer it.

#include "engine/core/Component.h"

namespace Kesto::Console {

class GoogleServicesConsoleTrigger : public engine::Behaviour {
public:
    static constexpr const char* ReviewCommand = "call.gpreview";

    // Registers the command; it offers the review in this component's scene.
    void Start() override;
    // The command refers to this component's scene, so it goes with the component.
    void OnDestroy() override;

private:
    bool _registered = false;
};

}  // namespace Kesto::Console
