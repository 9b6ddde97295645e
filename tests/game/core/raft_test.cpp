#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/Core/ConnectSystem.h"
#include "tests/game/core/GameFixture.h"
#include "tests/support/Errors.h"

namespace Kesto::Core {
namespace {

using engine::Vector3;

// A stand-in occupant that keeps the slot contract: setting the container releases the old slot
// and claims the new one.
struct Crate : engine::Behaviour, IPlacable {
    Container* container = nullptr;
    Vector3 target{0.0f};
    int moves = 0;
    void MoveTo(Vector3 place) override {
        target = place;
        ++moves;
    }
    Container* CurrentContainer() const override { return container; }
    void SetCurrentContainer(Container* c) override {
        if (container != nullptr) {
            container->Placable.reset();
        }
        container = c;
        if (c != nullptr) {
            c->Placable = engine::Ref<IPlacable>(this);
        }
    }
};

class RaftTest : public testing::GameFixture {
protected:
    Crate& NewCrate() { return engine.scene().CreateGameObject("Crate").AddComponent<Crate>(); }
};

TEST_F(RaftTest, SlotsFillAtRandomAndOnlyWhenFree) {
    Raft& raft = SpawnRaft(4, 0);
    ASSERT_EQ(raft.ContainersCount(), 4);
    EXPECT_TRUE(raft.HasEnoughPlace(0));
    EXPECT_TRUE(raft.HasEnoughPlace(4));
    EXPECT_FALSE(raft.HasEnoughPlace(5));

    for (int i = 0; i < 3; ++i) {
        raft.PlaceOnRaft(NewCrate());
    }
    // Only the last slot is free: the random pick must land there.
    auto& last = NewCrate();
    raft.PlaceOnRaft(last);
    EXPECT_EQ(last.container, &raft.Containers.back());
    EXPECT_EQ(last.target, raft.Containers.back().Offeset + raft.Position());
    EXPECT_FALSE(raft.HasPlace());

    auto& extra = NewCrate();
    EXPECT_FALSE(raft.Containers[0].TryPlaceTo(extra, {}));
    EXPECT_EQ(extra.moves, 0);
    EXPECT_THAT([&] { raft.PlaceOnRaft(extra); },
                support::ThrowsExactly("You try add placable to full raft"));
}

TEST_F(RaftTest, ClosestSideTiesGoToTheFirstListed) {
    Raft& raft = SpawnRaft(0, 0);
    // Exactly between the right (listed first) and forward sides.
    EXPECT_EQ(raft.ClosestRaftSide({1, 0, 1}).LocalPosition, Vector3(1, 0, 0));
    EXPECT_EQ(raft.ClosestRaftSide({0, 0, -5}).LocalPosition, Vector3(0, 0, -1));
}

TEST_F(RaftTest, InitOpensActiveSidesOnceAndInactivateResets) {
    Raft& raft = SpawnRaft(0, 0);
    EXPECT_FALSE(raft.IsInit());
    raft.ClosestRaftSide({5, 0, 0}).Disable();  // as a join closes it
    raft.Init();
    raft.Init();
    EXPECT_TRUE(raft.IsInit());
    EXPECT_FALSE(SideOpen(raft, {1, 0, 0}));
    EXPECT_TRUE(SideOpen(raft, {-1, 0, 0}));

    raft.Inactivate(false);  // effects only: the sides stay as they were
    EXPECT_FALSE(raft.IsInit());
    EXPECT_TRUE(SideOpen(raft, {-1, 0, 0}));

    raft.Inactivate(true);  // every side object active again, none reacting
    for (const auto& side : raft.sides()) {
        EXPECT_TRUE(side->gameObject().activeSelf());
        EXPECT_FALSE(side->IsInit());
    }
    raft.Init();
    EXPECT_TRUE(SideOpen(raft, {1, 0, 0}));
}

TEST_F(RaftTest, ContactMessagesOfTheRaftPath) {
    Raft& raft = SpawnRaft(0, 0);
    Raft& other = SpawnRaft(8, 0);
    engine::LogCapture log;
    raft.OnReciveRaftCollision({}, raft.ClosestRaftSide({}), &other);  // never hooked to a ship
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Raft was not init or not set action on collide"));

    bool called = false;
    raft.OnRaftCollide = [&](Raft&, Raft&) { called = true; };
    raft.OnReciveRaftCollision({}, raft.ClosestRaftSide({}), &raft);  // its own tile
    EXPECT_FALSE(called);
    EXPECT_THROW(raft.OnReciveRaftCollision({}, raft.ClosestRaftSide({}), nullptr), engine::Error);

    RaftSide& closed = other.ClosestRaftSide({9, 0, 0});
    EXPECT_THAT([&] { closed.OnConnectingRaft({}, closed, &raft); },
                support::ThrowsExactly("Raft side was not set action on trigger"));
}

class JoinTest : public testing::GameFixture {
protected:
    void SetUp() override {
        ship = &SpawnShip();
        Frames(1);  // the ship starts: its raft opens its sides
        origin = ship->Rafts.front().get();
    }
    Raft& JoinAt(Raft& to, float x, float z) {
        Raft& loose = SpawnRaft(x, z);
        ship->GetSystem<ConnectSystem>().RaftConnect(to, loose);
        loose.Init();
        return loose;
    }
    Ship* ship = nullptr;
    Raft* origin = nullptr;
};

TEST_F(JoinTest, ALooseRaftSnapsNextToTheTouchedSide) {
    Raft& loose = SpawnRaft(2.6f, 0.3f);
    ship->GetSystem<ConnectSystem>().RaftConnect(*origin, loose);
    EXPECT_EQ(loose.transform().parent(), origin->transform().parent());
    EXPECT_LT(engine::math::Distance(InShip(*ship, loose), {2, 0, 0}), 1e-4f);
    EXPECT_EQ(ship->Rafts.back().get(), &loose);
    EXPECT_FALSE(SideOpen(*origin, {1, 0, 0}));
    EXPECT_TRUE(SideOpen(*origin, {-1, 0, 0}));
    // It pops: 1.2 times its size, back to exactly 1 within a few frames.
    EXPECT_GT(loose.transform().localScale().x, 1.0f);
    Frames(6);
    EXPECT_EQ(loose.transform().localScale(), Vector3(1.0f));
}

// Loose rafts float at any angle (the playground's lie turned); a joined tile is turned square
// with the tile it joins, whatever its own angle and the ship's.
TEST_F(JoinTest, AJoinedRaftIsTurnedSquareWithTheTileItJoins) {
    struct Case {
        const char* name;
        float shipYaw;  // degrees
        float raftYaw;
        Vector3 offset;  // where the loose raft floats, from the ship
        Vector3 cell;    // where it lands in the ship's frame (checked on square ships)
    };
    const Case cases[] = {
        {"square", 0, 0, {2.6f, 0, 0.3f}, {2, 0, 0}},
        {"turned a little", 0, 30, {2.6f, 0, 0}, {2, 0, 0}},
        {"turned a quarter", 0, 90, {0, 0, 2.5f}, {0, 0, 2}},
        {"turned back", 0, -135, {-2.5f, 0, 0.2f}, {-2, 0, 0}},
        {"turned round", 0, 180, {0.1f, 0, -2.6f}, {0, 0, -2}},
        {"on a turned ship", 45, 10, {2.5f, 0, 0}, {}},
        {"on a ship turned the other way", -70, 60, {0, 0, 2.5f}, {}},
    };
    std::vector<Ship*> ships;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ships.push_back(&SpawnShip("prefabs/ships/player", -30.0f + 10.0f * static_cast<float>(i), -20.0f));
    }
    Frames(1);  // the ships start: their rafts open their sides
    std::vector<Raft*> joined;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Ship& s = *ships[i];
        s.transform().SetRotation(engine::math::Euler({0, c.shipYaw, 0}));
        const Vector3 at = s.WorldPosition() + c.offset;
        Raft& loose = engine.content().InstantiateAs<Raft>(engine.content().GetPrefab("prefabs/rafts/raft"),
                                                           at, engine::math::Euler({0, c.raftYaw, 0}));
        Raft& to = *s.Rafts.front();
        s.GetSystem<ConnectSystem>().RaftConnect(to, loose);
        EXPECT_LT(engine::math::Angle(loose.transform().rotation(), to.transform().rotation()), 0.01f)
            << c.name;
        if (c.shipYaw == 0.0f) {
            EXPECT_LT(engine::math::Distance(InShip(s, loose), c.cell), 1e-4f) << c.name;
        }
        joined.push_back(&loose);
    }
    Frames(6);  // popped back to size, still square
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_LT(engine::math::Angle(joined[i]->transform().rotation(), ships[i]->transform().rotation()),
                  0.01f)
            << cases[i].name;
    }
}

