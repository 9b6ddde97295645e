#include "engine/core/Scene.h"

#include <algorithm>
#include <bit>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace engine {

struct Scene::RoutineRecord {
    // What each pass reads of every record comes first, together.
    bool running = false;
    bool dead = false;
    bool delayedCall = false;  // survives its owner's deactivation
    WaitKind kind = WaitKind::NextFrame;
    std::int8_t list = -1;  // which of the waiting lists holds it, if any
    std::int64_t readyFrame = 0;
    std::int64_t readyFixedStep = 0;
    double until = 0.0;
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;  // valid while the record lives: owners kill their records first
    Routine routine;
    std::function<bool()> predicate;
};

Scene::Scene(Engine& engine) : _engine(engine) {}

Scene::~Scene() {
    // Tear down with the usual callbacks, so that components can unregister from the services.
    const auto roots = _roots;
    for (Transform* root : roots) {
        DestroyNow(root->gameObject());
    }
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    ref._sceneIndex = _objects.size();
    _objects.push_back(std::move(object));
    ++_objectCount;
    Transform& t = ref.transform();
    t._stamp = NextTransformStamp();
    t._parent = parent;
    if (parent != nullptr) {
        parent->_children.push_back(&t);
        ref._activeInHierarchy = parent->gameObject().activeInHierarchy();
    } else {
        _roots.push_back(&t);
    }
    ++_hierarchyStamp;
    TreeChanged(t);
    return ref;
}

// --- lookups ---

namespace {
// Depth first in hierarchy order, active objects only.
void CollectTagged(const Transform& t, const std::string& tag, std::vector<GameObject*>& out,
                   bool firstOnly) {
    GameObject& object = t.gameObject();
    if (!object.activeInHierarchy() || (firstOnly && !out.empty())) {
        return;
    }
    if (object.CompareTag(tag)) {
        out.push_back(&object);
    }
    for (const Transform* child : t.children()) {
        CollectTagged(*child, tag, out, firstOnly);
    }
}
}  // namespace

GameObject* Scene::FindWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const Transform* root : _roots) {
        CollectTagged(*root, tag, found, true);
    }
    return found.empty() ? nullptr : found.front();
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const Transform* root : _roots) {
        CollectTagged(*root, tag, found, false);
    }
    return found;
}

GameObject* Scene::Find(std::string_view path) const {
    Transform* found = FindPath(_roots, path);
    return found != nullptr ? &found->gameObject() : nullptr;
}

// --- behaviours: registration, activation ---

void Scene::RegisterBehaviour(Behaviour& behaviour) {
    for (std::size_t step = 0; step < StepCount; ++step) {
        const std::size_t slot = _steps[step].size();
        behaviour._stepSlots[step] = static_cast<std::uint32_t>(slot);
        _steps[step].push_back(&behaviour);
        if (slot % 64 == 0) {
            if (slot % (64 * 64) == 0) {
                _stepWords[step].push_back(0);
            }
            _stepRuns[step].push_back(0);
        }
        SetRuns(step, slot, Runs(behaviour, step));
    }
}

bool Scene::Runs(const Behaviour& behaviour, std::size_t step) {
    return behaviour._started && behaviour._onEnableCalled &&
           !(step == static_cast<std::size_t>(Step::Update) && behaviour._updateResting);
}

void Scene::MarkRunnable(const Behaviour& behaviour) {
    for (std::size_t step = 0; step < StepCount; ++step) {
        const std::uint32_t slot = behaviour._stepSlots[step];
        if (slot < _steps[step].size() && _steps[step][slot] == &behaviour) {
            SetRuns(step, slot, Runs(behaviour, step));
        }
    }
}

