#include "engine/persistence/Prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In the browser the store's file lives in memory, mirrored in the page's IndexedDB (mounted and
// read back in by the page before the game starts, scripts/web/pre.js). A save writes the mirror;
// a save made while the last write is still going is written right after it, so the newest one
// always reaches the disk. When the page gave up waiting for the saved progress, nothing is
// written back: this session's fresh store must not replace progress the browser still holds.
// clang-format off
EM_JS(void, DriftholmSyncBrowserStore, (), {
    if (typeof IDBFS == 'undefined' || typeof FS == 'undefined')
        return;
    var state = Module['driftholmStoreSync'] ||
                (Module['driftholmStoreSync'] = {busy : false, again : false, loaded : true, failed : false});
    if (state.failed)
        return;
    if (state.busy) {
        state.again = true;
        return;
    }
    var write = function() {
        state.busy = true;
        state.writes = (state.writes || 0) + 1;
        FS.syncfs(false, function(error) {
            state.busy = false;
            if (error)
                console.warn('driftholm: the progress could not be saved', error);
            else
                state.written = (state.written || 0) + 1;
            if (state.again) {
                state.again = false;
                write();
            }
        });
    };
    write();
});
// clang-format on
#endif

// How the store works: the in-memory map is the truth for every read and write, so writes are
// visible at once and cost nothing. The file is touched only on open (load everything) and on
// Save(), which writes, in one transaction, the keys changed since the previous Save(). A process
// killed between two saves therefore leaves the file exactly as the last Save() committed it.
//
// The file holds one table, `prefs(key TEXT PRIMARY KEY, value)`. The value column has no declared
// type, so SQLite keeps each value's own storage class: INTEGER rows are ints and TEXT rows are
// strings, and a string such as "42" stays a string. `PRAGMA user_version` marks our schema.
//
// Journaling is SQLite's default rollback journal with synchronous=FULL: a save is a handful of
// rows a few times per session, so fsync cost does not matter, and unlike WAL it needs no shared
// memory (which the web build lacks).

namespace engine {

namespace {

constexpr int SchemaVersion = 1;

// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            _stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return _stmt; }
    explicit operator bool() const { return _stmt != nullptr; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// Runs SQL without results; the reason is filled in on failure.
bool Exec(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        reason = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Keys and strings may hold any bytes, NULs included: always pass explicit lengths.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int index) {
    const auto* data = sqlite3_column_text(stmt, index);
    const int size = sqlite3_column_bytes(stmt, index);
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                           : std::string();
}

// The SQLite sidecar files that belong to a database and must move with it.
constexpr const char* Sidecars[] = {"-journal", "-wal", "-shm"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// A JSON string literal of any bytes: quotes, backslashes and control bytes escaped, other bytes
// as they are (keys and strings are UTF-8 in practice).
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    out += '"';
}

}  // namespace

struct Prefs::Impl {
    std::filesystem::path file;
    sqlite3* db = nullptr;  // null: the store lives in memory only
    std::map<std::string, Value> values;
    std::set<std::string> changed;  // keys set or deleted since the last save
    bool clearedAll = false;        // DeleteAll() since the last save: empty the table first
    std::FILE* saveLog = nullptr;   // SetSaveLog's file, appended to
    long long saves = 0;            // saves logged by this process

    ~Impl() {
        Close();
        CloseSaveLog();
    }

