#include "engine/persistence/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A database that is valid SQLite but not a store of ours.
void MakeDatabase(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Each test gets its own scratch data directory, removed afterwards.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }

    support::TempDir _scratch{"prefs"};
    const fs::path _dir = _scratch.path();
    const fs::path _file = _dir / "prefs.sqlite";
};

TEST_F(PrefsTest, ValuesAreTypedAndVisibleBeforeSaving) {
    Prefs prefs(_file);
    EXPECT_FALSE(prefs.HasKey("coins"));
    EXPECT_EQ(prefs.GetInt("coins", 7), 7);
    EXPECT_EQ(prefs.GetString("coins", "none"), "none");

    prefs.SetInt("coins", 12);
    prefs.SetString("name", "Ada");
    EXPECT_TRUE(prefs.HasKey("coins"));
    EXPECT_EQ(prefs.GetInt("coins"), 12);
    EXPECT_EQ(prefs.GetString("name"), "Ada");
    // Asking for the other type gives the default, not a conversion.
    EXPECT_EQ(prefs.GetString("coins", "x"), "x");
    EXPECT_EQ(prefs.GetInt("name", -1), -1);
    // A set of the other type replaces the value and its type.
    prefs.SetString("coins", "12");
    EXPECT_EQ(prefs.GetInt("coins", -1), -1);
    EXPECT_EQ(prefs.GetString("coins"), "12");

    prefs.SetInt("b", 2);
    prefs.SetInt("a", 1);
    const std::map<std::string, Prefs::Value> expected{
        {"a", 1}, {"b", 2}, {"coins", "12"s}, {"name", "Ada"s}};
    EXPECT_EQ(prefs.All(), expected);
}

// Keys and values that would break string-built SQL or C strings, and the int extremes, come back
// exactly, with their types.
TEST_F(PrefsTest, UnusualKeysAndValuesRoundTrip) {
    const std::map<std::string, Prefs::Value> written{
        {"", 1},
        {"'; DROP TABLE prefs; --", "x"s},
        {"quote\"and'apostrophe", INT_MIN},
        {"max", INT_MAX},
        {"nul\0inside"s, "a\0b"s},
        {"unicode \xC3\xA9\xE2\x82\xAC", "\xF0\x9F\x90\x9F"s},
        {"empty string", ""s},
        {"digits as text", "42"s},
        {"%s?1", 0},
    };
    {
        Prefs prefs(_file);
        for (const auto& [key, value] : written) {
            if (const int* number = std::get_if<int>(&value)) {
                prefs.SetInt(key, *number);
            } else {
                prefs.SetString(key, std::get<std::string>(value));
            }
        }
        prefs.Save();
    }
    Prefs reopened(_file);
    EXPECT_EQ(reopened.All(), written);
}

TEST_F(PrefsTest, SaveWritesSetsTypeChangesAndDeletes) {
    {
        Prefs prefs(_file);
        prefs.SetInt("keep", 1);
        prefs.SetInt("retype", 2);
        prefs.SetString("gone", "soon");
        prefs.Save();
        prefs.SetString("retype", "two");
        prefs.DeleteKey("gone");
        prefs.DeleteKey("never there");
        prefs.SetInt("added", 3);
        prefs.Save();
    }
    Prefs reopened(_file);
    const std::map<std::string, Prefs::Value> expected{{"added", 3}, {"keep", 1}, {"retype", "two"s}};
    EXPECT_EQ(reopened.All(), expected);
}

TEST_F(PrefsTest, DeleteAllThenSetKeepsOnlyTheNewKeys) {
    {
        Prefs prefs(_file);
        prefs.SetInt("old1", 1);
        prefs.SetString("old2", "x");
        prefs.Save();
        prefs.DeleteAll();
        EXPECT_TRUE(prefs.All().empty());
        prefs.SetInt("old1", 5);  // set again after clearing: must survive as the new value
        prefs.SetInt("fresh", 9);
        prefs.Save();
    }
    {
        Prefs prefs(_file);
        const std::map<std::string, Prefs::Value> expected{{"fresh", 9}, {"old1", 5}};
        EXPECT_EQ(prefs.All(), expected);
        prefs.DeleteAll();
    }  // the destructor's save commits the clear
    Prefs reopened(_file);
    EXPECT_TRUE(reopened.All().empty());
}

TEST_F(PrefsTest, DestructorSaves) {
    {
        Prefs prefs(_file);
        prefs.SetInt("level", 4);
    }
    Prefs reopened(_file);
    EXPECT_EQ(reopened.GetInt("level"), 4);
}

