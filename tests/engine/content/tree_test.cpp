// Templates and scenes turned into object trees: structure, creation order, poses, nested
// templates and references between objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentTest.h"

namespace contenttest {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

// Compares the distance between the points with a strict absolute tolerance of 0.0001, so rounding
// from rotations and parent transforms passes while any visible offset fails. A NaN component
// makes the comparison false and fails too.
bool Near(const Vector3& a, const Vector3& b) {
    return glm::length(a - b) < 1e-4f;
}

// Lists direct children only, in sibling order. With ElementsAre a test therefore pins the order
// of the children as well as their names, and a grandchild such as Door under Base does not show
// up.
std::vector<std::string> ChildNames(const GameObject& object) {
    std::vector<std::string> names;
    for (const engine::Transform* child : object.transform().children()) {
        names.push_back(child->gameObject().name());
    }
    return names;
}

TEST_F(ContentTest, TemplateBuildsNamesTagsLayersTransformsAndActiveFlags) {
    dir.Write("prefabs/rafts/tower.json", R"({
        "tag": "Raft", "layer": "Raft",
        "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        "children": [
            {"name": "Base", "layer": "Unit", "children": [{"name": "Door"}]},
            {"name": "Turret", "active": false, "children": [{"name": "Barrel"}]},
            {"transform": {"position": [0, 1, 0]}}
        ]
    })");
    GameObject& root = Spawn("prefabs/rafts/tower");

    EXPECT_EQ(root.name(), "tower");  // a template's root is named after its file by default
    EXPECT_EQ(root.tag(), "Raft");
    EXPECT_EQ(root.layer(), engine->layers().NameToLayer("Raft"));
    EXPECT_TRUE(Near(root.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(root.transform().localScale(), {2, 2, 2}));
    // A yaw of 90 degrees turns Forward onto +X. Checking a turned vector avoids comparing
    // quaternions, where q and -q stand for the same rotation.
    EXPECT_TRUE(Near(root.transform().rotation() * engine::math::Forward, {1, 0, 0}));
    // The third child has no name in the JSON and gets "GameObject"; the default from the file
    // name is for the root only.
    EXPECT_THAT(ChildNames(root), ElementsAre("Base", "Turret", "GameObject"));

    GameObject& base = root.transform().GetChild(0).gameObject();
    EXPECT_EQ(base.layer(), engine->layers().NameToLayer("Unit"));
    // Base sets no tag, and the root's "Raft" is not handed down to it.
    EXPECT_EQ(base.tag(), "Untagged");
    EXPECT_THAT(ChildNames(base), ElementsAre("Door"));

    GameObject& turret = root.transform().GetChild(1).gameObject();
    EXPECT_FALSE(turret.activeSelf());
    // Barrel has no active flag of its own in the JSON; it is inactive in the hierarchy because
    // its parent Turret is.
    EXPECT_FALSE(turret.transform().GetChild(0).gameObject().activeInHierarchy());
    EXPECT_TRUE(Near(root.transform().GetChild(2).localPosition(), {0, 1, 0}));
}

// Each Probe writes its callbacks to the journal, so the expected list fixes the whole order: a
// parent before its children, siblings in file order, and one component's Awake and OnEnable
// before the next component's Awake. The peer label printed by Awake shows that references and
// fields are already in place at that point. The "." in A's peer names the template's root, not A
// itself.
TEST_F(ContentTest, CreationCallbacksRunInHierarchyOrderOnceFieldsAndReferencesAreSet) {
    // The root's peer is its last child: bound before any Awake runs.
    dir.Write("prefabs/ship.json", R"({
        "components": [{"type": "Probe", "label": "root", "peer": "B"}],
        "children": [
            {"name": "A", "components": [{"type": "Probe", "label": "a", "peer": "."}],
             "children": [{"name": "A1", "components": [{"type": "Probe", "label": "a1"}]}]},
            {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]},
            {"name": "B", "components": [{"type": "Probe", "label": "b", "enabled": false},
                                         {"type": "Probe", "label": "b2"}]}
        ]
    })");
    GameObject& root = Spawn("prefabs/ship");

    // Off is absent because an inactive object gets no callbacks on creation. The disabled Probe b
    // still gets Awake but no OnEnable, while b2 on the same object gets both. B holds two Probes,
    // and the root's peer is the first of them.
    EXPECT_THAT(journal,
                ElementsAre("root:Awake(peer=b)", "root:OnEnable", "a:Awake(peer=root)", "a:OnEnable",
                            "a1:Awake", "a1:OnEnable", "b:Awake", "b2:Awake", "b2:OnEnable"));
    journal.clear();
    // The first activation delivers the Awake held back at creation, then OnEnable. The journal
    // was cleared so that only these two calls are compared.
    root.transform().Find("Off")->gameObject().SetActive(true);
    EXPECT_THAT(journal, ElementsAre("off:Awake", "off:OnEnable"));
}

