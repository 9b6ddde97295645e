#pragma once

// A small library of things that can be unlocked: items with a stable identifier (buildings,
// skins; game/Balance/UnlockableBuilding.h), a stored set of unlocked identifiers (UnlockMask), a
// catalogue of items over one mask (UnlockablesList) and the rules that decide whether an item may
// unlock and use up what pays for it (Unlocker and its kinds).
//
//     MoneyUnlocker wallet(Money::SoftCurrency());
//     UnlockableBase* skin = nullptr;
//     if (skins.TryUnlockByIndex(2, wallet, skin)) { Money::SetSoftCurrency(wallet.AvailableMoney); }
//
// Content (data assets):
//
//     {"type": "UnlockableSkin", "name": "skin3", "Skin": "RaftSkin3", "_unlockPrice": 450}
//     {"type": "UnlockMask", "name": "skins_mask"}
//     {"type": "UnlockablesList", "Skins": ["balance/unlockables/skins/skin0", ...],
//      "_unlockMask": "balance/unlockables/skins_mask"}
//
// A mask is stored with DataSaver under its name ("skins_mask_Count", "skins_mask_0", ...).

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "game/Balance/UnlockableBuilding.h"

namespace engine {
class Random;
}

namespace Kesto::Balance {

// A ship skin sold for soft currency.
class UnlockableSkin : public UnlockableBase, public IMoneyUnlocable {
public:
    engine::Material* Skin = nullptr;  // the colour it gives
    std::int32_t _unlockPrice = 1;

    std::int32_t MoneyUnlockCost() const override { return _unlockPrice; }

    static void Fields(engine::Fields<UnlockableSkin>& f);
    void Check(engine::CheckContext& check) const { UnlockableBase::Check(check); }
};

// --- unlock rules ---

class Unlocker {
public:
    virtual ~Unlocker() = default;
    virtual bool CheckUnlockPossibility(IUnlockParams& unlockParams) = 0;
};

// Lets everything unlock (debug tools, resets).
class AlwaysTrueUnlocker final : public Unlocker {
public:
    bool CheckUnlockPossibility(IUnlockParams& unlockParams) override { return true; }
};

// Lets a money item unlock when there is more money than it costs, and pays for it.
class MoneyUnlocker final : public Unlocker {
public:
    explicit MoneyUnlocker(int availableMoney) : AvailableMoney(availableMoney) {}
    bool CheckUnlockPossibility(IUnlockParams& unlockParams) override;
    int AvailableMoney;
};

// Lets a passed-stages item unlock when more stages were passed than it needs, and starts the
// count again.
class PassedStagesUnlocker final : public Unlocker {
public:
    explicit PassedStagesUnlocker(int passedStages) : PassedStages(passedStages) {}
    bool CheckUnlockPossibility(IUnlockParams& unlockParams) override;
    int PassedStages;
};

// --- stored sets ---

// The stored identifiers of one catalogue's unlocked items. The stored list is read on first use
// (replacing the authored `_mask`, or emptying it when nothing is stored) and written back whole
// after every change; it is not flushed to disk here.
class UnlockMask {
public:
    std::string name;  // the store keys' prefix; equals the file's name

    void MarkAsUnlocked(std::int32_t identificator);
    void MarkAsLocked(std::int32_t identificator);
    bool Contains(std::int32_t identificator);
    // Empties the mask and stores it empty, without reading the stored list first.
    void ClearMask();
    void SaveMaskToPP() const;
    // The identifiers in the order they were unlocked.
    const std::vector<std::int32_t>& Identificators();
    auto begin() { return Identificators().begin(); }
    auto end() { return Identificators().end(); }

    static void Fields(engine::Fields<UnlockMask>& f);
    void Check(engine::CheckContext& check) const;

private:
    void PreloadDataFromLocalSave();

    std::vector<std::int32_t> _mask;
    bool isPreloaded = false;
};

// A catalogue of items over one mask. `Unlockables()` is the catalogue order: the authored
// buildings, then the authored skins (content lists each kind as its own asset type).
class UnlockablesList {
public:
    std::vector<engine::AssetRef<UnlockableBuilding>> Buildings;
    std::vector<engine::AssetRef<UnlockableSkin>> Skins;
    engine::AssetRef<UnlockMask> _unlockMask;

