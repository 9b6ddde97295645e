// Broken content: each problem is logged as "<file>: <pointer>: <message>", the bad value keeps
// its default and the rest of the tree is still built. Unreadable files throw.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"
#include "tests/support/Errors.h"

namespace contenttest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One row of the table below. The error text is compared with the complete list of logged errors,
// so a row must break exactly one thing: a second mistake in its template, or in a file that the
// template pulls in, fails the test even when the expected message is among those logged.
struct BrokenCase {
    // Put into the failure trace, since the rows share one test body and an assertion alone would
    // not tell which row failed.
    const char* what;
    const char* prefab;  // content of prefabs/broken.json
    const char* error;   // the one error logged
};

// Files the broken templates may point at.
void WriteNeighbours(const ContentDir& dir) {
    // A fault in a file of its own, so a row can show that the message names the nested template
    // and not the one that places it.
    dir.Write("prefabs/inner.json", R"({"components": [{"type": "AllTypes", "speed": "fast"}]})");
    // Places itself as its own child. The loader has to notice the cycle and report it at the
    // inner reference, or the build would never end.
    dir.Write("prefabs/loop.json", R"({"children": [{"prefab": "prefabs/loop"}]})");
    dir.Write("prefabs/syntax.json", R"({"name": )");
    // Declares no type, so it is read as a Recipe because the field that refers to it is an
    // AssetRef<Recipe>. GameArea is an int there, which makes 2.5 the error.
    dir.Write("assets/bad_stage.json", R"({"GameArea": 2.5})");
    // Declares a type that RegisterTestTypes does not register, so the fault is reported in this
    // file and not at the field that refers to it.
    dir.Write("assets/tagged.json", R"({"type": "Nonsense"})");
    dir.Write("assets/misplaced.json", R"({"target": "Somewhere"})");
}

