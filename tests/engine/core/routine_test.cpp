#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

using testing::BareConfig;
using testing::RunFrames;

// A behaviour whose routines count their steps, so tests can see when they resume.
struct Runner : Behaviour {
    int steps = 0;
    std::vector<std::string> marks;

    Routine EverySecond() {
        while (true) {
            ++steps;
            co_await WaitForSeconds(1.0);
        }
    }
    Routine Phases(std::vector<std::string>* out) {
        out->push_back("start");
        co_await WaitForFixedUpdate();
        out->push_back("fixed");
        co_await NextFrame();
        out->push_back("frame");
        co_await WaitForEndOfFrame();
        out->push_back("end");
    }
    void Update() override { marks.push_back("Update"); }
    void LateUpdate() override { marks.push_back("LateUpdate"); }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine{BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    runner.StartRoutine(runner.EverySecond());
    EXPECT_EQ(runner.steps, 1);
}

TEST_F(RoutineTest, SecondsAreGameTimeAndStopAtTimeScaleZero) {
    runner.StartRoutine(runner.EverySecond());
    RunFrames(engine, 61);
    EXPECT_EQ(runner.steps, 2);

    engine.time().timeScale = 0.0f;
    RunFrames(engine, 300);
    EXPECT_EQ(runner.steps, 2);

    engine.time().timeScale = 1.0f;
    RunFrames(engine, 61);
    EXPECT_EQ(runner.steps, 3);
}

TEST_F(RoutineTest, EachAwaitableResumesInItsPhase) {
    std::vector<std::string> order;
    runner.marks.clear();
    runner.StartRoutine(runner.Phases(&order));
    engine.time().fixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
    engine.Frame(1.0f / 60.0f);
    // The physics step comes before Update; the frame wait resumes in the next frame after Update.
    EXPECT_EQ(order, (std::vector<std::string>{"start", "fixed"}));
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "fixed", "frame", "end"}));
}

TEST_F(RoutineTest, WaitUntilResumesWhenThePredicateHolds) {
    bool open = false;
    int resumed = 0;
    auto routine = [](bool* flag, int* count) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        ++*count;
    };
    runner.StartRoutine(routine(&open, &resumed));
    RunFrames(engine, 5);
    EXPECT_EQ(resumed, 0);
    open = true;
    RunFrames(engine, 1);
    EXPECT_EQ(resumed, 1);
}

