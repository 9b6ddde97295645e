#include <gtest/gtest.h>

#include "engine/core/Event.h"

namespace engine {
namespace {

TEST(EventTest, RaiseRunsListenersInOrderOverASnapshot) {
    Event<int> event;
    std::vector<std::string> calls;
    EventToken second;
    event.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Remove(second);                              // still runs in this raise
        event.Add([&](int) { calls.push_back("late"); });  // runs from the next raise
    });
    second = event.Add([&](int) { calls.push_back("second"); });
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second"}));

    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "late"}));
}

TEST(EventTest, MulticastAssignPrependAndClear) {
    Event<> list;
    std::string order;
    list.Add([&] { order += "a"; });
    list.Assign([&] { order += "b"; });  // replaces everything
    list.Prepend([&] { order += "c"; });
    list.Add([&] { order += "d"; });
    list.Raise();
    EXPECT_EQ(order, "cbd");

    list.Clear();
    EXPECT_TRUE(list.Empty());
    list.Raise();
    EXPECT_EQ(order, "cbd");
}

}  // namespace
}  // namespace engine
