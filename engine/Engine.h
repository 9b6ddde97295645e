#pragma once

// The assembled engine: what creating an Engine takes. Every module's services and content types
// are put together in engine/Engine.cpp; the class itself is declared in engine/core/Engine.h, which
// is all that code running inside an engine needs.

#include <cstdint>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {

class Content;

struct EngineConfig {
    std::filesystem::path dataDir;     // where the store and the analytics log live
    std::filesystem::path contentDir;  // root of the authored JSON
    std::uint64_t seed = 1;            // the shared random source
    bool openStore = true;             // false: the store lives in memory only
    std::filesystem::path saveLog;     // non-empty: every store save is logged there (Prefs::SetSaveLog)
    PlatformOptions platform;
};

// Registers the component and asset types of every engine module (each module's Register), so that
// templates can name them. The engine's constructor calls it before reading the project.
void RegisterEngineModules(Content& content);

}  // namespace engine
