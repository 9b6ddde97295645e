#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

using testing::AddRecorder;
using testing::Recorder;
using Journal = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the engine, whose teardown still notes OnDisable/OnDestroy
    Engine engine{support::BareConfig()};
    Scene& scene = engine.scene();
};

TEST_F(SceneTest, FirstFrameRunsCallbacksInFrameOrder) {
    GameObject& go = scene.CreateGameObject("A");
    AddRecorder(go, journal, "A");
    // Creation callbacks run inside AddComponent on an active object.
    EXPECT_EQ(journal, (Journal{"A:Awake", "A:OnEnable"}));
    journal.clear();

    engine.Frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(journal, (Journal{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));

    journal.clear();
    engine.Frame(0.01f);  // not enough for a fixed step
    EXPECT_EQ(journal, (Journal{"A:Update", "A:LateUpdate"}));
}

// Each step callback reaches only the behaviours that have it, in creation order; removals,
// re-enabling and late arrivals keep that order (each step keeps a list of its own).
TEST_F(SceneTest, EachStepReachesItsBehavioursInCreationOrder) {
    struct UpdateOnly : Behaviour {
        explicit UpdateOnly(Journal& j) : journal(j) {}
        Journal& journal;
        void Update() override { journal.push_back("B:Update"); }
    };
    struct LateOnly : Behaviour {
        explicit LateOnly(Journal& j) : journal(j) {}
        Journal& journal;
        void LateUpdate() override { journal.push_back("D:LateUpdate"); }
    };
    GameObject& a = scene.CreateGameObject("A");
    Recorder& recorderA = AddRecorder(a, journal, "A");
    GameObject& b = scene.CreateGameObject("B");
    b.AddComponent<UpdateOnly>(journal);
    GameObject& c = scene.CreateGameObject("C", &a.transform());
    AddRecorder(c, journal, "C");
    scene.CreateGameObject("D").AddComponent<LateOnly>(journal);
    AddRecorder(scene.CreateGameObject("E"), journal, "E");
    engine.Frame(0.02f);  // the first frame finds out which class has which callback

    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal,
              (Journal{"A:FixedUpdate", "C:FixedUpdate", "E:FixedUpdate", "A:Update", "B:Update", "C:Update",
                       "E:Update", "A:LateUpdate", "C:LateUpdate", "D:LateUpdate", "E:LateUpdate"}));

    Destroy(b);
    Destroy(c);
    recorderA.SetEnabled(false);
    engine.Frame(0.02f);
    journal.clear();
    recorderA.SetEnabled(true);
    AddRecorder(scene.CreateGameObject("F"), journal, "F");
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"A:OnEnable", "F:Awake", "F:OnEnable", "F:Start", "A:FixedUpdate",
                                "E:FixedUpdate", "F:FixedUpdate", "A:Update", "E:Update", "F:Update",
                                "A:LateUpdate", "D:LateUpdate", "E:LateUpdate", "F:LateUpdate"}));

    // A removal after the lists were compacted finds its own place in them.
    Destroy(*scene.Find("E"));
    engine.Frame(0.02f);
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"A:FixedUpdate", "F:FixedUpdate", "A:Update", "F:Update", "A:LateUpdate",
                                "D:LateUpdate", "F:LateUpdate"}));
}

// Writes its number to `out` on each Update, then runs `onUpdate` if it has one.
struct OrderCounter : Behaviour {
    OrderCounter(std::vector<int>& out_, int id_) : out(out_), id(id_) {}
    std::vector<int>& out;
    int id;
    std::function<void()> onUpdate;
    void Update() override {
        out.push_back(id);
        if (onUpdate) {
            onUpdate();
        }
    }
};