    void Close() {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    void CloseSaveLog() {
        if (saveLog != nullptr) {
            std::fclose(saveLog);
            saveLog = nullptr;
        }
    }
    // Each line is handed to the system at once, so a killed process loses none of it.
    void WriteSaveLog(const std::string& line) {
        if (saveLog != nullptr) {
            std::fwrite(line.data(), 1, line.size(), saveLog);
            std::fputc('\n', saveLog);
            std::fflush(saveLog);
        }
    }
    // The first line of a save: what it writes. `keys` are the keys it sets (from `written`) or
    // deletes (absent from it).
    void LogSaveStart(std::string_view why, const std::map<std::string, Value>& written,
                      const std::set<std::string>& keys, bool clear);

    void Open();
    // On failure `locked` tells a file held by another running game (left alone) from a bad one.
    bool TryOpen(std::string& reason, bool& locked);
    bool CheckSchema(std::string& reason);
    bool Load(std::string& reason);
    bool MoveAside(std::filesystem::path& movedTo, std::string& reason);
    void Save(std::string_view why);
};

void Prefs::Impl::LogSaveStart(std::string_view why, const std::map<std::string, Value>& written,
                               const std::set<std::string>& keys, bool clear) {
    std::string line = "{\"save\":" + std::to_string(saves) + ",\"why\":";
    AppendJsonString(line, why);
    line += ",\"set\":{";
    std::string deleted;
    for (const std::string& key : keys) {
        const auto found = written.find(key);
        if (found == written.end()) {
            deleted += deleted.empty() ? "" : ",";
            AppendJsonString(deleted, key);
            continue;
        }
        line += line.back() == '{' ? "" : ",";
        AppendJsonString(line, key);
        line += ':';
        if (const int* number = std::get_if<int>(&found->second)) {
            line += std::to_string(*number);
        } else {
            AppendJsonString(line, std::get<std::string>(found->second));
        }
    }
    line += "},\"del\":[" + deleted + "],\"clear\":" + (clear ? "true" : "false") + "}";
    WriteSaveLog(line);
}

void Prefs::Impl::Open() {
    std::error_code ec;
    const std::filesystem::path dir = file.parent_path();
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            Log::Error("Prefs: cannot create the directory {0}: {1}; keeping preferences in memory only",
                       dir.string(), ec.message());
            return;
        }
    }

    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    std::string reason;
    bool locked = false;
    // A file shorter than a database header cannot hold a store, yet SQLite may take a very short
    // one for a new, empty database and write over it. Only an empty file is a fresh store.
    const auto size =
        existed && std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    constexpr std::uintmax_t HeaderSize = 100;
    if (!ec && size > 0 && size < HeaderSize) {
        reason = "only " + std::to_string(size) + " bytes long, too short for a database";
    } else if (TryOpen(reason, locked)) {
        return;
    }
    if (locked) {
        Log::Error("Prefs: {0} is locked by another process ({1}); keeping preferences in memory only",
                   file.string(), reason);
        return;
    }
    if (!existed) {
        // Nothing to move aside: the file could not even be created.
        Log::Error("Prefs: cannot create {0}: {1}; keeping preferences in memory only", file.string(),
                   reason);
        return;
    }

    // Keep the damaged file (nothing is ever deleted) and start over with an empty store.
    std::filesystem::path movedTo;
    std::string moveReason;
    if (!MoveAside(movedTo, moveReason)) {
        Log::Error(
            "Prefs: {0} is unusable ({1}) and cannot be moved aside ({2}); keeping preferences "
            "in memory only",
            file.string(), reason, moveReason);
        return;
    }
    Log::Error("Prefs: {0} is unusable ({1}); moved it to {2} and started with empty preferences",
               file.string(), reason, movedTo.string());
    values.clear();
    std::string freshReason;
    if (!TryOpen(freshReason, locked)) {
        Log::Error("Prefs: cannot create {0}: {1}; keeping preferences in memory only", file.string(),
                   freshReason);
    }
}

// Opens the file, checks it and loads it. On failure the connection is closed and nothing is
// loaded.
bool Prefs::Impl::TryOpen(std::string& reason, bool& locked) {
    locked = false;
    const std::string name = file.string();
    const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Close();
        return false;
    }
    // Another instance of the game holds the lock only while it saves: wait that out (ms).
    sqlite3_busy_timeout(db, 2000);
    // A file we may read but not write opens read-only without complaint; saves would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        reason = "the file is read-only";
        Close();
        return false;
    }
    if (!Exec(db, "PRAGMA synchronous=FULL", reason) || !CheckSchema(reason) || !Load(reason)) {
        const int code = sqlite3_errcode(db) & 0xFF;
        locked = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        values.clear();
        Close();
        return false;
    }
    return true;
}

