#pragma once

// What floats on the sea for the player's ship to run into: money debris (a chest that pays soft
// currency) and explosives (a barrel that goes off). Both react to the first touch of a raft of
// the player's ship only, free their placement node, play their "Enter" animation and are gone two
// seconds later.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Actions.h"
#include "game/World/Node.h"

namespace Kesto::World {

// The common base of pickups and hazards. The object needs a trigger collider and an animator with
// the trigger "Enter" (content).
class Deactivator : public engine::Behaviour, public INodeable {
public:
    // Seconds of game time between the touch and the object's destruction.
    static constexpr float DestroyDelay = 2.0f;

    Node* MyNode() const override { return _myNode.lock().get(); }
    void SetMyNode(const std::shared_ptr<Node>& node) override { _myNode = node; }

    // Whether a raft of the player's ship has touched it: it has paid or gone off and is on its
    // way out.
    bool isDeactivated() const { return _isDeactivated; }

    // Only the first touch of a raft of the player's ship counts: a raft collider (tag "Raft")
    // whose parent object is the player's ship (named "Player"). Later touches, by the other rafts
    // of an island sweeping over it in its last two seconds, do nothing, so it pays or explodes
    // once.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    // Frees the node and destroys the object after DestroyDelay.
    virtual void Deactivate();
    // The pickups' haptics, through the game's one way of making the phone buzz (VibroMaster),
    // which honours the player's haptics switch.
    void UseHaptic(engine::HapticType type);

private:
    std::weak_ptr<Node> _myNode;
    bool _isDeactivated = false;
};

// A hazard: it goes off with a jolt. What the explosion looks like is the template's animation.
class Explosive : public Deactivator {
protected:
    void Deactivate() override;
};

// Floating money: pays `count` soft currency and shows it in a short "+N" pop above itself.
class MoneyDebris : public Deactivator {
public:
    // Raised once, when it pays (after the calls wired in the template).
    engine::Event<> OnDeactivate;

    std::int32_t count() const { return _count; }
    void SetCount(std::int32_t count) { _count = count; }

    void Awake() override;

    static void Fields(engine::Fields<MoneyDebris>& f);

protected:
    void Deactivate() override;

private:
    void ShowPop();

    std::int32_t _count = 0;                                     // soft currency paid, set in the template
    std::vector<engine::ui::PersistentCall> _onDeactivateCalls;  // wired in the template
};

}  // namespace Kesto::World
