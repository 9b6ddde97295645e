#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/UI/Money.h"
#include "game/World/Node.h"
#include "game/World/Pickups.h"
#include "game/World/TriggerMotion.h"
#include "game/World/WaterBob.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/Errors.h"

namespace Kesto::World::testing {
namespace {

// Counts the raft contacts a pickup hears, latched or not: what the pickup would have paid for
// without its latch.
struct RaftContacts : engine::Behaviour {
    // Sits on the same object as the pickup, so both hear the same contacts and the two counts can
    // be compared.
    int count = 0;
    void OnTriggerEnter(engine::Collider& other) override { count += other.CompareTag("Raft") ? 1 : 0; }
};

class PickupsTest : public WorldFixture {
protected:
    engine::StandInHaptics& Haptics() { return engine.platform().standIn()->haptics(); }
    int Played(const std::string& type) {
        const auto& played = Haptics().played();
        return static_cast<int>(std::count(played.begin(), played.end(), type));
    }
    // Reads the stored amount, so a test that has paid nothing yet sees 0.
    int Money() { return engine.prefs().GetInt("Money", 0); }

    // An island of `rafts` tiles in a row along +x, named as the player's ship is, standing at
    // (x, 0, 0). Without a body: the tests sweep it by hand, one step a frame.
    Core::Ship& Island(const std::string& name, int rafts, float x) {
        Core::Ship& ship = BareShip(rafts);
        ship.gameObject().SetName(name);
        ship.transform().SetPosition({x, 0.0f, 0.0f});
        return ship;
    }
    // Moves the island 0.1 units along +x per frame for `distance` units.
    void Sweep(Core::Ship& ship, float distance) {
        // Short steps with a frame after each let the physics notice each raft as it arrives; one
        // long jump could carry a raft past a pickup without contact.
        for (float moved = 0.0f; moved < distance; moved += 0.1f) {
            ship.transform().Translate({0.1f, 0.0f, 0.0f});
            Frames(1);
        }
    }
};

// --- placement nodes ---

TEST_F(PickupsTest, ANodeHoldsTheFirstObjectPlacedAndTellsItWhereItStands) {
    // Shared because the node gives the object placed on it a link back to itself, and that link
    // must not keep the node alive.
    auto node = std::make_shared<Node>(engine::Vector3(6.0f, 0.0f, -4.0f), 3, 2);
    EXPECT_TRUE(node->IsEmpty());
    node->SetObject(nullptr);
    EXPECT_TRUE(node->IsEmpty()) << "freeing a free node leaves it free";

    engine::GameObject& chest = Spawn("prefabs/world/chest", 0.0f, 0.0f);
    engine::GameObject& barrel = Spawn("prefabs/world/barrel", 1.0f, 1.0f);
    // Placing does three things: the node remembers the object, moves it to its own position and
    // tells it which node it stands on.
    node->SetObject(&chest);
    node->SetObject(&barrel);
    EXPECT_EQ(node->NodeObject(), &chest) << "an occupied node ignores the second object";
    EXPECT_EQ(chest.transform().position(), node->Position());
    EXPECT_EQ(barrel.transform().position(), engine::Vector3(1.0f, 0.0f, 1.0f)) << "the caller keeps it";
    EXPECT_EQ(chest.GetComponent<INodeable>()->MyNode(), node.get());
    EXPECT_EQ(barrel.GetComponent<INodeable>()->MyNode(), nullptr);
    EXPECT_EQ(node->x, 3);
    EXPECT_EQ(node->y, 2);

    node->SetObject(nullptr);
    EXPECT_TRUE(node->IsEmpty());
    node->SetObject(&barrel);
    EXPECT_EQ(node->NodeObject(), &barrel) << "a freed node takes the next object";

    // Nobody frees the node here; it has to notice by itself that its object is gone.
    engine.scene().Destroy(barrel);
    Frames(1);
    EXPECT_TRUE(node->IsEmpty()) << "a destroyed object counts as gone";
}

TEST_F(PickupsTest, SetIslandPlacesALooseRaftOnlyOnAFreeNode) {
    auto node = std::make_shared<Node>(engine::Vector3(4.0f, 0.0f, 4.0f), 0, 0);
    // The return value tells the caller the outcome: the raft itself when placed, null when there
    // was none or the node was taken.
    EXPECT_EQ(node->SetIsland(nullptr), nullptr);
    EXPECT_TRUE(node->IsEmpty());

    Core::Raft& raft = SpawnRaft(-10.0f, 0.0f);
    EXPECT_EQ(node->SetIsland(&raft), &raft);
    EXPECT_EQ(raft.WorldPosition(), node->Position());
    EXPECT_EQ(node->NodeObject(), &raft.gameObject());
    EXPECT_EQ(raft.GetComponent<NodeableToObject>()->MyNode(), node.get()) << "loose rafts know their node";

    Core::Raft& other = SpawnRaft(-20.0f, 0.0f);
    EXPECT_EQ(node->SetIsland(&other), nullptr);
    EXPECT_EQ(other.WorldPosition(), engine::Vector3(-20.0f, 0.0f, 0.0f)) << "left where it was";
    EXPECT_EQ(other.GetComponent<NodeableToObject>()->MyNode(), nullptr);
}

TEST_F(PickupsTest, AnObjectOutlivingItsLatticeForgetsTheNode) {
    Core::Raft& raft = SpawnRaft(0.0f, 0.0f);
    auto node = std::make_shared<Node>(engine::Vector3(2.0f, 0.0f, 2.0f), 1, 1);
    node->SetIsland(&raft);
    // This was the node's last owner, so the raft's link has to read null from here on instead of
    // dangling.
    node.reset();  // the stage's lattice is thrown away, the raft floats on
    EXPECT_EQ(raft.GetComponent<NodeableToObject>()->MyNode(), nullptr);
}

TEST_F(PickupsTest, ANodeMustBeSharedToTellAnObjectWhereItStands) {
    // A node on the stack has no shared owner from which to make the link, so placing an object
    // throws, and the message names the way to create one.
    Node node(engine::Vector3(0.0f), 0, 0);
    EXPECT_THAT([&] { node.SetObject(&Spawn("prefabs/world/chest", 0.0f, 0.0f)); },
                support::ThrowsError("std::make_shared"));
}

// --- touching ---

// An island sweeping its three rafts over a chest touches it three times in its last
// two seconds, and it pays once.
TEST_F(PickupsTest, AChestPaysOnceForAWholeIslandSweepingOverIt) {
    auto node = std::make_shared<Node>(engine::Vector3(2.0f, 0.0f, 0.0f), 0, 0);
    engine::GameObject& chest = Spawn("prefabs/world/chest", 2.0f, 0.0f);
    node->SetObject(&chest);
    auto& debris = *chest.GetComponent<MoneyDebris>();
    auto& contacts = chest.AddComponent<RaftContacts>();
    int raised = 0;
    debris.OnDeactivate.Add([&] { ++raised; });
    int refreshed = 0;
    // This event is static and outlives the test, while the handler refers to a local counter, so
    // it is removed again at the end.
    const auto refresh = UI::Money::OnMoneyChanged.Add([&] { ++refreshed; });
    // A starting sum that is not zero shows that the payment is added, not written over: 10 + 25 =
    // 35.
    engine.prefs().SetInt("Money", 10);
    // The ship's origin travels from -6 to about 3, past the chest at 2, and its tiles lie from
    // the origin forward, so even the rearmost one crosses.
    Core::Ship& island = Island("Player", 3, -6.0f);
    Frames(1);

    Sweep(island, 9.0f);  // every raft crosses the chest, all within 1.5 s

    // Without this the single payment would prove little: it shows that the latch had three
    // contacts to deal with.
    EXPECT_EQ(contacts.count, 3) << "each raft touched it";
    EXPECT_EQ(Money(), 35) << "paid its count of 25 once";
    EXPECT_EQ(refreshed, 1) << "the money display was told once";
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Played("LightImpact"), 1);
    EXPECT_EQ(chest.GetComponent<engine::Animator>()->TriggerCount("Enter"), 1);
    EXPECT_TRUE(debris.isDeactivated());
    EXPECT_TRUE(node->IsEmpty()) << "the node is freed at the touch";
    UI::Money::OnMoneyChanged.Remove(refresh);
}

TEST_F(PickupsTest, ABarrelGoesOffOnceAndIsGoneTwoSecondsAfterTheTouch) {
    engine::GameObject& barrel = Spawn("prefabs/world/barrel", 0.0f, 0.0f);
    // Turns false once the object is destroyed, where a plain reference would dangle.
    engine::Ref<engine::GameObject> alive(&barrel);
    auto* explosion = barrel.transform().Find("Explosion");
    ASSERT_NE(explosion, nullptr);
    EXPECT_FALSE(explosion->gameObject().activeSelf());
    Core::Ship& island = Island("Player", 3, -6.0f);
    Frames(1);

    int frames = 0;
    // Creeps forward one step at a time and stops at the touch, so the two seconds are timed from
    // there. The limit of 100 passes, about 10 units, keeps a missed contact from looping forever.
    while (!barrel.GetComponent<Explosive>()->isDeactivated() && frames++ < 100) {
        Sweep(island, 0.1f);
    }
    ASSERT_TRUE(barrel.GetComponent<Explosive>()->isDeactivated());
    EXPECT_EQ(Played("Failure"), 1);
    // The animator needs a frame to act on the touch before the blast object is on.
    Frames(1);
    EXPECT_TRUE(explosion->gameObject().activeSelf()) << "its Enter animation sets the blast off";

    // About 40 frames, well under two seconds at 60 a second, so the barrel must still exist
    // afterwards.
    Sweep(island, 4.0f);  // the other rafts pass over it: nothing more
    EXPECT_EQ(Played("Failure"), 1);
    EXPECT_TRUE(alive) << "still there before its two seconds are up";
    Seconds(2.0);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Money(), 0);
}