TEST_F(ContentTest, InstantiateKeepsLocalTransformUnderParentOrPlacesTheRootAtAWorldPose) {
    dir.Write("prefabs/unit.json", R"({"transform": {"position": [1, 0, 0]}})");
    GameObject& holder = scene().CreateGameObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    const auto prefab = content().GetPrefab("prefabs/unit");

    GameObject& kept = content().Instantiate(prefab, &holder.transform());
    EXPECT_EQ(kept.transform().parent(), &holder.transform());
    // The template's position counts as local to the parent: 10 from the holder plus 1 from the
    // template gives 11.
    EXPECT_TRUE(Near(kept.transform().position(), {11, 0, 0}));

    const auto turn = engine::math::Euler({0, 90, 0});
    // This overload takes a world pose. The template's own position (1, 0, 0) is replaced and the
    // holder's offset of 10 is not added, so the root ends at exactly (0, 0, 5) although it is
    // still parented.
    GameObject& placed = content().Instantiate(prefab, {0, 0, 5}, turn, &holder.transform());
    EXPECT_EQ(placed.transform().parent(), &holder.transform());
    EXPECT_TRUE(Near(placed.transform().position(), {0, 0, 5}));
    EXPECT_LT(engine::math::Angle(placed.transform().rotation(), turn), 0.01f);

    // The template is parsed once and shared; every instance is a new tree.
    EXPECT_EQ(content().GetPrefab("prefabs/unit"), prefab);
    EXPECT_EQ(engine::PrefabPath(prefab), "prefabs/unit");
    EXPECT_EQ(holder.transform().childCount(), 2);
}

TEST_F(ContentTest, InstantiateAsReturnsTheRootComponent) {
    dir.Write("prefabs/marker.json", R"({"components": [{"type": "Marker", "mark": 4}]})");
    dir.Write("prefabs/plain.json", R"({"name": "Plain"})");
    EXPECT_EQ(content().InstantiateAs<Marker>(content().GetPrefab("prefabs/marker")).mark, 4);
    // Asks for the same component through Marked instead of the type named in the JSON, and uses
    // the overload that takes a pose.
    EXPECT_EQ(
        content()
            .InstantiateAs<Marked>(content().GetPrefab("prefabs/marker"), {1, 0, 0}, engine::math::Identity)
            .Mark(),
        4);
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must name the
    // template's file and the type that was asked for. FAIL covers the case where nothing is
    // thrown.
    try {
        content().InstantiateAs<Marker>(content().GetPrefab("prefabs/plain"));
        FAIL() << "expected an error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "content/prefabs/plain.json: the root has no Marker");
    }
}

TEST_F(ContentTest, NestedTemplatesOverrideAppendAndResolveReferencesInTheirOwnFrame) {
    dir.Write("prefabs/turret.json", R"({
        "name": "Turret",
        "transform": {"position": [0, 5, 0], "rotation": [0, 180, 0]},
        "components": [{"type": "Probe", "label": "turret", "peer": "Barrel"}],
        "children": [{"name": "Barrel", "components": [{"type": "Probe", "label": "barrel"}]}]
    })");
    // A variant: a template whose root is itself an instance of another template.
    dir.Write("prefabs/big_turret.json", R"({
        "prefab": "prefabs/turret", "name": "BigTurret", "transform": {"scale": [3, 3, 3]}
    })");
    dir.Write("prefabs/raft.json", R"({
        "components": [{"type": "Probe", "label": "raft", "peer": "Gun/Barrel"}],
        "children": [
            {"prefab": "prefabs/turret", "name": "Gun", "tag": "Player", "transform": {"position": [1, 0, 0]},
             "components": [{"type": "Probe", "label": "extra", "peer": "Gun"}],
             "children": [{"name": "Flag"}]},
            {"prefab": "prefabs/big_turret"}
        ]
    })");
    GameObject& raft = Spawn("prefabs/raft");
    // The name given where a template is placed wins over the template's own "Turret". The second
    // child gives none and keeps the variant's "BigTurret".
    EXPECT_THAT(ChildNames(raft), ElementsAre("Gun", "BigTurret"));

    GameObject& gun = raft.transform().GetChild(0).gameObject();
    EXPECT_EQ(gun.tag(), "Player");
    EXPECT_THAT(ChildNames(gun), ElementsAre("Barrel", "Flag"));  // children appended after the template's
    // The overridden position replaces the template's; its rotation stays.
    EXPECT_TRUE(Near(gun.transform().localPosition(), {1, 0, 0}));
    // The template's yaw of 180 degrees turns Forward to -Z. The raft overrides only the position,
    // so transform fields are merged one by one.
    EXPECT_TRUE(Near(gun.transform().localRotation() * engine::math::Forward, {0, 0, -1}));

    const auto probes = gun.GetComponents<Probe>();  // added after the template's
    // Fatal on failure, since the lines below index into the list.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->label, "turret");
    EXPECT_EQ(probes[0]->peer->label, "barrel");  // relative to the turret template's root
    EXPECT_EQ(probes[1]->label, "extra");
    // Gun carries two Probes, and a path to an object binds the first one, so "extra" points at
    // "turret" and not at itself.
    EXPECT_EQ(probes[1]->peer.get(), probes[0]);  // relative to the raft template's root
    // The path "Gun/Barrel" reaches an object that exists only inside the nested template, so
    // nested content must be built before the raft's references are bound.
    EXPECT_EQ(raft.GetComponent<Probe>()->peer->label, "barrel");

    GameObject& big = raft.transform().GetChild(1).gameObject();
    EXPECT_TRUE(Near(big.transform().localScale(), {3, 3, 3}));
    // The variant sets only a scale, so this position comes through two levels, from the turret
    // template.
    EXPECT_TRUE(Near(big.transform().localPosition(), {0, 5, 0}));
    EXPECT_EQ(big.GetComponent<Probe>()->peer->label, "barrel");
}