void Scene::SetUpdateResting(Behaviour& behaviour, bool resting) {
    if (behaviour._updateResting == resting) {
        return;
    }
    behaviour._updateResting = resting;
    constexpr auto step = static_cast<std::size_t>(Step::Update);
    const std::uint32_t slot = behaviour._stepSlots[step];
    if (slot < _steps[step].size() && _steps[step][slot] == &behaviour) {
        SetRuns(step, slot, Runs(behaviour, step));
    }
}

void Scene::LeaveStep(Behaviour& behaviour, Step step) {
    const auto index = static_cast<std::size_t>(step);
    std::vector<Behaviour*>& list = _steps[index];
    const std::uint32_t slot = behaviour._stepSlots[index];
    if (slot < list.size() && list[slot] == &behaviour) {
        list[slot] = nullptr;
        SetRuns(index, slot, false);
        _behaviourHoles = true;
        _firstHole[index] = std::min<std::size_t>(_firstHole[index], slot);
    }
    behaviour._stepSlots[index] = UINT32_MAX;
}

void Scene::UnregisterBehaviour(Behaviour& behaviour) {
    for (const Step step : {Step::FixedUpdate, Step::Update, Step::LateUpdate}) {
        LeaveStep(behaviour, step);
    }
}

void Scene::AwakeAndEnable(Behaviour& behaviour) {
    const Ref<Behaviour> alive(behaviour);
    if (!behaviour._awoken) {
        behaviour._awoken = true;
        Guarded([&] { behaviour.Awake(); });
    }
    if (!alive || !behaviour._enabled || !behaviour.gameObject().activeInHierarchy() ||
        behaviour._onEnableCalled) {
        return;
    }
    behaviour._onEnableCalled = true;
    MarkRunnable(behaviour);
    Guarded([&] { behaviour.OnEnable(); });
    if (alive && !behaviour._started) {
        _pendingStart.emplace_back(behaviour);
    }
}

void Scene::DisableBehaviour(Behaviour& behaviour) {
    if (behaviour._onEnableCalled) {
        behaviour._onEnableCalled = false;
        MarkRunnable(behaviour);
        Guarded([&] { behaviour.OnDisable(); });
    }
}

void Scene::EnableChanged(Behaviour& behaviour) {
    if (!behaviour.gameObject().activeInHierarchy() || constructing()) {
        return;
    }
    if (behaviour._enabled) {
        AwakeAndEnable(behaviour);
    } else {
        DisableBehaviour(behaviour);
    }
}

void Scene::PropagateActive(GameObject& object, bool parentActive) {
    const bool active = parentActive && object._activeSelf;
    if (active == object._activeInHierarchy || object._destroying) {
        return;
    }
    object._activeInHierarchy = active;
    object._activeChangeStamp = ++_activeStamp;
    const Ref<GameObject> alive(object);
    // Callbacks may add or destroy components and children: walk snapshots and re-check.
    const Snapshot<Behaviour> behaviours = SnapshotBehaviours(object);
    for (std::size_t i = behaviours.begin; i < behaviours.end; ++i) {
        Behaviour* b = _behaviourSnapshots[i].get();
        if (b == nullptr || object._activeInHierarchy != active) {
            continue;
        }
        if (active) {
            if (!constructing()) {
                AwakeAndEnable(*b);
            }
        } else {
            DisableBehaviour(*b);
            KillRoutinesOf(*b, false);
        }
    }
    if (!alive) {
        return;
    }
    const Snapshot<GameObject> children = SnapshotChildren(object);
    for (std::size_t i = children.begin; i < children.end; ++i) {
        GameObject* child = _childSnapshots[i].get();
        if (child != nullptr && alive) {
            PropagateActive(*child, object._activeInHierarchy);
        }
    }
}

