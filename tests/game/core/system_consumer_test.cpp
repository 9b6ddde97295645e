#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "game/Core/Ship.h"
#include "tests/support/Engine.h"
#include "tests/support/Errors.h"

namespace Kesto::Core {
namespace {

std::vector<std::string> g_journal;

// Small systems that note what happens to them.
template <char Tag>
struct Stepper : AbstractShipSystem, IUpdateableSystem {
    int inits = 0;
    std::size_t seenAtInit = 0;
    void Init(SystemConsumer& ship) override {
        AbstractShipSystem::Init(ship);
        ++inits;
        seenAtInit = ship.systems().size();
    }
    void SystemUpdateAction() override { g_journal.push_back(std::string(1, Tag)); }
};
using A = Stepper<'A'>;
using B = Stepper<'B'>;
using C = Stepper<'C'>;

// A system that gives its ship two more systems during its first step.
struct Grower : AbstractShipSystem, IUpdateableSystem {
    SystemConsumer* ship = nullptr;
    void Init(SystemConsumer& s) override {
        AbstractShipSystem::Init(s);
        ship = &s;
    }
    void SystemUpdateAction() override {
        g_journal.push_back("grow");
        if (!ship->HasSystem<B>()) {
            ship->AddSystem<B>();
            ship->AddSystem<C>();
        }
    }
};

struct Switch : AbstractShipSystem, IDisableSystem, IEnableSystem {
    void DisableShip() override { g_journal.push_back("disable"); }
    void EnableShip() override { g_journal.push_back("enable"); }
};

// A second kind with the same capabilities, to tell "is a T" from "is exactly this kind".
struct OtherSwitch : Switch {};

// A system that is a component of its own, as the label and the death event are: it adds itself
// to its ship and may be destroyed before the ship is.
struct PartSystem : engine::Behaviour, IUpdateableSystem, IDisableSystem {
    bool IsInit() const override { return isInit; }
    void SetIsInit(bool value) override { isInit = value; }
    void Init(SystemConsumer& /*ship*/) override { isInit = true; }
    void SystemUpdateAction() override { g_journal.push_back("part"); }
    void DisableShip() override { g_journal.push_back("part disable"); }
    bool isInit = false;
};

class SystemConsumerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_journal.clear();
        ShipSystemKinds().Register<A>("A", "Kesto.Test.A", "Kesto.Test");
        ShipSystemKinds().Register<Switch>("Switch", "Kesto.Test.Switch", "Kesto.Test");
        ShipSystemKinds().Register<OtherSwitch>("OtherSwitch", "Kesto.Test.OtherSwitch", "Kesto.Test");
    }
    engine::Engine engine{support::BareConfig()};
    engine::GameObject& object = engine.scene().CreateGameObject("Ship");
    Ship& ship = object.AddComponent<Ship>();
};

TEST_F(SystemConsumerTest, UpdateableSystemsRunNewestFirstEachStep) {
    ship.AddSystem<A>();
    ship.AddSystem<B>();
    ship.AddSystem<C>();
    engine.Frame(0.02f);  // Start, then one physics step
    EXPECT_EQ(g_journal, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(SystemConsumerTest, SystemsAddedDuringAStepAreSteppedFromTheNextOne) {
    ship.AddSystem<A>();
    ship.AddSystem<Grower>();
    engine.Frame(0.02f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"grow", "A"}));
    g_journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"C", "B", "grow", "A"}));
}

TEST_F(SystemConsumerTest, SystemsSeeOnlyEarlierOnesDuringInit) {
    auto& a = ship.AddSystem<A>();
    auto& b = ship.AddSystem<B>();
    EXPECT_EQ(a.seenAtInit, 1u);
    EXPECT_EQ(b.seenAtInit, 2u);
}

