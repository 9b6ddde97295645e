/*
 * Checks the wallet's arithmetic and its notifications against an engine with a bare
 * configuration, without any interface. The wallet is static and keeps its amount in the engine's
 * stored "Money" key, so the tests write through one side and read through the other. A counter on
 * the change event separates purchases and collected money, which announce themselves, from plain
 * writes, which do not.
 */
#include <climits>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/persistence/Prefs.h"
#include "game/UI/Money.h"
#include "tests/support/Engine.h"

namespace Kesto::UI {
namespace {

// The wallet over an in-memory store, counting the display refreshes it asks for.
class MoneyTest : public ::testing::Test {
protected:
    MoneyTest() {
        _token = Money::OnMoneyChanged.Add([this] { ++refreshes; });
    }
    // The event is static and its handler holds this fixture, so it has to be removed before the
    // fixture is gone.
    ~MoneyTest() override { Money::OnMoneyChanged.Remove(_token); }

    engine::Engine engine{support::BareConfig()};
    int refreshes = 0;

private:
    engine::EventToken _token;
};

TEST_F(MoneyTest, BuyingPaysOnlyWhatTheWalletHolds) {
    struct Case {
        int stored;
        int price;
        bool bought;
        int left;
    };
    const Case cases[] = {
        {10, 10, true, 0},    // exactly the price: bought, nothing left
        {10, 11, false, 10},  // one short: refused, nothing changes
        {10, 3, true, 7},    {0, 0, true, 0}, {0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " for " << c.price);
        Money::SetSoftCurrency(c.stored);
        // Cleared after the wallet is filled, so only the purchase attempt is counted.
        refreshes = 0;
        EXPECT_EQ(Money::isEnoughMoney(c.price), c.bought);
        EXPECT_EQ(Money::TryBuyForMoney(c.price), c.bought);
        EXPECT_EQ(Money::SoftCurrency(), c.left);
        EXPECT_EQ(engine.prefs().GetInt("Money", -1), c.left);
        EXPECT_EQ(refreshes, c.bought ? 1 : 0) << "the display is refreshed after a purchase only";
    }
}

TEST_F(MoneyTest, TheWalletIsTheStoredMoneyKey) {
    EXPECT_EQ(Money::SoftCurrency(), 0) << "nothing stored is no money";
    engine.prefs().SetInt("Money", 120);
    EXPECT_EQ(Money::SoftCurrency(), 120);
    Money::SetSoftCurrency(5);
    EXPECT_EQ(engine.prefs().GetInt("Money"), 5);
    EXPECT_EQ(refreshes, 0) << "a plain write tells nobody";
}

TEST_F(MoneyTest, CollectedMoneyAddsUpAndRefreshesTheDisplay) {
    Money::Add(25);
    Money::Add(25);
    EXPECT_EQ(Money::SoftCurrency(), 50);
    EXPECT_EQ(refreshes, 2);
    // Ten below the limit, so adding 25 would pass it by 15.
    Money::SetSoftCurrency(INT_MAX - 10);
    Money::Add(25);
    EXPECT_EQ(Money::SoftCurrency(), INT_MAX) << "a full wallet stays full rather than going negative";
}

}  // namespace
}  // namespace Kesto::UI