void Scene::Activate(GameObject& object) {
    if (!object._activeInHierarchy || object._destroying) {
        return;
    }
    const Ref<GameObject> alive(object);
    const Snapshot<Behaviour> behaviours = SnapshotBehaviours(object);
    for (std::size_t i = behaviours.begin; i < behaviours.end; ++i) {
        Behaviour* b = _behaviourSnapshots[i].get();
        if (b != nullptr && object._activeInHierarchy) {
            AwakeAndEnable(*b);
        }
    }
    if (!alive) {
        return;
    }
    const Snapshot<GameObject> children = SnapshotChildren(object);
    for (std::size_t i = children.begin; i < children.end; ++i) {
        if (GameObject* child = _childSnapshots[i].get()) {
            Activate(*child);
        }
    }
}

// The snapshots of one activation pass share a stack per kind: each pass pushes its part on top
// and pops it when it is done, so that passes started by callbacks inside it find theirs above.
template <class T>
Scene::Snapshot<T>::~Snapshot() {
    stack.resize(begin);
}

Scene::Snapshot<Behaviour> Scene::SnapshotBehaviours(const GameObject& object) {
    const std::size_t begin = _behaviourSnapshots.size();
    for (const auto& component : object._components) {
        if (component->isBehaviour()) {
            _behaviourSnapshots.emplace_back(static_cast<Behaviour*>(component.get()));
        }
    }
    return {_behaviourSnapshots, begin, _behaviourSnapshots.size()};
}

Scene::Snapshot<GameObject> Scene::SnapshotChildren(const GameObject& object) {
    const std::size_t begin = _childSnapshots.size();
    for (Transform* child : object.transform().children()) {
        _childSnapshots.emplace_back(child->gameObject());
    }
    return {_childSnapshots, begin, _childSnapshots.size()};
}

void Scene::EndConstruction(GameObject& root) {
    if (_constructionDepth <= 0) {
        throw Error("EndConstruction without BeginConstruction");
    }
    if (--_constructionDepth == 0) {
        Activate(root);
    }
}

// --- destruction ---

void Scene::Destroy(Object& target, float delay) {
    if (dynamic_cast<Transform*>(&target) != nullptr) {
        throw Error("A Transform cannot be destroyed; destroy its game object instead");
    }
    const double at = _engine.time().time + std::max(0.0f, delay);
    for (PendingDestroy& pending : _pendingDestroy) {
        if (pending.target == &target && pending.anchor->alive) {
            pending.at = std::min(pending.at, at);
            return;
        }
    }
    _pendingDestroy.push_back({&target, target.anchor(), at});
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    object.transform().root().gameObject()._keepAcrossLoads = true;
}

void Scene::RunDestruction() {
    const double now = _engine.time().time;
    // Destroying may queue more destruction (OnDestroy destroying others): loop until quiet.
    bool any = true;
    while (any) {
        any = false;
        std::vector<PendingDestroy>& due = _due;
        due.clear();
        // One pass keeps the order of both the waiting and the due.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _pendingDestroy.size(); ++i) {
            PendingDestroy& pending = _pendingDestroy[i];
            if (!pending.anchor->alive) {
                continue;
            }
            if (pending.at <= now) {
                due.push_back(std::move(pending));
            } else {
                if (kept != i) {
                    _pendingDestroy[kept] = std::move(pending);
                }
                ++kept;
            }
        }
        _pendingDestroy.erase(_pendingDestroy.begin() + static_cast<std::ptrdiff_t>(kept),
                              _pendingDestroy.end());
        for (const PendingDestroy& pending : due) {
            if (!pending.anchor->alive) {
                continue;
            }
            any = true;
            if (auto* object = dynamic_cast<GameObject*>(pending.target)) {
                DestroyNow(*object);
            } else if (auto* component = dynamic_cast<Component*>(pending.target)) {
                DestroyComponentNow(*component);
            }
        }
        due.clear();
    }
    if (_behaviourHoles) {
        for (std::size_t step = 0; step < StepCount; ++step) {
            std::vector<Behaviour*>& list = _steps[step];
            std::vector<std::uint64_t>& runs = _stepRuns[step];
            const std::size_t first = std::exchange(_firstHole[step], SIZE_MAX);
            if (first >= list.size()) {
                continue;
            }
            // The flags of the kept entries gather in `word`, which is written out whole once
            // full: it is the word of slot kept, and kept <= i, so a word is only written after
            // every flag of it still to be read has been.
            std::size_t kept = first;
            std::uint64_t word = runs[first / 64] & ((std::uint64_t{1} << (first % 64)) - 1);
            for (std::size_t i = first; i < list.size(); ++i) {
                Behaviour* b = list[i];
                if (b != nullptr) {
                    word |= ((runs[i / 64] >> (i % 64)) & 1u) << (kept % 64);
                    list[kept] = b;
                    b->_stepSlots[step] = static_cast<std::uint32_t>(kept);
                    ++kept;
                    if (kept % 64 == 0) {
                        runs[kept / 64 - 1] = word;
                        word = 0;
                    }
                }
            }
            if (kept % 64 != 0) {
                runs[kept / 64] = word;  // no bits past the end
            }
            list.resize(kept);
            runs.resize((kept + 63) / 64);
            std::vector<std::uint64_t>& words = _stepWords[step];
            words.assign((runs.size() + 63) / 64, 0);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (runs[i] != 0) {
                    words[i / 64] |= std::uint64_t{1} << (i % 64);
                }
            }
        }
        _behaviourHoles = false;
    }
}

