// Data assets that check their own rules once their fields are read: at load and by the
// whole-folder check, each problem named by the asset's file and a JSON pointer.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"
#include "tests/support/Errors.h"

namespace contenttest {
namespace {

using ::testing::ElementsAre;

// A ferry route: stops visited in order, starting at one of them. Its rules cannot be said by the
// field types alone.
struct Route {
    static int checks;  // how often a Check ran

    std::vector<int> Stops;
    int Start = 0;
    engine::AssetRef<Route> Return;

    static void Fields(engine::Fields<Route>& f) {
        f.Field("Stops", &Route::Stops);
        f.Field("Start", &Route::Start);
        f.Field("Return", &Route::Return);
    }

    void Check(engine::CheckContext& check) const {
        ++checks;
        if (Stops.empty()) {
            check.Error("/Stops", "a route needs at least one stop");
        }
        for (std::size_t i = 0; i < Stops.size(); ++i) {
            if (Stops[i] < 0) {
                check.Error(fmt::format("/Stops/{}", i), "a stop is a node number, 0 or more");
            }
        }
        if (!Stops.empty() && (Start < 0 || Start >= static_cast<int>(Stops.size()))) {
            check.Error("/Start", fmt::format("no stop {} on a route of {}", Start, Stops.size()));
        }
    }
};
int Route::checks = 0;

// A holder of routes in a template.
class Ferry : public engine::Behaviour {
public:
    engine::AssetRef<Route> route;
    static void Fields(engine::Fields<Ferry>& f) { f.Field("route", &Ferry::route); }
};

class ChecksTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Register(content());
        Route::checks = 0;
        dir.Write("routes/good.json", R"({"type": "Route", "Stops": [3, 1, 4], "Start": 2})");
        // Three rules broken at once, and one field error besides.
        dir.Write("routes/bad.json", R"({"type": "Route", "Stops": [5, -1, -2], "Start": 3, "Speed": 2})");
        // No declared type: read as a Route only where something refers to it.
        dir.Write("routes/empty.json", R"({"Stops": []})");
    }
    static void Register(engine::Content& c) {
        c.RegisterAsset<Route>("Route");
        c.RegisterComponent<Ferry>("Ferry");
    }
};

TEST_F(ChecksTest, ValidateListsEveryBrokenRuleWithFileAndPointerOnce) {
    dir.Write("prefabs/ferry.json", R"({"components": [{"type": "Ferry", "route": "routes/empty"},
                                                        {"type": "Ferry", "route": "routes/bad"}]})");
    dir.Write("prefabs/other_ferry.json", R"({"components": [{"type": "Ferry", "route": "routes/bad"}]})");
    std::vector<std::string> errors;
    for (const engine::ContentError& error : content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    EXPECT_THAT(
        errors,
        ElementsAre("content/routes/empty.json: /Stops: a route needs at least one stop",
                    "content/prefabs/ferry.json: /components/0/route: asset 'routes/empty' did not pass "
                    "its checks",
                    "content/routes/bad.json: /Speed: unknown field",
                    "content/routes/bad.json: /Stops/1: a stop is a node number, 0 or more",
                    "content/routes/bad.json: /Stops/2: a stop is a node number, 0 or more",
                    "content/routes/bad.json: /Start: no stop 3 on a route of 3",
                    "content/prefabs/ferry.json: /components/1/route: asset 'routes/bad' did not pass its "
                    "checks",
                    "content/prefabs/other_ferry.json: /components/0/route: asset 'routes/bad' did not "
                    "pass its checks"));
    // Each asset is checked once however many files name it: empty, bad, good.
    EXPECT_EQ(Route::checks, 3);
}

TEST_F(ChecksTest, ALoadFailsWithTheMessagesAndAGoodAssetIsHandedOut) {
    engine::LogCapture log;
    const std::string expected =
        "content/routes/bad.json: /Stops/1: a stop is a node number, 0 or more\n"
        "content/routes/bad.json: /Stops/2: a stop is a node number, 0 or more\n"
        "content/routes/bad.json: /Start: no stop 3 on a route of 3";
    const auto load = [&] { content().GetAsset<Route>("routes/bad"); };
    EXPECT_THAT(load, support::ThrowsExactly(expected));
    EXPECT_THAT(load, support::ThrowsExactly(expected));  // asked again: no second check
    EXPECT_EQ(Route::checks, 1);
    // The field error is logged as any field error is; the broken rules are in the exception only.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "content/routes/bad.json: /Speed: unknown field"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);

    EXPECT_EQ(content().GetAsset<Route>("routes/good")->Start, 2);
    EXPECT_EQ(Route::checks, 2);
}

