// Template instances that change fields of components deep inside the placed template:
// `"overrides": {"Deck/Probe": {"label": "skin0"}}`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"

namespace contenttest {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// Places one small prefab, the tile, inside other prefabs and scenes, changes some of its fields
// from there, and checks the spawned components, their references and the logged errors. A test
// writes its files, starts a log capture if it cares about errors, and then spawns, since problems
// are reported while instances are built. This helper keeps the error-level messages in logging
// order, which the ordered matchers rely on; the next one picks a probe by path and position. The
// tile itself is written before each test body runs.
std::vector<std::string> Errors(const engine::LogCapture& log) {
    std::vector<std::string> errors;
    for (const auto& entry : log.entries()) {
        if (entry.level == engine::LogLevel::Error) {
            errors.push_back(entry.message);
        }
    }
    return errors;
}

// Counts probes alone, skipping other components, which matches how "Probe[1]" counts in an
// override key. On the tile's Deck, index 0 is "deck" and index 1 is "deck2". The path "." stands
// for the given object itself, and an index past the last probe throws from at().
Probe& ProbeAt(GameObject& root, std::string_view path, std::size_t index = 0) {
    engine::Transform* found = path == "." ? &root.transform() : root.transform().Find(path);
    EXPECT_NE(found, nullptr) << path;
    std::vector<Probe*> probes;
    for (const auto& component : found->gameObject().components()) {
        if (auto* probe = dynamic_cast<Probe*>(component.get())) {
            probes.push_back(probe);
        }
    }
    EXPECT_LT(index, probes.size()) << path;
    return *probes.at(index);
}

// A raft tile: a deck with two probes and a marker, a rail, and references of its own.
constexpr const char* kTile = R"({
    "components": [{"type": "Marker", "mark": 1}],
    "children": [
        {"name": "Deck", "components": [
            {"type": "Probe", "label": "deck", "value": 1, "peer": "Deck/Rail"},
            {"type": "Probe", "label": "deck2", "value": 2},
            {"type": "AllTypes", "speed": 3, "probes": ["Deck", "Deck/Rail", "Deck"], "material": "Default"}],
         "children": [{"name": "Rail", "components": [{"type": "Probe", "label": "rail"}]}]}
    ]
})";

class OverridesTest : public ContentTest {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the fixture's own has to be called by
        // hand, before its directory is used.
        ContentTest::SetUp();
        dir.Write("prefabs/tile.json", kTile);
    }
};

TEST_F(OverridesTest, SetFieldsOfNestedComponentsAndLeaveTheRestAsTheTemplateHasThem) {
    // A key is a path from the placed instance, then a component type, then an optional zero-based
    // index among the components of that type. Without a path, as in "Marker", the component is on
    // the instance's root object.
    dir.Write("prefabs/skinned.json",
              R"({"children": [{"prefab": "prefabs/tile", "name": "Tile", "overrides": {
        "Tile/Deck/Probe": {"label": "skin0"},
        "Deck/Probe[1]": {"value": 20, "enabled": false},
        "Deck/AllTypes": {"material": "Water", "mood": "Angry"},
        "Marker": {"mark": 5}
    }}]})");
    // Here the file's root is itself the instance, so the overrides sit beside "prefab" at the top
    // level; "./Marker" means the same as "Marker".
    dir.Write("prefabs/tile_variant.json",
              R"({"prefab": "prefabs/tile", "overrides": {"./Marker": {"mark": 9}}})");
    // Started before the spawn, because a bad override is logged while the instance is being
    // built.
    engine::LogCapture log;
    GameObject& root = Spawn("prefabs/skinned");
    GameObject& tile = root.transform().Find("Tile")->gameObject();

    // "Tile/Deck" is not a path inside the tile: paths start at the instance's root.
    EXPECT_THAT(Errors(log),
                ElementsAre("content/prefabs/skinned.json: /children/0/overrides/Tile~1Deck~1Probe: "
                            "no object at path 'Tile/Deck'"));
    Probe& deck = ProbeAt(tile, "Deck");
    // The one override that would have set "skin0" had the wrong path. It is skipped, and the
    // other three still apply.
    EXPECT_EQ(deck.label, "deck");
    EXPECT_EQ(deck.value, 1);
    Probe& second = ProbeAt(tile, "Deck", 1);
    // Overriding value leaves the other fields of the same component alone, so the label is still
    // the template's.
    EXPECT_EQ(second.label, "deck2");
    EXPECT_EQ(second.value, 20);
    // The enabled state can be overridden together with the component's fields.
    EXPECT_FALSE(second.enabled());
    const auto& all = *tile.transform().Find("Deck")->gameObject().GetComponent<AllTypes>();
    EXPECT_EQ(all.material, content().GetNamed<engine::Material>("Water"));
    EXPECT_EQ(all.mood, Mood::Angry);
    // The override of this component names material and mood but not speed, so the 3 from the tile
    // stays.
    EXPECT_FLOAT_EQ(all.speed, 3.0f);
    EXPECT_EQ(tile.GetComponent<Marker>()->mark, 5);
    EXPECT_EQ(Spawn("prefabs/tile_variant").GetComponent<Marker>()->mark, 9);

    // The template itself is untouched for its next instance.
    GameObject& plain = Spawn("prefabs/tile");
    // If overrides were written into the shared template instead of the instance, this would read
    // 5 or 9.
    EXPECT_EQ(plain.GetComponent<Marker>()->mark, 1);
    EXPECT_EQ(ProbeAt(plain, "Deck", 1).value, 2);
    EXPECT_TRUE(ProbeAt(plain, "Deck", 1).enabled());
    EXPECT_EQ(plain.transform().Find("Deck")->gameObject().GetComponent<AllTypes>()->material,
              content().GetNamed<engine::Material>("Default"));
}