void Scene::TearDown(Behaviour& behaviour) {
    DisableBehaviour(behaviour);
    if (behaviour._awoken) {
        Guarded([&] { behaviour.OnDestroy(); });
    }
    KillRoutinesOf(behaviour, true);
    UnregisterBehaviour(behaviour);
}

void Scene::DestroyComponentNow(Component& component) {
    if (component.isBehaviour()) {
        TearDown(static_cast<Behaviour&>(component));
    }
    GameObject& object = component.gameObject();
    auto& list = object._components;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        list.erase(it);  // the component is gone from here on
        TreeChanged(object.transform());
    }
}

void Scene::TreeChanged(Transform& t) {
    // Every subtree on the way up holds the change.
    const std::uint64_t stamp = ++_treeStamp;
    for (Transform* at = &t; at != nullptr; at = at->_parent) {
        at->_treeStamp = stamp;
    }
}

void Scene::DestroyNow(GameObject& object) {
    if (object._destroying) {
        return;
    }
    object._destroying = true;
    // Children go first, so that a parent's OnDestroy still finds a consistent (empty) subtree.
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) {
        DestroyNow(child->gameObject());
    }
    for (const auto& component : object._components) {
        if (component->isBehaviour()) {
            TearDown(static_cast<Behaviour&>(*component));
        }
    }
    Transform& t = object.transform();
    TreeChanged(t);
    auto& siblings = t.SiblingList();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
    // Children created by OnDestroy callbacks above are orphaned along with their parent.
    for (Transform* late : std::vector<Transform*>(t._children)) {
        DestroyNow(late->gameObject());
    }
    ++_hierarchyStamp;
    ReleaseObject(object);
}

void Scene::ReleaseObject(GameObject& object) {
    const std::size_t index = object._sceneIndex;
    if (index < _objects.size() && _objects[index].get() == &object) {
        // Move out first: the destructor must not run while the vector is being modified.
        std::unique_ptr<GameObject> doomed = std::move(_objects[index]);
        if (index + 1 != _objects.size()) {
            _objects[index] = std::move(_objects.back());
            _objects[index]->_sceneIndex = index;
        }
        _objects.pop_back();
        --_objectCount;
    }
}

void Scene::ClearForLoad() {
    const auto roots = _roots;
    for (Transform* root : roots) {
        if (!root->gameObject()._keepAcrossLoads) {
            DestroyNow(root->gameObject());
        }
    }
    _pendingDestroy.clear();
    _pendingStart.clear();
}

// --- frame phases ---

