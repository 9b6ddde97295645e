// Described fields read from content: every supported member type, base-class fields, data
// assets, the project file, and the ship-system kind registry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"

namespace contenttest {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// Writes small JSON files into a temporary content tree, loads them through the engine's content
// object and compares the resulting C++ members with the authored values. Prefabs are spawned and
// inspected through their components, while assets, layers, scenes, tags and materials are asked
// for directly. A file has to be on disk before the call that reads it. Assets and materials are
// handed out as shared objects, so many checks compare addresses instead of contents. The last two
// tests leave the fixture aside: one loads the real project, the other exercises a registry that
// reads no files.
TEST_F(ContentTest, EveryFieldTypeIsReadFromItsJsonForm) {
    dir.Write("prefabs/boom.json", R"({})");
    // No "type" key is given: the member that refers to the asset, a Recipe, is enough to decide
    // what gets built.
    dir.Write("assets/stage.json", R"({"GameArea": 24, "Debris": [{"Weight": 2, "Item": "prefabs/boom"}]})");
    dir.Write("localization/English.json", R"({"items": [{"key": "LEVEL", "value": "Level"}]})");
    dir.Write("prefabs/all.json", R"({
        "components": [{
            "type": "AllTypes",
            "flag": true, "count": -7, "id": 4000000000, "small": -100, "speed": 2.5, "precise": 0.125,
            "title": "Driftholm",
            "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [0, 90, 0],
            "tint": [0.5, 0.25, 1], "hexTint": "#FF000080",
            "mask": ["Raft", "Unit"], "mood": "Angry",
            "numbers": [3, 1, 2], "switches": [true, false, true], "grid": [[1], [], [2, 3]],
            "entry": {"Weight": 1.5, "Item": "prefabs/boom"},
            "entries": [{"Weight": 1}, {"Weight": 3, "Item": null}],
            "object": "Child", "place": "Child", "probe": "Child", "marked": "Child/Mark",
            "probes": ["Child", "", "."],
            "prefab": "prefabs/boom", "recipe": "assets/stage", "text": "localization/English",
            "material": "Water"
        }, {"type": "Probe", "label": "root"}],
        "children": [{"name": "Child", "components": [{"type": "Probe", "label": "child"}],
                      "children": [{"name": "Mark", "components": [{"type": "Marker", "mark": 9}]}]}]
    })");
    GameObject& root = Spawn("prefabs/all");
    const AllTypes& a = *root.GetComponent<AllTypes>();
    // References in the file are written as paths from the prefab's root, so "Child" has to
    // resolve to this object of this very instance.
    GameObject& child = root.transform().GetChild(0).gameObject();

    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.count, -7);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so reading it through an
    // int would spoil it.
    EXPECT_EQ(a.id, 4000000000u);
    EXPECT_EQ(a.small, -100);
    EXPECT_FLOAT_EQ(a.speed, 2.5f);
    EXPECT_DOUBLE_EQ(a.precise, 0.125);
    EXPECT_EQ(a.title, "Driftholm");
    EXPECT_EQ(a.v2, engine::Vector2(1, 2));
    EXPECT_EQ(a.v3, engine::Vector3(1, 2, 3));
    EXPECT_EQ(a.v4, engine::Vector4(1, 2, 3, 4));
    // Rotations are compared by the angle between them, because the conversion from degrees may
    // round and an exact match would be brittle.
    EXPECT_LT(engine::math::Angle(a.turn, engine::math::Euler({0, 90, 0})), 0.01f);
    // Three numbers were authored; the missing alpha becomes 1.
    EXPECT_EQ(a.tint, (engine::Color{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(a.hexTint.r, 1.0f);
    EXPECT_FLOAT_EQ(a.hexTint.g, 0.0f);
    // The last hex pair is alpha: 0x80 is 128, so about 0.502 and not exactly one half.
    EXPECT_NEAR(a.hexTint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(a.mask, engine->layers().GetMask({"Raft", "Unit"}));
    EXPECT_EQ(a.mood, Mood::Angry);
    EXPECT_THAT(a.numbers, ElementsAre(3, 1, 2));
    EXPECT_THAT(a.switches, ElementsAre(true, false, true));
    // The empty middle row must survive as a row, or [2, 3] would move from index 2 to index 1.
    ASSERT_EQ(a.grid.size(), 3u);
    EXPECT_THAT(a.grid[2], ElementsAre(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(a.entry.Weight, 1.5f);
    EXPECT_EQ(a.entry.Item, content().GetPrefab("prefabs/boom"));
    ASSERT_EQ(a.entries.size(), 2u);
    EXPECT_FLOAT_EQ(a.entries[1].Weight, 3.0f);
    // An explicit null gives a null prefab and does not drop the entry or its Weight.
    EXPECT_EQ(a.entries[1].Item, nullptr);

    EXPECT_EQ(a.object.get(), &child);
    // The same path "Child" yields the object, its transform or one of its components, depending
    // on the type of the member being filled.
    EXPECT_EQ(a.place.get(), &child.transform());
    EXPECT_EQ(a.probe.get(), child.GetComponent<Probe>());
    ASSERT_TRUE(a.marked);
    EXPECT_EQ(a.marked->Mark(), 9);  // an interface, found through the component that implements it
    // An element that refers to nothing keeps its slot, so the indices after it do not shift; "."
    // names the root itself.
    ASSERT_EQ(a.probes.size(), 3u);
    EXPECT_EQ(a.probes[0].get(), child.GetComponent<Probe>());
    EXPECT_FALSE(a.probes[1]);
    EXPECT_EQ(a.probes[2].get(), root.GetComponent<Probe>());

    EXPECT_EQ(engine::PrefabPath(a.prefab), "prefabs/boom");
    ASSERT_TRUE(a.recipe);
    EXPECT_EQ(a.recipe->GameArea, 24);
    EXPECT_EQ(a.recipe->Debris.at(0).Item, content().GetPrefab("prefabs/boom"));
    ASSERT_TRUE(a.text);
    // The asset's name is the last part of its path, without folder or extension.
    EXPECT_EQ(a.text->name, "English");
    EXPECT_NE(a.text->text.find("\"LEVEL\""), std::string::npos);
    EXPECT_EQ(a.material, content().GetNamed<engine::Material>("Water"));
    EXPECT_FLOAT_EQ(a.material->color.b, 0xCC / 255.0f);
}

// With several base classes, a pointer to one base can differ from the address of the whole
// object. A field written through an unadjusted pointer would land in the wrong bytes, so the
// values are read back through the concrete types.
TEST_F(ContentTest, BaseClassFieldsAndComponentsNotAtTheObjectsAddressAreFilled) {
    dir.Write("prefabs/soldier.json", R"({"components": [
        {"type": "Soldier", "health": 3, "range": 7},
        {"type": "Marker", "mark": 5}
    ]})");
    GameObject& root = Spawn("prefabs/soldier");
    EXPECT_FLOAT_EQ(root.GetComponent<Soldier>()->health, 3.0f);
    EXPECT_FLOAT_EQ(root.GetComponent<Soldier>()->range, 7.0f);
    EXPECT_EQ(root.GetComponent<Marker>()->mark, 5);

    EXPECT_EQ(engine::DescribeFields<Soldier>().get(),
              engine::DescribeFields<Soldier>().get());  // one shared list
    // A type without described fields still gets a list, an empty one, so callers can loop over it
    // without a special case.
    EXPECT_TRUE(engine::DescribeFields<engine::TextAsset>()->empty());
    EXPECT_EQ(engine::EnumName(Mood::Angry), "Angry");
    EXPECT_EQ(engine::ParseEnum<Mood>("Calm"), Mood::Calm);
    EXPECT_EQ(engine::ParseEnum<Mood>("Sleepy"), std::nullopt);
}

TEST_F(ContentTest, DataAssetsAreCachedSharedAndMayReferToEachOther) {
    dir.Write("assets/stage1.json", R"({"type": "Recipe", "GameArea": 10, "Next": "assets/stage2"})");
    dir.Write("assets/stage2.json", R"({"GameArea": 20, "Next": "assets/stage1"})");
    dir.Write("prefabs/holder.json", R"({"components": [{"type": "AllTypes", "recipe": "assets/stage1"}]})");

    // Loading stage1 leads to stage2, whose Next names stage1 again. A loader that followed
    // references first and cached afterwards would never come back from this.
    const auto first = content().GetAsset<Recipe>("assets/stage1");
    EXPECT_EQ(first->GameArea, 10);
    ASSERT_TRUE(first->Next);
    EXPECT_EQ(first->Next->GameArea, 20);
    EXPECT_EQ(first->Next->Next.get(), first.get());  // the cycle ends in the cache
    EXPECT_EQ(content().GetAsset<Recipe>("assets/stage1"), first);
    // A component's field goes through the same cache as a direct request, so both see one Recipe.
    EXPECT_EQ(Spawn("prefabs/holder").GetComponent<AllTypes>()->recipe.get(), first.get());

    try {
        content().GetAsset<engine::TextAsset>("assets/stage1");
        // FAIL records the failure and returns from the test; it throws no engine::Error, so the
        // handler below sees just the error of the call above.
        FAIL() << "expected an error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(),
                     "content/assets/stage1.json: asset 'assets/stage1' is already in use as another type");
    }
}

TEST_F(ContentTest, ProjectGivesLayersTagsScenesResourcesAndMaterials) {
    EXPECT_EQ(engine->layers().NameToLayer("Default"), 0);
    EXPECT_EQ(engine->layers().NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(engine->layers().NameToLayer("Unit"), 6);
    EXPECT_EQ(content().sceneCount(), 2);
    EXPECT_EQ(content().ScenePath(0), "scenes/boot");
    // Two scenes have the indices 0 and 1, so 2 is the first one past the end. A bad index throws,
    // whereas an unknown resource below gives an empty path.
    EXPECT_THROW(content().ScenePath(2), engine::Error);
    EXPECT_EQ(content().ResolveResource("Effects/Explosion"), "prefabs/boom");
    EXPECT_EQ(content().ResolveResource("Effects/Nothing"), "");
    EXPECT_TRUE(content().IsKnownTag("Player"));
    EXPECT_FALSE(content().IsKnownTag("HolderStats"));
    ASSERT_NE(content().GetNamed<engine::Material>("Default"), nullptr);
    EXPECT_EQ(content().GetNamed<engine::Material>("Default")->name, "Default");
    EXPECT_EQ(content().GetNamed<engine::Material>("Lava"), nullptr);

    // Reloading keeps the materials handed out.
    engine::Material* water = content().GetNamed<engine::Material>("Water");
    dir.Write("materials.json", R"({"Water": {"color": [0, 0, 1]}})");
    content().LoadProject();
    // Components hold this pointer, so a reload has to change the existing material; a replacement
    // would leave them with the old one.
    EXPECT_EQ(content().GetNamed<engine::Material>("Water"), water);
    EXPECT_EQ(water->color, (engine::Color{0, 0, 1, 1}));
}

TEST(ContentProject, TheGamesOwnProjectLoadsWithoutErrors) {
    // The capture has to exist before the engine, because the constructor loads the project and
    // its errors would otherwise go uncounted.
    engine::LogCapture log;
    engine::Engine engine(ConfigFor(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    for (const char* layer :
         {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Raft", "Unit", "Ship", "Pickup"}) {
        // The layer must exist, but its number is left open, so the project may reorder its layers
        // without breaking this check.
        EXPECT_GE(engine.layers().NameToLayer(layer), 0) << layer;
    }
    for (const char* tag : {"Untagged", "Raft", "Player", "HolderStats"}) {
        EXPECT_TRUE(engine.content().IsKnownTag(tag)) << tag;
    }
    EXPECT_EQ(engine.content().ScenePath(0), "scenes/boot");
    EXPECT_EQ(engine.content().ScenePath(1), "scenes/game");
    EXPECT_EQ(engine.content().ResolveResource("Effects/Explosion"), "prefabs/effects/explosion");
    EXPECT_NE(engine.content().GetNamed<engine::Material>("Default"), nullptr);
}

struct ShipSystem {
    // Virtual, so that deleting a system through a ShipSystem pointer runs the derived destructor.
    virtual ~ShipSystem() = default;
    virtual std::string Kind() const = 0;
};
struct Movement : ShipSystem {
    std::string Kind() const override { return "Movement"; }
};
struct Connect : ShipSystem {
    std::string Kind() const override { return "Connect"; }
};

TEST(KindRegistry, FindsKindsByKeyAndTypeAndCreatesFreshInstances) {
    engine::KindRegistry<ShipSystem> kinds;
    // The arguments are the short name, the full name and the module. The lookup key joins the
    // last two with a comma and a space; the short name plays no part in it.
    kinds.Register<Movement>("MovementSystem", "Kesto.Core.MovementSystem", "Kesto.Core");
    kinds.Register<Connect>("ConnectSystem", "Kesto.Core.ConnectSystem", "Kesto.Core");

    const auto* movement = kinds.Find("Kesto.Core.MovementSystem, Kesto.Core");
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->name, "MovementSystem");
    EXPECT_EQ(movement->Key(), "Kesto.Core.MovementSystem, Kesto.Core");
    const auto a = movement->create();
    const auto b = movement->create();
    EXPECT_EQ(a->Kind(), "Movement");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(kinds.Find<Connect>()->fullName, "Kesto.Core.ConnectSystem");
    EXPECT_EQ(kinds.Find("Kesto.Core.MovementSystem"), nullptr);  // the module is part of the key
    // Lookup by type is exact: the base class was not registered, and having registered derived
    // classes does not make it findable.
    EXPECT_EQ(kinds.Find<ShipSystem>(), nullptr);
    // Still two: the failed lookups above added no entries.
    EXPECT_EQ(kinds.All().size(), 2u);
}

}  // namespace
}  // namespace contenttest
