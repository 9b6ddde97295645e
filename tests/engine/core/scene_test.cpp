#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

using testing::AddRecorder;
using testing::BareConfig;
using testing::Recorder;
using testing::RunFrames;
using Journal = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the engine, whose teardown still notes OnDisable/OnDestroy
    Engine engine{BareConfig()};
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

TEST_F(SceneTest, FixedStepsFollowScaledTime) {
    struct Counter : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& counter = scene.CreateGameObject("C").AddComponent<Counter>();
    RunFrames(engine, 60);  // one second at 60 fps
    EXPECT_EQ(counter.steps, 50);

    engine.time().timeScale = 0.0f;
    RunFrames(engine, 60);
    EXPECT_EQ(counter.steps, 50);

    engine.time().timeScale = 2.0f;
    RunFrames(engine, 30);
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
    RunFrames(engine, 2);
    EXPECT_TRUE(journal.empty());

    go.SetActive(true);
    r.SetEnabled(false);
    engine.Frame(0.01f);
    EXPECT_EQ(journal, (Journal{"A:Awake", "A:OnEnable", "A:OnDisable"}));

    journal.clear();
    r.SetEnabled(true);
    RunFrames(engine, 2, 0.01f);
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

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrameAndRefsReadNull) {
    engine.time().fixedDeltaTime = 1000.0f;  // no physics steps to note here
    GameObject& parent = scene.CreateGameObject("P");
    GameObject& child = scene.CreateGameObject("C", &parent.transform());
    Recorder& r = AddRecorder(child, journal, "C");
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> recorderRef(r);
    RunFrames(engine, 1);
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
    RunFrames(engine, 29);  // 0.483 s
    EXPECT_TRUE(ref);
    RunFrames(engine, 2);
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
    RunFrames(engine, 3);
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
