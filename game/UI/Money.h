#pragma once

// The soft-currency wallet, kept in the store under "Money" for the whole run and across runs.
//
//     if (UI::Money::TryBuyForMoney(price)) { ... }   // pays and refreshes the display
//     UI::Money::Add(chest.count());                  // collected money, display refreshed
//
// The money display does not live here: whatever shows the balance (the in-game interface) listens
// to OnMoneyChanged and reads SoftCurrency() when it is raised, and removes its listener when it
// goes away (the event outlives scene loads).

#include <string>

#include "engine/core/Event.h"

namespace Kesto::UI {

class Money {
public:
    static inline const std::string Key = "Money";

    // Raised after every change the display must show: a purchase, collected or rewarded money.
    static inline engine::Event<> OnMoneyChanged;

    // The stored balance (0 when nothing is stored). Setting only stores; the display is not told.
    static int SoftCurrency();
    static void SetSoftCurrency(int value);

    static bool isEnoughMoney(int moneyCount);
    // Pays moneyCount when the balance is at least that, refreshes the display and returns true;
    // otherwise returns false and changes nothing.
    static bool TryBuyForMoney(int moneyCount);
    // Adds collected or rewarded money (the balance stops at the largest int rather than wrapping)
    // and refreshes the display.
    static void Add(int count);
};

}  // namespace Kesto::UI