// JSON pointers count from 0, while positions told in words count from 1: in [0, 1e39, 0] the bad
// element is "number 2 of 3". In the "probes" row, "." finds the Probe on the root although it is
// listed after the AllTypes component, so index 0 is fine. "X" exists but has no Probe, so the
// error is at /probes/1 and speaks of a missing component, not a missing object.
const BrokenCase kBrokenCases[] = {
    {"wrong JSON type", R"({"components": [{"type": "AllTypes", "speed": "fast"}]})",
     "content/prefabs/broken.json: /components/0/speed: expected a number"},
    {"typo in a field name", R"({"components": [{"type": "AllTypes", "speeed": 1}]})",
     "content/prefabs/broken.json: /components/0/speeed: unknown field"},
    {"typo in a node key", R"({"childs": []})", "content/prefabs/broken.json: /childs: unknown field"},
    {"unknown component type", R"({"children": [{}, {"components": [{"type": "Foo"}]}]})",
     "content/prefabs/broken.json: /children/1/components/0/type: unknown component type 'Foo'"},
    {"component without type", R"({"components": [{"speed": 1}]})",
     "content/prefabs/broken.json: /components/0: a component needs a \"type\""},
    {"reference to a missing object", R"({"components": [{"type": "Probe", "peer": "Turret"}]})",
     "content/prefabs/broken.json: /components/0/peer: no object at path 'Turret'"},
    {"reference to an object without the component",
     R"({"components": [{"type": "AllTypes", "probes": [".", "X"]}, {"type": "Probe"}], "children": [{"name": "X"}]})",
     "content/prefabs/broken.json: /components/0/probes/1: no component Probe at path 'X'"},
    {"reference to an interface nobody implements",
     R"({"components": [{"type": "AllTypes", "marked": "."}]})",
     "content/prefabs/broken.json: /components/0/marked: no component Marked at path '.'"},
    {"unknown layer", R"({"layer": "Lava"})", "content/prefabs/broken.json: /layer: unknown layer 'Lava'"},
    {"unknown layer in a mask", R"({"components": [{"type": "AllTypes", "mask": ["Raft", "Lava"]}]})",
     "content/prefabs/broken.json: /components/0/mask/1: unknown layer 'Lava'"},
    {"unknown tag", R"({"tag": "Enemy"})", "content/prefabs/broken.json: /tag: unknown tag 'Enemy'"},
    {"unknown enum value", R"({"components": [{"type": "AllTypes", "mood": "Sleepy"}]})",
     "content/prefabs/broken.json: /components/0/mood: unknown enum value 'Sleepy' (expected one of Calm, "
     "Angry)"},
    {"integer field given a fraction", R"({"components": [{"type": "AllTypes", "count": 1.5}]})",
     "content/prefabs/broken.json: /components/0/count: expected an integer"},
    {"integer out of range", R"({"components": [{"type": "AllTypes", "small": 300}]})",
     "content/prefabs/broken.json: /components/0/small: integer out of range (-128 to 127)"},
    {"float beyond a float's range", R"({"components": [{"type": "AllTypes", "speed": -1e40}]})",
     "content/prefabs/broken.json: /components/0/speed: number out of range for a float"},
    {"vector element beyond a float's range", R"({"transform": {"position": [0, 1e39, 0]}})",
     "content/prefabs/broken.json: /transform/position: number 2 of 3 out of range for a float"},
    {"colour channel outside 0 to 1", R"({"components": [{"type": "AllTypes", "tint": [0.5, 1.5, 0]}]})",
     "content/prefabs/broken.json: /components/0/tint: colour channel 2 out of range (0 to 1)"},
    {"vector of the wrong size", R"({"transform": {"position": [1, 2]}})",
     "content/prefabs/broken.json: /transform/position: expected an array of 3 numbers"},
    {"bad colour", R"({"components": [{"type": "AllTypes", "tint": "#12345"}]})",
     "content/prefabs/broken.json: /components/0/tint: expected a colour: [r, g, b], [r, g, b, a] or "
     "\"#RRGGBB\""},
    {"bad element inside a nested record list",
     R"({"components": [{"type": "AllTypes", "entries": [{"Weight": 1}, {"Weight": "heavy"}]}]})",
     "content/prefabs/broken.json: /components/0/entries/1/Weight: expected a number"},
    {"unknown key in a nested record", R"({"components": [{"type": "AllTypes", "entry": {"Wieght": 1}}]})",
     "content/prefabs/broken.json: /components/0/entry/Wieght: unknown field"},
    {"missing template file in a field",
     R"({"components": [{"type": "AllTypes", "prefab": "prefabs/nope"}]})",
     "content/prefabs/broken.json: /components/0/prefab: missing file 'content/prefabs/nope.json'"},
    {"missing template file in an instance", R"({"children": [{"prefab": "prefabs/nope", "name": "Kept"}]})",
     "content/prefabs/broken.json: /children/0/prefab: missing file 'content/prefabs/nope.json'"},
    {"template file with bad syntax", R"({"components": [{"type": "AllTypes", "prefab": "prefabs/syntax"}]})",
     "content/prefabs/broken.json: /components/0/prefab: invalid JSON in 'content/prefabs/syntax.json': "
     "parse "
     "error at line 1, column 10: syntax error while parsing value - unexpected end of input; expected '[', "
     "'{', "
     "or a literal"},
    {"error inside a nested template names that template", R"({"children": [{"prefab": "prefabs/inner"}]})",
     "content/prefabs/inner.json: /components/0/speed: expected a number"},
    {"template including itself", R"({"children": [{"prefab": "prefabs/loop"}]})",
     "content/prefabs/loop.json: /children/0/prefab: template 'prefabs/loop' includes itself"},
    {"keepAcrossLoads inside a template", R"({"keepAcrossLoads": true})",
     "content/prefabs/broken.json: /keepAcrossLoads: keepAcrossLoads applies only to top-level objects of a "
     "scene"},
    {"unknown material", R"({"components": [{"type": "AllTypes", "material": "Lava"}]})",
     "content/prefabs/broken.json: /components/0/material: unknown material 'Lava'"},
    {"error inside a data asset names the asset",
     R"({"components": [{"type": "AllTypes", "recipe": "assets/bad_stage"}]})",
     "content/assets/bad_stage.json: /GameArea: expected an integer"},
    {"data asset of an unknown declared type",
     R"({"components": [{"type": "AllTypes", "recipe": "assets/tagged"}]})",
     "content/assets/tagged.json: /type: unknown asset type 'Nonsense'"},
    {"missing data asset", R"({"components": [{"type": "AllTypes", "recipe": "assets/none"}]})",
     "content/prefabs/broken.json: /components/0/recipe: missing file 'content/assets/none.json'"},
};

// Runs the table row by row, rewriting the same broken.json and reading it with a new engine. The
// neighbour files stay the same throughout, so they are written once before the loop.
TEST_F(ContentTest, EachBrokenValueIsLoggedWithFileAndPointerAndTheTreeIsStillBuilt) {
    WriteNeighbours(dir);
    for (const BrokenCase& c : kBrokenCases) {
        SCOPED_TRACE(c.what);
        dir.Write("prefabs/broken.json", c.prefab);
        engine::Engine fresh(
            support::ContentConfig(dir.root()));  // a fresh cache for each variant of the file
        // Has to come before the template is read, as a component type that is not registered is
        // itself an error and would add to the one the row expects.
        RegisterTestTypes(fresh.content());
        // Starts after the engine is set up, so only messages from loading and building the
        // template count, and is new for each row, so errors do not carry over.
        engine::LogCapture log;
        engine::GameObject& root = fresh.content().Instantiate(fresh.content().GetPrefab("prefabs/broken"));
        // No row names its root, so the name comes from the file: "prefabs/broken" gives "broken".
        EXPECT_EQ(root.name(), "broken");
        EXPECT_THAT(support::Messages(log, engine::LogLevel::Error), ElementsAre(c.error));
    }
}

