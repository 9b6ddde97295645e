// Taking the progress to a new device: the settings panel's export and import, and the same from
// the command line (`driftholm save export|import FILE`). A file that is not a whole export of
// this game is refused, the player is told why, and the store keeps everything it held.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;
using e2e::TempDir;
using nlohmann::json;

// The panel exports to and imports from this one name in the data folder, so a test hands it a
// file by placing it there.
constexpr const char* ProgressFile = "driftholm-progress.json";

// `sim` on a script with its data folder at <dir>/<data>.
e2e::Result SimIn(const TempDir& dir, const std::string& data, const std::string& script,
                  const std::string& extra = "") {
    // The script lies beside the data folder, not in it: for "old" they are old-script.txt and
    // old/. Runs with different data names can therefore share one TempDir, and a later run with
    // the same name continues from the same store.
    const auto file = dir.Write(data + "-script.txt", script);
    return e2e::Run("sim --data-dir " + Quote((dir.path() / data).string()) + " --script " +
                        Quote(file.string()) + " " + extra,
                    dir);
}

// The terms answered and the settings panel open, on the game scene.
const std::string OpenSettings = "wait 0.5\nclick Canvas/Terms/Accept\nclick Canvas/HUD/Settings\n";

// A player with progress on the first device: a level, money, a name.
const std::string Progress = "pref Level 3\npref Money 1234\ntype Canvas/StartScreen/Name Old Salt\n";

// Returns an empty string when the file cannot be opened; binary mode keeps the bytes exact for
// the comparisons of the store file.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two data folders under one TempDir stand for the two devices, and the progress file is the only
// thing carried between them.
TEST(ProgressTransfer, ThePanelExportsIntoTheDataFolderSayingWhereAndImportsItOnANewDevice) {
    TempDir dir;
    // Progress types into the start screen, so it has to run after the terms are answered and
    // before the panel opens. OpenSettings does both in one go and leaves no room for it.
    const auto old = SimIn(dir, "old",
                           "wait 0.5\nclick Canvas/Terms/Accept\n" + Progress +
                               "click Canvas/HUD/Settings\nclick Canvas/Settings/Export\ndump\n");
    ASSERT_EQ(old.status, 0) << old.err;
    const json exported = old.Dumps().at(0);
    const fs::path file = dir.path() / "old" / ProgressFile;
    ASSERT_TRUE(fs::is_regular_file(file));
    const std::string note = exported["transferNote"];
    EXPECT_NE(note.find(file.string()), std::string::npos) << "the panel says where: " << note;
    EXPECT_EQ(exported["screens"], json({"settings"}));

    // The new device: a player who has only just started, with a key of their own.
    fs::create_directories(dir.path() / "new");
    // copy_file does not create folders, and no run has used this data folder yet, which is why it
    // is made by hand first.
    fs::copy_file(file, dir.path() / "new" / ProgressFile);
    // The extra key is set before the import, to show that it gets wiped. The short wait lets the
    // scene be made again before the first dump; the second dump shows the state after the panel
    // is closed.
    const auto fresh = SimIn(dir, "new",
                             OpenSettings +
                                 "pref OnlyOnTheNewDevice 5\nclick Canvas/Settings/Import\nwait 0.2\ndump\n"
                                 "click Canvas/Settings/Close\ndump\n");
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const auto dumps = fresh.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    const json& imported = dumps[0];
    // A key lost on the way reads as null and fails the comparison with its name. The loop only
    // looks for exported keys, so leftovers in the new store need the separate check that follows.
    for (const auto& [key, value] : exported["prefs"].items()) {
        EXPECT_EQ(imported["prefs"].value(key, json()), value) << key;
    }
    EXPECT_FALSE(imported["prefs"].contains("OnlyOnTheNewDevice")) << "the import replaces the store";
    EXPECT_EQ(imported["islandName"], "Old Salt") << "the game scene was made again from the new store";
    EXPECT_EQ(imported["screens"], json({"settings"})) << "the panel opens again to say so";
    EXPECT_NE(imported["transferNote"].get<std::string>().find("imported"), std::string::npos)
        << imported["transferNote"];
    EXPECT_EQ(imported["timeScale"], 0.0) << "the open panel pauses the game";
    EXPECT_EQ(dumps[1]["timeScale"], 1.0);
    EXPECT_EQ(dumps[1]["transferNote"], "");
}