void Scene::RunPendingStarts() {
    // Starts may enable more behaviours; those start in the same pass.
    while (!_pendingStart.empty()) {
        // Swapped, not moved: both lists keep their room from frame to frame.
        std::vector<Ref<Behaviour>>& pending = _starting;
        pending.swap(_pendingStart);
        for (const Ref<Behaviour>& ref : pending) {
            Behaviour* b = ref.get();
            if (b == nullptr || b->_started || !b->isActiveAndEnabled()) {
                continue;  // one deactivated before it started is queued again by its next OnEnable
            }
            b->_started = true;
            MarkRunnable(*b);
            Guarded([&] { b->Start(); });
        }
        pending.clear();
    }
}

// One step's callback on every behaviour of its list that is started, active and enabled. The
// behaviours that join the list during the pass wait for the next one.
template <Scene::Step S>
void Scene::RunStep() {
    constexpr auto step = static_cast<std::size_t>(S);
    const std::vector<Behaviour*>& list = _steps[step];
    const std::vector<std::uint64_t>& runs = _stepRuns[step];
    const std::vector<std::uint64_t>& words = _stepWords[step];
    const std::size_t count = list.size();
    if (count == 0) {
        return;
    }
    // Behaviours that join the list during the pass (from slot `count` on) wait for the next one.
    const std::size_t lastWord = (count - 1) / 64;
    const std::uint64_t lastWordRange = ~std::uint64_t{0} >> (63 - (count - 1) % 64);
    const std::size_t lastGroup = lastWord / 64;
    const std::uint64_t lastGroupRange = ~std::uint64_t{0} >> (63 - lastWord % 64);
    for (std::size_t group = 0; group <= lastGroup; ++group) {
        // Most listed behaviours sit on inactive or not yet started objects: whole words of them
        // are passed at once, and 64 empty words at a time. Both levels are read afresh after each
        // callback, which may have stopped or started those after it and even grown (and moved)
        // the flags.
        const std::uint64_t groupRange = group == lastGroup ? lastGroupRange : ~std::uint64_t{0};
        std::uint64_t pendingWords = words[group] & groupRange;
        while (pendingWords != 0) {
            const int wordBit = std::countr_zero(pendingWords);
            const std::size_t word = group * 64 + static_cast<std::size_t>(wordBit);
            const std::uint64_t inRange = word == lastWord ? lastWordRange : ~std::uint64_t{0};
            std::uint64_t pending = runs[word] & inRange;
            while (pending != 0) {
                const int bit = std::countr_zero(pending);
                Behaviour* b = list[word * 64 + static_cast<std::size_t>(bit)];
                if constexpr (S == Step::FixedUpdate) {
                    Guarded([b] { b->FixedUpdate(); });
                } else if constexpr (S == Step::Update) {
                    Guarded([b] { b->Update(); });
                } else {
                    Guarded([b] { b->LateUpdate(); });
                }
                pending = runs[word] & inRange & ((~std::uint64_t{0} << bit) << 1);
            }
            pendingWords = words[group] & groupRange & ((~std::uint64_t{0} << wordBit) << 1);
        }
    }
}

void Scene::RunFixedUpdate() {
    ++_fixedStepIndex;
    RunStep<Step::FixedUpdate>();
}

void Scene::RunUpdate() {
    RunStep<Step::Update>();
}

void Scene::RunLateUpdate() {
    RunStep<Step::LateUpdate>();
}

// --- routines ---

RoutineHandle Scene::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine) {
        return {};
    }
    if (!owner.gameObject().activeInHierarchy() || owner.gameObject()._destroying) {
        Log::Error("Routine couldn't be started because the object '{}' is inactive",
                   owner.gameObject().name());
        return {};
    }
    return Start(owner, std::move(routine), false);
}

RoutineHandle Scene::StartDelayedCall(Behaviour& owner, Routine routine) {
    if (!routine || owner.gameObject()._destroying) {
        return {};
    }
    return Start(owner, std::move(routine), true);
}