TEST_F(ChecksTest, AReferenceToAnAssetThatFailsItsChecksStaysEmpty) {
    // The good route returns by the empty one; the ferry's own route is good.
    dir.Write("routes/good.json", R"({"Stops": [1], "Return": "routes/empty"})");
    dir.Write("prefabs/ferry.json", R"({"components": [{"type": "Ferry", "route": "routes/good"}]})");
    engine::LogCapture log;
    engine::GameObject& ferry = Spawn("prefabs/ferry");
    const Route* route = ferry.GetComponent<Ferry>()->route.get();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Return, nullptr);
    std::vector<std::string> errors;
    for (const auto& entry : log.entries()) {
        errors.push_back(entry.message);
    }
    EXPECT_THAT(
        errors,
        ElementsAre("content/routes/empty.json: /Stops: a route needs at least one stop",
                    "content/routes/good.json: /Return: asset 'routes/empty' did not pass its checks"));
}

// Checks tell what kind of thing a template is by the components of its root.
TEST_F(ChecksTest, ATemplateRootHasAComponentOfItsTypeOrDerivedFromItOrAddedByAVariant) {
    dir.Write("prefabs/soldier.json", R"({"components": [{"type": "Probe"}, {"type": "Soldier"}],
                                          "children": [{"components": [{"type": "Marker"}]}]})");
    dir.Write("prefabs/marked_soldier.json",
              R"({"prefab": "prefabs/soldier", "components": [{"type": "Marker"}]})");
    dir.Write("prefabs/veteran.json", R"({"prefab": "prefabs/marked_soldier", "name": "Veteran"})");
    engine::Content& c = content();
    const auto soldier = c.GetPrefab("prefabs/soldier");
    const auto veteran = c.GetPrefab("prefabs/veteran");
    EXPECT_TRUE(c.TemplateRootHas<Soldier>(soldier));
    EXPECT_TRUE(c.TemplateRootHas<BaseUnit>(soldier));  // derived from it
    EXPECT_FALSE(c.TemplateRootHas<Marked>(soldier));   // only a child has one
    EXPECT_TRUE(c.TemplateRootHas<Marked>(veteran));    // added by the variant it places
    EXPECT_TRUE(c.TemplateRootHas<BaseUnit>(veteran));  // through two variants
    EXPECT_FALSE(c.TemplateRootHas<Ferry>(veteran));
    EXPECT_FALSE(c.TemplateRootHas<Probe>(nullptr));
}

// A dock holds ferries' berths; its own rule is that a berth number is 0 or more.
class Dock : public engine::Behaviour {
public:
    std::vector<int> berths;
    static void Fields(engine::Fields<Dock>& f) { f.Field("berths", &Dock::berths); }
    void Check(engine::CheckContext& check) const {
        for (std::size_t i = 0; i < berths.size(); ++i) {
            if (berths[i] < 0) {
                check.Error(fmt::format("/berths/{}", i), "a berth is 0 or more");
            }
        }
    }
};

TEST_F(ChecksTest, ValidateChecksComponentsAsBuiltUnderTheirEntryOnceAndTheGameDoesNot) {
    content().RegisterComponent<Dock>("Dock");
    dir.Write("prefabs/dock.json", R"({"children": [{"name": "Pier", "components": [
        {"type": "Probe"}, {"type": "Dock", "berths": [1, -1]}]}]})");
    // Placed twice, once with an override that breaks another berth: the values as built count.
    dir.Write("prefabs/harbour.json", R"({"children": [{"prefab": "prefabs/dock"},
        {"prefab": "prefabs/dock", "overrides": {"Pier/Dock": {"berths": [-3]}}}]})");
    std::vector<std::string> errors;
    for (const engine::ContentError& error : content().ValidateAll()) {
        if (error.file.starts_with("content/prefabs/")) {  // the fixture's routes aside
            errors.push_back(error.ToString());
        }
    }
    EXPECT_THAT(errors,
                ElementsAre("content/prefabs/dock.json: /children/0/components/1/berths/1: a berth is 0 "
                            "or more",
                            "content/prefabs/dock.json: /children/0/components/1/berths/0: a berth is 0 "
                            "or more"));

    engine::LogCapture log;
    Spawn("prefabs/harbour");
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace contenttest
