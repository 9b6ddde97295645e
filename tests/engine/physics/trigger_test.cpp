#include <functional>
#include <map>
#include <stdexcept>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine {
namespace {

using physics_test::PhysicsFixture;
using Journal = std::vector<std::string>;
// Actions run just before the numbered step.
using Script = std::map<int, std::function<void()>>;

// Runs a callback when its object hears a contact.
class OnEnter : public Behaviour {
public:
    explicit OnEnter(std::function<void(Collider&)> call) : _call(std::move(call)) {}
    void OnTriggerEnter(Collider& other) override { _call(other); }

private:
    std::function<void(Collider&)> _call;
};

struct Scenario {
    const char* name;
    int steps;
    std::function<void(PhysicsFixture&, Script&)> build;
    Journal expected;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class TriggerScenarioTest : public PhysicsFixture, public ::testing::WithParamInterface<Scenario> {};

TEST_P(TriggerScenarioTest, ReportsExactlyTheContactsThatBegin) {
    Script script;
    GetParam().build(*this, script);
    for (int k = 1; k <= GetParam().steps; ++k) {
        if (const auto it = script.find(k); it != script.end()) {
            it->second();
        }
        Step();
    }
    EXPECT_EQ(journal, GetParam().expected);
}

// Two unit boxes: a trigger "T" at the origin and a solid "A" parked far away; the scripts move A
// in and out and switch it off and on.
void TriggerAndVisitor(PhysicsFixture& f, GameObject*& a) {
    f.Logged(f.Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
    a = &f.Logged(f.Box("A", {5.0f, 0.0f, 0.0f}));
}
void Place(GameObject* go, float x) {
    go->transform().SetPosition({x, 0.0f, 0.0f});
}

// A kinematic ship at rest at the origin with a solid arm at `arm` (its local position) and a
// solid mast far ahead at z = 6.
GameObject& StillShipWithArm(PhysicsFixture& f, const Vector3& arm) {
    GameObject& ship = f.Object("Ship", {0.0f, 0.0f, 0.0f});
    f.Body(ship, true);
    GameObject& a = f.Logged(f.Box("Arm", arm, Vector3(1.0f), false, &ship.transform()));
    f.Box("Mast", {0.0f, 0.0f, 6.0f}, Vector3(1.0f), false, &ship.transform());
    return a;
}

const Scenario kScenarios[] = {
    {"OneShipMeetsTwoShipsInOneStep",
     2,
     [](PhysicsFixture& f, Script&) {
         // The raft's one trigger side touches a tile of each of the other two ships in the same
         // contact pass, each ship in its own frame.
         GameObject& raft = f.Object("Raft", {0.0f, 0.0f, 0.0f});
         f.Body(raft, true);
         f.Logged(f.Box("Side", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true, &raft.transform()));
         for (const float x : {-5.0f, 5.0f}) {
             GameObject& ship = f.Object(x < 0.0f ? "Left" : "Right", {x, 0.0f, 0.0f});
             f.Body(ship, true);
             f.Box(x < 0.0f ? "LeftTile" : "RightTile", {0.16f * x, 0.0f, 0.0f}, Vector3(1.0f), false,
                   &ship.transform());
             f.Box("Far", {x, 0.0f, 3.0f}, Vector3(1.0f), false, &ship.transform());
         }
     },
     {"1 Side<-LeftTile", "1 Side<-RightTile"}},
    {"EntersOnceWhileOverlapping",
     6,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         TriggerAndVisitor(f, a);
         s[2] = [] { Place(a, 0.5f); };
         s[4] = [] { Place(a, 0.6f); };  // moving inside does not begin anything
     },
     {"2 T<-A", "2 A<-T"}},
    {"EntersAgainAfterSeparating",
     7,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         TriggerAndVisitor(f, a);
         s[2] = [] { Place(a, 0.5f); };
         s[4] = [] { Place(a, 5.0f); };
         s[6] = [] { Place(a, -0.5f); };
     },
     {"2 T<-A", "2 A<-T", "6 T<-A", "6 A<-T"}},
    {"DisabledCollider",
     9,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         TriggerAndVisitor(f, a);
         s[1] = [] { a->GetComponent<Collider>()->SetEnabled(false); };
         s[2] = [] { Place(a, 0.5f); };  // overlaps, but switched off
         s[4] = [] { a->GetComponent<Collider>()->SetEnabled(true); };
         s[6] = [] { a->GetComponent<Collider>()->SetEnabled(false); };  // ends the contact
         s[8] = [] { a->GetComponent<Collider>()->SetEnabled(true); };
     },
     {"4 T<-A", "4 A<-T", "8 T<-A", "8 A<-T"}},
    {"InactiveObject",
     9,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         TriggerAndVisitor(f, a);
         s[1] = [] { a->SetActive(false); };
         s[2] = [] { Place(a, 0.5f); };
         s[4] = [] { a->SetActive(true); };
         s[6] = [] { a->SetActive(false); };
         s[8] = [] { a->SetActive(true); };
     },
     {"4 T<-A", "4 A<-T", "8 T<-A", "8 A<-T"}},
    {"TriggerMovedByItsTransform",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* t;
         t = &f.Logged(f.Box("T", {5.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
         f.Logged(f.Box("Wall", {0.0f, 0.0f, 0.0f}));
         s[3] = [] { Place(t, 0.7f); };
     },
     {"3 T<-Wall", "3 Wall<-T"}},
    {"ChildColliderOfMovingBody",
     40,
     [](PhysicsFixture& f, Script&) {
         // The ship moves 0.1 per step; its hull (1 ahead) reaches the trigger's face at step 31.
         GameObject& ship = f.Object("Ship", {-3.05f, 0.0f, 0.0f});
         f.Body(ship, true, {5.0f, 0.0f, 0.0f});
         GameObject& hull = f.Logged(f.Object("Hull", {0.0f, 0.0f, 0.0f}, &ship.transform()));
         hull.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
         f.AddBox(hull);
         f.Logged(f.Box("T", {2.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
     },
     {"31 Hull<-T", "31 T<-Hull"}},
    {"ChildColliderOfDynamicBody",
     40,
     [](PhysicsFixture& f, Script&) {
         // The same with a dynamic body: the trigger does not slow it, so the timing is the same.
         GameObject& ship = f.Object("Ship", {-3.05f, 0.0f, 0.0f});
         f.Body(ship, false, {5.0f, 0.0f, 0.0f});
         GameObject& hull = f.Logged(f.Object("Hull", {1.0f, 0.0f, 0.0f}, &ship.transform()));
         hull.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
         f.AddBox(hull);
         f.Logged(f.Box("T", {2.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
     },
     {"31 Hull<-T", "31 T<-Hull"}},
    {"ChildMovedWithinItsBody",
     12,
     [](PhysicsFixture& f, Script& s) {
         // The ship keeps moving while game code swings its arm out sideways into a buoy.
         static GameObject* arm;
         GameObject& ship = f.Object("Ship", {0.0f, 0.0f, 0.0f});
         f.Body(ship, true, {5.0f, 0.0f, 0.0f});
         arm = &f.Logged(f.Box("Arm", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), false, &ship.transform()));
         f.Logged(f.Box("Buoy", {1.05f, 0.0f, 3.0f}, Vector3(1.0f), true));
         s[10] = [] { arm->transform().SetLocalPosition({0.0f, 0.0f, 3.0f}); };
     },
     {"10 Arm<-Buoy", "10 Buoy<-Arm"}},
    // A ship lying still keeps the answers of its pairs from step to step; each change on board
    // must still be seen. Its mast, beyond the buoy, keeps the ship's bounds over the buoy, so the
    // broadphase holds the pair from the start; then the arm or the buoy changes.
    {"ChildMovedOnAStillBody",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* arm;
         arm = &StillShipWithArm(f, {0.0f, 0.0f, 0.0f});
         f.Logged(f.Box("Buoy", {0.0f, 0.0f, 3.0f}, Vector3(1.0f), true));
         s[3] = [] { arm->transform().SetLocalPosition({0.0f, 0.0f, 2.5f}); };
     },
     {"3 Arm<-Buoy", "3 Buoy<-Arm"}},
    {"ChildGrownOnAStillBody",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* arm;
         arm = &StillShipWithArm(f, {0.0f, 0.0f, 0.0f});
         f.Logged(f.Box("Buoy", {0.0f, 0.0f, 3.0f}, Vector3(1.0f), true));
         s[3] = [] { arm->GetComponent<BoxCollider>()->SetSize({1.0f, 1.0f, 5.5f}); };
     },
     {"3 Arm<-Buoy", "3 Buoy<-Arm"}},
    {"ChildMovedBetweenTwoStillBodies",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* arm;
         arm = &StillShipWithArm(f, {0.0f, 0.0f, 0.0f});
         GameObject& other = f.Object("Other", {0.0f, 0.0f, 3.0f});
         f.Body(other, true);
         f.Logged(f.Box("Side", {0.0f, 0.0f, 3.0f}, Vector3(1.0f), true, &other.transform()));
         s[3] = [] { arm->transform().SetLocalPosition({0.0f, 0.0f, 2.5f}); };
     },
     {"3 Arm<-Side", "3 Side<-Arm"}},
    {"StaticGrownBesideAStillBody",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* buoy;
         StillShipWithArm(f, {0.0f, 0.0f, 0.0f});
         buoy = &f.Logged(f.Box("Buoy", {0.0f, 0.0f, 2.5f}, Vector3(1.0f), true));
         s[3] = [] { buoy->GetComponent<BoxCollider>()->SetSize({1.0f, 1.0f, 4.5f}); };  // to the arm
     },
     {"3 Arm<-Buoy", "3 Buoy<-Arm"}},
    // Colliders deeper in the ship move with the parts that carry them: the deck here carries the
    // arm, and game code moves the deck, or hands the arm to another deck and drops the old one.
    {"ColliderCarriedByAMovedPartOfAStillBody",
     5,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* deck;
         GameObject& ship = f.Object("Ship", {0.0f, 0.0f, 0.0f});
         f.Body(ship, true);
         deck = &f.Object("Deck", {0.0f, 0.0f, 0.0f}, &ship.transform());
         f.Logged(f.Box("Arm", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), false, &deck->transform()));
         f.Box("Mast", {0.0f, 0.0f, 6.0f}, Vector3(1.0f), false, &ship.transform());
         f.Logged(f.Box("Buoy", {0.0f, 0.0f, 3.0f}, Vector3(1.0f), true));
         s[3] = [] { deck->transform().SetLocalPosition({0.0f, 0.0f, 2.5f}); };
     },
     {"3 Arm<-Buoy", "3 Buoy<-Arm"}},
    {"ColliderHandedToAnotherPartOfAStillBody",
     6,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* arm;
         static GameObject* fore;
         static GameObject* aft;
         GameObject& ship = f.Object("Ship", {0.0f, 0.0f, 0.0f});
         f.Body(ship, true);
         aft = &f.Object("Aft", {0.0f, 0.0f, 0.0f}, &ship.transform());
         fore = &f.Object("Fore", {0.0f, 0.0f, 0.0f}, &ship.transform());
         arm = &f.Logged(f.Box("Arm", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), false, &aft->transform()));
         f.Box("Mast", {0.0f, 0.0f, 6.0f}, Vector3(1.0f), false, &ship.transform());
         f.Logged(f.Box("Buoy", {0.0f, 0.0f, 3.0f}, Vector3(1.0f), true));
         Scene* scene = &f.engine.scene();
         s[2] = [scene] {
             arm->transform().SetParent(&fore->transform());
             scene->Destroy(*aft);
             scene->RunDestruction();
         };
         s[4] = [] { fore->transform().SetLocalPosition({0.0f, 0.0f, 2.5f}); };
     },
     {"4 Arm<-Buoy", "4 Buoy<-Arm"}},
    // Two static colliders close enough for the broadphase to pair them: nudging one decides.
    {"StaticsNudgedApartAndTogether",
     7,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         f.Logged(f.Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
         a = &f.Logged(f.Box("A", {1.05f, 0.0f, 0.0f}));
         s[2] = [] { Place(a, 0.95f); };
         s[4] = [] { Place(a, 1.02f); };
         s[6] = [] { Place(a, 0.98f); };
     },
     {"2 T<-A", "2 A<-T", "6 T<-A", "6 A<-T"}},
    {"TwoTriggers",
     4,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* b;
         f.Logged(f.Box("T1", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
         b = &f.Logged(f.Box("T2", {0.0f, 0.0f, 4.0f}, Vector3(1.0f), true));
         s[2] = [] { b->transform().SetPosition({0.0f, 0.0f, 0.9f}); };
     },
     {"2 T1<-T2", "2 T2<-T1"}},
    {"BodyTriggerAgainstStaticCollider",
     30,
     [](PhysicsFixture& f, Script&) {
         // A side trigger 0.3 wide on a ship moving along +z meets a static solid box.
         GameObject& ship = f.Object("Ship", {0.0f, 0.0f, 0.0f});
         f.Body(ship, true, {0.0f, 0.0f, 5.0f});
         GameObject& side = f.Logged(f.Object("Side", {0.0f, 0.0f, 1.0f}, &ship.transform()));
         f.AddBox(side, {1.6f, 0.5f, 0.3f}, true);
         f.Logged(f.Box("Rock", {0.5f, 0.0f, 2.57f}, Vector3(1.0f)));
         // The side's front face (z = 1.15 + 0.1 k) passes the rock's back face (2.07) at k = 10.
     },
     {"10 Side<-Rock", "10 Rock<-Side"}},
    {"RaftJoiningAShip",
     30,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* ship;
         static GameObject* raft;
         ship = &f.Object("Ship", {-10.0f, 0.0f, 0.0f});
         f.Body(*ship, true, {5.0f, 0.0f, 0.0f});
         // The ship's side trigger touches the loose raft in the first step ...
         GameObject& side = f.Logged(f.Object("Side", {0.0f, 0.0f, 0.0f}, &ship->transform()));
         side.transform().SetLocalPosition({10.5f, 0.0f, 0.9f});
         f.AddBox(side, Vector3(1.0f), true);
         raft = &f.Logged(f.Box("Raft", {0.0f, 0.0f, 0.0f}));
         // Off to the side of the side trigger's path, on the raft's.
         f.Logged(f.Box("Buoy", {3.05f, 0.0f, -0.5f}, Vector3(1.0f), true));
         // ... then the raft joins: it rides with the ship (from 0 at 0.1 a step) and its contact
         // with the ship's own side ends without a new report. It reaches the buoy at step 22.
         s[2] = [] { raft->transform().SetParent(&ship->transform()); };
     },
     {"1 Side<-Raft", "1 Raft<-Side", "22 Raft<-Buoy", "22 Buoy<-Raft"}},
    {"ColliderDestroyedDuringDispatch",
     3,
     [](PhysicsFixture& f, Script& s) {
         // A and B arrive in the same step; A's handler destroys B at once, so the contact of B,
         // next in order, is skipped on both sides.
         static GameObject* a;
         static GameObject* b;
         f.Logged(f.Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
         a = &f.Logged(f.Box("A", {5.0f, 0.0f, 0.0f}));
         b = &f.Logged(f.Box("B", {-5.0f, 0.0f, 0.0f}));
         Scene* scene = &f.engine.scene();
         a->AddComponent<OnEnter>([scene](Collider&) {
             scene->Destroy(*b);
             scene->RunDestruction();  // destruction now, as a scene load would do it
         });
         s[2] = [] {
             Place(a, 0.5f);
             Place(b, -0.5f);
         };
     },
     {"2 T<-A", "2 A<-T"}},
    {"ColliderDeactivatedDuringDispatch",
     3,
     [](PhysicsFixture& f, Script& s) {
         static GameObject* a;
         static GameObject* b;
         f.Logged(f.Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
         a = &f.Logged(f.Box("A", {5.0f, 0.0f, 0.0f}));
         b = &f.Logged(f.Box("B", {-5.0f, 0.0f, 0.0f}));
         a->AddComponent<OnEnter>([](Collider&) { b->SetActive(false); });
         s[2] = [] {
             Place(a, 0.5f);
             Place(b, -0.5f);
         };
     },
     {"2 T<-A", "2 A<-T"}},
};

INSTANTIATE_TEST_SUITE_P(Contacts, TriggerScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& p) {
                             return std::string(p.param.name);
                         });