// A file that is not a database fails here at the first read (SQLite opens lazily). A brand-new
// (or zero-byte) file gets our table; any other content must be exactly our schema.
bool Prefs::Impl::CheckSchema(std::string& reason) {
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check) {
            reason = sqlite3_errmsg(db);
            return false;
        }
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) {
            reason = sqlite3_errmsg(db);
            return false;
        }
        const std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok") {
            // The verdict lists problems one per line; the log wants one line.
            reason = "integrity check failed: " + verdict.substr(0, 200);
            for (char& ch : reason) {
                ch = ch == '\n' ? ' ' : ch;
            }
            return false;
        }
    }

    int version = -1;
    int tables = -1;
    {
        Statement stmt(db,
                       "SELECT (SELECT user_version FROM pragma_user_version), "
                       "(SELECT count(*) FROM sqlite_master)");
        if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) {
            reason = sqlite3_errmsg(db);
            return false;
        }
        version = sqlite3_column_int(stmt.get(), 0);
        tables = sqlite3_column_int(stmt.get(), 1);
    }
    if (version == 0 && tables == 0) {
        return Exec(db,
                    "BEGIN;"
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                    "PRAGMA user_version=1;"
                    "COMMIT;",
                    reason);
    }
    if (version != SchemaVersion) {
        reason = "unknown schema version " + std::to_string(version);
        return false;
    }
    Statement columns(db, "PRAGMA table_info(prefs)");  // one row per column, in order
    if (!columns) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    std::string names;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        names += (names.empty() ? "" : ",") + ColumnText(columns.get(), 1);
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    if (names != "key,value") {
        reason = "wrong schema: no prefs(key, value) table";
        return false;
    }
    return true;
}

bool Prefs::Impl::Load(std::string& reason) {
    Statement stmt(db, "SELECT key, value FROM prefs");
    if (!stmt) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::string key = ColumnText(stmt.get(), 0);
        const int type = sqlite3_column_type(stmt.get(), 1);
        const sqlite3_int64 number = sqlite3_column_int64(stmt.get(), 1);
        if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            values[std::move(key)] = static_cast<int>(number);
        } else if (type == SQLITE_TEXT) {
            values[std::move(key)] = ColumnText(stmt.get(), 1);
        } else {
            // We never write such a row; one odd entry is not worth discarding the whole store.
            Log::Warning("Prefs: ignoring the value of key '{0}' in {1}: not an int or a string", key,
                         file.string());
        }
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// Renames the file (and any journal) to <file>.corrupt, or .corrupt-1, -2 ... when that is taken.
bool Prefs::Impl::MoveAside(std::filesystem::path& movedTo, std::string& reason) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        const std::string suffix = n == 0 ? ".corrupt" : ".corrupt-" + std::to_string(n);
        movedTo = WithSuffix(file, suffix);
        if (std::filesystem::exists(std::filesystem::symlink_status(movedTo, ec))) {
            continue;
        }
        std::filesystem::rename(file, movedTo, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
        // A stale journal left next to the new file would be replayed into it: move it along.
        for (const char* sidecar : Sidecars) {
            const std::filesystem::path from = WithSuffix(file, sidecar);
            if (std::filesystem::exists(std::filesystem::symlink_status(from, ec))) {
                std::filesystem::rename(from, WithSuffix(movedTo, sidecar), ec);
                if (ec) {
                    std::filesystem::remove(from, ec);
                }
            }
        }
        return true;
    }
    reason = "too many moved-aside copies already";
    return false;
}

