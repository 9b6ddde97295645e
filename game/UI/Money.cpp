/*
 * Reads and writes the balance straight through the prefs on each call and keeps no copy, so a
 * listener of OnMoneyChanged that reads it back gets the new amount.
 */
#include "game/UI/Money.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/persistence/Prefs.h"

namespace Kesto::UI {

int Money::SoftCurrency() {
    return engine::Engine::Current().prefs().GetInt(Key, 0);
}

void Money::SetSoftCurrency(int value) {
    engine::Engine::Current().prefs().SetInt(Key, value);
}

bool Money::isEnoughMoney(int moneyCount) {
    return SoftCurrency() >= moneyCount;
}

bool Money::TryBuyForMoney(int moneyCount) {
    const int money = SoftCurrency();
    if (money < moneyCount) {
        return false;
    }
    SetSoftCurrency(money - moneyCount);
    OnMoneyChanged.Raise();
    engine::Engine::Current().prefs().Save("purchase");
    return true;
}

void Money::Add(int count) {
    // Summed in 64 bits because int overflow is undefined: 2147483600 + 100 gives 2147483700,
    // which the clamp stores as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(SoftCurrency()) + count;
    SetSoftCurrency(static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    OnMoneyChanged.Raise();
}

}  // namespace Kesto::UI
