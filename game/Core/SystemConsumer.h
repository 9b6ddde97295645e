#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/content/KindRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/Event.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Core {

using ShipSystemKind = engine::KindInfo<IShipSystem>;

// Every ship-system kind a template may name, by "FullName, Module"
// ("Kesto.Core.MovementSystem, Kesto.Core").
engine::KindRegistry<IShipSystem>& ShipSystemKinds();

// One entry of a ship template's saved system list, naming a kind to create.
class SavableSystem {
public:
    SavableSystem() = default;
    explicit SavableSystem(const ShipSystemKind& kind);

    std::string Name;      // "MovementSystem"
    std::string FullName;  // "Kesto.Core.MovementSystem"
    std::string Module;    // "Kesto.Core"

    // The kind this entry names, resolved from FullName + ", " + Module on first use; null when no
    // kind has that key.
    const ShipSystemKind* SavedType() const;
    // The lookup key of the kind: its full name, ", ", its module.
    std::string NameToCreate() const;

    static void Fields(engine::Fields<SavableSystem>& f);

private:
    mutable const ShipSystemKind* _savedType = nullptr;
};

// The container of a ship's systems (the base of Ship). Systems are appended, initialised once in
// order of addition and never removed; code reaches them by capability with GetSystem<T>.
class SystemConsumer : public engine::Behaviour {
public:
    using RaftConnect = std::function<void(Raft& selfRaft, Raft& otherRaft)>;

    // Internal to the ship core: the ship's raft-contact handler, set once on creation.
    RaftConnect OnRaftConnect;
    // Internal: the updateable systems, newest first.
    engine::Event<> OnUpdateSystem;
    // From the template; when absent (empty) no system is created from it.
    std::vector<SavableSystem> SavedSystems;

    template <class T>
    T& AddSystem() {
        static_assert(std::is_base_of_v<IShipSystem, T>, "a ship system kind must implement IShipSystem");
        if (HasSystem<T>()) {
            return GetSystem<T>();
        }
        auto system = std::make_unique<T>();
        T& ref = *system;
        Append(std::move(system));
        return ref;
    }
    // Adds a default-constructed instance of `kind` unless a system of exactly that kind is present.
    void AddSystem(const ShipSystemKind& kind);
    // Appends `system` (owned elsewhere: a component that adds itself) without any duplicate check.
    void AddSystem(IShipSystem& system);

    template <class T>
    T& GetSystem() const {
        for (IShipSystem* system : _shipSystems) {
            if (auto* t = dynamic_cast<T*>(system)) {
                return *t;
            }
        }
        throw engine::Error("No such system in ship");
    }
    template <class T>
    std::vector<T*> GetSystems() const {
        std::vector<T*> out;
        out.reserve(3);
        for (IShipSystem* system : _shipSystems) {
            if (auto* t = dynamic_cast<T*>(system)) {
                out.push_back(t);
            }
        }
        if (out.empty()) {
            throw engine::Error("Now such systems in ship");
        }
        return out;
    }
    template <class T>
    bool HasSystem() const {
        for (IShipSystem* system : _shipSystems) {
            if (dynamic_cast<T*>(system) != nullptr) {
                return true;
            }
        }
        return false;
    }

    // Creates the saved systems in list order; an unknown key is an error and stops the rest.
    void AddAllSystem();
    // Authoring helpers for building SavedSystems.
    void AddSystemToSave(const ShipSystemKind& kind);
    bool ContainType(const ShipSystemKind& kind) const;

    const std::vector<IShipSystem*>& systems() const { return _shipSystems; }

    void Awake() override;

    static void Fields(engine::Fields<SystemConsumer>& f);

protected:
    void CheckMainDelegates() const;
    // The raft-contact handler: joins a loose raft, or tells the systems that handle contact with
    // another ship's raft.
    virtual void OnRaftContact(Raft& selfRaft, Raft& otherRaft) = 0;

private:
    void Append(std::unique_ptr<IShipSystem> system);
    void OnSystemAdd(IShipSystem& system);

    std::vector<IShipSystem*> _shipSystems;
    std::vector<std::unique_ptr<IShipSystem>> _ownedSystems;  // the ones the ship created itself
};

}  // namespace Kesto::Core