void Prefs::Impl::Save(std::string_view why) {
    ++saves;
    const std::string count = std::to_string(saves);
    if (saveLog != nullptr) {
        LogSaveStart(why, values, changed, clearedAll);
    }
    if (db == nullptr) {
        changed.clear();
        clearedAll = false;
        WriteSaveLog("{\"committed\":" + count + ",\"memory\":true}");
        return;
    }
    if (changed.empty() && !clearedAll) {
        WriteSaveLog("{\"committed\":" + count + "}");
        return;
    }
    std::string reason;
    bool ok = Exec(db, "BEGIN IMMEDIATE", reason);
    if (ok) {
        Statement upsert(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
        Statement erase(db, "DELETE FROM prefs WHERE key = ?1");
        ok = upsert && erase;
        if (ok && clearedAll) {
            ok = Exec(db, "DELETE FROM prefs", reason);
        }
        // After DeleteAll every key still present was set since, so it is in `changed`.
        for (auto it = changed.begin(); ok && it != changed.end(); ++it) {
            const auto found = values.find(*it);
            sqlite3_stmt* stmt = found != values.end() ? upsert.get() : erase.get();
            BindText(stmt, 1, *it);
            if (found != values.end()) {
                if (const int* number = std::get_if<int>(&found->second)) {
                    sqlite3_bind_int(stmt, 2, *number);
                } else {
                    BindText(stmt, 2, std::get<std::string>(found->second));
                }
            }
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        if (!ok && reason.empty()) {
            reason = sqlite3_errmsg(db);
        }
        ok = ok && Exec(db, "COMMIT", reason);
    }
    if (!ok) {
        // The changes stay pending in memory; a later Save() tries them again.
        std::string ignored;
        Exec(db, "ROLLBACK", ignored);
        Log::Error("Prefs: cannot save {0}: {1}", file.string(), reason);
        WriteSaveLog("{\"failed\":" + count + "}");
        return;
    }
    WriteSaveLog("{\"committed\":" + count + "}");
    changed.clear();
    clearedAll = false;
#ifdef __EMSCRIPTEN__
    DriftholmSyncBrowserStore();
#endif
}

Prefs::Prefs(const std::filesystem::path& file) : _impl(std::make_unique<Impl>()) {
    _impl->file = file;
    if (!file.empty()) {
        _impl->Open();
    }
}

Prefs::~Prefs() {
    Save("close");
}

bool Prefs::HasKey(const std::string& key) const {
    return _impl->values.count(key) != 0;
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) {
        return defaultValue;
    }
    const int* number = std::get_if<int>(&it->second);
    return number != nullptr ? *number : defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = _impl->values.find(key);
    if (it == _impl->values.end()) {
        return defaultValue;
    }
    const std::string* text = std::get_if<std::string>(&it->second);
    return text != nullptr ? *text : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    _impl->values[key] = value;
    _impl->changed.insert(key);
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    _impl->values[key] = value;
    _impl->changed.insert(key);
}

void Prefs::DeleteKey(const std::string& key) {
    if (_impl->values.erase(key) != 0) {
        _impl->changed.insert(key);
    }
}

void Prefs::DeleteAll() {
    _impl->values.clear();
    _impl->changed.clear();
    _impl->clearedAll = true;
}

void Prefs::Save(std::string_view why) {
    _impl->Save(why);
}

void Prefs::SetSaveLog(const std::filesystem::path& file) {
    _impl->CloseSaveLog();
    if (file.empty()) {
        return;
    }
    _impl->saveLog = std::fopen(file.string().c_str(), "ab");
    if (_impl->saveLog == nullptr) {
        Log::Error("Prefs: cannot write the save log {0}", file.string());
    }
}

std::map<std::string, Prefs::Value> Prefs::All() const {
    return _impl->values;
}

bool Prefs::ReplaceAll(std::map<std::string, Value> values, std::string& error) {
    Impl& store = *_impl;
    if (store.db == nullptr && !store.file.empty()) {
        // The file could not be opened (locked by a running game, unwritable): an import now would
        // last only until the game ends, so it is not made.
        error = store.file.string() + " cannot be opened; the store lives in memory only";
        return false;
    }
    // An import is a save of its own, logged as one that empties the store and writes every key.
    ++store.saves;
    const std::string count = std::to_string(store.saves);
    if (store.saveLog != nullptr) {
        std::set<std::string> keys;
        for (const auto& entry : values) {
            keys.insert(entry.first);
        }
        store.LogSaveStart("import", values, keys, true);
    }
    if (store.db != nullptr) {
        bool ok = Exec(store.db, "BEGIN IMMEDIATE", error);
        if (ok) {
            Statement insert(store.db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)");
            ok = insert && Exec(store.db, "DELETE FROM prefs", error);
            for (auto it = values.begin(); ok && it != values.end(); ++it) {
                BindText(insert.get(), 1, it->first);
                if (const int* number = std::get_if<int>(&it->second)) {
                    sqlite3_bind_int(insert.get(), 2, *number);
                } else {
                    BindText(insert.get(), 2, std::get<std::string>(it->second));
                }
                ok = sqlite3_step(insert.get()) == SQLITE_DONE;
                sqlite3_reset(insert.get());
                sqlite3_clear_bindings(insert.get());
            }
            if (!ok && error.empty()) {
                error = sqlite3_errmsg(store.db);
            }
            ok = ok && Exec(store.db, "COMMIT", error);
        }
        if (!ok) {
            std::string ignored;
            Exec(store.db, "ROLLBACK", ignored);
            Log::Error("Prefs: cannot replace the contents of {0}: {1}", store.file.string(), error);
            store.WriteSaveLog("{\"failed\":" + count + "}");
            return false;
        }
    }
    store.WriteSaveLog("{\"committed\":" + count + "}");
    // What was set since the last save is replaced as well: nothing of the old store is pending.
    store.values = std::move(values);
    store.changed.clear();
    store.clearedAll = false;
#ifdef __EMSCRIPTEN__
    DriftholmSyncBrowserStore();
#endif
    return true;
}

}  // namespace engine