RoutineHandle Scene::Start(Behaviour& owner, Routine routine, bool delayedCall) {
    auto record = std::make_unique<RoutineRecord>();
    record->id = ++_nextRoutineId;
    record->owner = &owner;
    record->delayedCall = delayedCall;
    record->routine = std::move(routine);
    RoutineRecord& ref = *record;
    _routines.push_back(std::move(record));
    // A routine runs at once up to its first wait.
    Resume(ref);
    return {ref.id};
}

bool Scene::Resume(RoutineRecord& record) {
    const auto handle = record.routine.handle();
    record.running = true;
    ++_resumeDepth;
    handle.resume();
    --_resumeDepth;
    record.running = false;
    auto& promise = handle.promise();
    if (promise.error) {
        const auto error = std::exchange(promise.error, nullptr);
        Guarded([&] { std::rethrow_exception(error); });
        record.dead = true;
        _routinesEnded = true;
    } else if (handle.done()) {
        record.dead = true;
        _routinesEnded = true;
    }
    if (record.dead) {
        record.routine = Routine();  // frees the frame now; the record itself goes at the next sweep
        record.predicate = nullptr;
        return false;
    }
    const Time& time = _engine.time();
    record.kind = promise.wait;
    record.readyFrame = time.frameCount + 1;
    switch (record.kind) {
        case WaitKind::Seconds:
            record.until = time.time + promise.seconds;
            break;
        case WaitKind::FixedUpdate:
            record.readyFixedStep = _fixedStepIndex + 1;
            _fixedUpdateWaits = true;
            break;
        case WaitKind::EndOfFrame:
            _endOfFrameWaits = true;
            record.readyFrame =
                (_inRoutinePhase && _phase == WaitKind::EndOfFrame) ? time.frameCount + 1 : time.frameCount;
            break;
        case WaitKind::Until:
            record.predicate = std::move(promise.until);
            break;
        case WaitKind::NextFrame:
            break;
    }
    const std::int8_t list = record.kind == WaitKind::FixedUpdate  ? 0
                             : record.kind == WaitKind::EndOfFrame ? 1
                                                                   : -1;
    if (list != record.list) {
        ListWaiting(record);  // most routines wait for the same kind of moment each time
    }
    return true;
}

void Scene::ListWaiting(RoutineRecord& record) {
    const std::int8_t list = record.kind == WaitKind::FixedUpdate  ? 0
                             : record.kind == WaitKind::EndOfFrame ? 1
                                                                   : -1;
    if (record.list >= 0) {
        auto& old = _waiting[record.list];
        old.erase(std::find(old.begin(), old.end(), &record));
    }
    record.list = list;
    if (list >= 0) {
        // In the order of _routines, which is the order of their ids.
        auto& into = _waiting[list];
        auto at = into.end();
        while (at != into.begin() && (*(at - 1))->id > record.id) {
            --at;
        }
        into.insert(at, &record);
    }
}

// The pass of the physics step or of the frame's end: only the records waiting for it can be
// ready, and they are visited in the order of all records, as the records listed when the pass
// began (those that start waiting during the pass wait for the next one).
template <WaitKind Phase>
void Scene::ResumeWaiting(bool& waits) {
    if (_resumeDepth > 0) {
        waits = true;  // the running one may suspend for this moment yet
    }
    const Time& time = _engine.time();
    // This pass's part of the copies sits on top of any of a pass it runs inside.
    const std::vector<RoutineRecord*>& listed = _waiting[Phase == WaitKind::FixedUpdate ? 0 : 1];
    const std::size_t begin = _passRecords.size();
    _passRecords.insert(_passRecords.end(), listed.begin(), listed.end());
    const std::size_t end = _passRecords.size();
    for (std::size_t i = begin; i < end; ++i) {
        RoutineRecord& r = *_passRecords[i];  // records are only freed by the sweep after the pass
        if (r.dead || r.running || r.kind != Phase) {
            continue;
        }
        const bool ready = Phase == WaitKind::FixedUpdate ? _fixedStepIndex >= r.readyFixedStep
                                                          : time.frameCount >= r.readyFrame;
        if (ready) {
            Resume(r);
        }
        if (!r.dead && r.kind == Phase) {
            waits = true;
        }
    }
    _passRecords.resize(begin);
}