TEST_F(PrefsTest, KilledProcessKeepsWhatWasSavedOnly) {
    {
        Prefs prefs(_file);
        prefs.SetInt("before", 1);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child never returns into the test framework: it dies like a crashed game.
        {
            auto* prefs = new Prefs(_file);  // leaked on purpose: no destructor may save
            prefs->SetInt("saved", 2);
            prefs->DeleteKey("before");
            prefs->Save();
            prefs->SetInt("unsaved", 3);
            prefs->SetInt("saved", 99);
            kill(getpid(), SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    LogCapture log;
    Prefs reopened(_file);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    const std::map<std::string, Prefs::Value> expected{{"saved", 2}};
    EXPECT_EQ(reopened.All(), expected);
}

// Bad files of several kinds are moved aside with an error naming the file and the reason, and the
// store starts empty in a fresh file that saves and reloads normally.
TEST_F(PrefsTest, UnusableFileIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* reason;  // part of the logged reason
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& file) { WriteFile(file, std::string(3000, 'Z')); },
         "not a database"},
        // SQLite itself would take a file this short for a new database and overwrite it.
        {"one stray byte", [](const fs::path& file) { WriteFile(file, "x"); }, "too short for a database"},
        {"database header then garbage",
         [](const fs::path& file) { WriteFile(file, "SQLite format 3"s + '\0' + std::string(4080, '\x7F')); },
         "file is not a database"},
        {"another program's database",
         [](const fs::path& file) {
             MakeDatabase(file, "CREATE TABLE scores(player TEXT, points INTEGER);");
         },
         "schema"},
        {"our version, other columns",
         [](const fs::path& file) {
             MakeDatabase(file, "CREATE TABLE prefs(name TEXT PRIMARY KEY, v); PRAGMA user_version=1;");
         },
         "schema"},
        {"damaged page",
         [](const fs::path& file) {
             {
                 Prefs prefs(file);
                 for (int i = 0; i < 500; ++i) {
                     prefs.SetString("key" + std::to_string(i), std::string(40, 'v'));
                 }
             }
             // Page 2 (bytes 4096..8191 with the default page size) is the table's root page.
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(4096);
             out << std::string(64, '\xEE');
         },
         "integrity check failed"},
        {"a directory in the way", [](const fs::path& file) { fs::create_directory(file); },
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(_dir);
        fs::create_directory(_dir);
        c.make(_file);

        LogCapture log;
        {
            Prefs prefs(_file);
            EXPECT_TRUE(prefs.All().empty());
            ASSERT_EQ(log.Count(LogLevel::Error), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason)) << log.entries()[0].message;
            EXPECT_TRUE(fs::exists(_dir / "prefs.sqlite.corrupt"));
            prefs.SetString("after", "recovered");
        }
        log.Clear();
        Prefs reopened(_file);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        const std::map<std::string, Prefs::Value> expected{{"after", "recovered"s}};
        EXPECT_EQ(reopened.All(), expected);
    }
}

// A store held by another running game (here a connection in the middle of a write) is left
// alone: after waiting out the lock the game keeps its preferences in memory, says so, and the
// other game's file keeps every key.
TEST_F(PrefsTest, AFileLockedByAnotherGameIsLeftAloneNotMovedAside) {
    {
        Prefs prefs(_file);
        prefs.SetInt("coins", 40);
        prefs.SetString("name", "Ada");
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(_file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    {
        Prefs prefs(_file);
        EXPECT_TRUE(prefs.All().empty());
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "locked by another process")) << log.entries()[0].message;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "memory"));
        prefs.SetInt("coins", 1);  // kept in memory only: the other game's file is not touched
        prefs.Save();
        EXPECT_EQ(prefs.GetInt("coins"), 1);
    }
    EXPECT_TRUE(fs::exists(_file));
    EXPECT_FALSE(fs::exists(_dir / "prefs.sqlite.corrupt"));

    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    log.Clear();
    Prefs reopened(_file);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    const std::map<std::string, Prefs::Value> expected{{"coins", 40}, {"name", "Ada"s}};
    EXPECT_EQ(reopened.All(), expected);
}

