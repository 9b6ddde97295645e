/*
 * Turns asset names into the fixed numbers that identify unlockable things, and validates building
 * assets and their unlock order. StableHash produces the identifier that an item computes on first
 * use and keeps, and the order's check compares those identifiers to find repeats. The Fields
 * methods bind asset keys to members. The Check methods report a problem through the context and
 * carry on, so one pass can list several.
 */
#include "game/Balance/UnlockableBuilding.h"

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "game/Balance/Unlockables.h"
#include "game/Core/Raft.h"
#include "game/TileSpecialization/BuildingBehaviour.h"

namespace Kesto::Balance {

std::int32_t StableHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;  // FNV offset basis
    for (const char c : text) {
        // Through uint8_t because plain char is signed on some platforms: a byte above 127 would
        // otherwise be sign-extended there and change the upper bits of the hash.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;  // FNV prime
    }
    // Keeps the bit pattern, so a hash of 2^31 or more comes out negative: "a" hashes to
    // 3826002220 and is returned as -468965076.
    return static_cast<std::int32_t>(hash);
}

// --- UnlockableBase ---

std::int32_t UnlockableBase::UnicUnlockableIdentificator() const {
    // Zero stands for "not computed yet". Changing the name after the first call does not change
    // the identifier.
    if (cashedIdentificator != 0) {
        return cashedIdentificator;
    }
    cashedIdentificator = StableHash(name);
    return cashedIdentificator;
}

void UnlockableBase::Fields(engine::Fields<UnlockableBase>& f) {
    f.Field("name", &UnlockableBase::name);
}

// Only asks the rule; marking the item as unlocked is left to the caller.
bool UnlockableBase::TryUnlock(Unlocker& unlocker) {
    return unlocker.CheckUnlockPossibility(*this);
}

void CheckNameIsFileName(engine::CheckContext& check, const std::string& name, const char* keyedBy) {
    const std::string stem = std::filesystem::path(check.file()).stem().string();
    if (name != stem) {
        check.Error("/name",
                    fmt::format("the name must be the file's name '{}' ({}), not '{}'", stem, keyedBy, name));
    }
}

void UnlockableBase::Check(engine::CheckContext& check) const {
    CheckNameIsFileName(check, name, "the stored unlocks are keyed by a hash of it");
}

// --- UnlockableBuilding ---

void UnlockableBuilding::Fields(engine::Fields<UnlockableBuilding>& f) {
    f.Base<UnlockableBase>();
    f.Field("RaftPrefab", &UnlockableBuilding::RaftPrefab);
    f.Field("UiIcon", &UnlockableBuilding::UiIcon);
    f.Field("InfoPrefab", &UnlockableBuilding::InfoPrefab);
    f.Field("stagesToUnlock", &UnlockableBuilding::stagesToUnlock);
}

void UnlockableBuilding::Check(engine::CheckContext& check) const {
    // Check is not virtual, so the base's name rule has to be called explicitly.
    UnlockableBase::Check(check);
    // The chain stops at the first failure: an empty reference cannot be looked up, and a template
    // that is no raft is not also reported as lacking a building.
    if (!RaftPrefab) {
        check.Error("/RaftPrefab", "needs the raft template that carries the building");
    } else if (!check.content().TemplateRootHas<Core::Raft>(RaftPrefab)) {
        check.Error("/RaftPrefab",
                    fmt::format("'{}' is not a raft template", engine::PrefabPath(RaftPrefab)));
    } else if (!check.content().TemplateRootHas<TileSpecialization::SpecBehaviour>(RaftPrefab)) {
        check.Error("/RaftPrefab", fmt::format("'{}' carries no building", engine::PrefabPath(RaftPrefab)));
    }
    if (stagesToUnlock < 1 || stagesToUnlock > MaxStagesToUnlock) {
        check.Error("/stagesToUnlock",
                    fmt::format("must be 1 to {} (the passed stages count within one level), not {}",
                                MaxStagesToUnlock, stagesToUnlock));
    }
}

// --- BuildingUnlockOrder ---

void BuildingUnlockOrder::Fields(engine::Fields<BuildingUnlockOrder>& f) {
    f.Field("Buildings", &BuildingUnlockOrder::Buildings);
}

void BuildingUnlockOrder::Check(engine::CheckContext& check) const {
    std::map<std::int32_t, std::size_t> seen;
    for (std::size_t i = 0; i < Buildings.size(); ++i) {
        const UnlockableBuilding* building = Buildings[i].get();
        if (building == nullptr) {
            check.Error(fmt::format("/Buildings/{}", i), "needs a building (an UnlockableBuilding asset)");
            continue;
        }
        // emplace keeps the first entry when the key exists, so it->second is the earliest index:
        // the same building at 0, 2 and 3 is reported at 2 and at 3, both naming entry 0.
        const auto [it, fresh] = seen.emplace(building->UnicUnlockableIdentificator(), i);
        if (!fresh) {
            check.Error(fmt::format("/Buildings/{}", i),
                        fmt::format("'{}' has the same identifier as entry {}: each building may come "
                                    "once in the order",
                                    building->name, it->second));
        }
    }
}

}  // namespace Kesto::Balance
