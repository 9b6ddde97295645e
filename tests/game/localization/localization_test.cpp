/*
 * Covers the way from a language table on disk to the text on screen, and the messages given when
 * a table is wrong. The manager tests write a small content folder, start an engine with a chosen
 * device language and build a scene, whose manager then picks a table and translates the texts.
 * The reader is also tested alone, on JSON strings, without an engine. The validation tests run
 * ValidateAll over whole folders and compare the complete set of errors. Files have to be written
 * before the engine that reads them is created.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/Game.h"
#include "game/GameDump.h"
#include "game/Localization/LocalizationData.h"
#include "game/Localization/LocalizationManager.h"
#include "tests/game/utility/TempContent.h"

namespace Kesto::Localization {
namespace {

using ::testing::HasSubstr;

// Builds the text of a table, one object per pair in the given order. A key may repeat across
// items, but a name cannot repeat inside one item, because a JSON object built this way holds each
// name once; tests of that case write their JSON by hand.
std::string Table(const std::vector<std::pair<std::string, std::string>>& items) {
    nlohmann::json table;
    // Set even when there are no pairs: without it the result for an empty list would be "null"
    // instead of an object with an empty list.
    table["items"] = nlohmann::json::array();
    for (const auto& [key, value] : items) {
        table["items"].push_back({{"key", key}, {"value", value}});
    }
    return table.dump();
}

// A content folder with tables and a scene of texts under a canvas (one of them on an inactive
// object), the manager listing `tables` in order.
class LocalizationFixture {
public:
    // The order of the steps matters: the files come first, then the engine that reads them, then
    // RegisterGame, so that the game's component types are known when BuildScene meets them.
    explicit LocalizationFixture(const std::vector<std::string>& tables, const std::string& deviceLanguage) {
        // Both tables give KEEP the value "Error", which the manager treats as no translation;
        // only TITLE differs between the languages.
        content.Write("localization/English.json",
                      Table({{"LEVEL", "LEVEL"}, {"TITLE", "Stage clear"}, {"KEEP", "Error"}}));
        content.Write("localization/German.json",
                      Table({{"LEVEL", "LEVEL"}, {"TITLE", "Etappe geschafft"}, {"KEEP", "Error"}}));
        nlohmann::json list = nlohmann::json::array();
        // The entries are asset names without ".json", and their order is kept because the first
        // one is the fallback.
        for (const std::string& table : tables) {
            list.push_back("localization/" + table);
        }
        // Makes one scene object with a RectTransform and a Text showing the given value. The
        // extra braces around the components count: a list of name and value pairs becomes an
        // object, and one more level makes it a list of objects.
        auto text = [](const char* name, const char* value, bool active = true) {
            return nlohmann::json{
                {"name", name},
                {"active", active},
                {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}, {"text", value}}}}};
        };
        const nlohmann::json scene = {
            {"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {text("Title", "TITLE"), text("Hidden", "TITLE", false), text("Kept", "KEEP"),
                 text("Plain", "Not a key")}}},
              {{"name", "Localization"},
               {"components", {{{"type", "LocalizationManager"}, {"_libLang", list}}}}}}}};
        content.Write("scenes/texts.json", scene.dump());
        engine::EngineConfig config = content.Config();
        // The device language comes from the test, so the result does not depend on the machine it
        // runs on.
        config.platform.language = deviceLanguage;
        engine = std::make_unique<engine::Engine>(std::move(config));
        RegisterGame(engine->content());
        engine->content().BuildScene("scenes/texts");
    }

    // The path starts at the scene root, as in "Canvas/Title", and inactive objects are found as
    // well. The object must exist and carry a Text, since both pointers are followed directly.
    std::string TextAt(const std::string& path) const {
        return engine->scene().Find(path)->GetComponent<engine::ui::Text>()->text();
    }

    // Declared before the engine so that it is destroyed after it: the folder outlives everything
    // that may read from it.
    Kesto::testing::TempContent content{false};
    std::unique_ptr<engine::Engine> engine;
};

// Covers a listed device language, one that is not listed, and one that no table serves. With only
// English listed a German device gets English; with German listed first a Japanese device gets
// German, so the fallback is the first entry and not English as such.
TEST(LocalizationManagerTest, PicksTheTableOfTheDeviceLanguageElseTheFirst) {
    struct Case {
        const char* device;
        std::vector<std::string> tables;
        const char* chosen;
    };
    const Case cases[] = {
        {"German", {"English", "German"}, "German"},   {"German", {"English"}, "English"},
        {"English", {"English", "German"}, "English"}, {"Japanese", {"English", "German"}, "English"},
        {"Japanese", {"German", "English"}, "German"},  // the first table serves the rest
        {"Unknown", {"English", "German"}, "English"},
    };
    for (const Case& c : cases) {
        // Lives for one turn of the loop, so its engine and scene are gone before the next case
        // looks up the scene's manager through the static call.
        LocalizationFixture fixture(c.tables, c.device);
        const LocalizationManager* manager = LocalizationManager::SceneLocalization();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->languageName(), c.chosen) << c.device;
        EXPECT_TRUE(manager->GetIsReady());
        nlohmann::ordered_json dump;
        Kesto::Dump(*fixture.engine, dump);
        EXPECT_EQ(dump["language"], c.chosen);
    }
}

// No frame is run before the checks, so the texts must be translated by the time BuildScene
// returns. A text is its own key: what it shows in the scene is looked up, and what is not found
// stays as it is.
TEST(LocalizationManagerTest, TranslatesSceneTextsThatAreKeysActiveOrNot) {
    LocalizationFixture fixture({"English", "German"}, "German");
    EXPECT_EQ(fixture.TextAt("Canvas/Title"), "Etappe geschafft");
    EXPECT_EQ(fixture.TextAt("Canvas/Hidden"), "Etappe geschafft");
    EXPECT_EQ(fixture.TextAt("Canvas/Kept"), "KEEP") << "a value of \"Error\" leaves the text alone";
    EXPECT_EQ(fixture.TextAt("Canvas/Plain"), "Not a key");
}

TEST(LocalizationManagerTest, LooksUpKeysAndReturnsAMissingKeyItself) {
    LocalizationFixture fixture({"English", "German"}, "German");
    const LocalizationManager& manager = *LocalizationManager::SceneLocalization();
    EXPECT_EQ(manager.GetLocalizetedValue("TITLE"), "Etappe geschafft");
    EXPECT_EQ(manager.GetLocalizetedValue("STAGECLEAR"), "STAGECLEAR");
    EXPECT_EQ(manager.GetLocalizetedValue(""), "");
    EXPECT_EQ(LocalizationManager::Localize("TITLE"), "Etappe geschafft");
    // Destroying takes effect at the end of a frame, so one is run before the manager is expected
    // to be gone. From there on the reference above must not be used; the static calls cope with
    // there being no manager.
    fixture.engine->scene().Destroy(*fixture.engine->scene().Find("Localization"));
    fixture.engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(LocalizationManager::SceneLocalization(), nullptr);
    EXPECT_EQ(LocalizationManager::Localize("TITLE"), "TITLE") << "no manager: the key shows";
    nlohmann::ordered_json dump;
    Kesto::Dump(*fixture.engine, dump);
    EXPECT_TRUE(dump["language"].is_null());
}

// The manager has already loaded the good German table when the scene was built. The test replaces
// the text of the loaded asset, leaves the file alone, and loads again; the messages still name
// the file. Positions count from 0, so the second TITLE is /items/1.
TEST(LocalizationManagerTest, ATableWithProblemsLoadsWhatItCanAndSaysWhere) {
    LocalizationFixture fixture({"English", "German"}, "German");
    engine::LogCapture log;
    LocalizationManager& manager = *LocalizationManager::SceneLocalization();
    // The loaded table as an author might break it: a key twice, an item without a value.
    fixture.engine->content().GetAsset<engine::TextAsset>("localization/German")->text =
        R"({"items": [{"key": "TITLE", "value": "Erste"}, {"key": "TITLE", "value": "Zweite"}, {"key": "LEVEL"}]})";
    manager.LoadLang();
    EXPECT_EQ(manager.GetLocalizetedValue("TITLE"), "Erste") << "the first of two items with one key holds";
    EXPECT_EQ(manager.GetLocalizetedValue("LEVEL"), "LEVEL");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "content/localization/German.json: /items/1/key: the key "
                             "'TITLE' is given twice (first at /items/0)"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "content/localization/German.json: /items/2: expected an "
                             "object with the strings \"key\" and \"value\""));
}

TEST(LocalizationTableTest, ReadsItemsInOrderAndReportsWhatIsWrong) {
    struct Case {
        const char* what;
        const char* text;
        // The expected return value: true once there is a list of items, even if some of them are
        // reported and left out; false when the text is not JSON or has no such list.
        bool read;
        std::vector<std::string> keys;
        std::vector<std::string> problems;  // "pointer: message" beginnings
    };
    // A key repeated in a later item is reported at the later one and the first is kept: A, B, A
    // gives the keys A and B with a problem at /items/2. A name repeated inside one object is
    // reported too, but its item still counts. Items without two strings are reported one by one
    // and dropped.
    const Case cases[] = {
        {"a good table",
         R"({"items": [{"key": "B", "value": "b"}, {"key": "A", "value": "a"}]})",
         true,
         {"B", "A"},
         {}},
        {"an empty table", R"({"items": []})", true, {}, {}},
        {"not JSON", R"({"items": [)", false, {}, {": invalid JSON"}},
        {"no items", R"({"entries": []})", false, {}, {"/items: missing"}},
        {"items not a list", R"({"items": {}})", false, {}, {"/items: expected a list"}},
        {"not an object", R"([])", false, {}, {": expected an object with a list \"items\""}},
        {"a key given twice",
         R"({"items": [{"key": "A", "value": "1"}, {"key": "B", "value": "2"}, {"key": "A", "value": "3"}]})",
         true,
         {"A", "B"},
         {"/items/2/key: the key 'A' is given twice (first at /items/0)"}},
        {"a name twice in one item, which JSON readers settle silently",
         R"({"items": [{"key": "A", "value": "1", "value": "2"}]})",
         true,
         {"A"},
         {"/items/0/value: the name 'value' appears twice in this object"}},
        {"items twice at the top",
         R"({"items": [], "items": [{"key": "A", "value": "1"}]})",
         true,
         {"A"},
         {"/items: the name 'items' appears twice in this object"}},
        {"an item without a value and one with a number",
         R"({"items": [{"key": "A"}, {"key": "B", "value": 3}, "C"]})",
         true,
         {},
         {"/items/0: expected an object", "/items/1: expected an object", "/items/2: expected an object"}},
    };
    for (const Case& c : cases) {
        LocalizationData data;
        std::vector<TableProblem> problems;
        EXPECT_EQ(ReadLocalizationTable(c.text, data, problems), c.read) << c.what;
        std::vector<std::string> keys;
        for (const LocalizationItem& item : data.items) {
            keys.push_back(item.key);
        }
        EXPECT_EQ(keys, c.keys) << c.what;
        // An assertion, because the loop below indexes both lists by the same position.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.what;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            // Compared by its beginning, so a parser's own details may follow. A problem of the
            // whole document has an empty pointer, which is why some expected lines start with a
            // colon.
            EXPECT_THAT(problems[i].pointer + ": " + problems[i].message,
                        ::testing::StartsWith(c.problems[i]))
                << c.what;
        }
    }
    LocalizationData data;
    std::vector<TableProblem> problems;
    // In the raw string \n is two characters, the JSON escape, which the reader has to turn into
    // the real line break of the expected value. The accented and Arabic letters stand there
    // directly as UTF-8.
    ReadLocalizationTable(R"({"items": [{"key": "LEVEL", "value": "ÉTAPE\nنهاية"}]})", data, problems);
    ASSERT_EQ(data.items.size(), 1u);
    EXPECT_EQ(data.items[0].value, "ÉTAPE\nنهاية");
    // Written with \u escapes the table takes the general parser's way, and reads the same.
    LocalizationData escaped;
    ReadLocalizationTable(
        R"({"items": [{"key": "LEVEL", "value": "\u00c9TAPE\n\u0646\u0647\u0627\u064a\u0629"}]})", escaped,
        problems);
    ASSERT_EQ(escaped.items.size(), 1u);
    EXPECT_EQ(escaped.items[0].value, data.items[0].value);
    EXPECT_TRUE(problems.empty());
}

// Each table has its own condition. German lacks START; Japanese repeats a key and a name but
// lacks nothing; French breaks off after the opening bracket and gets only the parse error;
// Klingon is complete but no device language. Korean has the additional key EXTRA and gives no
// error, since tables are held to the English keys and not the other way round.
TEST(LocalizationValidateTest, NamesTheLanguageAndTheKeyEachTableLacks) {
    Kesto::testing::TempContent content(false);
    // With an empty list of scenes, the tables are what is left to report on.
    content.Write("project.json", R"({"scenes": []})");
    content.Write("localization/English.json",
                  Table({{"LEVEL", "LEVEL"}, {"DEFEAT", "DEFEAT"}, {"START", "START"}}));
    content.Write("localization/German.json", Table({{"LEVEL", "LEVEL"}, {"DEFEAT", "NIEDERLAGE"}}));
    content.Write("localization/Japanese.json",
                  R"({"items": [{"key": "LEVEL", "value": "レベル"}, {"key": "LEVEL", "value": "レベル"},
                                {"key": "DEFEAT", "value": "敗北", "value": "負け"}, {"key": "START", "value": "スタート"}]})");
    content.Write("localization/French.json", "{\"items\": [");
    content.Write("localization/Klingon.json",
                  Table({{"LEVEL", "patlh"}, {"DEFEAT", "jey"}, {"START", "tagh"}}));
    content.Write("localization/Korean.json",
                  Table({{"LEVEL", "레벨"}, {"DEFEAT", "패배"}, {"START", "시작"}, {"EXTRA", "더"}}));
    engine::Engine engine(content.Config());
    RegisterGame(engine.content());
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    // Matches exactly these five errors, so one too many fails as well; the order between files is
    // left open.
    EXPECT_THAT(errors,
                ::testing::UnorderedElementsAre(
                    "content/localization/German.json: /items: German has no text for the key 'START' of "
                    "the English table",
                    "content/localization/Japanese.json: /items/1/key: the key 'LEVEL' is given twice "
                    "(first at /items/0)",
                    "content/localization/Japanese.json: /items/2/value: the name 'value' appears twice "
                    "in this object",
                    HasSubstr("content/localization/French.json: invalid JSON"),
                    HasSubstr("content/localization/Klingon.json: 'Klingon' is not a language the device "
                              "can report")));
}

// The English table is read once for all the others; a second check in the same process, of
// content whose English table gained a key, holds the other tables to the new key.
TEST(LocalizationValidateTest, AChangedEnglishTableIsReadAgain) {
    // Builds and tears down a whole folder and engine on each call, so only what the process
    // itself remembers can carry over from one call to the next. The errors are returned as
    // strings, which outlive both.
    auto check = [](const std::string& english) {
        Kesto::testing::TempContent content(false);
        content.Write("project.json", R"({"scenes": []})");
        content.Write("localization/English.json", english);
        content.Write("localization/German.json", Table({{"LEVEL", "STUFE"}}));
        engine::Engine engine(content.Config());
        RegisterGame(engine.content());
        std::vector<std::string> errors;
        for (const engine::ContentError& error : engine.content().ValidateAll()) {
            errors.push_back(error.ToString());
        }
        return errors;
    };
    EXPECT_THAT(check(Table({{"LEVEL", "LEVEL"}})), ::testing::IsEmpty());
    EXPECT_THAT(check(Table({{"LEVEL", "LEVEL"}, {"START", "START"}})),
                ::testing::ElementsAre("content/localization/German.json: /items: German has no text for the "
                                       "key 'START' of the English table"));
    // Back to the first English table: START, known from the second call, must not be demanded any
    // more.
    EXPECT_THAT(check(Table({{"LEVEL", "LEVEL"}})), ::testing::IsEmpty());
}

// Runs on the game's own content instead of tables written here, so a text missing from a shipped
// table fails this test.
TEST(LocalizationValidateTest, TheGameTablesListEveryLanguageAndAreComplete) {
    Kesto::testing::TempContent content(true);
    engine::Engine engine(content.Config());
    RegisterGame(engine.content());
    const auto errors = engine.content().ValidateAll();
    // Each error becomes a failure of its own, so one run shows them all.
    for (const auto& error : errors) {
        ADD_FAILURE() << error.ToString();
    }
    // The one list of tables the scenes place: English first, every language the game ships.
    const auto manager =
        nlohmann::json::parse(std::ifstream(content.root() / "prefabs/ui/localization.json"));
    const auto& list = manager["components"][0]["_libLang"];
    // The first entry serves every device language without a table, so its place matters and not
    // just its presence.
    EXPECT_EQ(list[0], "localization/English");
    // The ten languages besides English may stand in any order after it; another table in the list
    // would not fail this check.
    for (const char* language : {"Russian", "German", "French", "Spanish", "Portuguese", "Turkish",
                                 "Japanese", "Korean", "ChineseSimplified", "Arabic"}) {
        EXPECT_NE(std::find(list.begin(), list.end(), std::string("localization/") + language), list.end())
            << language;
    }
}

}  // namespace
}  // namespace Kesto::Localization