// What the panel says about a file it refuses, in the player's language, and that the store kept
// everything. The file sits under the fixed name in the data folder.
TEST(ProgressTransfer, ThePanelRefusesAMissingForeignDamagedOrNewerFileWithTheStoreUnchanged) {
    TempDir dir;
    // This export is only raw material: the cases below cut it short or alter it.
    const auto made = SimIn(dir, "source", OpenSettings + "click Canvas/Settings/Export\n");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string good = ReadText(dir.path() / "source" / ProgressFile);
    ASSERT_FALSE(good.empty());
    std::string newer = good;
    // The searched text is 12 characters long and its replacement too, so nothing else in the file
    // moves. If the version were written differently, find would return npos and replace would
    // throw, so the case cannot quietly test an unaltered file.
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 9");

    // Only whether bytes is null matters, as it decides if a file is written at all; the text that
    // goes into it comes from contents.
    struct Case {
        const char* what;
        const char* bytes;  // null: no file
        std::string contents;
        const char* lang;
        const char* says;
    };
    // Expected texts are compared byte for byte, so the German one relies on this source staying
    // in UTF-8.
    const std::vector<Case> cases = {
        {"no file", nullptr, "", "English", "No progress file to import"},
        {"another program's file", "", "{\"format\": \"savegame\"}", "English", "is not a progress file"},
        {"cut short", "", good.substr(0, good.size() / 3), "English", "is damaged or incomplete"},
        {"from a newer game", "", newer, "English", "comes from a newer version"},
        {"cut short, in German", "", good.substr(0, 40), "German", "ist beschädigt oder unvollständig"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, target0, target1 and so on, so no store or progress
        // file is left over from the case before.
        const std::string data = "target" + std::to_string(n++);
        fs::create_directories(dir.path() / data);
        const fs::path file = dir.path() / data / ProgressFile;
        if (c.bytes != nullptr) {
            // The stream is a temporary, closed at the end of this statement, so the contents are
            // on disk before the game starts.
            std::ofstream(file, std::ios::binary) << c.contents;
        }
        // The player has progress to lose, and the first dump, taken just before the import, is
        // the baseline that the second must match.
        const auto run = SimIn(dir, data,
                               "wait 0.5\nclick Canvas/Terms/Accept\n" + Progress +
                                   "click Canvas/HUD/Settings\ndump\nclick Canvas/Settings/Import\ndump\n",
                               std::string("--lang ") + c.lang);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto dumps = run.Dumps();
        ASSERT_EQ(dumps.size(), 2u);
        const std::string note = dumps[1]["transferNote"];
        EXPECT_NE(note.find(c.says), std::string::npos) << note;
        EXPECT_NE(note.find(file.string()), std::string::npos) << "it names the file: " << note;
        EXPECT_EQ(dumps[1]["prefs"], dumps[0]["prefs"]) << "nothing was changed";
        EXPECT_EQ(dumps[1]["screens"], json({"settings"}));
    }
}

// An export the data folder cannot take (a folder holds the file's name) says so, and the name's
// folder is left as it was.
TEST(ProgressTransfer, ThePanelSaysWhenTheExportCannotBeWritten) {
    TempDir dir;
    // The inner folder keeps the blocking one from being empty, so it can neither be removed by a
    // plain remove nor replaced by renaming a file over it. This call also creates the data folder
    // itself.
    fs::create_directories(dir.path() / "data" / ProgressFile / "kept");
    const auto run = SimIn(dir, "data", OpenSettings + "click Canvas/Settings/Export\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string note = run.Dumps().at(0)["transferNote"];
    EXPECT_NE(note.find("could not be saved to " + (dir.path() / "data" / ProgressFile).string()),
              std::string::npos)
        << note;
    EXPECT_TRUE(fs::is_directory(dir.path() / "data" / ProgressFile / "kept"));
}

// The scripted runs make and inspect the stores, while the save commands work on the same folders
// in between. Later steps lean on earlier ones: the refusals need the file exported here and the
// store filled by the successful import.
TEST(ProgressTransfer, TheCommandLineExportsAndImportsWithClearMessagesAndExitCodes) {
    TempDir dir;
    const auto made = SimIn(dir, "old", "wait 0.5\nclick Canvas/Terms/Accept\n" + Progress + "dump\n");
    ASSERT_EQ(made.status, 0) << made.err;
    // Kept as a named value because its size gives the key count expected in both messages and its
    // items are walked after the import.
    const json before = made.Dumps().at(0)["prefs"];
    const fs::path file = dir.path() / "carried.json";
    const std::string oldData = " --data-dir " + Quote((dir.path() / "old").string());
    const std::string newData = " --data-dir " + Quote((dir.path() / "new").string());

    const auto exported = e2e::Run("save export " + Quote(file.string()) + oldData, dir);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("exported " + std::to_string(before.size()) + " keys to " + file.string()),
              std::string::npos)
        << exported.out;

    // The new data folder does not exist at this point, so the import has to create the store as
    // well as fill it.
    const auto imported = e2e::Run("save import " + Quote(file.string()) + newData, dir);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("imported " + std::to_string(before.size()) + " keys from " + file.string()),
              std::string::npos)
        << imported.out;
    const auto check = SimIn(dir, "new", "dump\n");
    ASSERT_EQ(check.status, 0) << check.err;
    // Only the carried keys are compared, so a key that the checking run adds by itself does not
    // fail the test.
    for (const auto& [key, value] : before.items()) {
        EXPECT_EQ(check.Dumps().at(0)["prefs"].value(key, json()), value) << key;
    }

    // Refusals: status 1, the file named, the store said to be unchanged and really unchanged.
    const fs::path store = dir.path() / "new" / "prefs.sqlite";
    // Read after the checking run has ended, since that run may write to the store too. From here
    // on only refused imports touch it, so its bytes must stay identical.
    const std::string kept = ReadText(store);
    const std::string text = ReadText(file);
    struct Refusal {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // Changing 1234 to 9999 keeps the length and leaves the JSON well formed, so only a check of
    // the contents can notice it. Dropping the last ten characters, by contrast, breaks the file's
    // structure.
    const std::vector<Refusal> refusals = {
        {"the store file itself", ReadText(dir.path() / "old" / "prefs.sqlite"),
         "is not a Driftholm progress file"},
        {"truncated", text.substr(0, text.size() - 10), "is a damaged progress file"},
        {"a value changed", std::string(text).replace(text.find("1234"), 4, "9999"),
         "were changed after it was written"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // The same bad.json is overwritten in each round, and its path must appear in the message.
        const fs::path bad = dir.Write("bad.json", r.bytes);
        const auto refused = e2e::Run("save import " + Quote(bad.string()) + newData, dir);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("driftholm save import: " + bad.string()), std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("the store was not changed"), std::string::npos) << refused.err;
        // Comparing the whole database file is stricter than comparing keys: even a rewrite that
        // leaves the same values could show up here.
        EXPECT_EQ(ReadText(store), kept);
    }
    const auto missing =
        e2e::Run("save import " + Quote((dir.path() / "absent.json").string()) + newData, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("there is no progress file at"), std::string::npos) << missing.err;
    // The parent folder was never made, and the export is expected to fail rather than create it.
    // The space in its name also makes the quoting necessary.
    const auto unwritable =
        e2e::Run("save export " + Quote((dir.path() / "no folder" / "x.json").string()) + oldData, dir);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("driftholm save export: cannot write"), std::string::npos)
        << unwritable.err;

    // Status 2 marks a command line that is incomplete, as opposed to status 1 for a complete
    // command whose file was refused or could not be written.
    EXPECT_EQ(e2e::Run("save", dir).status, 2) << "export or import is required";
    EXPECT_EQ(e2e::Run("save import", dir).status, 2) << "FILE is required";
}

}  // namespace
