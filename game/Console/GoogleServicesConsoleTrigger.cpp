/*
 * Registers one console command on start and removes it on destroy. The _registered flag ties the
 * two together, so a component that never started removes nothing.
 */
#include "game/Console/GoogleServicesConsoleTrigger.h"

#include "engine/core/Engine.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "game/Analytics/InAppReviewer.h"

namespace Kesto::Console {

void GoogleServicesConsoleTrigger::Start() {
    engine().platform().console().RegisterCommand(ReviewCommand, "Calling in game google play review sdk.",
                                                  [this] { Ads::InAppReviewer::OfferToReview(scene()); });
    _registered = true;
}

void GoogleServicesConsoleTrigger::OnDestroy() {
    if (_registered) {
        engine().platform().console().UnregisterCommand(ReviewCommand);
        // Cleared so that a second call finds nothing left to remove.
        _registered = false;
    }
}

}  // namespace Kesto::Console