void Scene::ResumeNextFrame() {
    const Time& time = _engine.time();
    // Routines started or re-suspended during this pass wait for the next one.
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *_routines[i];
        if (r.dead || r.running || time.frameCount < r.readyFrame) {
            continue;
        }
        bool ready = false;
        if (r.kind == WaitKind::NextFrame) {
            ready = true;
        } else if (r.kind == WaitKind::Seconds) {
            ready = time.time >= r.until;
        } else if (r.kind == WaitKind::Until) {
            bool satisfied = false;
            if (!Guarded([&] { satisfied = r.predicate(); })) {
                r.dead = true;
                _routinesEnded = true;
                r.routine = Routine();
            }
            ready = satisfied;
        }
        if (ready) {
            Resume(r);
        }
    }
}

void Scene::ResumeRoutines(WaitKind phase) {
    _phase = phase;
    // The physics step's and the frame end's passes only resume routines waiting for them.
    bool* waits = phase == WaitKind::FixedUpdate  ? &_fixedUpdateWaits
                  : phase == WaitKind::EndOfFrame ? &_endOfFrameWaits
                                                  : nullptr;
    if (waits != nullptr) {
        if (!*waits) {
            return;
        }
        *waits = false;  // until this pass (or a routine started during it) finds one
    }
    _inRoutinePhase = true;
    if (phase == WaitKind::FixedUpdate) {
        ResumeWaiting<WaitKind::FixedUpdate>(*waits);
    } else if (phase == WaitKind::EndOfFrame) {
        ResumeWaiting<WaitKind::EndOfFrame>(*waits);
    } else {
        ResumeNextFrame();
    }
    _inRoutinePhase = false;
    if (_routinesEnded) {
        // Those ended while running go at a later sweep.
        bool runningEnded = false;
        for (auto& list : _waiting) {
            std::erase_if(list, [](const RoutineRecord* r) { return r->dead && !r->running; });
        }
        std::erase_if(_routines, [&](const auto& r) {
            runningEnded = runningEnded || (r->dead && r->running);
            return r->dead && !r->running;
        });
        _routinesEnded = runningEnded;
    }
}

void Scene::KillRoutinesOf(Behaviour& owner, bool delayedCalls) {
    for (auto& r : _routines) {
        if (r->owner == &owner && !r->dead && (delayedCalls || !r->delayedCall)) {
            r->dead = true;
            _routinesEnded = true;
            if (!r->running) {
                r->routine = Routine();
            }
        }
    }
}

void Scene::StopRoutine(Behaviour& owner, RoutineHandle handle) {
    for (auto& r : _routines) {
        if (r->id == handle.id && r->owner == &owner && !r->dead) {
            r->dead = true;
            _routinesEnded = true;
            if (!r->running) {
                r->routine = Routine();
            }
            return;
        }
    }
}

void Scene::StopAllRoutines(Behaviour& owner) {
    KillRoutinesOf(owner, false);
}

bool Scene::IsRunning(RoutineHandle handle) const {
    return std::any_of(_routines.begin(), _routines.end(),
                       [&](const auto& r) { return r->id == handle.id && !r->dead; });
}

void Destroy(Object& target, float delay) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        object->scene().Destroy(target, delay);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        component->scene().Destroy(target, delay);
    }
}

void DontDestroyOnLoad(GameObject& object) {
    object.scene().DontDestroyOnLoad(object);
}

}  // namespace engine
