#pragma once

// The headless engine every whole-scene benchmark starts from: the repository's content, the
// game's types, a fixed seed, a virtual clock and no store on disk, so runs repeat and leave
// nothing behind. Needs DRIFTHOLM_SOURCE_DIR defined by the benchmark's target.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Input.h"
#include "engine/platform/Config.h"
#include "game/Game.h"

namespace bench {

// A screen size of 0 x 0 keeps the engine's own; the interface lays itself out for the one given.
inline std::unique_ptr<engine::Engine> StartScene(const std::string& scene,
                                                  const std::string& language = "English", float width = 0.0f,
                                                  float height = 0.0f) {
    engine::EngineConfig config;
    config.platform.language = language;
    config.openStore = false;
    config.seed = 7;
    config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
    config.platform.virtualClock = true;
    config.platform.config = engine::Config::Load(config.contentDir / "config.json");
    auto engine = std::make_unique<engine::Engine>(std::move(config));
    if (width > 0.0f && height > 0.0f) {
        engine->input().SetScreenSize({width, height});
    }
    Kesto::RegisterGame(engine->content());
    engine->content().LoadProject();
    engine->content().BuildScene("scenes/" + scene);
    return engine;
}

}  // namespace bench