// The step lists keep their flags 64 to a word: order, removals and the compaction that follows
// them must hold across word boundaries, and a behaviour added during a pass waits for the next.
TEST_F(SceneTest, LongStepListsKeepOrderAcrossRemovalsAndLateArrivals) {
    std::vector<int> order;
    std::vector<OrderCounter*> counters;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i) {
        objects.push_back(&scene.CreateGameObject("N" + std::to_string(i)));
        counters.push_back(&objects.back()->AddComponent<OrderCounter>(order, i));
    }
    const auto expectRunning = [&](const std::vector<int>& gone) {
        order.clear();
        engine.Frame(0.01f);
        std::vector<int> expected;
        for (int i = 0; i < static_cast<int>(counters.size()); ++i) {
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) {
                expected.push_back(i);
            }
        }
        EXPECT_EQ(order, expected);
    };
    engine.Frame(0.01f);
    expectRunning({});

    // Off and on again around the word edges; one switched off by an earlier one during the pass.
    const std::vector<int> off = {0, 63, 64, 65, 127, 128, 199};
    for (int i : off) {
        counters[static_cast<std::size_t>(i)]->SetEnabled(false);
    }
    counters[10]->onUpdate = [&] {
        counters[20]->SetEnabled(false);
        counters[100]->SetEnabled(false);
    };
    std::vector<int> gone = off;
    gone.push_back(20);
    gone.push_back(100);
    expectRunning(gone);
    counters[10]->onUpdate = nullptr;

    // Destroyed ones leave holes that the end of the frame closes from the lowest one on.
    for (int i : {1, 62, 66, 150}) {
        Destroy(*objects[static_cast<std::size_t>(i)]);
    }
    engine.Frame(0.01f);
    // The compaction moved the flags of those switched off along with them.
    gone.insert(gone.end(), {1, 62, 66, 150});
    expectRunning(gone);
    for (int i : {0, 63, 64, 65, 127, 128, 199, 20, 100}) {
        counters[static_cast<std::size_t>(i)]->SetEnabled(true);
    }
    gone = {1, 62, 66, 150};
    expectRunning(gone);

    // One added during the pass runs from the next frame on, after all the others.
    counters[5]->onUpdate = [&] {
        objects.push_back(&scene.CreateGameObject("Late"));
        counters.push_back(&objects.back()->AddComponent<OrderCounter>(order, 200));
        counters[5]->onUpdate = nullptr;
    };
    order.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(std::count(order.begin(), order.end(), 200), 0);
    expectRunning(gone);
}

// Above the flags, a pass keeps one bit per word of them and skips 64 empty words at once: a
// behaviour switched on in an empty word ahead (in this group of words or a later one) still runs
// in the same pass, one behind waits for the next, and a word emptied ahead is passed over.
TEST_F(SceneTest, PassesSkipEmptyWordsYetMeetEveryChangeAhead) {
    constexpr int Count = 64 * 64 + 200;  // a second group of words
    std::vector<int> order;
    std::vector<OrderCounter*> counters;
    for (int i = 0; i < Count; ++i) {
        counters.push_back(&scene.CreateGameObject("N").AddComponent<OrderCounter>(order, i));
    }
    engine.Frame(0.01f);
    const std::vector<int> on = {5, 700, 4095, 4096, 4170};
    for (int i = 0; i < Count; ++i) {
        if (std::find(on.begin(), on.end(), i) == on.end()) {
            counters[static_cast<std::size_t>(i)]->SetEnabled(false);
        }
    }
    order.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(order, on);

    const auto at = [&](int i) { return counters[static_cast<std::size_t>(i)]; };
    at(5)->onUpdate = [&] {
        at(3000)->SetEnabled(true);  // an empty word of this group
        at(4160)->SetEnabled(true);  // an empty word of the next group
        at(2)->SetEnabled(true);     // behind: from the next pass on
    };
    at(700)->onUpdate = [&] { at(4095)->SetEnabled(false); };  // the last word of the group empties
    at(4096)->onUpdate = [&] { at(4170)->SetEnabled(false); };
    order.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(order, (std::vector<int>{5, 700, 3000, 4096, 4160}));
    for (OrderCounter* c : counters) {
        c->onUpdate = nullptr;
    }
    order.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(order, (std::vector<int>{2, 5, 700, 3000, 4096, 4160}));
}

