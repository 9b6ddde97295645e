#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneLists.h"

namespace engine {

class Engine;

// Owns every game object and runs the per-object parts of the frame: the behaviour callbacks, the
// routines and deferred destruction. The frame order itself lives in Engine::Frame.
class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return _engine; }
    // The per-type component lists of this scene (renderers, cameras, lights, audio sources).
    SceneLists& lists() { return _lists; }
    const SceneLists& lists() const { return _lists; }

    // A new, active, empty object (with its Transform) at the top level or under `parent`.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

    // Destroys an object (with its children) or a component at the end of the frame in which
    // `delay` seconds of game time have passed. Destroying twice keeps the earlier time.
    void Destroy(Object& target, float delay = 0.0f);
    // Keeps a top-level object alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // Lookups over live objects (inactive ones included only where asked), in hierarchy order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const Transform* root : _roots) {
            if (T* found = root->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* root : _roots) {
            auto found = root->gameObject().GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }
    GameObject* FindWithTag(const std::string& tag) const;  // active objects only
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // A slash-separated path from a top-level object: "Canvas/ScoreMenu/Next".
    GameObject* Find(std::string_view path) const;

    const std::vector<Transform*>& roots() const { return _roots; }
    std::size_t objectCount() const { return _objectCount; }

    // Destroys every object not kept across loads, at once. Used by scene loading.
    void ClearForLoad();

    // --- frame phases, called by Engine::Frame in its order ---
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ResumeRoutines(WaitKind phase);
    void RunDestruction();

    // --- used by the engine's own components and the content loader ---
    // While a template is being built, Awake and OnEnable wait until the whole tree exists and its
    // fields are filled; EndConstruction then runs them in hierarchy order.
    void BeginConstruction() { ++_constructionDepth; }
    void EndConstruction(GameObject& root);
    bool constructing() const { return _constructionDepth > 0; }

    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    // The routine behind a delayed call by name: unlike other routines it outlives its owner's
    // deactivation (and may be scheduled on an inactive object); it ends when it has run, when it
    // is stopped, or with its owner's destruction.
    RoutineHandle StartDelayedCall(Behaviour& owner, Routine routine);
    void StopRoutine(Behaviour& owner, RoutineHandle handle);
    void StopAllRoutines(Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;

    // Grow on every change of any transform, on every re-parenting and on every layer change, so
    // that physics and rendering can skip work when nothing moved.
    std::uint64_t NextTransformStamp() { return ++_transformStamp; }
    std::uint64_t transformStamp() const { return _transformStamp; }
    std::uint64_t hierarchyStamp() const { return _hierarchyStamp; }
    // Grows whenever the scene's trees change: an object made, destroyed or moved under another
    // parent, children reordered, a component added or removed. Each transform's treeStamp says
    // when its own subtree last did; activation and movement do not count.
    std::uint64_t treeStamp() const { return _treeStamp; }
    // Grows whenever an object is switched on or off in the hierarchy (its activeInHierarchy).
    std::uint64_t activeStamp() const { return _activeStamp; }
    std::uint64_t layerStamp() const { return _layerStamp; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    struct RoutineRecord;
    struct PendingDestroy {
        Object* target;
        std::shared_ptr<detail::Anchor> anchor;  // held, so that asking after the target is a plain read
        double at;
    };
    // The per-step callbacks, each with its own list of behaviours.
    enum class Step : std::uint8_t { FixedUpdate, Update, LateUpdate };
    static constexpr std::size_t StepCount = 3;

    // A part of one of the activation stacks (see SnapshotBehaviours), popped when it goes.
    template <class T>
    struct Snapshot {
        std::vector<Ref<T>>& stack;
        std::size_t begin;
        std::size_t end;
        ~Snapshot();
    };
    Snapshot<Behaviour> SnapshotBehaviours(const GameObject& object);
    Snapshot<GameObject> SnapshotChildren(const GameObject& object);

    void RegisterBehaviour(Behaviour& behaviour);
    void UnregisterBehaviour(Behaviour& behaviour);
    // Takes a behaviour off one step's list: its class does not have that callback.
    void LeaveStep(Behaviour& behaviour, Step step);
    void MarkRunnable(const Behaviour& behaviour);
    template <Step S>
    void RunStep();
    // OnDisable, OnDestroy, its routines stopped, off the step lists: a behaviour leaving the scene.
    void TearDown(Behaviour& behaviour);
    void Activate(GameObject& object);  // after construction or on an active object's new component
    void PropagateActive(GameObject& object, bool parentActive);
    void AwakeAndEnable(Behaviour& behaviour);
    void DisableBehaviour(Behaviour& behaviour);
    void EnableChanged(Behaviour& behaviour);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void RemoveRoot(Transform& t);
    void ReleaseObject(GameObject& object);
    // Stamps `t` and every transform above it as changed (see treeStamp).
    void TreeChanged(Transform& t);
    bool Resume(RoutineRecord& record);
    RoutineHandle Start(Behaviour& owner, Routine routine, bool delayedCall);
    // Ends the owner's routines; its delayed calls too when `delayedCalls` is set (destruction).
    void KillRoutinesOf(Behaviour& owner, bool delayedCalls);

    Engine& _engine;
    SceneLists _lists;  // before the objects: their components leave the lists as they go
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Transform*> _roots;
    std::size_t _objectCount = 0;
    // Per step, the behaviours that may have its callback, in order of registration; a behaviour
    // leaves a list when it goes or when its class turns out not to have that callback. Holes are
    // compacted after the frame.
    std::vector<Behaviour*> _steps[StepCount];
    // Beside each list, one bit per entry (64 to a word): whether that behaviour is started,
    // active and enabled, kept up to date as those change, so a step's loop finds the next one
    // to run without touching the others.
    std::vector<std::uint64_t> _stepRuns[StepCount];
    // Above those, one bit per word of them: whether the word has any bit set. Most words of a
    // long list are empty (pooled objects waiting switched off), and a pass skips 64 of them at
    // once.
    std::vector<std::uint64_t> _stepWords[StepCount];
    void SetRuns(std::size_t step, std::size_t slot, bool runs) {
        const std::size_t index = slot / 64;
        std::uint64_t& word = _stepRuns[step][index];
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        word = runs ? (word | bit) : (word & ~bit);
        std::uint64_t& words = _stepWords[step][index / 64];
        const std::uint64_t wordBit = std::uint64_t{1} << (index % 64);
        words = word != 0 ? (words | wordBit) : (words & ~wordBit);
    }
    // Whether the behaviour's callback for `step` is due each time: it is started, active and
    // enabled, and (for Update) not resting.
    static bool Runs(const Behaviour& behaviour, std::size_t step);
    void SetUpdateResting(Behaviour& behaviour, bool resting);
    std::vector<Ref<Behaviour>> _pendingStart;
    std::vector<Ref<Behaviour>> _starting;  // the starts being run; kept for its room
    // What activation passes walk: an object's behaviours and its children, as they were when
    // the pass reached it.
    std::vector<Ref<Behaviour>> _behaviourSnapshots;
    std::vector<Ref<GameObject>> _childSnapshots;
    std::vector<std::unique_ptr<RoutineRecord>> _routines;
    // The records that wait for the next physics step ([0]) and for the end of the frame ([1]), in
    // the order of _routines, so that those passes visit only them; a record leaves its list when
    // it waits for something else or when its record goes. `_passRecords` holds a pass's copy.
    std::vector<RoutineRecord*> _waiting[2];
    std::vector<RoutineRecord*> _passRecords;
    int _resumeDepth = 0;  // routines running (one inside another when a routine runs a pass)
    void ListWaiting(RoutineRecord& record);
    template <WaitKind Phase>
    void ResumeWaiting(bool& waits);
    void ResumeNextFrame();
    std::vector<PendingDestroy> _pendingDestroy;
    std::vector<PendingDestroy> _due;  // the destructions of one round; kept for its room
    int _constructionDepth = 0;
    bool _behaviourHoles = false;
    // Per step, the lowest slot emptied since the last compaction: the entries before it stay put.
    std::size_t _firstHole[StepCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    // Whether a routine may be waiting for the next physics step, or for the end of the frame: set
    // when one starts to, cleared by a pass that finds none. The passes for those moments are
    // skipped while no routine waits for them.
    bool _fixedUpdateWaits = false;
    bool _endOfFrameWaits = false;
    bool _routinesEnded = false;  // a routine ended since the last sweep of their records
    WaitKind _phase = WaitKind::NextFrame;
    bool _inRoutinePhase = false;
    std::uint64_t _nextRoutineId = 0;
    std::uint64_t _transformStamp = 0;
    std::uint64_t _hierarchyStamp = 0;
    std::uint64_t _treeStamp = 0;
    std::uint64_t _activeStamp = 0;
    std::uint64_t _layerStamp = 0;
    std::int64_t _fixedStepIndex = 0;
};

// Shorthands for game code, acting on the object's own scene.
void Destroy(Object& target, float delay = 0.0f);
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