TEST_F(SystemConsumerTest, TheThreeAddFormsAndTheirDuplicateRules) {
    auto& first = ship.AddSystem<OtherSwitch>();
    // Typed form: something that is a Switch exists already, so nothing is created.
    EXPECT_EQ(&ship.AddSystem<Switch>(), &first);
    EXPECT_EQ(ship.systems().size(), 1u);

    // Kind form: exact kind equality, so a plain Switch is still added, but only once.
    ship.AddSystem(*ShipSystemKinds().Find("Kesto.Test.Switch, Kesto.Test"));
    ship.AddSystem(*ShipSystemKinds().Find("Kesto.Test.Switch, Kesto.Test"));
    ship.AddSystem(*ShipSystemKinds().Find("Kesto.Test.OtherSwitch, Kesto.Test"));
    EXPECT_EQ(ship.systems().size(), 2u);

    // Object form: no check at all; the object is initialised again.
    A external;
    ship.AddSystem(external);
    ship.AddSystem(external);
    EXPECT_EQ(ship.systems().size(), 4u);
    EXPECT_EQ(external.inits, 2);
}

TEST_F(SystemConsumerTest, LookupsAndTheirFixedMessages) {
    EXPECT_FALSE(ship.HasSystem<IDisableSystem>());
    EXPECT_THAT([&] { ship.GetSystem<IDisableSystem>(); }, support::ThrowsExactly("No such system in ship"));
    EXPECT_THAT([&] { ship.GetSystems<IDisableSystem>(); },
                support::ThrowsExactly("Now such systems in ship"));
    auto& a = ship.AddSystem<A>();
    auto& s = ship.AddSystem<Switch>();
    EXPECT_EQ(&ship.GetSystem<IShipSystem>(), static_cast<IShipSystem*>(&a));
    EXPECT_EQ(ship.GetSystems<IShipSystem>().size(), 2u);
    EXPECT_EQ(ship.GetSystems<IEnableSystem>(), (std::vector<IEnableSystem*>{&s}));
}

TEST_F(SystemConsumerTest, SavedSystemsAreCreatedInOrderAndAnUnknownKeyStopsTheRest) {
    engine::GameObject& other = engine.scene().CreateGameObject("Saved");
    other.SetActive(false);
    Ship& saved = other.AddComponent<Ship>();
    SavableSystem a;
    a.FullName = "Kesto.Test.A";
    a.Module = "Kesto.Test";
    SavableSystem unknown;
    unknown.FullName = "Kesto.Test.Missing";
    unknown.Module = "Kesto.Test";
    SavableSystem sw(*ShipSystemKinds().Find<Switch>());
    saved.SavedSystems = std::vector<SavableSystem>{a, unknown, sw};
    EXPECT_TRUE(saved.ContainType(*ShipSystemKinds().Find<A>()));
    EXPECT_FALSE(saved.ContainType(*ShipSystemKinds().Find<Switch>()));  // the scan ends at the unknown entry

    engine::LogCapture log;
    other.SetActive(true);  // creation callbacks run now
    EXPECT_EQ(saved.systems().size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Kesto.Test.Missing, Kesto.Test"));
}

TEST_F(SystemConsumerTest, DisableAndEnableBroadcastOnceAndStopUpdates) {
    ship.AddSystem<A>();
    ship.AddSystem<Switch>();
    ship.Disable();  // before the ship started: nothing
    EXPECT_TRUE(g_journal.empty());

    engine.Frame(0.02f);
    ship.Disable();
    g_journal.clear();
    engine.Frame(0.02f);
    EXPECT_TRUE(g_journal.empty());  // a disabled ship runs no systems

    ship.Enable();
    ship.Enable();
    engine.Frame(0.02f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"enable", "A"}));

    g_journal.clear();
    object.SetActive(false);  // nor does an inactive one
    engine.Frame(0.02f);
    EXPECT_TRUE(g_journal.empty());
}