    const std::vector<UnlockableBase*>& Unlockables() const;
    int Length() const { return static_cast<int>(Unlockables().size()); }
    const std::vector<UnlockableBase*>& Unlocked();
    const std::vector<UnlockableBase*>& LockedYet();
    std::vector<UnlockableBase*> UnlockedAsArray() { return Unlocked(); }
    std::vector<UnlockableBase*> LockedYetAsArray() { return LockedYet(); }

    // Null when nothing is unlocked.
    UnlockableBase* GetRandomFromUnlocked(engine::Random& random);
    // Unlocks one of the locked items at random, asking no rule; null when all are unlocked.
    void UnlockRandom(UnlockableBase*& unlocked, engine::Random& random);

    bool TryUnlockByIndex(int unlocableIndex, Unlocker& unlocker, UnlockableBase*& unlocked);
    bool TryUnlockByIdentificator(std::int32_t unlocableIdentificator, Unlocker& unlocker,
                                  UnlockableBase*& unlocked);
    bool TryUnlockByInstance(UnlockableBase& unlockable, Unlocker& unlocker);

    bool IsUnlockedByIndex(int index);
    bool IsUnlockedByIdentificator(std::int32_t identificator);
    bool IsUnlockedByInstance(const UnlockableBase& unlockable);

    void LockByIndex(int index);
    // Expects the identifier of an item of the catalogue.
    void LockByIdentificator(std::int32_t identificator);
    void LockByInstance(UnlockableBase& unlockable);

    void ResetAllToUnlocked();
    void ResetAllToLocked();
    bool Contains(const UnlockableBase& unlockable) const;
    UnlockableBase* GetUnlockableByIdentificator(std::int32_t identificator) const;
    // Drops from the stored mask the identifiers of items no longer in the catalogue.
    void VerifyMaskForMissedData();
    void SaveMaskToPP() const;

    static void Fields(engine::Fields<UnlockablesList>& f);
    void Check(engine::CheckContext& check) const;

protected:
    void CalculateCashedLists();

private:
    UnlockMask& Mask() const;
    UnlockableBase& At(int index) const;
    void UnlockStep(UnlockableBase& item);
    void EnsureCashed();

    mutable std::vector<UnlockableBase*> _unlockables;
    mutable bool _unlockablesBuilt = false;
    std::vector<UnlockableBase*> _cashedLockedYet;
    std::vector<UnlockableBase*> _cashedUnlocked;
    bool _cashed = false;
};

// --- debug ---

// Exercises the catalogues from the keyboard (number keys, each on the frame it goes down):
// 1, 2, 3 unlock a building by index 0, by `_unlockableIdentificator` and by `_unlockableBuilding`;
// 4 buys skin 0 with `_myMoney`; 5 locks building 0; 6 tells whether building 0 is unlocked;
// 0 locks everything in both catalogues.
class Tester : public engine::Behaviour {
public:
    void Update() override;

    static void Fields(engine::Fields<Tester>& f);

    engine::AssetRef<UnlockablesList> _unlockableBuildings;
    engine::AssetRef<UnlockablesList> _unlockableSkins;
    engine::AssetRef<UnlockableBuilding> _unlockableBuilding;
    engine::AssetRef<UnlockableSkin> _unlockableSkin;
    std::int32_t _unlockableIdentificator = 0;
    int _myMoney = 0;

    // What each key does, callable without a keyboard.
    void UnlockBuildingByIndex();
    void UnlockBuildingByIdentificator();
    void UnlockBuildingByInstance();
    void UnlockSkinByMoney();
    void LockBuildingByIndex();
    void ShowBuildingState();
    void ClearAll();
};

// An integer list stored under a name: "{name}_Count" and "{name}_{i}".
class DataSaver {
public:
    // Stores the count and every element (elements past a smaller new count are left as they
    // were); nothing is flushed.
    static void saveMaskToPP(const std::vector<std::int32_t>& mask, const std::string& name);
    // The stored list, or an empty one when nothing is stored under the name.
    static void loadMaskFromPP(std::vector<std::int32_t>& mask, const std::string& name);
};

}  // namespace Kesto::Balance