// A resting behaviour is left out of the Update pass only: its other callbacks go on, switching
// it off and on keeps it resting, and woken by one ahead of it in the pass it runs in that pass.
TEST_F(SceneTest, ARestingBehaviourMissesUpdatesOnlyUntilWoken) {
    struct Sleeper : testing::Recorder {
        using Recorder::Recorder;
        void Rest(bool resting) { SetUpdateResting(resting); }
    };
    struct Waker : Behaviour {
        std::function<void()> onUpdate;
        void Update() override {
            if (onUpdate) {
                std::exchange(onUpdate, nullptr)();
            }
        }
    };
    Waker& before = scene.CreateGameObject("Before").AddComponent<Waker>();
    Sleeper& sleeper = scene.CreateGameObject("S").AddComponent<Sleeper>(journal, "S");
    Waker& after = scene.CreateGameObject("After").AddComponent<Waker>();
    engine.Frame(0.02f);

    sleeper.Rest(true);
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"S:FixedUpdate", "S:LateUpdate"}));

    sleeper.SetEnabled(false);
    sleeper.SetEnabled(true);
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"S:FixedUpdate", "S:LateUpdate"})) << "still resting";

    before.onUpdate = [&] { sleeper.Rest(false); };
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"S:FixedUpdate", "S:Update", "S:LateUpdate"}))
        << "woken ahead of it: it runs in the same pass";

    after.onUpdate = [&] { sleeper.Rest(true); };
    engine.Frame(0.02f);
    after.onUpdate = [&] { sleeper.Rest(false); };
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"S:FixedUpdate", "S:LateUpdate"})) << "woken behind it: the next pass";
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (Journal{"S:FixedUpdate", "S:Update", "S:LateUpdate"}));
}

template <int N>
struct Numbered : Behaviour {};

template <int... N>
std::vector<std::uint32_t> AddNumbered(GameObject& object, std::integer_sequence<int, N...>) {
    return {object.AddComponent<Numbered<N>>().classSlot()...};
}

// The typed lookups remember their answers by a component's class slot: every component of a
// class has its class's one slot, and no two classes share one, also past the first size of the
// table that finds the slots.
TEST_F(SceneTest, EachComponentClassHasOneSlotOfItsOwn) {
    constexpr int Classes = 100;
    const auto first = AddNumbered(scene.CreateGameObject("A"), std::make_integer_sequence<int, Classes>{});
    const auto again = AddNumbered(scene.CreateGameObject("B"), std::make_integer_sequence<int, Classes>{});
    EXPECT_EQ(first, again);
    std::vector<std::uint32_t> sorted = first;
    sorted.push_back(scene.CreateGameObject("C").transform().classSlot());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two classes share a slot";
}

TEST_F(SceneTest, FixedStepsFollowScaledTime) {
    struct Counter : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& counter = scene.CreateGameObject("C").AddComponent<Counter>();
    support::Frames(engine, 60);  // one second at 60 fps
    EXPECT_EQ(counter.steps, 50);

    engine.time().timeScale = 0.0f;
    support::Frames(engine, 60);
    EXPECT_EQ(counter.steps, 50);

    engine.time().timeScale = 2.0f;
    support::Frames(engine, 30);
    EXPECT_EQ(counter.steps, 100);
}

TEST_F(SceneTest, ConstructionDefersCreationCallbacksToHierarchyOrder) {
    scene.BeginConstruction();
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& second = scene.CreateGameObject("Second", &root.transform());
    GameObject& first = scene.CreateGameObject("First", &root.transform());
    GameObject& grandchild = scene.CreateGameObject("Grandchild", &first.transform());
    GameObject& inactive = scene.CreateGameObject("Inactive", &root.transform());
    inactive.SetActive(false);
    AddRecorder(grandchild, journal, "Grandchild");
    AddRecorder(inactive, journal, "Inactive");
    AddRecorder(second, journal, "Second");
    AddRecorder(first, journal, "First");
    AddRecorder(root, journal, "Root");
    second.transform().SetAsLastSibling();
    EXPECT_TRUE(journal.empty());
    scene.EndConstruction(root);

    EXPECT_EQ(journal,
              (Journal{"Root:Awake", "Root:OnEnable", "First:Awake", "First:OnEnable", "Grandchild:Awake",
                       "Grandchild:OnEnable", "Second:Awake", "Second:OnEnable"}));

    // The inactive object wakes when it is first activated.
    journal.clear();
    inactive.SetActive(true);
    EXPECT_EQ(journal, (Journal{"Inactive:Awake", "Inactive:OnEnable"}));
}

TEST_F(SceneTest, StartRunsOnceBeforeFirstUpdateEvenWhenEnabledLater) {
    engine.time().fixedDeltaTime = 1000.0f;  // no physics steps to note here
    GameObject& go = scene.CreateGameObject("A");
    go.SetActive(false);
    Recorder& r = AddRecorder(go, journal, "A");
    support::Frames(engine, 2);
    EXPECT_TRUE(journal.empty());

    go.SetActive(true);
    r.SetEnabled(false);
    engine.Frame(0.01f);
    EXPECT_EQ(journal, (Journal{"A:Awake", "A:OnEnable", "A:OnDisable"}));

    journal.clear();
    r.SetEnabled(true);
    support::Frames(engine, 2, 0.01f);
    EXPECT_EQ(journal,
              (Journal{"A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:Update", "A:LateUpdate"}));
}

