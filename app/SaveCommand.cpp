/*
 * Copies the whole store to a progress file, or replaces the store from one, for the two `save`
 * subcommands. Both find the store through StoreFileIn, open it as Prefs and leave the work to
 * ExportStore or ImportStore. The result's message goes to `out` on success and to `err` on
 * failure, and the exit code follows it.
 */
#include "app/SaveCommand.h"

#include <ostream>

#include "app/Harness.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/persistence/StoreFile.h"

namespace driftholm {

std::filesystem::path StoreFileIn(const std::filesystem::path& dataDir) {
    // An empty folder means the option was not given, so the default data folder is used.
    return (dataDir.empty() ? DefaultDataDir() : dataDir) / "prefs.sqlite";
}

int RunSaveExport(const std::filesystem::path& file, const std::filesystem::path& dataDir, std::ostream& out,
                  std::ostream& err) {
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    const std::filesystem::path store = StoreFileIn(dataDir);
    // Export only reads, so the store is opened const; import below needs it writable.
    const engine::Prefs prefs(store);
    const engine::StoreFileResult result = engine::ExportStore(prefs, file);
    if (!result) {
        err << "driftholm save export: " << result.message << '\n';
        return ExitFailure;
    }
    out << result.message << " (from " << store.string() << ")\n";
    return ExitOk;
}

int RunSaveImport(const std::filesystem::path& file, const std::filesystem::path& dataDir, std::ostream& out,
                  std::ostream& err) {
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    const std::filesystem::path store = StoreFileIn(dataDir);
    engine::Prefs prefs(store);
    const engine::StoreFileResult result = engine::ImportStore(prefs, file);
    if (!result) {
        err << "driftholm save import: " << result.message << "; the store was not changed\n";
        return ExitFailure;
    }
    out << result.message << " into " << store.string() << " (it replaced everything the store held)\n";
    return ExitOk;
}

}  // namespace driftholm