class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, EveryBehaviourOfTheObjectHearsUnderTheErrorGuard) {
    LogCapture log;
    GameObject& t = Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true);
    t.AddComponent<OnEnter>([](Collider&) { throw Error("side failed"); });
    Logged(t);
    // A disabled behaviour still hears contacts while its object is active.
    t.AddComponent<physics_test::ContactLog>(journal, step).SetEnabled(false);
    GameObject& a = Logged(Box("A", {0.5f, 0.0f, 0.0f}));
    a.AddComponent<OnEnter>([](Collider&) { throw std::runtime_error("raft failed"); });
    Step();
    EXPECT_EQ(journal, (Journal{"1 T<-A", "1 T<-A", "1 A<-T"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "side failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "raft failed"));
}

TEST_F(TriggerTest, SimultaneousContactsComeInTheOrderCollidersWereEnabled) {
    Logged(Box("C", {0.0f, 0.0f, 0.3f}, Vector3(1.0f), true));
    Logged(Box("A", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
    Logged(Box("B", {0.0f, 0.0f, -0.3f}, Vector3(1.0f), true));
    Step();
    EXPECT_EQ(journal, (Journal{"1 C<-A", "1 A<-C", "1 C<-B", "1 B<-C", "1 A<-B", "1 B<-A"}));
}

TEST_F(TriggerTest, IgnoredLayersNeverTouch) {
    GameObject& t = Logged(Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
    GameObject& a = Logged(Box("A", {0.5f, 0.0f, 0.0f}));
    engine.layers().SetName(8, "Sides");
    engine.layers().SetName(9, "Loose");
    t.SetLayer(engine.layers().NameToLayer("Sides"));
    a.SetLayer(engine.layers().NameToLayer("Loose"));
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Step(2);
    EXPECT_TRUE(journal.empty());
    Physics::IgnoreLayerCollision(8, 9, false);
    Step();
    EXPECT_EQ(journal, (Journal{"3 T<-A", "3 A<-T"}));
}

TEST_F(TriggerTest, ALayerChangeTakesEffectAtTheNextStep) {
    engine.layers().SetName(8, "Sides");
    engine.layers().SetName(9, "Loose");
    Physics::IgnoreLayerCollision(8, 9);
    GameObject& t = Logged(Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
    t.SetLayer(8);
    GameObject& a = Logged(Box("A", {0.5f, 0.0f, 0.0f}));
    // A trigger on a ship, over a solid box.
    GameObject& ship = Object("Ship", {0.0f, 0.0f, 10.0f});
    Body(ship, true);
    GameObject& side = Logged(Box("Side", {0.0f, 0.0f, 10.0f}, Vector3(1.0f), true, &ship.transform()));
    Logged(Box("Rock", {0.0f, 0.0f, 10.5f})).SetLayer(9);
    Step();
    EXPECT_EQ(journal, (Journal{"1 T<-A", "1 A<-T", "1 Side<-Rock", "1 Rock<-Side"}));
    journal.clear();
    a.SetLayer(9);
    side.SetLayer(8);
    Step();  // both contacts end
    a.SetLayer(0);
    side.SetLayer(0);
    Step();  // and begin again
    EXPECT_EQ(journal, (Journal{"3 T<-A", "3 A<-T", "3 Side<-Rock", "3 Rock<-Side"}));
}

TEST_F(TriggerTest, StaticCollidersOfOneObjectDoNotTouchEachOther) {
    GameObject& go = Logged(Box("Raft", {0.0f, 0.0f, 0.0f}));
    AddBox(go, Vector3(2.0f), true);
    Step(2);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, SwitchingToATriggerBeginsTheContact) {
    GameObject& t = Logged(Box("T", {0.0f, 0.0f, 0.0f}));
    Logged(Box("A", {0.5f, 0.0f, 0.0f}));
    Step();
    EXPECT_TRUE(journal.empty());  // two solids: pushing, not contacts
    t.GetComponent<Collider>()->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(journal, (Journal{"2 T<-A", "2 A<-T"}));
}

TEST_F(TriggerTest, ResizedColliderTouchesFromItsNewSize) {
    GameObject& t = Logged(Box("T", {0.0f, 0.0f, 0.0f}, Vector3(1.0f), true));
    Logged(Box("A", {2.0f, 0.0f, 0.0f}));
    Step();
    EXPECT_TRUE(journal.empty());
    t.GetComponent<BoxCollider>()->SetSize({3.5f, 1.0f, 1.0f});  // reaches x = 1.75 > 1.5
    Step();
    EXPECT_EQ(journal, (Journal{"2 T<-A", "2 A<-T"}));
}

}  // namespace
}  // namespace engine