TEST_F(JoinTest, FillingAnLShapedGapClosesBothFacingPairs) {
    Raft& right = JoinAt(*origin, 2.5f, 0);
    Raft& front = JoinAt(*origin, 0, 2.5f);
    Raft& corner = JoinAt(right, 2, 3);
    EXPECT_LT(engine::math::Distance(InShip(*ship, corner), {2, 0, 2}), 1e-4f);
    EXPECT_FALSE(SideOpen(corner, {0, 0, -1}));
    EXPECT_FALSE(SideOpen(right, {0, 0, 1}));
    EXPECT_FALSE(SideOpen(corner, {-1, 0, 0}));
    EXPECT_FALSE(SideOpen(front, {1, 0, 0}));
    // Only diagonal to the origin tile: its sides stay open.
    EXPECT_TRUE(SideOpen(*origin, {0, 0, -1}));
    EXPECT_TRUE(SideOpen(corner, {1, 0, 0}));
}

TEST_F(JoinTest, ContactsFromPhysicsJoinLooseRaftsOnce) {
    // Just off the right side; the player steers into it.
    Raft& loose = SpawnRaft(3.1f, 0);
    engine.input().SetJoystick({1, 0});
    Frames(30);
    engine.input().SetJoystick({0, 0});
    EXPECT_TRUE(loose.IsInit());
    ASSERT_EQ(ship->Rafts.size(), 2u);
    EXPECT_LT(engine::math::Distance(InShip(*ship, loose), {2, 0, 0}), 1e-3f);

    // A raft that reaches two tiles at once (the L-gap below both) joins once.
    JoinAt(*origin, 0, 2.5f);
    Raft& gap = SpawnRaft(ship->WorldPosition().x + 2.0f, ship->WorldPosition().z + 2.05f);
    Frames(3);
    EXPECT_TRUE(gap.IsInit());
    EXPECT_EQ(ship->Rafts.size(), 4u);
}

TEST_F(JoinTest, ContactWithAnotherShipsRaftReachesOnlyItsHandlers) {
    struct Meeting : AbstractShipSystem, IConnectInitRaftSystem {
        int meetings = 0;
        void ConnectRaftAction(Raft&, Raft&) override { ++meetings; }
    };
    Ship& enemy = SpawnShip("prefabs/ships/enemy", 20, 0);
    Frames(1);
    const std::size_t before = ship->Rafts.size();
    auto& meeting = ship->AddSystem<Meeting>();
    ship->OnRaftConnect(*origin, *enemy.Rafts.front());
    EXPECT_EQ(meeting.meetings, 1);
    EXPECT_EQ(ship->Rafts.size(), before);  // no join

    // Without such a handler nothing happens at all.
    enemy.OnRaftConnect(*enemy.Rafts.front(), *origin);
    EXPECT_EQ(enemy.Rafts.size(), 1u);
}

}  // namespace
}  // namespace Kesto::Core
