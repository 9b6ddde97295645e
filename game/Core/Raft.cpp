/*
 * Handles what a raft holds and how its edges report contact. A trigger on a side passes through
 * the side's OnConnectingRaft to the raft, which calls OnRaftCollide with both rafts; the owner of
 * the raft decides there what a touch means. Raft::Init connects the sides to the raft, while
 * Disable and Inactivate cut the link at its end. Containers are separate from this and only track
 * which places are free.
 */
#include "game/Core/Raft.h"

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

namespace Kesto::Core {

// --- Container ---

bool Container::TryPlaceTo(IPlacable& placable, engine::Vector3 position) {
    // A taken container refuses and leaves the placable untouched, so the caller has to look at
    // the result.
    if (!IsEmpty()) {
        return false;
    }
    placable.SetCurrentContainer(this);
    placable.MoveTo(Offeset + position);
    return true;
}

void Container::Fields(engine::Fields<Container>& f) {
    f.Field("Offeset", &Container::Offeset);
}

// --- RaftSide ---

RaftSide::RaftSide() : OnConnectingRaft(Unrouted()) {}

// The handler of a side that belongs to no raft yet, or no longer. It throws, so a touch that gets
// this far is not lost silently.
RaftSide::RaftReciveCollision RaftSide::Unrouted() {
    return [](engine::Vector3, RaftSide&, Raft*) {
        throw engine::Error("Raft side was not set action on trigger");
    };
}

void RaftSide::Init() {
    _isInit = true;
    gameObject().SetActive(true);
    TurnOn();
}

// Closes the side and drops its handler. Repeating the call is harmless, which joining rafts
// relies on; Init opens the side again but does not restore the handler.
void RaftSide::Disable() {
    _isInit = false;
    gameObject().SetActive(false);
    TurnOff();
    TurnFX(false);
    OnConnectingRaft = Unrouted();
}

void RaftSide::TurnOn() {
    if (_sideCollider) {
        _sideCollider->SetEnabled(true);
    }
}

void RaftSide::TurnOff() {
    if (_sideCollider) {
        _sideCollider->SetEnabled(false);
    }
}

void RaftSide::TurnFX(bool state) {
    for (const auto& fx : _sideFx) {
        if (fx) {
            fx->SetActive(state);
        }
    }
}

void RaftSide::OnGetTriggered(engine::Collider& other) {
    if (!other.CompareTag("Raft")) {
        return;
    }
    // The raft pointer is looked up on the collider's own object and may be null; the raft's
    // handler checks it.
    OnConnectingRaft(other.bounds().center, *this, other.GetComponent<Raft>());
}

void RaftSide::OnTriggerEnter(engine::Collider& other) {
    // Contacts are ignored until Init and after Disable, so the throwing handler is not reached in
    // those states.
    if (_isInit) {
        OnGetTriggered(other);
    }
}

void RaftSide::Fields(engine::Fields<RaftSide>& f) {
    f.Field("LocalPosition", &RaftSide::LocalPosition);
    f.Field("SideMeshFilter", &RaftSide::SideMeshFilter);
    f.Field("SideMeshRenderer", &RaftSide::SideMeshRenderer);
    f.Field("_sideCollider", &RaftSide::_sideCollider);
    f.Field("_transform", &RaftSide::_transform);
    f.Field("_sideFx", &RaftSide::_sideFx);
}

// --- Raft ---

Raft::Raft() : OnRaftCollide(Unhooked()) {}

// Unlike an unrouted side, a raft without a collide action only logs an error.
Raft::RaftCollide Raft::Unhooked() {
    return [](Raft&, Raft&) { engine::Log::Error("Raft was not init or not set action on collide"); };
}

void Raft::Init() {
    // A second call changes nothing until Disable or Inactivate clears the flag.
    if (_isInit) {
        return;
    }
    for (const auto& side : _sides) {
        // Sides whose object is inactive are skipped, so one closed by a join stays closed when
        // the raft is initialised again.
        if (side && side->gameObject().activeInHierarchy()) {
            side->Init();
            // The handler captures this raft, so a side must not report contacts after its raft is
            // gone.
            side->OnConnectingRaft = [this](engine::Vector3 point, RaftSide& s, Raft* other) {
                OnReciveRaftCollision(point, s, other);
            };
        }
    }
    _isInit = true;
}

void Raft::Disable() {
    OnRaftCollide = nullptr;
    for (const auto& side : _sides) {
        if (side) {
            side->Disable();
            // Side Disable has just switched the effects off, so this must come after it. The side
            // objects stay inactive, and a later Init will skip them.
            side->TurnFX(true);
        }
    }
    _isInit = false;
}

// Stops the raft from reporting contacts. With resetSides, the side objects end up active with
// their colliders off, ready for a later Init, even those a join had closed. Without it, only the
// effects go off: the sides may still trigger, but the empty OnRaftCollide drops the contact.
void Raft::Inactivate(bool resetSides) {
    OnRaftCollide = nullptr;
    for (const auto& side : _sides) {
        if (!side) {
            continue;
        }
        if (resetSides) {
            side->Disable();
            side->gameObject().SetActive(true);
            side->TurnFX(true);
        } else {
            side->TurnFX(false);
        }
    }
    _isInit = false;
}

bool Raft::HasPlace() const {
    for (const Container& c : Containers) {
        if (c.IsEmpty()) {
            return true;
        }
    }
    return false;
}

// A request for zero is met even by a raft with no containers.
bool Raft::HasEnoughPlace(int requiredContainers) const {
    int empty = 0;
    for (const Container& c : Containers) {
        if (c.IsEmpty()) {
            ++empty;
        }
    }
    return empty >= requiredContainers;
}

// Takes a world point and compares squared distances, which order the same way without a root.
// Closed sides count too, and on a tie the earlier side in the list wins.
RaftSide& Raft::ClosestRaftSide(engine::Vector3 point) const {
    RaftSide* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& side : _sides) {
        if (!side) {
            continue;
        }
        const float d = engine::math::SqrMagnitude(transform().TransformPoint(side->LocalPosition) - point);
        if (best == nullptr || d < bestDistance) {
            best = side.get();
            bestDistance = d;
        }
    }
    if (best == nullptr) {
        throw engine::Error("Raft has no sides");
    }
    return *best;
}

