#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/Engine.h"

namespace Kesto::testing {

// A throw-away "content" folder (errors name files by the folder's name, so it is always called
// that), empty or a copy of the game's own content, for tests that add files of their own.
class TempContent {
public:
    explicit TempContent(bool copyGameContent) {
        static std::atomic<int> counter{0};
        _base = std::filesystem::temp_directory_path() /
                ("driftholm-game-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(root());
        if (copyGameContent) {
            std::filesystem::copy(std::string(DRIFTHOLM_SOURCE_DIR) + "/content", root(),
                                  std::filesystem::copy_options::recursive);
        }
    }
    ~TempContent() {
        std::error_code ignored;
        std::filesystem::remove_all(_base, ignored);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    std::filesystem::path root() const { return _base / "content"; }

    // Writes content/<relative> ("balance/stages/bad.json").
    void Write(const std::string& relative, const std::string& text) const {
        const auto path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    engine::EngineConfig Config() const {
        engine::EngineConfig config;
        config.openStore = false;
        config.contentDir = root();
        return config;
    }

private:
    std::filesystem::path _base;
};

}  // namespace Kesto::testing
