#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/content/KindRegistry.h"
#include "engine/core/Cast.h"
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
// order of addition and never removed, except that a system which is a component of its own is
// forgotten once that component is destroyed; code reaches them by capability with GetSystem<T>.
class SystemConsumer : public engine::Behaviour {
public:
    using RaftConnect = std::function<void(Raft& selfRaft, Raft& otherRaft)>;

    // Internal to the ship core: the ship's raft-contact handler, set once on creation.
    RaftConnect OnRaftConnect;
    // One physics step of every updateable system, newest first; one added meanwhile waits for
    // the next step, and a component system already destroyed is passed over.
    void UpdateSystems();
    bool HasUpdateableSystems() const { return !_updateable.empty(); }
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
    // A component is held weakly: once it is destroyed the ship no longer finds, steps or tells it.
    void AddSystem(IShipSystem& system);

    template <class T>
    T& GetSystem() const {
        if (T* t = FindSystem<T>()) {
            return *t;
        }
        throw engine::Error("No such system in ship");
    }
    template <class T>
    std::vector<T*> GetSystems() const {
        std::vector<T*> out;
        out.reserve(3);
        for (const Held& held : _shipSystems) {
            if (!held.Live()) {
                continue;
            }
            if (auto* t = engine::CachedCast<T>(held.system)) {
                out.push_back(t);
            }
        }
        if (out.empty()) {
            throw engine::Error("Now such systems in ship");
        }
        return out;
    }
    // The system GetSystem would return, or null where HasSystem is false: one look instead of two.
    // The answer is remembered per kind asked for, until the ship is given another system or the
    // component system it names is destroyed (entries only ever die, so no other answer changes).
    template <class T>
    T* FindSystem() const {
        const std::size_t slot = LookupSlot<T>();
        if (slot < _found.size()) {
            const Found& found = _found[slot];
            if (found.additions == _additions && (found.anchor == nullptr || found.anchor->alive)) {
                return static_cast<T*>(const_cast<void*>(found.system));
            }
        }
        for (const Held& held : _shipSystems) {
            if (!held.Live()) {
                continue;
            }
            if (auto* t = engine::CachedCast<T>(held.system)) {
                Remember(slot, t, held.anchor);
                return t;
            }
        }
        Remember(slot, nullptr, nullptr);
        return nullptr;
    }
    template <class T>
    bool HasSystem() const {
        return FindSystem<T>() != nullptr;
    }

    // Creates the saved systems in list order; an unknown key is an error and stops the rest.
    void AddAllSystem();
    // Authoring helpers for building SavedSystems.
    void AddSystemToSave(const ShipSystemKind& kind);
    bool ContainType(const ShipSystemKind& kind) const;

    // The systems present now, in order of addition (destroyed components left out).
    std::vector<IShipSystem*> systems() const;
    // How many systems the ship has been given so far: a system that waits for another one looks
    // again only when this has grown.
    std::uint64_t additions() const { return _additions; }

    void Awake() override;

    static void Fields(engine::Fields<SystemConsumer>& f);

protected:
    void CheckMainDelegates() const;
    // The raft-contact handler: joins a loose raft, or tells the systems that handle contact with
    // another ship's raft.
    virtual void OnRaftContact(Raft& selfRaft, Raft& otherRaft) = 0;

private:
    // One entry of the ship's systems. A system that is a component of its own (the label, the
    // death event) lives and dies with its object, which may go before the ship does (the label
    // destroys itself when its ship is switched off). So the ship watches such a system's anchor
    // and passes over it once it is destroyed; the systems the ship created itself have none.
    struct Held {
        IShipSystem* system = nullptr;
        const engine::detail::Anchor* anchor = nullptr;
        bool Live() const { return anchor == nullptr || anchor->alive; }
    };

    void Append(std::unique_ptr<IShipSystem> system);
    void OnSystemAdd(IShipSystem& system, const std::shared_ptr<engine::detail::Anchor>& anchor);
    // Drops the entries of destroyed components (addition time only, never per step).
    void ForgetDestroyed();

    // One remembered FindSystem answer: the system (as the kind asked for), the anchor of the
    // component it is (null for the ship's own), and the additions count it was found at.
    struct Found {
        const void* system = nullptr;
        const engine::detail::Anchor* anchor = nullptr;
        std::uint64_t additions = UINT64_MAX;
    };
    // A small number per kind FindSystem is asked for, the same for every ship.
    static std::size_t NextLookupSlot();
    template <class T>
    static std::size_t LookupSlot() {
        static const std::size_t slot = NextLookupSlot();
        return slot;
    }
    void Remember(std::size_t slot, const void* system, const engine::detail::Anchor* anchor) const;

    // The updateable systems in order of addition, each with the anchor of its component (none
    // for the ship's own), which keeps that anchor readable.
    struct Updateable {
        IUpdateableSystem* system = nullptr;
        std::shared_ptr<engine::detail::Anchor> anchor;
    };

    std::vector<Held> _shipSystems;
    std::vector<Updateable> _updateable;
    std::uint64_t _additions = 0;
    mutable std::vector<Found> _found;                        // by LookupSlot
    std::vector<std::unique_ptr<IShipSystem>> _ownedSystems;  // the ones the ship created itself
    // Keeps the anchor of every component system readable for as long as its entry is listed.
    std::vector<std::shared_ptr<engine::detail::Anchor>> _componentAnchors;
};

}  // namespace Kesto::Core
