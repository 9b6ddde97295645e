#pragma once

#include <functional>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class Collider;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace Kesto::Core {

class Raft;
class RaftSide;
class Container;

// Things that switch between belonging to a ship (initialised) and floating loose.
class IObjectInitable {
public:
    virtual ~IObjectInitable() = default;
    virtual bool IsInit() const = 0;
    virtual void Init() = 0;
    virtual void Disable() = 0;
};

// Something that stands in a raft's slot (a unit). Setting CurrentContainer releases the previous
// slot and claims the new one; containers rely on that and never write their occupant themselves.
class IPlacable {
public:
    virtual ~IPlacable() = default;
    virtual void MoveTo(engine::Vector3 place) = 0;
    virtual Container* CurrentContainer() const = 0;
    virtual void SetCurrentContainer(Container* container) = 0;
};

// One placement slot of a raft.
class Container {
public:
    Container() = default;
    explicit Container(engine::Vector3 offset) : Offeset(offset) {}

    engine::Vector3 Offeset{0.0f};    // from the raft's position
    engine::Ref<IPlacable> Placable;  // the occupant, or none

    bool IsEmpty() const { return !Placable; }
    // Claims the slot for `placable` and sends it to Offeset + position; false when occupied.
    bool TryPlaceTo(IPlacable& placable, engine::Vector3 position);

    static void Fields(engine::Fields<Container>& f);
};

// A side trigger along one edge of a tile: notices another raft touching it.
class RaftSide : public engine::Behaviour, public IObjectInitable {
public:
    using RaftReciveCollision = std::function<void(engine::Vector3 point, RaftSide& side, Raft* otherRaft)>;

    RaftSide();

    engine::Vector3 LocalPosition{0.0f};             // in the tile's frame
    engine::Ref<engine::MeshFilter> SideMeshFilter;  // this side's border, recoloured by skins
    engine::Ref<engine::MeshRenderer> SideMeshRenderer;
    RaftReciveCollision OnConnectingRaft;

    bool IsInit() const override { return _isInit; }
    void Init() override;
    void Disable() override;
    void TurnOn();
    void TurnOff();
    void TurnFX(bool state);
    void OnGetTriggered(engine::Collider& other);

    void OnTriggerEnter(engine::Collider& other) override;

    static void Fields(engine::Fields<RaftSide>& f);

private:
    static RaftReciveCollision Unrouted();

    engine::Ref<engine::Collider> _sideCollider;
    engine::Ref<engine::Transform> _transform;
    std::vector<engine::Ref<engine::GameObject>> _sideFx;
    bool _isInit = false;
};

// One square tile of an island, 2 units wide, with its side triggers and placement slots. It
// belongs to a ship while initialised and floats loose otherwise.
class Raft : public engine::Behaviour, public IObjectInitable {
public:
    using RaftCollide = std::function<void(Raft& selfRaft, Raft& otherRaft)>;

    Raft();

    std::vector<Container> Containers;
    RaftCollide OnRaftCollide;

    bool IsInit() const override { return _isInit; }
    void Init() override;
    void Disable() override;
    // Makes the raft loose again; with `resetSides` every side object is active again (closed
    // until the next Init), otherwise only the side effects go off.
    void Inactivate(bool resetSides);

    // Relative to the parent (inside the ship), and in the world. Inline: the labels and the
    // joins read them for every raft many times a step.
    engine::Vector3 Position() const { return transform().localPosition(); }
    engine::Vector3 WorldPosition() const { return transform().position(); }
    bool HasPlace() const;
    int ContainersCount() const { return static_cast<int>(Containers.size()); }
    bool HasEnoughPlace(int requiredContainers) const;

    // The side nearest to a world point; ties go to the lower index.
    RaftSide& ClosestRaftSide(engine::Vector3 point) const;
    // Puts `placable` into a random empty slot.
    void PlaceOnRaft(IPlacable& placable);
    void OnReciveRaftCollision(engine::Vector3 point, RaftSide& side, Raft* otherRaft);

    const std::vector<engine::Ref<RaftSide>>& sides() const { return _sides; }
    // Calls `action` with each side's border renderer / mesh filter, in side order.
    void ActionWithBorderRenderer(const std::function<void(engine::MeshRenderer*)>& action) const;
    void ActionWithBorderMesh(const std::function<void(engine::MeshFilter*)>& action) const;

    // The standard four slots at the centres of the tile's quarters.
    void SetContainerAsDefault();

    static void Fields(engine::Fields<Raft>& f);

private:
    static RaftCollide Unhooked();

    std::vector<engine::Ref<RaftSide>> _sides;
    bool _isInit = false;
};

}  // namespace Kesto::Core
