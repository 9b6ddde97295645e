#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Core/SystemConsumer.h"

namespace Kesto::Core {

class Raft;

// An island: a system container with an ordered list of raft tiles. The player's ship and every
// enemy is one.
class Ship : public SystemConsumer {
public:
    // The template's initial rafts, then every joined raft at the end. The order is the search
    // order of HasPlace and of the neighbour checks of a join.
    std::vector<engine::Ref<Raft>> Rafts;
    bool isEnable = false;
    engine::Event<> OnShipDisable;
    engine::Event<> OnShipMaterialChanged;

    engine::Vector3 WorldPosition() const;

    // Battle lost: stops updates and tells every disable-capable system, then OnShipDisable.
    void Disable();
    // Back from the deep: updates resume and every enable-capable system is told.
    void Enable();
    // Before a sunk ship rises again: its hidden rafts show again and the ones that drifted off are
    // forgotten (they are the sea's loose rafts now), so the risen ship can join rafts and meet
    // ships. If every raft drifted off, the first one still floating loose comes back aboard.
    void TakeBackRafts();
    // The first raft (in list order) with at least `requiredSlots` free slots, or null.
    Raft* HasPlace(int requiredSlots) const;

    void Start() override;
    void FixedUpdate() override;

    static void Fields(engine::Fields<Ship>& f);

protected:
    void OnRaftContact(Raft& selfRaft, Raft& otherRaft) override;
};

// The ship a system was given at Init. Systems only ever live on ships, so anything else is the
// same set-up error as a missing system.
Ship& AsShip(SystemConsumer& consumer);

}  // namespace Kesto::Core
