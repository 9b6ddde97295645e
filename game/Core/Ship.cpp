/*
 * Runs an island from its first rafts to its sinking and return. Start hooks up the template's
 * rafts and closes the sides between neighbours; from then on FixedUpdate steps the systems while
 * the ship is enabled. A raft's collision goes through OnRaftConnect to OnRaftContact, which joins
 * a loose raft or tells the systems about another ship's raft.
 */
#include "game/Core/Ship.h"

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Core/ConnectSystem.h"
#include "game/Core/Raft.h"

namespace Kesto::Core {

engine::Vector3 Ship::WorldPosition() const {
    return transform().position();
}

void Ship::Disable() {
    if (!isEnable) {
        return;
    }
    // Cleared before the systems are told, so a system that calls Disable again from DisableShip
    // returns at the check above.
    isEnable = false;
    // GetSystems throws when nothing matches, so a ship must carry at least one IDisableSystem to
    // get as far as OnShipDisable.
    for (IDisableSystem* system : GetSystems<IDisableSystem>()) {
        system->DisableShip();
    }
    OnShipDisable.Raise();
}

void Ship::Enable() {
    if (isEnable) {
        return;
    }
    isEnable = true;
    for (IEnableSystem* system : GetSystems<IEnableSystem>()) {
        system->EnableShip();
    }
}

void Ship::TakeBackRafts() {
    std::vector<engine::Ref<Raft>> kept;
    Raft* firstLoose = nullptr;
    for (const auto& raft : Rafts) {
        if (!raft) {
            continue;
        }
        if (raft->transform().parent() == &transform()) {
            raft->gameObject().SetActive(true);
            kept.push_back(raft);
        } else if (firstLoose == nullptr && raft->GetComponentInParent<Ship>() == nullptr) {
            // Only a raft with no Ship above it qualifies, so a tile that another island has
            // joined is not taken from it.
            firstLoose = raft.get();
        }
    }
    if (kept.empty() && firstLoose != nullptr) {
        firstLoose->transform().SetParent(&transform(), true);
        firstLoose->transform().SetPosition(WorldPosition());
        firstLoose->Init();
        firstLoose->OnRaftCollide = [this](Raft& selfRaft, Raft& otherRaft) {
            OnRaftConnect(selfRaft, otherRaft);
        };
        kept.emplace_back(*firstLoose);
    }
    Rafts = std::move(kept);
}

Raft* Ship::HasPlace(int requiredSlots) const {
    for (const auto& raft : Rafts) {
        if (raft && raft->HasEnoughPlace(requiredSlots)) {
            return raft.get();
        }
    }
    return nullptr;
}

void Ship::Start() {
    for (const auto& raft : Rafts) {
        if (!raft) {
            continue;
        }
        raft->Init();
        raft->OnRaftCollide = [this](Raft& selfRaft, Raft& otherRaft) { OnRaftConnect(selfRaft, otherRaft); };
    }
    // Rafts a template starts with may lie side by side already (the boss's cross): the sides
    // between them close as a join would close them, so rails and side triggers are left only
    // round the island's outside, and a raft released later opens them all again.
    for (std::size_t i = 0; i < Rafts.size(); ++i) {
        // Starting at i + 1 visits each pair once: three rafts give 0-1, 0-2 and 1-2.
        for (std::size_t j = i + 1; j < Rafts.size(); ++j) {
            Raft* a = Rafts[i].get();
            Raft* b = Rafts[j].get();
            // The distance stays squared, so NeighbourThreshold is in squared units: centres 2
            // apart give 4, diagonal tiles give 8.
            if (a != nullptr && b != nullptr &&
                engine::math::SqrMagnitude(a->Position() - b->Position()) <
                    ConnectSystem::NeighbourThreshold) {
                a->ClosestRaftSide(b->WorldPosition()).Disable();
                b->ClosestRaftSide(a->WorldPosition()).Disable();
            }
        }
    }
    CheckMainDelegates();
    isEnable = true;
}

void Ship::FixedUpdate() {
    if (isEnable && HasUpdateableSystems() && gameObject().activeInHierarchy()) {
        UpdateSystems();
    }
}

void Ship::OnRaftContact(Raft& selfRaft, Raft& otherRaft) {
    // Init follows the join, so RaftConnect is entered while the other raft still counts as loose.
    if (!otherRaft.IsInit()) {
        GetSystem<ConnectSystem>().RaftConnect(selfRaft, otherRaft);
        otherRaft.Init();
        return;
    }
    // Contact with another ship may go unhandled; without this check GetSystems would throw on an
    // empty result.
    if (HasSystem<IConnectInitRaftSystem>()) {
        for (IConnectInitRaftSystem* system : GetSystems<IConnectInitRaftSystem>()) {
            system->ConnectRaftAction(selfRaft, otherRaft);
        }
    }
}

void Ship::Fields(engine::Fields<Ship>& f) {
    f.Base<SystemConsumer>();
    f.Field("Rafts", &Ship::Rafts);
}

Ship& AsShip(SystemConsumer& consumer) {
    auto* ship = dynamic_cast<Ship*>(&consumer);
    if (ship == nullptr) {
        throw engine::Error("No such system in ship");
    }
    return *ship;
}

}  // namespace Kesto::Core
