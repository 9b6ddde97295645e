#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace support {

// A fresh folder under the system's temporary directory, removed with the object. Names are
// unique across processes (CTest runs cases side by side) and within one.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "test") {
        static std::atomic<int> counter{0};
        static const unsigned salt = std::random_device{}();
        _path = std::filesystem::temp_directory_path() /
                ("driftholm-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(salt) + "-" +
                 std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }

    // Writes `text` to <folder>/<relative>, making the folders on the way; returns the file.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        const auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

private:
    std::filesystem::path _path;
};

}  // namespace support