TEST_F(SceneTest, DeactivationPropagatesToChildrenAndBack) {
    GameObject& parent = scene.CreateGameObject("P");
    GameObject& child = scene.CreateGameObject("C", &parent.transform());
    AddRecorder(child, journal, "C");
    journal.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_FALSE(child.activeInHierarchy());
    child.SetActive(true);
    EXPECT_EQ(journal, (Journal{"C:OnDisable", "C:OnEnable"}));
}

// Each subtree's stamp (a top-level tree's too) grows with every change of what the subtree holds
// (objects made, destroyed, moved in or out, reordered, components added or removed), and with
// nothing else: lookups that remember a subtree's contents rely on it both ways.
TEST_F(SceneTest, ATreesStampGrowsWithEveryChangeOfWhatItHoldsAndNothingElse) {
    struct Trees {
        Transform& a;  // A with children A1 (holding A1a) and A2
        Transform& a1;
        Transform& a1a;
        Transform& b;  // B with child B1
        Transform& b1;
    };
    struct Case {
        const char* change;
        std::function<void(Trees&, Engine&)> make;
        bool aGrows;
        bool bGrows;
        bool a1Grows = false;  // A1's own subtree (A2's never changes)
    };
    const std::vector<Case> cases = {
        {"a child made under A1", [](Trees& t, Engine& e) { e.scene().CreateGameObject("New", &t.a1); }, true,
         false, true},
        {"A1a moved under B1", [](Trees& t, Engine&) { t.a1a.SetParent(&t.b1); }, true, true, true},
        {"A1 put after A2", [](Trees& t, Engine&) { t.a1.SetAsLastSibling(); }, true, false, true},
        {"a component added on B1", [](Trees& t, Engine&) { t.b1.gameObject().AddComponent<Behaviour>(); },
         false, true},
        {"A1a destroyed",
         [](Trees& t, Engine& e) {
             e.scene().Destroy(t.a1a.gameObject());
             e.Frame(0.01f);
         },
         true, false, true},
        {"A1 moved and B1 switched off and on",
         [](Trees& t, Engine& e) {
             t.a1.SetLocalPosition({1.0f, 2.0f, 3.0f});
             t.b1.gameObject().SetActive(false);
             t.b1.gameObject().SetActive(true);
             e.Frame(0.01f);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Transform& a = scene.CreateGameObject("A").transform();
        Transform& a1 = scene.CreateGameObject("A1", &a).transform();
        Transform& a1a = scene.CreateGameObject("A1a", &a1).transform();
        Transform& b = scene.CreateGameObject("B").transform();
        Trees trees{a, a1, a1a, b, scene.CreateGameObject("B1", &b).transform()};
        const Transform& a2 = scene.CreateGameObject("A2", &a).transform();
        const std::uint64_t sceneBefore = scene.treeStamp();
        const std::uint64_t a1Before = a1.treeStamp();
        const std::uint64_t a2Before = a2.treeStamp();
        const std::uint64_t aBefore = a.treeStamp();
        const std::uint64_t bBefore = b.treeStamp();
        c.make(trees, engine);
        EXPECT_EQ(a.treeStamp() > aBefore, c.aGrows);
        EXPECT_EQ(b.treeStamp() > bBefore, c.bGrows);
        EXPECT_EQ(a1.treeStamp() > a1Before, c.a1Grows);
        EXPECT_EQ(a2.treeStamp(), a2Before);
        EXPECT_EQ(scene.treeStamp() > sceneBefore, c.aGrows || c.bGrows);
    }
    // A component going at the end of its frame counts for its tree too.
    GameObject& holder = scene.CreateGameObject("Holder");
    Behaviour& added = holder.AddComponent<Behaviour>();
    const std::uint64_t before = holder.transform().treeStamp();
    scene.Destroy(added);
    engine.Frame(0.01f);
    EXPECT_GT(holder.transform().treeStamp(), before);
}

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrameAndRefsReadNull) {
    engine.time().fixedDeltaTime = 1000.0f;  // no physics steps to note here
    GameObject& parent = scene.CreateGameObject("P");
    GameObject& child = scene.CreateGameObject("C", &parent.transform());
    Recorder& r = AddRecorder(child, journal, "C");
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> recorderRef(r);
    support::Frames(engine, 1);
    journal.clear();

    struct Destroyer : Behaviour {
        Ref<GameObject> target;
        bool stillThere = false;
        void Update() override {
            if (target) {
                Destroy(*target);
                stillThere = static_cast<bool>(target);
            }
        }
    };
    auto& destroyer = scene.CreateGameObject("D").AddComponent<Destroyer>();
    destroyer.target = parentRef;
    const std::size_t before = scene.objectCount();
    engine.Frame(0.01f);

    EXPECT_TRUE(destroyer.stillThere);  // still readable in the frame it was destroyed
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(scene.objectCount(), before - 2);
    EXPECT_EQ(journal, (Journal{"C:Update", "C:LateUpdate", "C:OnDisable", "C:OnDestroy"}));
}

TEST_F(SceneTest, DelayedDestroyWaitsForGameTime) {
    GameObject& go = scene.CreateGameObject("A");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    support::Frames(engine, 29);  // 0.483 s
    EXPECT_TRUE(ref);
    support::Frames(engine, 2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, ErrorInOneCallbackIsLoggedAndOthersStillRun) {
    struct Thrower : Behaviour {
        void Update() override { throw Error("No such system in ship"); }
    };
    struct Counter : Behaviour {
        int updates = 0;
        void Update() override { ++updates; }
    };
    scene.CreateGameObject("T").AddComponent<Thrower>();
    auto& counter = scene.CreateGameObject("C").AddComponent<Counter>();
    LogCapture log;
    support::Frames(engine, 3);
    EXPECT_EQ(counter.updates, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No such system in ship"));
}

TEST_F(SceneTest, LookupsFollowHierarchy) {
    struct Marker : Behaviour {};
    GameObject& root = scene.CreateGameObject("Canvas");
    GameObject& menu = scene.CreateGameObject("ScoreMenu", &root.transform());
    GameObject& next = scene.CreateGameObject("Next", &menu.transform());
    auto& top = root.AddComponent<Marker>();
    auto& deep = next.AddComponent<Marker>();
    next.SetTag("Player");

    EXPECT_EQ(scene.Find("Canvas/ScoreMenu/Next"), &next);
    EXPECT_EQ(scene.Find("Canvas/Missing"), nullptr);
    EXPECT_EQ(next.GetComponentInParent<Marker>(), &deep);
    EXPECT_EQ(menu.GetComponentInParent<Marker>(), &top);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&top, &deep}));
    EXPECT_EQ(scene.FindWithTag("Player"), &next);

    menu.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Marker>(), &top);
}

