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
    isEnable = false;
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
    CheckMainDelegates();
    isEnable = true;
}

void Ship::FixedUpdate() {
    if (isEnable && !OnUpdateSystem.Empty() && gameObject().activeInHierarchy()) {
        OnUpdateSystem.Raise();
    }
}

void Ship::OnRaftContact(Raft& selfRaft, Raft& otherRaft) {
    if (!otherRaft.IsInit()) {
        GetSystem<ConnectSystem>().RaftConnect(selfRaft, otherRaft);
        otherRaft.Init();
        return;
    }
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