TEST_F(OverridesTest, ReferencesAreReplacedClearedOrShortenedAndPointIntoTheIncludingFile) {
    // The override's paths are relative to the including template's root, like its other keys.
    dir.Write("prefabs/ship.json", R"({
        "children": [
            {"name": "Beacon", "components": [{"type": "Probe", "label": "beacon"}]},
            {"prefab": "prefabs/tile", "name": "Tile", "overrides": {
                "Deck/Probe": {"peer": "Beacon"},
                "Deck/Probe[1]": {"peer": "Tile/Deck/Rail"},
                "Deck/AllTypes": {"probes": ["Beacon", "Tile/Deck/Rail", "Beacon", "Beacon"]}
            }},
            {"prefab": "prefabs/tile", "name": "Bare", "overrides": {"Deck/Probe": {"peer": null}}}
        ]
    })");
    GameObject& ship = Spawn("prefabs/ship");
    Probe& beacon = ProbeAt(ship, "Beacon");

    // The beacon lies outside the tile. An override can therefore link a placed template to its
    // surroundings, which the template's own paths cannot do.
    EXPECT_EQ(ProbeAt(ship, "Tile/Deck").peer.get(), &beacon);
    // The rail is "Deck/Rail" in the tile's own file but "Tile/Deck/Rail" here, because the value
    // is resolved from the root of ship.json.
    EXPECT_EQ(ProbeAt(ship, "Tile/Deck", 1).peer.get(), &ProbeAt(ship, "Tile/Deck/Rail"));
    // The template's three-element list is replaced as a whole (its old elements' references are
    // not bound into the grown list).
    const auto& all = *ship.transform().Find("Tile/Deck")->gameObject().GetComponent<AllTypes>();
    // The tile lists three probes and the override four. Old paths bound by index after the
    // override would put the tile's deck and rail back into the first slots.
    ASSERT_EQ(all.probes.size(), 4u);
    EXPECT_EQ(all.probes[0].get(), &beacon);
    EXPECT_EQ(all.probes[1].get(), &ProbeAt(ship, "Tile/Deck/Rail"));
    EXPECT_EQ(all.probes[3].get(), &beacon);
    // A cleared reference stays clear although the template's own path is bound afterwards.
    EXPECT_EQ(ProbeAt(ship, "Bare/Deck").peer.get(), nullptr);
    // The rail is what the deck's own path pointed to; it has no peer in the tile, and clearing
    // the deck's reference gives it none.
    EXPECT_EQ(ProbeAt(ship, "Bare/Deck/Rail").peer.get(), nullptr);
    // The creation callbacks see the overridden references already bound.
    EXPECT_THAT(journal, testing::Contains("deck:Awake(peer=beacon)"));
}