void Raft::PlaceOnRaft(IPlacable& placable) {
    if (!HasPlace()) {
        throw engine::Error("You try add placable to full raft");
    }
    std::vector<Container*> empty;
    for (Container& c : Containers) {
        if (c.IsEmpty()) {
            empty.push_back(&c);
        }
    }
    // Picks among the free containers only. With four containers and one taken, the range is 0 to
    // 3 and the pick is an index from 0 to 2.
    const int pick = engine().random().Range(0, static_cast<int>(empty.size()));
    empty[static_cast<std::size_t>(pick)]->TryPlaceTo(placable, Position());
}

void Raft::OnReciveRaftCollision(engine::Vector3, RaftSide&, Raft* otherRaft) {
    if (otherRaft == nullptr) {
        throw engine::Error("Other raft is null");
    }
    // A side can touch its own raft's collider; that is no meeting.
    if (otherRaft == this) {
        return;
    }
    // Empty after Disable or Inactivate, and calling an empty function would throw.
    if (OnRaftCollide) {
        OnRaftCollide(*this, *otherRaft);
    }
}

// The renderer passed on may be null when a side has none set, so the action must allow for it.
void Raft::ActionWithBorderRenderer(const std::function<void(engine::MeshRenderer*)>& action) const {
    for (const auto& side : _sides) {
        if (side) {
            action(side->SideMeshRenderer.get());
        }
    }
}

void Raft::ActionWithBorderMesh(const std::function<void(engine::MeshFilter*)>& action) const {
    for (const auto& side : _sides) {
        if (side) {
            action(side->SideMeshFilter.get());
        }
    }
}

void Raft::SetContainerAsDefault() {
    using engine::math::Forward;
    using engine::math::Right;
    const engine::Vector3 left = -Right;
    const engine::Vector3 back = -Forward;
    // Four places, one in each quarter of the tile, half a unit from the centre along both axes.
    // Whatever the list held before is replaced.
    Containers = {Container((left + Forward) * 0.5f), Container((Right + Forward) * 0.5f),
                  Container((left + back) * 0.5f), Container((Right + back) * 0.5f)};
}

void Raft::Fields(engine::Fields<Raft>& f) {
    f.Field("_sides", &Raft::_sides);
    f.Field("Containers", &Raft::Containers);
}

}  // namespace Kesto::Core
