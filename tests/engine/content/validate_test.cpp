// The whole-folder check: every file under the content root, nothing woken, every error once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"

namespace contenttest {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(ContentValidate, ReportsEveryErrorOfTheFolderOnceWithoutRunningCallbacks) {
    engine::Engine engine(support::ContentConfig(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) /
                                                 "tests/engine/content/fixtures/validate/content"));
    RegisterTestTypes(engine.content());
    std::vector<std::string> journal;
    Probe::journal = &journal;

    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    Probe::journal = nullptr;

    EXPECT_THAT(
        errors,
        ElementsAre("content/assets/stage.json: /GameArea: expected an integer",
                    StartsWith("content/localization/German.json: invalid JSON: parse error at line 2"),
                    "content/prefabs/broken.json: /components/0/type: unknown component type 'Foo'",
                    "content/prefabs/broken.json: /components/1/value: expected an integer",
                    "content/prefabs/broken.json: /components/1/peer: no object at path 'Nowhere'",
                    "content/assets/referenced.json: /GameArea: expected an integer",
                    "content/scenes/level.json: /objects/2/components/0/peer: no object at path 'Y'"));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.scene().objectCount(), 0u);
    // Checking reads nothing into the caches the game uses.
    EXPECT_EQ(engine.content().GetAsset<Recipe>("assets/referenced")->GameArea, 0);
}

// What the game would meet only late, in the middle of a level or never on screen, is an error of the
// file that says it: a scene or resource the project names but the folder lacks, an asset type that
// is not a name, a particle effect's misspelt material.
TEST(ContentValidate, NamesLateFailuresInTheFileThatCausesThem) {
    ContentDir dir;
    dir.Write("project.json", R"({"scenes": ["scenes/boot", "scenes/gone"],
                                  "resources": {"Effects/Boom": "prefabs/boom", "Effects/Gone": "prefabs/gone"}})");
    dir.Write("materials.json", R"({"Smoke": {"color": [0.5, 0.5, 0.5]}})");
    dir.Write("scenes/boot.json", "{}");
    dir.Write("prefabs/boom.json", R"({"components": [{"type": "ParticleSystem", "material": "Smoke"},
                                                     {"type": "ParticleSystem", "material": "Smok"}]})");
    dir.Write("assets/odd.json", R"({"type": {"name": "Recipe"}})");
    engine::Engine engine(support::ContentConfig(dir.root()));
    RegisterTestTypes(engine.content());
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    EXPECT_THAT(
        errors,
        ElementsAre(
            "content/project.json: /scenes/1: missing file 'content/scenes/gone.json'",
            "content/project.json: /resources/Effects~1Gone: missing file 'content/prefabs/gone.json'",
            "content/assets/odd.json: /type: expected a string: the name of an asset type",
            "content/prefabs/boom.json: /components/1/material: unknown material 'Smok'"));
}

// The check before the game starts and the game itself read one folder: with sharing on, the game
// takes the check's parsed files, and a file changed since is read again, broken or not.
TEST(ContentValidate, SharedFilesAreParsedOnceAndReadAgainWhenTheyChange) {
    struct SharingOn {
        SharingOn() { engine::Content::ShareParsedFiles(true); }
        ~SharingOn() { engine::Content::ShareParsedFiles(false); }
    } sharing;
    ContentDir dir;
    dir.Write("prefabs/gun.json", R"({"components": [{"type": "Probe", "label": "first"}]})");
    engine::PrefabRef checked;
    {
        engine::Engine check(support::ContentConfig(dir.root()));
        RegisterTestTypes(check.content());
        EXPECT_TRUE(check.content().ValidateAll().empty());
        checked = check.content().GetPrefab("prefabs/gun");
    }
    engine::Engine game(support::ContentConfig(dir.root()));
    RegisterTestTypes(game.content());
    EXPECT_EQ(game.content().GetPrefab("prefabs/gun"), checked);

    dir.Write("prefabs/gun.json", R"({"components": [{"type": "Probe", "label": "second one"}]})");
    engine::Engine later(support::ContentConfig(dir.root()));
    RegisterTestTypes(later.content());
    EXPECT_EQ(later.content().InstantiateAs<Probe>(later.content().GetPrefab("prefabs/gun")).label,
              "second one");

    dir.Write("prefabs/gun.json", R"({"components": [)");
    engine::Engine broken(support::ContentConfig(dir.root()));
    RegisterTestTypes(broken.content());
    EXPECT_THAT(broken.content().ValidateAll(),
                ElementsAre(::testing::Field(&engine::ContentError::file, "content/prefabs/gun.json")));
}

TEST(ContentValidate, AMissingRootIsOneError) {
    engine::Engine engine(
        support::ContentConfig(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "tests/engine/content/nowhere"));
    const auto errors = engine.content().ValidateAll();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(), "nowhere: missing folder");
}

}  // namespace
}  // namespace contenttest
