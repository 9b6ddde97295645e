#include "game/Game.h"

#include "engine/content/Content.h"
#include "game/Core/Startup.h"

namespace Kesto {

void RegisterGame(engine::Content& content) {
    content.RegisterComponent<Core::Startup>("Startup");
}

void Dump(engine::Engine&, nlohmann::ordered_json&) {}

}  // namespace Kesto
