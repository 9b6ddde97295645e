#pragma once

// Building types that the player and the enemies unlock as stages are passed. Each is a data asset
// under content/balance/unlocks/ naming the raft that carries the building:
//
//     {"type": "UnlockableBuilding", "name": "tower", "RaftPrefab": "prefabs/rafts/tower",
//      "stagesToUnlock": 1}
//
// A building is known by an identifier hashed from its name, and the unlock store keeps its keys
// under that number ("pub_-1482376013"), so the name and the hash must never change once players
// have stored progress under them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"

namespace Kesto::Balance {

// The 32-bit FNV-1a hash of the bytes of `text`, read as a signed integer. Stable across builds,
// runs and machines, which is what stored keys need.
std::int32_t StableHash(std::string_view text);

// Anything an unlock rule can judge.
class IUnlockParams {
public:
    virtual ~IUnlockParams() = default;
};

// Unlocked once enough stages have been passed.
class IPassedStagesUnlockable : public virtual IUnlockParams {
public:
    virtual std::int32_t RequiredPassedStageCount() const = 0;
};

// Bought with soft currency.
class IMoneyUnlocable : public virtual IUnlockParams {
public:
    virtual std::int32_t MoneyUnlockCost() const = 0;
};

class Unlocker;  // game/Balance/Unlockables.h

// The name of an asset keyed in the store by its name must be its file's name: a renamed file
// cannot then quietly keep an old key, nor an edited name quietly drop a player's progress.
void CheckNameIsFileName(engine::CheckContext& check, const std::string& name, const char* keyedBy);

// An unlockable thing with a stable identifier. `name` is the asset's name, which must equal its
// file's name (content/balance/unlocks/tower.json is "tower"); the identifier is hashed from it.
class UnlockableBase : public virtual IUnlockParams {
public:
    std::string name;

    // Computed from the name on first use and kept (0 until then).
    virtual std::int32_t UnicUnlockableIdentificator() const;
    // Whether the rule lets this item unlock; the rule may use up what pays for it (money, the
    // passed-stage count), which the caller reads from it afterwards.
    virtual bool TryUnlock(Unlocker& unlocker);

    static void Fields(engine::Fields<UnlockableBase>& f);
    // The name must match the file name, so that a renamed file cannot quietly keep an old
    // identifier, or an edited name quietly drop a player's unlocks.
    void Check(engine::CheckContext& check) const;

private:
    mutable std::int32_t cashedIdentificator = 0;
};

// One building type.
class UnlockableBuilding : public UnlockableBase, public IPassedStagesUnlockable {
public:
    engine::PrefabRef RaftPrefab;     // the raft carrying the building: placed on the sea, delivered
    std::string UiIcon;               // sprite of its cards and offers (content path of a PNG)
    engine::PrefabRef InfoPrefab;     // description panel of the building offer; may be none
    std::int32_t stagesToUnlock = 1;  // passed stages before it is offered

    std::int32_t RequiredPassedStageCount() const override { return stagesToUnlock; }

    // The passed stages are counted within one scene, and a level (five stages) ends with a scene
    // reload: a building needing more than that would never be offered.
    static constexpr std::int32_t MaxStagesToUnlock = 5;

    static void Fields(engine::Fields<UnlockableBuilding>& f);
    // Besides the name: the raft must be a raft template that carries a building, and
    // stagesToUnlock must lie in 1..MaxStagesToUnlock.
    void Check(engine::CheckContext& check) const;
};

// The order in which building types unlock (content/balance/unlocks/order.json): entry i is the
// i-th to unlock, and after L completed levels the enemies start with the first L.
class BuildingUnlockOrder {
public:
    std::vector<engine::AssetRef<UnlockableBuilding>> Buildings;

    static void Fields(engine::Fields<BuildingUnlockOrder>& f);
    // Every entry must name a building, and no two may share an identifier.
    void Check(engine::CheckContext& check) const;
};

}  // namespace Kesto::Balance
