#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

// The persistent key-value store of ints and strings (the game's "player prefs"), backed by SQLite
// at <data dir>/prefs.sqlite. Writes are visible at once; Save() commits them durably; a crash
// loses at most what was written since the last Save(). A file that cannot be opened or is corrupt
// is moved aside (prefs.sqlite.corrupt-N), an error is logged, and the store starts empty.
// An empty path gives a store in memory only.
class Prefs {
public:
    using Value = std::variant<int, std::string>;

    explicit Prefs(const std::filesystem::path& file);
    ~Prefs();  // saves
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue = 0) const;  // default also for a string key
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save();

    // Every key with its value, sorted by key (the harness's dump).
    std::map<std::string, Value> All() const;

    // Replaces every key and value with `values` and saves, in one transaction: on failure (the
    // reason in `error`) the store, in memory and on the disk, is as it was; a store whose file could
    // not be opened (kept in memory only) refuses. An import uses it.
    bool ReplaceAll(std::map<std::string, Value> values, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
