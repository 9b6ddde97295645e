/*
 * Keeps a catalogue of unlockable buildings and skins together with the record of which are
 * unlocked. An unlock finds its item, asks an Unlocker rule, and on success writes the identifier
 * to the mask and moves the item between two cached lists. The mask is loaded from the preferences
 * on first use and saved as it changes, and the cached lists are derived from it, so code that
 * changes one must keep the other in step. DataSaver defines the stored layout, and Tester
 * exercises the catalogue from the number keys.
 */
#include "game/Balance/Unlockables.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/persistence/Prefs.h"

namespace Kesto::Balance {

namespace {

// Compares pointers, not identifiers, and does nothing when the item is absent, so callers need
// not test first.
void Remove(std::vector<UnlockableBase*>& list, const UnlockableBase* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

// --- UnlockableSkin ---

void UnlockableSkin::Fields(engine::Fields<UnlockableSkin>& f) {
    f.Base<UnlockableBase>();
    f.Field("Skin", &UnlockableSkin::Skin);
    f.Field("_unlockPrice", &UnlockableSkin::_unlockPrice);
}

// --- rules ---

bool MoneyUnlocker::CheckUnlockPossibility(IUnlockParams& unlockParams) {
    // An item without a price makes the cast null and is refused. A refusal leaves AvailableMoney
    // as it was.
    auto* item = dynamic_cast<IMoneyUnlocable*>(&unlockParams);
    if (item == nullptr || AvailableMoney <= item->MoneyUnlockCost()) {
        return false;
    }
    // The price is taken from the rule's own balance, 100 less a price of 30 leaving 70; the
    // caller has to copy the rest back to wherever the money is kept.
    AvailableMoney -= item->MoneyUnlockCost();
    return true;
}

bool PassedStagesUnlocker::CheckUnlockPossibility(IUnlockParams& unlockParams) {
    auto* item = dynamic_cast<IPassedStagesUnlockable*>(&unlockParams);
    if (item == nullptr || PassedStages <= item->RequiredPassedStageCount()) {
        return false;
    }
    // The whole count is used up, not just the part required: with 7 stages passed and 3 required,
    // 0 remain rather than 4.
    PassedStages = 0;
    return true;
}

// --- UnlockMask ---

void UnlockMask::PreloadDataFromLocalSave() {
    // Loads once per mask object. A second load would only repeat the work, since the changes made
    // here are saved as they happen.
    if (isPreloaded) {
        return;
    }
    DataSaver::loadMaskFromPP(_mask, name);
    isPreloaded = true;
}

// Loads first, so that the save writes the stored identifiers plus the new one. An identifier
// already present is neither added twice nor saved again.
void UnlockMask::MarkAsUnlocked(std::int32_t identificator) {
    PreloadDataFromLocalSave();
    if (std::find(_mask.begin(), _mask.end(), identificator) == _mask.end()) {
        _mask.push_back(identificator);
        SaveMaskToPP();
    }
}

void UnlockMask::MarkAsLocked(std::int32_t identificator) {
    PreloadDataFromLocalSave();
    const auto it = std::find(_mask.begin(), _mask.end(), identificator);
    if (it != _mask.end()) {
        _mask.erase(it);
    }
    // Runs even if the identifier was not in the list.
    SaveMaskToPP();
}

bool UnlockMask::Contains(std::int32_t identificator) {
    PreloadDataFromLocalSave();
    return std::find(_mask.begin(), _mask.end(), identificator) != _mask.end();
}

// Needs no load beforehand: the stored count becomes 0, so a first load after this also gives an
// empty list.
void UnlockMask::ClearMask() {
    _mask.clear();
    SaveMaskToPP();
}

void UnlockMask::SaveMaskToPP() const {
    DataSaver::saveMaskToPP(_mask, name);
}

const std::vector<std::int32_t>& UnlockMask::Identificators() {
    PreloadDataFromLocalSave();
    return _mask;
}

void UnlockMask::Fields(engine::Fields<UnlockMask>& f) {
    f.Field("name", &UnlockMask::name);
    f.Field("_mask", &UnlockMask::_mask);
}

void UnlockMask::Check(engine::CheckContext& check) const {
    CheckNameIsFileName(check, name, "the stored mask is keyed by it");
}

// --- UnlockablesList ---

const std::vector<UnlockableBase*>& UnlockablesList::Unlockables() const {
    // Built on first use and then kept, so later changes to Buildings or Skins are not picked up.
    // Buildings come before skins and empty references are dropped: with three buildings, one of
    // them empty, the first skin has index 2. The by-index methods count in this combined list.
    if (!_unlockablesBuilt) {
        _unlockablesBuilt = true;
        _unlockables.clear();
        for (const auto& building : Buildings) {
            if (building) {
                _unlockables.push_back(building.get());
            }
        }
        for (const auto& skin : Skins) {
            if (skin) {
                _unlockables.push_back(skin.get());
            }
        }
    }
    return _unlockables;
}

UnlockMask& UnlockablesList::Mask() const {
    // The mask reference is optional in the asset, so methods that need it fail here with a clear
    // message.
    if (!_unlockMask) {
        throw engine::Error("The unlockables list has no unlock mask");
    }
    return *_unlockMask;
}

// The bounds test for the by-index methods: an index outside the list throws instead of returning
// null, unlike the lookup by identifier.
UnlockableBase& UnlockablesList::At(int index) const {
    const auto& items = Unlockables();
    if (index < 0 || index >= static_cast<int>(items.size())) {
        throw engine::Error(
            fmt::format("Unlockable index {} is out of the list of {} unlockables", index, items.size()));
    }
    return *items[static_cast<std::size_t>(index)];
}

// Rebuilds both lists from the mask, with each item going into exactly one of them in catalogue
// order. Asking the mask also loads it if that has not happened yet.
void UnlockablesList::CalculateCashedLists() {
    _cashedUnlocked.clear();
    _cashedLockedYet.clear();
    // Each list gets room for the full catalogue, since everything may be unlocked or everything
    // locked.
    _cashedUnlocked.reserve(Unlockables().size());
    _cashedLockedYet.reserve(Unlockables().size());
    for (UnlockableBase* item : Unlockables()) {
        (Mask().Contains(item->UnicUnlockableIdentificator()) ? _cashedUnlocked : _cashedLockedYet)
            .push_back(item);
    }
    _cashed = true;
}

void UnlockablesList::EnsureCashed() {
    if (!_cashed) {
        CalculateCashedLists();
    }
}

const std::vector<UnlockableBase*>& UnlockablesList::Unlocked() {
    EnsureCashed();
    return _cashedUnlocked;
}

const std::vector<UnlockableBase*>& UnlockablesList::LockedYet() {
    EnsureCashed();
    return _cashedLockedYet;
}

// The shared last step of the rule-based unlocks, to be called once the rule has agreed. The lists
// are built before the mask changes, so the item is moved between them here rather than already
// sorted by the new mask.
void UnlockablesList::UnlockStep(UnlockableBase& item) {
    EnsureCashed();
    Mask().MarkAsUnlocked(item.UnicUnlockableIdentificator());
    Remove(_cashedLockedYet, &item);
    // Once in the unlocked list, however often it is unlocked (a reset of an unlocked catalogue).
    if (std::find(_cashedUnlocked.begin(), _cashedUnlocked.end(), &item) == _cashedUnlocked.end()) {
        _cashedUnlocked.push_back(&item);
    }
}

UnlockableBase* UnlockablesList::GetRandomFromUnlocked(engine::Random& random) {
    const auto& unlocked = Unlocked();
    // Tested first because Range(0, 0) has no index to offer.
    if (unlocked.empty()) {
        return nullptr;
    }
    return unlocked[static_cast<std::size_t>(random.Range(0, static_cast<int>(unlocked.size())))];
}

// Unlocks a random locked item without asking any rule. When everything is unlocked, the out
// parameter is set to null.
void UnlockablesList::UnlockRandom(UnlockableBase*& unlocked, engine::Random& random) {
    EnsureCashed();
    if (_cashedLockedYet.empty()) {
        unlocked = nullptr;
        return;
    }
    const int index = random.Range(0, static_cast<int>(_cashedLockedYet.size()));
    unlocked = _cashedLockedYet[static_cast<std::size_t>(index)];
    // The mask and both lists are updated by hand, as in UnlockStep, but the item is erased by its
    // known index, so no search is needed. The pointer was copied out above because the erase
    // shifts the list.
    Mask().MarkAsUnlocked(unlocked->UnicUnlockableIdentificator());
    _cashedLockedYet.erase(_cashedLockedYet.begin() + index);
    _cashedUnlocked.push_back(unlocked);
}

bool UnlockablesList::TryUnlockByIndex(int unlocableIndex, Unlocker& unlocker, UnlockableBase*& unlocked) {
    unlocked = &At(unlocableIndex);
    if (!unlocker.CheckUnlockPossibility(*unlocked)) {
        // The out parameter names an item only on success, so callers may test either it or the
        // return value.
        unlocked = nullptr;
        return false;
    }
    UnlockStep(*unlocked);
    return true;
}

bool UnlockablesList::TryUnlockByIdentificator(std::int32_t unlocableIdentificator, Unlocker& unlocker,
                                               UnlockableBase*& unlocked) {
    // An unknown identifier ends the attempt before the rule is asked, so nothing is spent on it.
    unlocked = GetUnlockableByIdentificator(unlocableIdentificator);
    if (unlocked == nullptr) {
        return false;
    }
    if (!unlocker.CheckUnlockPossibility(*unlocked)) {
        unlocked = nullptr;
        return false;
    }
    UnlockStep(*unlocked);
    return true;
}

bool UnlockablesList::TryUnlockByInstance(UnlockableBase& unlockable, Unlocker& unlocker) {
    // The order matters: a rule may use up money or stages when it agrees, so an item outside the
    // catalogue has to be turned away first.
    if (!Contains(unlockable) || !unlocker.CheckUnlockPossibility(unlockable)) {
        return false;
    }
    UnlockStep(unlockable);
    return true;
}

bool UnlockablesList::IsUnlockedByIndex(int index) {
    // The state queries read the mask, not the cached lists, so they work before the lists are
    // built.
    return Mask().Contains(At(index).UnicUnlockableIdentificator());
}

bool UnlockablesList::IsUnlockedByIdentificator(std::int32_t identificator) {
    return Mask().Contains(identificator);
}

bool UnlockablesList::IsUnlockedByInstance(const UnlockableBase& unlockable) {
    return Mask().Contains(unlockable.UnicUnlockableIdentificator());
}

void UnlockablesList::LockByIndex(int index) {
    LockByInstance(At(index));
}

void UnlockablesList::LockByIdentificator(std::int32_t identificator) {
    UnlockableBase* item = GetUnlockableByIdentificator(identificator);
    if (item == nullptr) {
        // Unlike the unlock by identifier, which returns false, locking something unknown is an
        // error.
        throw engine::Error(
            fmt::format("There is no unlockable with identificator {} to lock", identificator));
    }
    LockByInstance(*item);
}

// The reverse of UnlockStep and the common end of the other lock methods. A relocked item goes to
// the end of the locked list, so that list is in catalogue order only until something is locked
// again.
void UnlockablesList::LockByInstance(UnlockableBase& unlockable) {
    EnsureCashed();
    // Once in the locked list, however often it is locked.
    if (std::find(_cashedLockedYet.begin(), _cashedLockedYet.end(), &unlockable) == _cashedLockedYet.end()) {
        _cashedLockedYet.push_back(&unlockable);
    }
    Remove(_cashedUnlocked, &unlockable);
    Mask().MarkAsLocked(unlockable.UnicUnlockableIdentificator());
}

// Goes through the normal unlock with a rule that agrees to everything, so the mask and the lists
// stay in step. Items already unlocked are kept as they are.
void UnlockablesList::ResetAllToUnlocked() {
    AlwaysTrueUnlocker always;
    UnlockableBase* unlocked = nullptr;
    for (int i = 0; i < Length(); ++i) {
        TryUnlockByIndex(i, always, unlocked);
    }
}

void UnlockablesList::ResetAllToLocked() {
    Mask().ClearMask();
    // The cached lists still hold the old split after the mask is emptied, so they are rebuilt at
    // once.
    CalculateCashedLists();
}

bool UnlockablesList::Contains(const UnlockableBase& unlockable) const {
    // Membership goes by identifier, not by address.
    return GetUnlockableByIdentificator(unlockable.UnicUnlockableIdentificator()) != nullptr;
}

// A linear search that returns the first match, or null. Identifiers have to be unique in the
// catalogue, which Check enforces, or the later item could not be reached this way.
UnlockableBase* UnlockablesList::GetUnlockableByIdentificator(std::int32_t identificator) const {
    for (UnlockableBase* item : Unlockables()) {
        if (item->UnicUnlockableIdentificator() == identificator) {
            return item;
        }
    }
    return nullptr;
}

void UnlockablesList::VerifyMaskForMissedData() {
    // Identifiers of items that have left the catalogue are collected first and removed
    // afterwards, because MarkAsLocked erases from the very list the loop walks over.
    std::vector<std::int32_t> stale;
    for (const std::int32_t id : Mask()) {
        if (GetUnlockableByIdentificator(id) == nullptr) {
            stale.push_back(id);
        }
    }
    // The cached lists need no change: a stale identifier belongs to no item, so neither list
    // holds it.
    for (const std::int32_t id : stale) {
        Mask().MarkAsLocked(id);
    }
}

void UnlockablesList::SaveMaskToPP() const {
    Mask().SaveMaskToPP();
}

void UnlockablesList::Fields(engine::Fields<UnlockablesList>& f) {
    f.Field("Buildings", &UnlockablesList::Buildings);
    f.Field("Skins", &UnlockablesList::Skins);
    f.Field("_unlockMask", &UnlockablesList::_unlockMask);
}

void UnlockablesList::Check(engine::CheckContext& check) const {
    if (!_unlockMask) {
        check.Error("/_unlockMask", "needs the mask that stores which items are unlocked");
    }
    std::vector<std::int32_t> seen;
    // The identifiers are compared across buildings and skins together, since both share one mask:
    // a building and a skin with the same name would unlock as one.
    for (const UnlockableBase* item : Unlockables()) {
        const std::int32_t id = item->UnicUnlockableIdentificator();
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            check.Error(
                "", fmt::format("'{}' comes twice (or shares its identifier with another item)", item->name));
        }
        seen.push_back(id);
    }
}

// --- Tester ---

void Tester::Fields(engine::Fields<Tester>& f) {
    f.Field("_unlockableBuildings", &Tester::_unlockableBuildings);
    f.Field("_unlockableSkins", &Tester::_unlockableSkins);
    f.Field("_unlockableBuilding", &Tester::_unlockableBuilding);
    f.Field("_unlockableSkin", &Tester::_unlockableSkin);
    f.Field("_unlockableIdentificator", &Tester::_unlockableIdentificator);
    f.Field("_myMoney", &Tester::_myMoney);
}

// The tests are independent, so several keys pressed in the same frame all act, from 1 to 6 and
// then 0.
void Tester::Update() {
    const engine::Input& input = engine().input();
    if (input.GetKeyDown("Alpha1")) {
        UnlockBuildingByIndex();
    }
    if (input.GetKeyDown("Alpha2")) {
        UnlockBuildingByIdentificator();
    }
    if (input.GetKeyDown("Alpha3")) {
        UnlockBuildingByInstance();
    }
    if (input.GetKeyDown("Alpha4")) {
        UnlockSkinByMoney();
    }
    if (input.GetKeyDown("Alpha5")) {
        LockBuildingByIndex();
    }
    if (input.GetKeyDown("Alpha6")) {
        ShowBuildingState();
    }
    if (input.GetKeyDown("Alpha0")) {
        ClearAll();
    }
}

void Tester::UnlockBuildingByIndex() {
    AlwaysTrueUnlocker unlocker;
    UnlockableBase* unlocked = nullptr;
    // Index 0 is the first item of the combined list; an empty catalogue throws from At instead of
    // returning false.
    if (_unlockableBuildings->TryUnlockByIndex(0, unlocker, unlocked)) {
        engine::Log::Info("{} unlocked by index.", unlocked->name);
    }
}

void Tester::UnlockBuildingByIdentificator() {
    AlwaysTrueUnlocker unlocker;
    UnlockableBase* unlocked = nullptr;
    if (_unlockableBuildings->TryUnlockByIdentificator(_unlockableIdentificator, unlocker, unlocked)) {
        engine::Log::Info("{} unlocked by identificator.", unlocked->name);
    } else {
        engine::Log::Info("There is no unlockable with such identificator in unlockablesList.");
    }
}

void Tester::UnlockBuildingByInstance() {
    AlwaysTrueUnlocker unlocker;
    // The reference is tested before it is followed, so an unassigned building gives the same
    // message as one outside the catalogue.
    if (_unlockableBuilding && _unlockableBuildings->TryUnlockByInstance(*_unlockableBuilding, unlocker)) {
        engine::Log::Info("{} unlocked by instance.", _unlockableBuilding->name);
    } else {
        engine::Log::Info("There is no such unlockable in unlockablesList.");
    }
}

void Tester::UnlockSkinByMoney() {
    // The rule works on a copy of the money.
    MoneyUnlocker unlocker(_myMoney);
    UnlockableBase* unlocked = nullptr;
    if (_unlockableSkins->TryUnlockByIndex(0, unlocker, unlocked)) {
        // Written back only after a successful unlock, when the rule has deducted the price.
        _myMoney = unlocker.AvailableMoney;
        engine::Log::Info("{} unlocked by money.", unlocked->name);
    } else {
        engine::Log::Info("Not enough money to unlock or this unlockable can't be unlocked by money.");
    }
}

void Tester::LockBuildingByIndex() {
    _unlockableBuildings->LockByIndex(0);
    // Reading front() is possible because LockByIndex(0) has already thrown if the catalogue is
    // empty.
    engine::Log::Info("{} locked.", _unlockableBuildings->Unlockables().front()->name);
}

void Tester::ShowBuildingState() {
    const bool unlocked = _unlockableBuildings->IsUnlockedByIndex(0);
    engine::Log::Info("{}{}", _unlockableBuildings->Unlockables().front()->name,
                      unlocked ? " is unlocked." : " is locked.");
}

// Locks everything in both catalogues; the money already spent in _myMoney is not given back.
void Tester::ClearAll() {
    _unlockableBuildings->ResetAllToLocked();
    _unlockableSkins->ResetAllToLocked();
    engine::Log::Info("Unlock save cleared.");
}

// --- DataSaver ---

void DataSaver::saveMaskToPP(const std::vector<std::int32_t>& mask, const std::string& name) {
    engine::Prefs& store = engine::Engine::Current().prefs();
    store.SetInt(fmt::format("{}_Count", name), static_cast<int>(mask.size()));
    for (std::size_t i = 0; i < mask.size(); ++i) {
        store.SetInt(fmt::format("{}_{}", name, i), mask[i]);
    }
    store.Save("unlock");
    engine::Log::Info("{} data saved to PP", name);
}

void DataSaver::loadMaskFromPP(std::vector<std::int32_t>& mask, const std::string& name) {
    // Emptied first, so the result holds just what the store has and not a mix with earlier
    // contents.
    mask.clear();
    engine::Prefs& store = engine::Engine::Current().prefs();
    const std::string countKey = fmt::format("{}_Count", name);
    if (!store.HasKey(countKey)) {
        engine::Log::Info("{} data is not in PP, default returned", name);
        return;
    }
    const int count = store.GetInt(countKey, 0);
    // A negative stored count would turn into a huge size_t, so it is raised to 0 for the
    // reservation; the loop below then runs zero times.
    mask.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // A numbered key missing from the store is read as identifier 0, so the list still gets as
        // many entries as the count says.
        mask.push_back(store.GetInt(fmt::format("{}_{}", name, i), 0));
    }
    engine::Log::Info("{} data loaded from PP", name);
}

}  // namespace Kesto::Balance