TEST_F(RoutineTest, StopsOnStopDeactivationAndDestruction) {
    const RoutineHandle handle = runner.StartRoutine(runner.EverySecond());
    runner.StopRoutine(handle);
    RunFrames(engine, 130);
    EXPECT_EQ(runner.steps, 1);

    runner.StartRoutine(runner.EverySecond());
    runner.gameObject().SetActive(false);
    runner.gameObject().SetActive(true);
    RunFrames(engine, 130);
    EXPECT_EQ(runner.steps, 2);  // reactivation does not restart it

    runner.StartRoutine(runner.EverySecond());
    runner.SetEnabled(false);  // disabling a behaviour alone keeps its routines going
    RunFrames(engine, 61);
    EXPECT_EQ(runner.steps, 4);

    Destroy(runner.gameObject());
    RunFrames(engine, 130);
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

TEST_F(RoutineTest, RoutineCanDeactivateItsOwnObject) {
    auto routine = [](Runner* self) -> Routine {
        co_await NextFrame();
        self->gameObject().SetActive(false);
        ++self->steps;  // the routine finishes this step, then never runs again
        co_await NextFrame();
        ++self->steps;
    };
    runner.StartRoutine(routine(&runner));
    RunFrames(engine, 5);
    EXPECT_EQ(runner.steps, 1);
}

TEST_F(RoutineTest, ErrorInRoutineIsLoggedAndEndsIt) {
    auto routine = []() -> Routine {
        co_await NextFrame();
        throw Error("Out of Explosive");
    };
    LogCapture log;
    runner.StartRoutine(routine());
    RunFrames(engine, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Out of Explosive"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, StartingOnInactiveObjectIsRefused) {
    runner.gameObject().SetActive(false);
    LogCapture log;
    EXPECT_FALSE(runner.StartRoutine(runner.EverySecond()));
    EXPECT_EQ(runner.steps, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, DelayedCallsByName) {
    int calls = 0;
    runner.Invoke(
        "Deactivate", [&] { ++calls; }, 0.5f);
    runner.Invoke(
        "Other", [&] { calls += 10; }, 0.5f);
    EXPECT_TRUE(runner.IsInvoking("Deactivate"));
    runner.CancelInvoke("Other");
    RunFrames(engine, 31);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runner.IsInvoking("Deactivate"));
}

// A delayed call by name outlives its object's deactivation (a boss switched off during its death
// delay still raises its event); a routine started at the same moment stops. Only a cancel or the
// behaviour's destruction ends the call.
TEST(DelayedCallTest, OutlivesDeactivationAndEndsOnlyWithCancelOrDestruction) {
    struct Case {
        const char* what;
        std::function<void(Runner&)> during;  // done 10 frames into the 0.5 s delay
        bool called;
    };
    const Case cases[] = {
        {"left alone", [](Runner&) {}, true},
        {"its object switched off", [](Runner& r) { r.gameObject().SetActive(false); }, true},
        {"its parent switched off", [](Runner& r) { r.transform().parent()->gameObject().SetActive(false); },
         true},
        {"switched off and on again",
         [](Runner& r) {
             r.gameObject().SetActive(false);
             r.gameObject().SetActive(true);
         },
         true},
        {"the behaviour disabled", [](Runner& r) { r.SetEnabled(false); }, true},
        {"all its routines stopped", [](Runner& r) { r.StopAllRoutines(); }, true},
        {"cancelled by name while inactive",
         [](Runner& r) {
             r.gameObject().SetActive(false);
             r.CancelInvoke("Event");
         },
         false},
        {"all cancelled", [](Runner& r) { r.CancelInvoke(); }, false},
        {"its object destroyed", [](Runner& r) { Destroy(r.gameObject()); }, false},
        {"the behaviour destroyed", [](Runner& r) { Destroy(r); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine{BareConfig()};
        GameObject& parent = engine.scene().CreateGameObject("Parent");
        Runner& runner = engine.scene().CreateGameObject("R", &parent.transform()).AddComponent<Runner>();
        int calls = 0;
        runner.Invoke(
            "Event", [&] { ++calls; }, 0.5f);
        runner.StartRoutine(runner.EverySecond());
        RunFrames(engine, 10);
        c.during(runner);
        RunFrames(engine, 18);
        EXPECT_EQ(calls, 0) << "not before its time";
        RunFrames(engine, 3);
        EXPECT_EQ(calls, c.called ? 1 : 0);
        RunFrames(engine, 60);
        EXPECT_EQ(calls, c.called ? 1 : 0) << "once only";
    }
}

TEST(DelayedCallTest, ARoutineStopsOnDeactivationWhileTheCallGoesOn) {
    Engine engine{BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    int calls = 0;
    runner.Invoke(
        "Event", [&] { ++calls; }, 1.5f);
    runner.StartRoutine(runner.EverySecond());
    runner.gameObject().SetActive(false);
    EXPECT_TRUE(runner.IsInvoking("Event"));
    runner.gameObject().SetActive(true);
    RunFrames(engine, 130);
    EXPECT_EQ(runner.steps, 1) << "the routine ended with the deactivation";
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runner.IsInvoking("Event"));
}

TEST(DelayedCallTest, CanBeScheduledOnAnInactiveObject) {
    Engine engine{BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    runner.gameObject().SetActive(false);
    LogCapture log;
    int calls = 0;
    runner.Invoke(
        "Event", [&] { ++calls; }, 0.5f);
    EXPECT_TRUE(runner.IsInvoking("Event"));
    RunFrames(engine, 31);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