TEST_F(SystemConsumerTest, AComponentSystemLeavesItsShipWhenDestroyed) {
    auto& first = ship.AddSystem<Switch>();
    auto& part = engine.scene().CreateGameObject("Part", &object.transform()).AddComponent<PartSystem>();
    ship.AddSystem(static_cast<IShipSystem&>(part));
    auto& kept = engine.scene().CreateGameObject("Kept", &object.transform()).AddComponent<PartSystem>();
    ship.AddSystem(static_cast<IShipSystem&>(kept));
    engine.Frame(0.02f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"part", "part"}));

    engine.scene().Destroy(part.gameObject());
    engine.Frame(0.02f);  // stepped once more; the object goes at the end of the frame
    g_journal.clear();
    EXPECT_EQ(ship.systems(), (std::vector<IShipSystem*>{&first, &kept}));
    engine.Frame(0.02f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"part"})) << "only the kept part is stepped";

    // The lookups pass over it, with their rules and messages as before.
    EXPECT_EQ(&ship.GetSystem<PartSystem>(), &kept);
    EXPECT_EQ(ship.GetSystems<IUpdateableSystem>(), (std::vector<IUpdateableSystem*>{&kept}));
    engine.scene().Destroy(kept.gameObject());
    engine.Frame(0.02f);
    EXPECT_FALSE(ship.HasSystem<PartSystem>());
    EXPECT_THAT([&] { ship.GetSystem<PartSystem>(); }, support::ThrowsExactly("No such system in ship"));
    EXPECT_THAT([&] { ship.GetSystems<IUpdateableSystem>(); },
                support::ThrowsExactly("Now such systems in ship"));

    // The ship's own systems are still told, and a later component joins at the end.
    g_journal.clear();
    ship.Disable();
    EXPECT_EQ(g_journal, (std::vector<std::string>{"disable"}));
    auto& late = engine.scene().CreateGameObject("Late", &object.transform()).AddComponent<PartSystem>();
    ship.AddSystem(static_cast<IShipSystem&>(late));
    EXPECT_EQ(ship.systems(), (std::vector<IShipSystem*>{&first, &late}));
}

// Lookups are remembered per kind: each answer must follow the systems added since and the
// component systems destroyed since, whichever was asked before.
TEST_F(SystemConsumerTest, LookupsAskedAgainSeeLaterAdditionsAndDeaths) {
    EXPECT_EQ(ship.FindSystem<IUpdateableSystem>(), nullptr);
    EXPECT_EQ(ship.FindSystem<PartSystem>(), nullptr);
    auto& part = engine.scene().CreateGameObject("Part", &object.transform()).AddComponent<PartSystem>();
    ship.AddSystem(static_cast<IShipSystem&>(part));
    EXPECT_EQ(ship.FindSystem<IUpdateableSystem>(), static_cast<IUpdateableSystem*>(&part));
    EXPECT_EQ(ship.FindSystem<PartSystem>(), &part);
    auto& a = ship.AddSystem<A>();
    EXPECT_EQ(ship.FindSystem<IUpdateableSystem>(), static_cast<IUpdateableSystem*>(&part)) << "the first";
    EXPECT_EQ(ship.FindSystem<A>(), &a);

    engine.scene().Destroy(part.gameObject());
    engine.Frame(0.02f);
    EXPECT_EQ(ship.FindSystem<IUpdateableSystem>(), static_cast<IUpdateableSystem*>(&a))
        << "the destroyed part is passed over with no system added since";
    EXPECT_EQ(ship.FindSystem<PartSystem>(), nullptr);
    EXPECT_FALSE(ship.HasSystem<PartSystem>());
    EXPECT_EQ(&ship.GetSystem<A>(), &a);
}

TEST_F(SystemConsumerTest, DisableRaisesItsEventAfterTheSystems) {
    ship.AddSystem<Switch>();
    engine.Frame(0.02f);
    ship.OnShipDisable.Add([] { g_journal.push_back("event"); });
    ship.Disable();
    ship.Disable();
    EXPECT_EQ(g_journal, (std::vector<std::string>{"disable", "event"}));
}

}  // namespace
}  // namespace Kesto::Core