TEST_F(OverridesTest, OverridesInsideAPlacedTemplateApplyFirstAndTheOuterInstanceWins) {
    // mid.json overrides the tile it places; the scene places mid and overrides both again, once
    // through mid's own object names and once a field mid set.
    dir.Write("prefabs/mid.json", R"({"children": [
        {"name": "Beacon", "components": [{"type": "Probe", "label": "mid-beacon"}]},
        {"prefab": "prefabs/tile", "name": "Tile", "overrides": {
            "Deck/Probe": {"label": "mid", "peer": "Beacon"}, "Deck/Probe[1]": {"value": 30}}}
    ]})");
    // Two different starting points meet here: override keys are paths from the placed Mid, while
    // the references inside them are paths from the scene file.
    dir.Write("scenes/level.json", R"({"objects": [
        {"name": "Lighthouse", "components": [{"type": "Probe", "label": "lighthouse"}]},
        {"prefab": "prefabs/mid", "name": "Mid", "overrides": {
            "Tile/Deck/Probe[1]": {"value": 40, "peer": "Lighthouse"},
            "Tile/Deck/Rail/Probe": {"label": "outer-rail"}}},
        {"prefab": "prefabs/mid", "name": "Untouched"}
    ]})");
    engine::LogCapture log;
    content().BuildScene("scenes/level");
    EXPECT_THAT(Errors(log), ElementsAre());

    GameObject& mid = *scene().Find("Mid");
    // The scene overrides other components of this tile, so the label set by mid.json stays.
    EXPECT_EQ(ProbeAt(mid, "Tile/Deck").label, "mid");
    EXPECT_EQ(ProbeAt(mid, "Tile/Deck").peer.get(), &ProbeAt(mid, "Beacon"));  // mid's path, mid's root
    // The value passes through three files: 2 in the tile, 30 in mid.json, 40 in the scene. The
    // outermost one is applied last.
    EXPECT_EQ(ProbeAt(mid, "Tile/Deck", 1).value, 40);
    // In a scene file the first name of a path is a top-level object of the file.
    EXPECT_EQ(ProbeAt(mid, "Tile/Deck", 1).peer.get(), &ProbeAt(*scene().Find("Lighthouse"), "."));
    EXPECT_EQ(ProbeAt(mid, "Tile/Deck/Rail").label, "outer-rail");

    GameObject& untouched = *scene().Find("Untouched");
    // The second Mid has no overrides in the scene, so it shows the 30 from mid.json; the 40
    // belongs to the first instance alone.
    EXPECT_EQ(ProbeAt(untouched, "Tile/Deck", 1).value, 30);
    // Neither the tile nor mid.json gives this probe a peer, so the scene's "Lighthouse" must not
    // leak over from the other instance.
    EXPECT_EQ(ProbeAt(untouched, "Tile/Deck", 1).peer.get(), nullptr);
    EXPECT_EQ(ProbeAt(untouched, "Tile/Deck/Rail").label, "rail");
}

struct OverrideErrorCase {
    const char* what;
    const char* overrides;  // the instance's "overrides" value
    const char* error;      // the one error logged
};