// The save log says what each save wrote, in JSON a checker can read whatever the keys hold, and
// answers each save with its commit; a save with nothing to write is logged too.
TEST_F(PrefsTest, SaveLogNamesEachSaveItsChangesAndItsCommit) {
    const fs::path logFile = _dir / "saves.jsonl";
    const std::string odd = "quote\" back\\ tab\t nul"s + '\0' + " \xc3\xa9";
    {
        Prefs prefs(_file);
        prefs.SetSaveLog(logFile);
        prefs.SetInt("coins", 3);
        prefs.SetString(odd, odd);
        prefs.Save("purchase");
        prefs.DeleteKey("coins");
        prefs.Save("stage end");
        prefs.Save("hidden");
        prefs.DeleteAll();
        prefs.SetInt("fresh", -1);
        prefs.Save("reset");
    }
    std::vector<nlohmann::json> lines;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    const std::vector<nlohmann::json> expected = {
        {{"save", 1},
         {"why", "purchase"},
         {"set", {{"coins", 3}, {odd, odd}}},
         {"del", nlohmann::json::array()},
         {"clear", false}},
        {{"committed", 1}},
        {{"save", 2},
         {"why", "stage end"},
         {"set", nlohmann::json::object()},
         {"del", {"coins"}},
         {"clear", false}},
        {{"committed", 2}},
        {{"save", 3},
         {"why", "hidden"},
         {"set", nlohmann::json::object()},
         {"del", nlohmann::json::array()},
         {"clear", false}},
        {{"committed", 3}},
        {{"save", 4},
         {"why", "reset"},
         {"set", {{"fresh", -1}}},
         {"del", nlohmann::json::array()},
         {"clear", true}},
        {{"committed", 4}},
        {{"save", 5},
         {"why", "close"},
         {"set", nlohmann::json::object()},
         {"del", nlohmann::json::array()},
         {"clear", false}},
        {{"committed", 5}},
    };
    EXPECT_EQ(lines, expected);
    Prefs reopened(_file);
    EXPECT_EQ(reopened.All(), (std::map<std::string, Prefs::Value>{{"fresh", -1}}));
}

// Rows this store never writes (another number type, an int too large) are skipped with a warning;
// the rest of a sound file is kept.
TEST_F(PrefsTest, OddRowsAreSkippedNotFatal) {
    MakeDatabase(_file,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                 "PRAGMA user_version=1;"
                 "INSERT INTO prefs VALUES('int', 5), ('text', '6'), ('real', 1.5), ('huge', 1099511627776),"
                 " ('blob', x'00ff');");
    LogCapture log;
    Prefs prefs(_file);
    const std::map<std::string, Prefs::Value> expected{{"int", 5}, {"text", "6"s}};
    EXPECT_EQ(prefs.All(), expected);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "huge"));
    EXPECT_FALSE(fs::exists(_dir / "prefs.sqlite.corrupt"));
}

TEST_F(PrefsTest, MovedAsideCopiesNeverOverwriteEachOther) {
    for (const char* bytes : {"first", "second", "third"}) {
        WriteFile(_file, std::string(2000, 'x') + bytes);
        Prefs prefs(_file);
    }
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(_dir / "prefs.sqlite.corrupt").substr(2000), "first");
    EXPECT_EQ(read(_dir / "prefs.sqlite.corrupt-1").substr(2000), "second");
    EXPECT_EQ(read(_dir / "prefs.sqlite.corrupt-2").substr(2000), "third");
}

TEST_F(PrefsTest, EmptyFileIsAFreshStoreNotACorruptOne) {
    WriteFile(_file, "");
    LogCapture log;
    {
        Prefs prefs(_file);
        prefs.SetInt("k", 1);
    }
    Prefs reopened(_file);
    EXPECT_EQ(reopened.GetInt("k"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(fs::exists(_dir / "prefs.sqlite.corrupt"));
}

TEST_F(PrefsTest, MissingDirectoriesAreCreated) {
    const fs::path nested = _dir / "a" / "b" / "prefs.sqlite";
    {
        Prefs prefs(nested);
        prefs.SetInt("k", 1);
    }
    Prefs reopened(nested);
    EXPECT_EQ(reopened.GetInt("k"), 1);
}

// When no file can be made (here a regular file stands where the directory should be, which fails
// even for root), the store still works, in memory, and says so in the log.
TEST_F(PrefsTest, UncreatableFileFallsBackToMemory) {
    WriteFile(_dir / "occupied", "a file, not a directory");
    const fs::path file = _dir / "occupied" / "prefs.sqlite";
    LogCapture log;
    Prefs prefs(file);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "memory"));
    prefs.SetInt("k", 1);
    prefs.Save();
    EXPECT_EQ(prefs.GetInt("k"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // saving in memory is not an error
}

TEST_F(PrefsTest, EmptyPathIsMemoryOnly) {
    LogCapture log;
    {
        Prefs prefs({});
        prefs.SetString("k", "v");
        prefs.Save();
        EXPECT_EQ(prefs.GetString("k"), "v");
        prefs.DeleteKey("k");
        EXPECT_FALSE(prefs.HasKey("k"));
    }
    EXPECT_EQ(log.entries().size(), 0u);
    EXPECT_TRUE(fs::is_empty(_dir));
}

}  // namespace
}  // namespace engine