// Only a raft of the player's ship sets a pickup off: a raft collider (tag "Raft") whose parent is
// the object named "Player".
TEST_F(PickupsTest, OnlyARaftOfThePlayersShipSetsAPickupOff) {
    struct Case {
        const char* what;
        const char* owner;  // the island's name; empty: a loose raft
        bool untagRafts;
        bool paid;
    };
    // The enemy's raft has the tag but the wrong parent, the loose one has the tag and no parent,
    // and the last has the right parent without the tag.
    const Case cases[] = {
        {"the player's raft", "Player", false, true},
        {"an enemy ship's raft", "Enemy", false, false},
        {"a loose raft", "", false, false},
        {"something of the player's ship that is not a raft", "Player", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wiping the stored money lets each case compare with a plain 25 or 0.
        engine.prefs().DeleteAll();
        Haptics().ClearPlayed();
        engine::GameObject& chest = Spawn("prefabs/world/chest", 0.0f, 20.0f);
        engine::Ref<engine::GameObject> alive(&chest);
        if (std::string(c.owner).empty()) {
            Core::Raft& raft = SpawnRaft(0.0f, 18.0f);
            // The raft spends a frame 2 units short of the chest, so the move onto it counts as a
            // fresh contact.
            Frames(1);
            raft.transform().SetPosition({0.0f, 0.0f, 20.0f});
        } else {
            Core::Ship& island = Island(c.owner, 1, 0.0f);
            island.transform().SetPosition({0.0f, 0.0f, 18.0f});
            if (c.untagRafts) {
                // The raft keeps its parent and collider and loses just the tag, so this case
                // tests the tag alone.
                island.Rafts.front()->gameObject().SetTag("Untagged");
            }
            Frames(1);
            island.transform().SetPosition({0.0f, 0.0f, 20.0f});
        }
        Frames(2);
        EXPECT_EQ(Money(), c.paid ? 25 : 0);
        EXPECT_EQ(Played("LightImpact"), c.paid ? 1 : 0);
        EXPECT_EQ(chest.GetComponent<MoneyDebris>()->isDeactivated(), c.paid);
        // Longer than the two seconds a touched pickup remains, so a paid chest is gone and an
        // unpaid one must still be there.
        Seconds(2.5);
        EXPECT_EQ(static_cast<bool>(alive), !c.paid) << "what was not touched by the player stays afloat";
        // The cases share one spot, so ships, loose rafts and an unpaid chest are cleared away
        // before the next. A paid chest has already gone, hence the check on alive.
        for (auto* ship : engine.scene().FindObjectsOfType<Core::Ship>()) {
            engine.scene().Destroy(ship->gameObject());
        }
        for (auto* raft : engine.scene().FindObjectsOfType<Core::Raft>()) {
            engine.scene().Destroy(raft->gameObject());
        }
        if (alive) {
            engine.scene().Destroy(*alive);
        }
        Frames(1);
    }
}

TEST_F(PickupsTest, TheHapticsSwitchAndTheDeviceDecideHowAPickupIsFelt) {
    struct Case {
        const char* what;
        int vibro;  // stored "Vibro"
        bool supported;
        std::vector<std::string> played;
    };
    // The chest is touched first and the barrel second, which fixes the order of the expected
    // names. A stored 0 means on; 1 and 2 both mean off.
    const Case cases[] = {
        {"haptics on", 0, true, {"LightImpact", "Failure"}},
        {"haptics switched off", 1, true, {}},
        {"any other stored value is off too", 2, true, {}},
        {"a device without typed haptics vibrates", 0, false, {"Vibrate", "Vibrate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.prefs().SetInt("Vibro", c.vibro);
        Haptics().SetSupported(c.supported);
        Haptics().ClearPlayed();
        // The pointer difference is the case's index, so the cases run at z 0, 10, 20 and 30,
        // clear of what earlier ones left behind.
        const float z = 10.0f * static_cast<float>(&c - cases);
        Spawn("prefabs/world/chest", 0.0f, z);
        Spawn("prefabs/world/barrel", 2.0f, z);
        Core::Ship& island = Island("Player", 2, -3.0f);
        island.transform().SetPosition({-3.0f, 0.0f, z});
        Frames(1);
        // The origin goes from -3 to about 1, past the chest at 0, while the tile ahead of it
        // reaches the barrel at 2.
        Sweep(island, 4.0f);
        EXPECT_EQ(Haptics().played(), c.played);
    }
    // The money is not reset between the cases: 4 chests of 25 make 100.
    EXPECT_EQ(Money(), 100) << "the chests pay whatever the haptics";
}

// --- presentation ---

TEST_F(PickupsTest, CollectedMoneyShowsOneGainPopUpOverTheChest) {
    auto& cameraObject = engine.scene().CreateGameObject("Main Camera");
    cameraObject.transform().SetPosition({0.0f, 30.0f, -25.0f});
    cameraObject.transform().SetRotation(engine::math::Euler({50.0f, 0.0f, 0.0f}));
    cameraObject.AddComponent<engine::Camera>();
    Spawn("prefabs/ui/popups", 0.0f, 0.0f);
    Spawn("prefabs/world/chest", 0.0f, 0.0f);
    Island("Player", 1, -3.0f);
    Frames(1);
    // The count is static, so it is checked to be zero before the touch.
    ASSERT_EQ(PopUps::IGPopUps::InFlight(), 0);
    // Set straight onto the chest after a frame away from it, which makes the contact happen once.
    // The few frames after it are short enough that the pop-up is still on its way.
    engine.scene().FindObjectOfType<Core::Ship>()->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Frames(4);
    EXPECT_EQ(Money(), 25);
    EXPECT_EQ(PopUps::IGPopUps::InFlight(), 1) << "one pop-up for one payment, however many rafts touch";
    Seconds(3.0);
    EXPECT_EQ(PopUps::IGPopUps::InFlight(), 0) << "it lands";
}

TEST_F(PickupsTest, WithoutPopUpsInTheSceneMoneyStillPays) {
    Spawn("prefabs/world/chest", 0.0f, 0.0f);
    Island("Player", 1, -3.0f);
    Frames(1);
    // The same collection as above without the pop-up template, so the payment must not depend on
    // it.
    engine.scene().FindObjectOfType<Core::Ship>()->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(Money(), 25);
    EXPECT_EQ(PopUps::IGPopUps::InFlight(), 0);
}

// --- bobbing ---

TEST_F(PickupsTest, FloatingThingsBobWithinTheirHeightOutOfStep) {
    engine::GameObject& a = Spawn("prefabs/world/chest", 0.0f, 0.0f);
    engine::GameObject& b = Spawn("prefabs/world/chest", 3.0f, 0.0f);
    const WaterBob& bobA = *a.GetComponent<WaterBob>();
    const WaterBob& bobB = *b.GetComponent<WaterBob>();
    // With equal height and period, the offset is the one thing left that can put the two out of
    // step.
    ASSERT_EQ(bobA.height(), bobB.height());
    ASSERT_EQ(bobA.period(), bobB.period());
    ASSERT_GT(bobA.height(), 0.0f);
    for (const WaterBob* bob : {&bobA, &bobB}) {
        EXPECT_GE(bob->offset(), -1.0f);
        EXPECT_LE(bob->offset(), 1.0f);
    }
    ASSERT_NE(bobA.offset(), bobB.offset());

    float highest = -1.0f;
    float lowest = 1.0f;
    int apart = 0;
    // About ten seconds at 60 frames a second, enough to see both ends of the movement.
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        const float ya = a.transform().position().y;
        const float yb = b.transform().position().y;
        EXPECT_LE(std::abs(ya), bobA.height() + 1e-5f) << "frame " << frame;
        // The height comes from the current time alone and is not added up frame by frame, so it
        // must match the formula exactly.
        EXPECT_EQ(a.transform().position(), bobA.PositionAt(engine.time().time));
        EXPECT_EQ(a.transform().position().x, 0.0f) << "only up and down";
        highest = std::max(highest, ya);
        lowest = std::min(lowest, ya);
        // Counts the frames in which the two differ visibly; more than half of the 600 are
        // required, since their paths cross now and then.
        apart += std::abs(ya - yb) > 0.01f ? 1 : 0;
    }
    EXPECT_GT(highest, 0.9f * bobA.height()) << "it does bob the whole height";
    EXPECT_LT(lowest, -0.9f * bobA.height());
    EXPECT_GT(apart, 300) << "two of a kind side by side move out of step";
}

TEST_F(PickupsTest, ABobFollowsItsFormulaFromWhereItWasMade) {
    engine::GameObject& barrel = Spawn("prefabs/world/barrel", 5.0f, -2.0f);
    const WaterBob& bob = *barrel.GetComponent<WaterBob>();
    EXPECT_EQ(bob.initialPosition(), engine::Vector3(5.0f, 0.0f, -2.0f));
    for (const double t : {0.0, 0.4, 1.3, 7.25}) {
        // The period multiplies the time, so a larger value bobs faster: a full cycle takes 2 pi /
        // period seconds, about 3.14 for a period of 2. The sum is made in double and then cut to
        // float, which keeps the result close enough for the float comparison.
        const float expected = -std::sin(static_cast<float>(t + bob.offset()) * bob.period()) * bob.height();
        const engine::Vector3 at = bob.PositionAt(t);
        EXPECT_FLOAT_EQ(at.y, expected) << "t " << t;
        EXPECT_EQ(at.x, 5.0f);
        EXPECT_EQ(at.z, -2.0f);
    }
}

}  // namespace
}  // namespace Kesto::World::testing
