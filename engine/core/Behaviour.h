#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;

// A component with an `enabled` switch and the engine's callbacks. The engine calls each callback
// inside its error guard: an error thrown by one is logged and the next callback runs.
//
//   Awake        once, when the object is first active (inside Instantiate for active objects)
//   OnEnable     when the behaviour becomes active and enabled
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  each physics step
//   Update       each frame
//   LateUpdate   each frame, after every Update and the routines
//   OnDisable    when it stops being active and enabled
//   OnDestroy    when it is destroyed, if it was ever awake
//   OnTriggerEnter  when a trigger contact of a collider on this object begins (sent even while
//                   the behaviour is disabled, as long as the object is active)
class Behaviour : public Component {
public:
    Behaviour() { _behaviour = true; }
    ~Behaviour() override;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Starts a routine on this behaviour. It runs at once up to its first wait, and ends with the
    // object's deactivation or destruction. Starting one on an inactive object logs an error and
    // returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls: runs `call` after `delay` seconds of game time, under a name that
    // CancelInvoke and IsInvoking use. Unlike routines they go on while the object is inactive
    // (and may be scheduled then): only CancelInvoke or the behaviour's destruction ends them;
    // StopAllRoutines leaves them be.
    void Invoke(std::string name, std::function<void()> call, float delay);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the three per-step callbacks do nothing and take the behaviour off the
    // scene's list for that step, so that behaviours without them (colliders, markers) cost
    // nothing per frame.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}

protected:
    // Takes the behaviour off the per-frame Update pass, or puts it back on. For a behaviour whose
    // Update has nothing to do for a while (an effect waiting switched off): it rests until it has
    // work again, and must put itself back at once when it does (its Update is not called while it
    // rests). The other callbacks go on as ever.
    void SetUpdateResting(bool resting);
    bool updateResting() const { return _updateResting; }

private:
    friend class Scene;
    friend class GameObject;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _updateResting = false;   // see SetUpdateResting
    // Where the behaviour sits in the scene's list of each per-step callback (FixedUpdate, Update,
    // LateUpdate); UINT32_MAX when it is on none.
    std::uint32_t _stepSlots[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    std::vector<std::pair<std::string, RoutineHandle>> _invokes;
};

}  // namespace engine
