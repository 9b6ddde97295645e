// The progress file: a store exported and imported whole, and every file that is not a whole
// export of ours refused with the store left as it was.
#include "engine/persistence/StoreFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Values = std::map<std::string, Prefs::Value>;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keys and values of every kind the store holds: the extremes of an int, empty, quoted, multi-line
// and non-Latin text, and bytes that are not UTF-8 (in a key too) or hold a NUL.
const Values& Unusual() {
    static const Values values = {
        {"Level", 7},
        {"Money", INT_MAX},
        {"Debt", INT_MIN},
        {"Zero", 0},
        {"Name", "Sea \"Wolf\"\nof the\tnorth"},
        {"Empty", ""s},
        {"Kana", "島の名前 ✓"},
        {"Bytes", "\xff\xfe\x00\x80z"s},
        {"Nul\0key"s, 1},
        {"\xc3\x28 key"s, "\xed\xa0\x80"s},  // an invalid sequence and an encoded surrogate
        {"Digits", "42"},                    // a string that reads as a number stays a string
    };
    return values;
}

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }

    // A store with `values`, saved.
    static void Fill(Prefs& prefs, const Values& values) {
        for (const auto& [key, value] : values) {
            if (const int* number = std::get_if<int>(&value)) {
                prefs.SetInt(key, *number);
            } else {
                prefs.SetString(key, std::get<std::string>(value));
            }
        }
        prefs.Save();
    }

    support::TempDir _scratch{"storefile"};
    const fs::path _dir = _scratch.path();
    const fs::path _export = _dir / "progress.json";
};

TEST_F(StoreFileTest, ARoundTripKeepsEveryKeyAndValueAndReplacesWhatTheOtherStoreHeld) {
    {
        Prefs source(_dir / "old" / "prefs.sqlite");
        Fill(source, Unusual());
        source.SetInt("Unsaved", 3);  // written but not yet saved: the store's truth all the same
        const StoreFileResult exported = ExportStore(source, _export);
        ASSERT_TRUE(exported) << exported.message;
        EXPECT_EQ(exported.keys, Unusual().size() + 1);
        EXPECT_FALSE(fs::exists(_dir / "progress.json.part"));
    }
    Values expected = Unusual();
    expected["Unsaved"] = 3;

    const fs::path target = _dir / "new" / "prefs.sqlite";
    {
        Prefs prefs(target);
        Fill(prefs, {{"Level", 99}, {"OnlyHere", "gone after the import"}});
        prefs.SetInt("PendingHere", 1);
        const StoreFileResult imported = ImportStore(prefs, _export);
        ASSERT_TRUE(imported) << imported.message;
        EXPECT_EQ(imported.keys, expected.size());
        EXPECT_EQ(prefs.All(), expected);
    }
    // On the disk as well, with nothing of the old store pending behind it.
    Prefs reopened(target);
    EXPECT_EQ(reopened.All(), expected);
}

// A store that could not open its file keeps the player's keys in memory only: an import into it
// would be lost when the game ends, so it is refused and says why.
TEST_F(StoreFileTest, AnImportIntoAStoreWithoutItsFileIsRefused) {
    Prefs source(_dir / "prefs.sqlite");
    Fill(source, {{"Level", 5}});
    ASSERT_TRUE(ExportStore(source, _export));
    WriteFile(_dir / "occupied", "a file where the store's folder should be");
    Prefs stranded(_dir / "occupied" / "prefs.sqlite");
    stranded.SetInt("Level", 1);
    const StoreFileResult result = ImportStore(stranded, _export);
    EXPECT_EQ(result.problem, StoreFileProblem::Unwritable);
    EXPECT_NE(result.message.find("memory only"), std::string::npos) << result.message;
    EXPECT_EQ(stranded.GetInt("Level"), 1);

    Prefs memory{fs::path()};  // a store in memory by design takes it
    EXPECT_TRUE(ImportStore(memory, _export));
    EXPECT_EQ(memory.GetInt("Level"), 5);
}

TEST_F(StoreFileTest, AnExportOverAnOlderOneReplacesItWhole) {
    WriteFile(_export, std::string(5000, 'x'));
    Prefs prefs(_dir / "prefs.sqlite");
    Fill(prefs, {{"Level", 2}});
    ASSERT_TRUE(ExportStore(prefs, _export));
    Values read;
    EXPECT_TRUE(ParseStoreFile(ReadFile(_export), read));
    EXPECT_EQ(read, (Values{{"Level", 2}}));
}

TEST_F(StoreFileTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoPart) {
    Prefs prefs(_dir / "prefs.sqlite");
    const fs::path file = _dir / "no such folder" / "progress.json";
    const StoreFileResult result = ExportStore(prefs, file);
    EXPECT_EQ(result.problem, StoreFileProblem::Unwritable);
    EXPECT_NE(result.message.find(file.string()), std::string::npos) << result.message;
    EXPECT_EQ(ExportStore(prefs, _dir).problem, StoreFileProblem::Unwritable) << "a folder's name";
    EXPECT_FALSE(fs::exists(file));
}

