#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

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
    Engine engine{support::BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    runner.StartRoutine(runner.EverySecond());
    EXPECT_EQ(runner.steps, 1);
}

TEST_F(RoutineTest, SecondsAreGameTimeAndStopAtTimeScaleZero) {
    runner.StartRoutine(runner.EverySecond());
    support::Frames(engine, 61);
    EXPECT_EQ(runner.steps, 2);

    engine.time().timeScale = 0.0f;
    support::Frames(engine, 300);
    EXPECT_EQ(runner.steps, 2);

    engine.time().timeScale = 1.0f;
    support::Frames(engine, 61);
    EXPECT_EQ(runner.steps, 3);
}

// A wait of S seconds resumes in the first frame whose game time has reached its start plus S:
// at 60 frames a second, one second after a start at frame F is frame F + 60, never a frame
// earlier. Half speed doubles the frames.
TEST_F(RoutineTest, SecondsResumeInTheExactFrame) {
    struct Case {
        int startAfter;  // frames run before the routine starts
        double seconds;  // how long it waits
        float timeScale;
        std::int64_t frame;  // the frame in which it resumes
    };
    const Case cases[] = {
        {0, 1.0, 1.0f, 60},       {0, 0.5, 1.0f, 30}, {7, 1.0, 1.0f, 67},   {7, 0.25, 1.0f, 22},
        {0, 1.0 / 60.0, 1.0f, 1}, {0, 0.0, 1.0f, 1},  {10, 1.0, 0.5f, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start after " << c.startAfter << " frames, wait " << c.seconds
                                          << " s at time scale " << c.timeScale);
        Engine fresh{support::BareConfig()};
        Runner& waiter = fresh.scene().CreateGameObject("W").AddComponent<Runner>();
        support::Frames(fresh, c.startAfter);
        fresh.time().timeScale = c.timeScale;
        std::int64_t resumedIn = -1;
        auto routine = [](Engine* e, double seconds, std::int64_t* frame) -> Routine {
            co_await WaitForSeconds(seconds);
            *frame = e->time().frameCount;
        };
        waiter.StartRoutine(routine(&fresh, c.seconds, &resumedIn));
        while (resumedIn < 0 && fresh.time().frameCount < 1000) {
            fresh.Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(resumedIn, c.frame);
    }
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

// The physics step's and the frame end's passes visit only the routines waiting for them, yet in
// the order the routines started: also one that came to wait after a later-started one did. One
// stopped while it waits is passed over, and one started during a pass waits for the next.
TEST_F(RoutineTest, RoutinesWaitingForOneMomentResumeInTheOrderTheyStarted) {
    std::vector<std::string> order;
    auto twoWaits = [](std::vector<std::string>* out, std::string tag, WaitKind first) -> Routine {
        if (first == WaitKind::NextFrame) {
            co_await NextFrame();
        } else {
            co_await WaitForFixedUpdate();
        }
        out->push_back(tag + ":then");
        co_await WaitForEndOfFrame();
        out->push_back(tag + ":end");
        co_await WaitForFixedUpdate();
        out->push_back(tag + ":fixed");
    };
    auto endThenStart = [&](std::vector<std::string>* out) -> Routine {
        co_await WaitForEndOfFrame();
        out->push_back("C:end");
        runner.StartRoutine([](std::vector<std::string>* o) -> Routine {
            co_await WaitForEndOfFrame();
            o->push_back("D:end");
        }(out));
        co_await WaitForFixedUpdate();
        out->push_back("C:fixed");
    };
    engine.time().fixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
    runner.StartRoutine(twoWaits(&order, "A", WaitKind::NextFrame));
    runner.StartRoutine(twoWaits(&order, "B", WaitKind::FixedUpdate));
    runner.StartRoutine(endThenStart(&order));
    const RoutineHandle stopped = runner.StartRoutine(twoWaits(&order, "E", WaitKind::FixedUpdate));
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(order,
              (std::vector<std::string>{"B:then", "E:then", "A:then", "A:end", "B:end", "C:end", "E:end"}));
    order.clear();
    runner.StopRoutine(stopped);
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"A:fixed", "B:fixed", "C:fixed", "D:end"}));
}

TEST_F(RoutineTest, WaitUntilResumesWhenThePredicateHolds) {
    bool open = false;
    int resumed = 0;
    auto routine = [](bool* flag, int* count) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        ++*count;
    };
    runner.StartRoutine(routine(&open, &resumed));
    support::Frames(engine, 5);
    EXPECT_EQ(resumed, 0);
    open = true;
    support::Frames(engine, 1);
    EXPECT_EQ(resumed, 1);
}

TEST_F(RoutineTest, StopsOnStopDeactivationAndDestruction) {
    const RoutineHandle handle = runner.StartRoutine(runner.EverySecond());
    runner.StopRoutine(handle);
    support::Frames(engine, 130);
    EXPECT_EQ(runner.steps, 1);

    runner.StartRoutine(runner.EverySecond());
    runner.gameObject().SetActive(false);
    runner.gameObject().SetActive(true);
    support::Frames(engine, 130);
    EXPECT_EQ(runner.steps, 2);  // reactivation does not restart it

    runner.StartRoutine(runner.EverySecond());
    runner.SetEnabled(false);  // disabling a behaviour alone keeps its routines going
    support::Frames(engine, 61);
    EXPECT_EQ(runner.steps, 4);

    Destroy(runner.gameObject());
    support::Frames(engine, 130);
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
    support::Frames(engine, 5);
    EXPECT_EQ(runner.steps, 1);
}

TEST_F(RoutineTest, ErrorInRoutineIsLoggedAndEndsIt) {
    auto routine = []() -> Routine {
        co_await NextFrame();
        throw Error("Out of Explosive");
    };
    LogCapture log;
    runner.StartRoutine(routine());
    support::Frames(engine, 3);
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
    support::Frames(engine, 31);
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
        Engine engine{support::BareConfig()};
        GameObject& parent = engine.scene().CreateGameObject("Parent");
        Runner& runner = engine.scene().CreateGameObject("R", &parent.transform()).AddComponent<Runner>();
        int calls = 0;
        runner.Invoke(
            "Event", [&] { ++calls; }, 0.5f);
        runner.StartRoutine(runner.EverySecond());
        support::Frames(engine, 10);
        c.during(runner);
        support::Frames(engine, 18);
        EXPECT_EQ(calls, 0) << "not before its time";
        support::Frames(engine, 3);
        EXPECT_EQ(calls, c.called ? 1 : 0);
        support::Frames(engine, 60);
        EXPECT_EQ(calls, c.called ? 1 : 0) << "once only";
    }
}

TEST(DelayedCallTest, ARoutineStopsOnDeactivationWhileTheCallGoesOn) {
    Engine engine{support::BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    int calls = 0;
    runner.Invoke(
        "Event", [&] { ++calls; }, 1.5f);
    runner.StartRoutine(runner.EverySecond());
    runner.gameObject().SetActive(false);
    EXPECT_TRUE(runner.IsInvoking("Event"));
    runner.gameObject().SetActive(true);
    support::Frames(engine, 130);
    EXPECT_EQ(runner.steps, 1) << "the routine ended with the deactivation";
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(runner.IsInvoking("Event"));
}

TEST(DelayedCallTest, CanBeScheduledOnAnInactiveObject) {
    Engine engine{support::BareConfig()};
    Runner& runner = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    runner.gameObject().SetActive(false);
    LogCapture log;
    int calls = 0;
    runner.Invoke(
        "Event", [&] { ++calls; }, 0.5f);
    EXPECT_TRUE(runner.IsInvoking("Event"));
    support::Frames(engine, 31);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
