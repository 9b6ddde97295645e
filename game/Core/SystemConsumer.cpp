#include "game/Core/SystemConsumer.h"

#include "game/Core/Raft.h"

namespace Kesto::Core {

engine::KindRegistry<IShipSystem>& ShipSystemKinds() {
    static engine::KindRegistry<IShipSystem> kinds;
    return kinds;
}

SavableSystem::SavableSystem(const ShipSystemKind& kind)
    : Name(kind.name), FullName(kind.fullName), Module(kind.module), _savedType(&kind) {}

const ShipSystemKind* SavableSystem::SavedType() const {
    if (_savedType == nullptr) {
        _savedType = ShipSystemKinds().Find(FullName + ", " + Module);
    }
    return _savedType;
}

std::string SavableSystem::NameToCreate() const {
    const ShipSystemKind* kind = SavedType();
    return kind != nullptr ? kind->fullName + ", " + kind->module : FullName + ", " + Module;
}

void SavableSystem::Fields(engine::Fields<SavableSystem>& f) {
    f.Field("Name", &SavableSystem::Name);
    f.Field("FullName", &SavableSystem::FullName);
    f.Field("Module", &SavableSystem::Module);
}

void SystemConsumer::Fields(engine::Fields<SystemConsumer>& f) {
    f.Field("SavedSystems", &SystemConsumer::SavedSystems);
}

void SystemConsumer::Awake() {
    OnRaftConnect = [this](Raft& selfRaft, Raft& otherRaft) { OnRaftContact(selfRaft, otherRaft); };
    AddAllSystem();
}

void SystemConsumer::AddSystem(const ShipSystemKind& kind) {
    for (IShipSystem* system : _shipSystems) {
        if (std::type_index(typeid(*system)) == kind.type) {
            return;
        }
    }
    Append(kind.create());
}

void SystemConsumer::AddSystem(IShipSystem& system) {
    _shipSystems.push_back(&system);
    OnSystemAdd(system);
}

void SystemConsumer::Append(std::unique_ptr<IShipSystem> system) {
    IShipSystem& ref = *system;
    _ownedSystems.push_back(std::move(system));
    _shipSystems.push_back(&ref);
    OnSystemAdd(ref);
}

void SystemConsumer::OnSystemAdd(IShipSystem& system) {
    system.Init(*this);
    if (auto* updateable = dynamic_cast<IUpdateableSystem*>(&system)) {
        OnUpdateSystem.Prepend([updateable] { updateable->SystemUpdateAction(); });
    }
}

void SystemConsumer::AddAllSystem() {
    for (const SavableSystem& entry : SavedSystems) {
        const std::string key = entry.NameToCreate();
        const ShipSystemKind* kind = ShipSystemKinds().Find(key);
        if (kind == nullptr) {
            throw engine::Error("Unknown ship system kind '" + key + "'");
        }
        AddSystem(*kind);
    }
}

void SystemConsumer::AddSystemToSave(const ShipSystemKind& kind) {
    if (SavedSystems.empty()) {
        SavedSystems.reserve(10);
    }
    SavedSystems.emplace_back(kind);
}

bool SystemConsumer::ContainType(const ShipSystemKind& kind) const {
    for (const SavableSystem& entry : SavedSystems) {
        const ShipSystemKind* saved = entry.SavedType();
        if (saved == nullptr) {
            return false;
        }
        if (saved->type == kind.type) {
            return true;
        }
    }
    return false;
}

void SystemConsumer::CheckMainDelegates() const {
    if (!OnRaftConnect) {
        throw engine::Error("No action on raft connect");
    }
}

}  // namespace Kesto::Core