// The pointers follow JSON Pointer, where a slash inside a key is written "~1", so the key
// "Deck/Probe" appears as "Deck~1Probe". Rows aim at one mistake apiece, since exactly one error
// is expected. The Deck has two probes, which makes [2] the first index past them. "Deck/Rail"
// does exist inside the tile, yet it fails as a reference because it is looked up from the root of
// broken.json.
const OverrideErrorCase kOverrideErrors[] = {
    {"unknown path", R"({"Hull/Probe": {"value": 1}})",
     "content/prefabs/broken.json: /children/0/overrides/Hull~1Probe: no object at path 'Hull'"},
    {"unknown component type", R"({"Deck/Engine": {"value": 1}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Engine: unknown component type 'Engine'"},
    {"component the object does not have", R"({"Deck/Rail/Marker": {"mark": 1}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Rail~1Marker: no component Marker at path "
     "'Deck/Rail'"},
    {"index past the components of that type", R"({"Deck/Probe[2]": {"value": 1}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe[2]: no component Probe[2] at path "
     "'Deck'"},
    {"index that is not a number", R"({"Deck/Probe[one]": {"value": 1}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe[one]: expected 'Type' or 'Type[n]' "
     "after the path, not 'Probe[one]'"},
    {"bad field value", R"({"Deck/Probe": {"value": "many"}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe/value: expected an integer"},
    {"bad value deep in a field", R"({"Deck/AllTypes": {"entries": [{"Weight": 1}, {"Weight": "x"}]}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1AllTypes/entries/1/Weight: expected a number"},
    {"unknown field", R"({"Deck/Probe": {"lable": "x"}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe/lable: unknown field"},
    {"reference to an object the including file lacks", R"({"Deck/Probe": {"peer": "Deck/Rail"}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe/peer: no object at path 'Deck/Rail'"},
    {"unknown material", R"({"Deck/AllTypes": {"material": "Lava"}})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1AllTypes/material: unknown material 'Lava'"},
    {"overrides that are not an object", R"(["Deck/Probe"])",
     "content/prefabs/broken.json: /children/0/overrides: expected an object"},
    {"override value that is not an object", R"({"Deck/Probe": 3})",
     "content/prefabs/broken.json: /children/0/overrides/Deck~1Probe: expected an object"},
};

TEST_F(OverridesTest, EachBrokenOverrideIsLoggedWithFileAndPointer) {
    for (const OverrideErrorCase& c : kOverrideErrors) {
        SCOPED_TRACE(c.what);
        // The instance is given no name, so its object is called "tile" after the last part of the
        // prefab path; the lookup at the end of the loop depends on that.
        dir.Write(
            "prefabs/broken.json",
            std::string(R"({"children": [{"prefab": "prefabs/tile", "overrides": )") + c.overrides + "}]}");
        // The file name is the same in every round, so a new engine is used to keep a prefab read
        // in an earlier round from being reused.
        engine::Engine fresh(ConfigFor(dir.root()));
        // A new engine does not know the test's component types; they have to be registered before
        // the prefab is built.
        RegisterTestTypes(fresh.content());
        // Started after the engine is set up, so that just the messages of building this prefab
        // are compared.
        engine::LogCapture log;
        GameObject& root = fresh.content().Instantiate(fresh.content().GetPrefab("prefabs/broken"));
        EXPECT_THAT(Errors(log), ElementsAre(c.error));
        // The rest of the instance is built as the template has it.
        EXPECT_EQ(ProbeAt(root, "tile/Deck").label, "deck");
    }
}

TEST_F(OverridesTest, ErrorsOfAnOverrideInsideAPlacedTemplateNameThatTemplate) {
    // The boolean must be refused and not turned into 1. The error has to name mid.json, where the
    // override is written, although outer.json is what gets spawned.
    dir.Write("prefabs/mid.json",
              R"({"children": [{"prefab": "prefabs/tile", "overrides": {"Deck/Probe": {"value": true}}}]})");
    // "overrides" is accepted beside a "prefab" key. This root has none, so even an empty object
    // is reported as an unknown field.
    dir.Write("prefabs/outer.json", R"({"children": [{"prefab": "prefabs/mid"}], "overrides": {}})");
    dir.Write("prefabs/plain.json", R"({"overrides": {"Marker": {"mark": 2}}})");
    // A template that cannot be read reports its file, not every override it would have taken.
    dir.Write("prefabs/lost.json",
              R"({"children": [{"prefab": "prefabs/gone", "overrides": {"Deck/Probe": {}}}]})");
    engine::LogCapture log;
    // The order of the three spawns is the order of the expected messages. Within the first, the
    // complaint about outer.json itself comes before the one from the mid.json it places.
    Spawn("prefabs/outer");
    Spawn("prefabs/plain");
    Spawn("prefabs/lost");
    EXPECT_THAT(
        Errors(log),
        ElementsAre(
            "content/prefabs/outer.json: /overrides: unknown field",  // only instances take them
            "content/prefabs/mid.json: /children/0/overrides/Deck~1Probe/value: expected an integer",
            "content/prefabs/plain.json: /overrides: unknown field",
            "content/prefabs/lost.json: /children/0/prefab: missing file 'content/prefabs/gone.json'"));
}

}  // namespace
}  // namespace contenttest
