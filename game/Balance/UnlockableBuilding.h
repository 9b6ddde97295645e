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

// An unlockable thing with a stable identifier. `name` is the asset's name, which must equal its
// file's name (content/balance/unlocks/tower.json is "tower"); the identifier is hashed from it.
class UnlockableBase : public virtual IUnlockParams {
public:
    std::string name;

    // Computed from the name on first use and kept (0 until then).
    std::int32_t UnicUnlockableIdentificator() const;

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

    static void Fields(engine::Fields<UnlockableBuilding>& f);
    // Besides the name: the raft must be a raft template that carries a building.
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