// Every file that is not a whole export of ours: each is refused for the right reason, and the
// store it was to replace keeps every key and value, in memory and on the disk.
TEST_F(StoreFileTest, ForeignDamagedAndNewerFilesAreRefusedWithTheStoreUnchanged) {
    Values good;
    good["Level"] = 4;
    good["Name"] = "Tidewatch"s;
    const std::string whole = StoreFileText(good);
    const auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Another game's store: valid SQLite, not ours.
    const fs::path database = _dir / "other.sqlite";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE prefs(key, value); INSERT INTO prefs VALUES('Level', 9);", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    struct Case {
        const char* what;
        std::string bytes;
        StoreFileProblem problem;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another program's database", ReadFile(database), StoreFileProblem::Foreign, "not a Driftholm"},
        {"another program's JSON", R"({"format": "savegame", "values": []})", StoreFileProblem::Foreign,
         "not a Driftholm"},
        {"a JSON list", "[1, 2, 3]", StoreFileProblem::Foreign, "not a Driftholm"},
        {"random bytes", "\x89PNG\r\n\x1a\n\x00\x00garbage"s, StoreFileProblem::Foreign, "not a Driftholm"},
        {"an empty file", "", StoreFileProblem::Foreign, "not a Driftholm"},
        {"cut short", whole.substr(0, whole.size() / 2), StoreFileProblem::Damaged, "cut short"},
        {"a value changed", replaced("\"int\":4", "\"int\":5"), StoreFileProblem::Damaged, "changed after"},
        {"a key changed", replaced("\"Name\"", "\"Nome\""), StoreFileProblem::Damaged, "changed after"},
        {"a type changed", replaced("\"int\":4", "\"string\":\"4\""), StoreFileProblem::Damaged,
         "changed after"},
        {"an entry dropped", replaced("{\"key\":\"Level\",\"int\":4},", ""), StoreFileProblem::Damaged,
         "1 of the 2 keys"},
        {"an entry doubled",
         replaced("{\"key\":\"Level\",\"int\":4},",
                  "{\"key\":\"Level\",\"int\":4},"
                  "{\"key\":\"Level\",\"int\":4},"),
         StoreFileProblem::Damaged, "listed twice"},
        {"a value of two kinds", replaced("\"int\":4", "\"int\":4,\"string\":\"x\""),
         StoreFileProblem::Damaged, "no single value"},
        {"a number beyond an int", replaced("\"int\":4", "\"int\":4294967296"), StoreFileProblem::Damaged,
         "no whole number"},
        {"bad hex", replaced("\"string\":\"Tidewatch\"", "\"stringHex\":\"abc\""), StoreFileProblem::Damaged,
         "no text"},
        {"the checksum gone", replaced("\"checksum\"", "\"checksun\""), StoreFileProblem::Damaged, "missing"},
        {"a newer game's file", replaced("\"version\": 1", "\"version\": 2"), StoreFileProblem::Newer,
         "newer version"},
    };
    const fs::path store = _dir / "prefs.sqlite";
    const Values before = {{"Level", 12}, {"Money", 300}, {"Name", "Keep me"s}};
    Prefs prefs(store);
    Fill(prefs, before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = _dir / "candidate.json";
        WriteFile(file, c.bytes);
        const StoreFileResult result = ImportStore(prefs, file);
        EXPECT_EQ(result.problem, c.problem) << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(file.string()), std::string::npos) << "it names the file";
        EXPECT_EQ(prefs.All(), before);
    }
    const StoreFileResult missing = ImportStore(prefs, _dir / "absent.json");
    EXPECT_EQ(missing.problem, StoreFileProblem::Missing);
    EXPECT_EQ(ImportStore(prefs, _dir).problem, StoreFileProblem::Missing) << "a folder";
    EXPECT_EQ(prefs.All(), before);
    Prefs reopened(_dir / "prefs.sqlite");
    EXPECT_EQ(reopened.All(), before);
}

// Every cut and every changed byte of a real export: the file either reads as exactly what was
// exported (never as something else) or is refused.
TEST_F(StoreFileTest, EveryTruncationAndEveryFlippedByteIsRefusedOrReadsTheSame) {
    const std::string whole = StoreFileText(Unusual());
    Values read;
    ASSERT_TRUE(ParseStoreFile(whole, read));
    ASSERT_EQ(read, Unusual());
    for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
        // The closing newline is all that may go: a cut anywhere before it loses the end.
        const StoreFileResult result = ParseStoreFile(whole.substr(0, length), read);
        ASSERT_FALSE(result) << "cut to " << length << " bytes";
        ASSERT_TRUE(read.empty());
    }
    int refused = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const unsigned char mask : {0x01, 0x20, 0x80}) {
            std::string bent = whole;
            bent[at] = static_cast<char>(static_cast<unsigned char>(bent[at]) ^ mask);
            if (ParseStoreFile(bent, read)) {
                ASSERT_EQ(read, Unusual()) << "byte " << at << " ^ " << int{mask} << " read as other values";
            } else {
                ++refused;
            }
        }
    }
    EXPECT_GT(refused, static_cast<int>(whole.size()) * 2) << "nearly every change is noticed";
}

}  // namespace
}  // namespace engine