TEST_F(ContentTest, SceneBuildsItsRootsWithReferencesAcrossThemAndKeepsMarkedObjects) {
    dir.Write("prefabs/ship.json", R"({"components": [{"type": "Probe", "label": "ship"}]})");
    dir.Write("scenes/level.json", R"({"objects": [
        {"name": "Manager", "keepAcrossLoads": true,
         "components": [{"type": "Probe", "label": "manager", "peer": "World/Ship"},
                        {"type": "AllTypes", "probes": ["World/Ship", "Manager"], "object": "World"}]},
        {"name": "World", "children": [{"prefab": "prefabs/ship", "name": "Ship"}]},
        {"prefab": "prefabs/ship", "name": "Spare"}
    ]})");
    EXPECT_EQ(content().ScenePath(1), "scenes/level");
    content().BuildScene(content().ScenePath(1));

    // Manager's peer lies under another root that wakes later, so references are bound across the
    // whole scene before the first Awake. The two "ship" entries are World/Ship and then Spare, in
    // the order of the roots.
    EXPECT_THAT(journal, ElementsAre("manager:Awake(peer=ship)", "manager:OnEnable", "ship:Awake",
                                     "ship:OnEnable", "ship:Awake", "ship:OnEnable"));
    GameObject* manager = scene().Find("Manager");
    ASSERT_NE(manager, nullptr);
    const auto* all = manager->GetComponent<AllTypes>();
    ASSERT_EQ(all->probes.size(), 2u);
    EXPECT_EQ(all->probes[0].get(), scene().Find("World/Ship")->GetComponent<Probe>());
    EXPECT_EQ(all->probes[1].get(), manager->GetComponent<Probe>());
    // A field that refers to an object binds the object itself, here one without any components.
    EXPECT_EQ(all->object.get(), scene().Find("World"));
    EXPECT_NE(scene().Find("Spare"), nullptr);

    scene().ClearForLoad();
    // The same address as before the clear: the marked object survives and is not built anew.
    // World is already gone from lookups when the call returns.
    EXPECT_EQ(scene().Find("Manager"), manager);
    EXPECT_EQ(scene().Find("World"), nullptr);
}

TEST_F(ContentTest, SceneReferencesFollowThePathsSceneFindFollows) {
    // Two top-level objects named alike: a path is looked up the same way when a reference in the
    // file is bound and when the game asks the scene afterwards.
    dir.Write("scenes/level.json", R"({"objects": [
        {"name": "Twin", "components": [{"type": "Probe", "label": "first"}]},
        {"name": "Twin", "children": [{"name": "Inner", "components": [{"type": "Probe", "label": "inner"}]}]},
        {"name": "Holder", "components": [{"type": "AllTypes", "probes": ["Twin", "Twin/Inner"]}]}
    ]})");
    content().BuildScene("scenes/level");
    const auto* holder = scene().Find("Holder")->GetComponent<AllTypes>();
    ASSERT_EQ(holder->probes.size(), 2u);
    // A plain "Twin" binds the first object of that name.
    EXPECT_EQ(holder->probes[0]->label, "first");
    EXPECT_EQ(holder->probes[0].get(), scene().Find("Twin")->GetComponent<Probe>());
    // The first Twin has no child Inner, so the lookup must go on to the second Twin instead of
    // giving up at the first matching name.
    EXPECT_EQ(holder->probes[1]->label, "inner");
    EXPECT_EQ(holder->probes[1].get(), scene().Find("Twin/Inner")->GetComponent<Probe>());
}

}  // namespace
}  // namespace contenttest
