#pragma once

// The player's progress as one file to carry to another device: every key and value of the store,
// exported and imported whole. An import reads and checks the whole file in memory first; a file
// that is missing, from another program, damaged, cut short or from a newer game is refused with
// the store left exactly as it was, and a good one replaces the store in one transaction.
//
// The file is JSON a person can read:
//
//     {"format": "driftholm-store", "version": 1, "count": 2, "checksum": "fnv1a64:...",
//      "values": [{"key": "Level", "int": 3}, {"key": "Name", "string": "Sea Wolf"}]}
//
// Keys and strings that are not valid UTF-8 (the store keeps any bytes) are written as
// "keyHex" / "stringHex". The checksum covers every key, type and value, so a changed byte
// anywhere in them is found even where the JSON still reads.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/persistence/Prefs.h"

namespace engine {

// Why a store file was refused.
enum class StoreFileProblem {
    None,
    Missing,    // no such file, or it cannot be read
    Foreign,    // not a progress file of this game
    Damaged,    // one of ours, but cut short or changed
    Newer,      // written by a newer version of the game
    Unwritable  // the export or the store could not be written
};

struct StoreFileResult {
    StoreFileProblem problem = StoreFileProblem::None;
    std::string message;   // what happened, in one line, naming the file
    std::size_t keys = 0;  // the keys exported or imported
    explicit operator bool() const { return problem == StoreFileProblem::None; }
};

// The file's text for these values.
std::string StoreFileText(const std::map<std::string, Prefs::Value>& values);
// Reads a file's text into `values` (left empty on failure) without touching any store.
StoreFileResult ParseStoreFile(std::string_view text, std::map<std::string, Prefs::Value>& values,
                               const std::string& name = "the file");

// Writes every key and value of the store to `file`: a new file next to it first, then renamed over
// it, so that an export cut short leaves no half file under that name.
StoreFileResult ExportStore(const Prefs& prefs, const std::filesystem::path& file);
// Replaces everything in the store with the file's keys and values, or refuses and changes nothing.
StoreFileResult ImportStore(Prefs& prefs, const std::filesystem::path& file);

}  // namespace engine
