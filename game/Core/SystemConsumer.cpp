/*
 * Creates a ship's systems from its saved list and steps them. Awake sets the contact handler,
 * then looks up each saved entry in the kind registry and adds what it names. Both ways of adding
 * end in OnSystemAdd, which counts the addition, runs Init and lists the system for stepping if it
 * is updateable. That count also dates the remembered lookups, so adding a system makes the
 * earlier answers stale.
 */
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
    // A failed lookup leaves the pointer null, so the next call searches again and can find a kind
    // registered since.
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
    // Set before the systems are created, so their Init already finds a handler. The call is
    // virtual and reaches the derived ship's OnRaftContact.
    OnRaftConnect = [this](Raft& selfRaft, Raft& otherRaft) { OnRaftContact(selfRaft, otherRaft); };
    AddAllSystem();
}

void SystemConsumer::AddSystem(const ShipSystemKind& kind) {
    for (const Held& held : _shipSystems) {
        // Compares the exact dynamic type: a system derived from `kind` does not count as present.
        if (held.Live() && std::type_index(typeid(*held.system)) == kind.type) {
            return;
        }
    }
    Append(kind.create());
}

void SystemConsumer::AddSystem(IShipSystem& system) {
    ForgetDestroyed();
    // A component (the label, the death event) may be destroyed before its ship.
    std::shared_ptr<engine::detail::Anchor> anchor;
    // A system that is no engine::Object gets no anchor and counts as live for good, so its owner
    // must keep it alive as long as the ship.
    if (const auto* object = dynamic_cast<const engine::Object*>(&system)) {
        anchor = object->anchor();
        _componentAnchors.push_back(anchor);
    }
    _shipSystems.push_back({&system, anchor.get()});
    OnSystemAdd(system, anchor);
}

void SystemConsumer::Append(std::unique_ptr<IShipSystem> system) {
    IShipSystem& ref = *system;
    _ownedSystems.push_back(std::move(system));
    _shipSystems.push_back({&ref, nullptr});
    OnSystemAdd(ref, nullptr);
}

void SystemConsumer::OnSystemAdd(IShipSystem& system, const std::shared_ptr<engine::detail::Anchor>& anchor) {
    // Raised before Init, so lookups made there search afresh. FindSystem compares this count
    // before it reads an anchor, because ForgetDestroyed may have released the anchor of an older
    // answer.
    ++_additions;
    system.Init(*this);
    if (auto* updateable = dynamic_cast<IUpdateableSystem*>(&system)) {
        _updateable.push_back({updateable, anchor});  // stepped only while its component exists
    }
}

void SystemConsumer::UpdateSystems() {
    // By index and from the count now: a system may add another one (appended, so not stepped
    // until the next step) and the list may move meanwhile; the anchors themselves stay put.
    for (std::size_t i = _updateable.size(); i-- > 0;) {
        // With three systems the indices run 2, 1, 0; one added meanwhile gets index 3, which the
        // loop has already passed.
        IUpdateableSystem* system = _updateable[i].system;
        const engine::detail::Anchor* anchor = _updateable[i].anchor.get();
        if (anchor == nullptr || anchor->alive) {
            system->SystemUpdateAction();
        }
    }
}

std::size_t SystemConsumer::NextLookupSlot() {
    static std::size_t next = 0;
    return next++;
}

void SystemConsumer::Remember(std::size_t slot, const void* system,
                              const engine::detail::Anchor* anchor) const {
    // Slot 5 in a list of 2 grows it to 6; the filler entries carry UINT64_MAX as their count, so
    // they do not pass for answers.
    if (slot >= _found.size()) {
        _found.resize(slot + 1);
    }
    _found[slot] = {system, anchor, _additions};
}

void SystemConsumer::ForgetDestroyed() {
    // The entries must go first: Live reads the anchors that the next line may free.
    std::erase_if(_shipSystems, [](const Held& held) { return !held.Live(); });
    std::erase_if(_componentAnchors, [](const auto& anchor) { return !anchor->alive; });
}

std::vector<IShipSystem*> SystemConsumer::systems() const {
    std::vector<IShipSystem*> out;
    out.reserve(_shipSystems.size());
    for (const Held& held : _shipSystems) {
        if (held.Live()) {
            out.push_back(held.system);
        }
    }
    return out;
}

void SystemConsumer::AddAllSystem() {
    for (const SavableSystem& entry : SavedSystems) {
        const std::string key = entry.NameToCreate();
        const ShipSystemKind* kind = ShipSystemKinds().Find(key);
        if (kind == nullptr) {
            throw engine::Error("Unknown ship system kind '" + key + "'");
        }
        // A kind listed twice is still created once, since AddSystem skips a type already present.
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