// Several faults in one template, to show that they are independent: a bad value neither stops the
// fields after it nor the children.
TEST_F(ContentTest, BadValuesKeepTheirDefaultsAndBrokenInstancesStayAsEmptyObjects) {
    dir.Write("prefabs/broken.json", R"({
        "components": [{"type": "AllTypes", "speed": "fast", "count": 4, "mood": "Sleepy", "v3": [1]}],
        "children": [{"prefab": "prefabs/nope", "name": "Kept", "children": [{"name": "Inside"}]}]
    })");
    engine::LogCapture log;
    engine::GameObject& root = Spawn("prefabs/broken");
    const AllTypes& a = *root.GetComponent<AllTypes>();
    // The expected values here are the member initialisers of AllTypes; only count, which is
    // valid, differs from its own.
    EXPECT_FLOAT_EQ(a.speed, 0.0f);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.mood, Mood::Calm);
    // A vector is taken whole or not at all: [1] does not set x to 1 and leave the rest.
    EXPECT_EQ(a.v3, engine::Vector3(0.0f));
    // The missing template costs only its own content. The name and children written beside the
    // reference still apply, so the path leads through the placeholder.
    EXPECT_NE(root.transform().Find("Kept/Inside"), nullptr);
    // One each for speed, mood, v3 and the missing template.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 4u);
}

// A missing or malformed file throws when it is asked for directly, whereas the table above has
// the same faults logged when a field or an instance refers to the file.
TEST_F(ContentTest, UnreadableFilesThrowWithTheFileNamed) {
    // The literal breaks off at the closing brace, the 13th character, which is the column
    // expected below.
    dir.Write("prefabs/syntax.json", R"({"name": tru})");
    dir.Write("assets/syntax.json", "[");
    using ::testing::ThrowsMessage;
    EXPECT_THAT([&] { content().GetPrefab("prefabs/nope"); },
                support::ThrowsExactly("content/prefabs/nope.json: missing file"));
    // Only the start is compared, which leaves the rest of the parser's wording open.
    EXPECT_THAT([&] { content().GetPrefab("prefabs/syntax"); },
                ThrowsMessage<engine::Error>(StartsWith(
                    "content/prefabs/syntax.json: invalid JSON: parse error at line 1, column 13")));
    EXPECT_THAT([&] { content().BuildScene("scenes/nope"); },
                support::ThrowsExactly("content/scenes/nope.json: missing file"));
    EXPECT_THAT([&] { content().GetAsset<Recipe>("assets/syntax"); },
                ThrowsMessage<engine::Error>(StartsWith("content/assets/syntax.json: invalid JSON: ")));
    EXPECT_THAT([&] { content().Instantiate(nullptr); }, support::ThrowsError("needs a template"));
    // None of the failed calls may leave a half-built object behind.
    EXPECT_EQ(scene().objectCount(), 0u);
}

// The messages are compared in order, so this also fixes the sequence in which a scene is checked.
TEST_F(ContentTest, ReferencesFromDataAssetsAndSceneErrorsAreReported) {
    // Without a "type" entry the file is read as the type given to GetAsset, so Misplaced needs no
    // registration.
    dir.Write("assets/misplaced.json", R"({"target": "Somewhere"})");
    // Replaces the empty scene written by the fixture. A refers into B, which comes later in the
    // list, and the last entry is a number where an object belongs.
    dir.Write("scenes/level.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "peer": "B/Missing"}]},
        {"name": "B", "keepAcrossLoads": 1, "children": [{"keepAcrossLoads": true}]},
        3
    ], "extra": true})");
    engine::LogCapture log;
    content().GetAsset<Misplaced>("assets/misplaced");
    content().BuildScene("scenes/level");
    // The peer error of object 0 comes last because references are bound after the objects are
    // built; otherwise A could not point at anything listed after it. Within B, the child's error
    // precedes the one for B's own flag.
    EXPECT_THAT(
        support::Messages(log),
        ElementsAre(
            "content/assets/misplaced.json: /target: object references need a template or a scene to "
            "point into",
            "content/scenes/level.json: /extra: unknown field",
            "content/scenes/level.json: /objects/1/children/0/keepAcrossLoads: keepAcrossLoads "
            "applies only to top-level objects of a scene",
            "content/scenes/level.json: /objects/1/keepAcrossLoads: expected a boolean",
            "content/scenes/level.json: /objects/2: expected an object",
            "content/scenes/level.json: /objects/0/components/0/peer: no object at path 'B/Missing'"));
    // B is still built although its flag and its child's are both rejected.
    EXPECT_NE(scene().Find("B"), nullptr);
}

}  // namespace
}  // namespace contenttest