TEST_F(SceneTest, PathsStartAtTheFirstTopLevelObjectThatHoldsTheRest) {
    // Two top-level objects share a name; only the second has the child the path names.
    GameObject& first = scene.CreateGameObject("Canvas");
    GameObject& second = scene.CreateGameObject("Canvas");
    GameObject& menu = scene.CreateGameObject("Menu", &second.transform());
    scene.CreateGameObject("Menu", &second.transform());  // a later namesake below the same parent

    EXPECT_EQ(scene.Find("Canvas"), &first);
    EXPECT_EQ(scene.Find("Canvas/Menu"), &menu);
    EXPECT_EQ(scene.Find("Canvas/Menu/Deeper"), nullptr);
    EXPECT_EQ(scene.Find("Menu"), nullptr);  // not a top-level object
    EXPECT_EQ(scene.Find(""), nullptr);
}

TEST_F(SceneTest, SceneLoadKeepsObjectsMarkedToSurvive) {
    GameObject& keeper = scene.CreateGameObject("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> keeperRef(keeper);
    Ref<GameObject> doomed(scene.CreateGameObject("Doomed"));
    int built = -1;
    engine.SetSceneBuilder([&](Engine& e, int index) {
        built = index;
        e.scene().CreateGameObject("Fresh");
    });
    engine.LoadScene(1);
    EXPECT_TRUE(doomed);  // takes effect at the start of the next frame
    engine.Frame(0.01f);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(doomed);
    EXPECT_NE(scene.Find("Fresh"), nullptr);
}

}  // namespace
}  // namespace engine
