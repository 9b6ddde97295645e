#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace driftholm {

// `driftholm save export FILE` and `driftholm save import FILE`: the player's progress (the store
// in the data folder) written to a file to take to another device, and read back from one. An
// import replaces the whole store, or refuses a missing, foreign, damaged or newer file and
// changes nothing. 0 when done, 1 when refused or the file cannot be written.
int RunSaveExport(const std::filesystem::path& file, const std::filesystem::path& dataDir, std::ostream& out,
                  std::ostream& err);
int RunSaveImport(const std::filesystem::path& file, const std::filesystem::path& dataDir, std::ostream& out,
                  std::ostream& err);

// The store's file in a data folder.
std::filesystem::path StoreFileIn(const std::filesystem::path& dataDir);

}  // namespace driftholm
