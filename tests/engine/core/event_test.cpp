#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// A raise copies no list, so the changes a listener makes are the cases to get right: what is put
// in front, what a raise from inside a listener sees, what is cleared, what frees the event.
TEST(EventTest, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    Event<> list;
    std::string order;
    bool nested = false;
    list.Add([&] {
        order += "a";
        list.Prepend([&] { order += "p"; });  // in front, from the next raise
        list.Add([&] { order += "z"; });
    });
    list.Add([&] {
        order += "b";
        if (!nested) {
            nested = true;
            order += "(";
            list.Raise();  // a raise begun now sees the listeners added so far
            order += ")";
        }
    });
    list.Add([&] { order += "c"; });
    list.Raise();
    // The nested raise runs p, a (adding another p and z), b (not nesting again), c, z.
    EXPECT_EQ(order, "ab(pabcz)c");
    EXPECT_EQ(list.Count(), 7u);

    order.clear();
    list.Clear();
    list.Raise();
    EXPECT_EQ(order, "");
    EXPECT_TRUE(list.Empty());
}

TEST(EventTest, ClearAndRemoveDuringARaise) {
    Event<> list;
    std::string order;
    EventToken third;
    list.Add([&] {
        order += "a";
        list.Clear();  // everyone present still runs in this raise
        EXPECT_TRUE(list.Empty());
        list.Add([&] { order += "n"; });
        list.Remove(third);  // already removed by the clear: no effect
    });
    list.Add([&] { order += "b"; });
    third = list.Add([&] { order += "c"; });
    list.Raise();
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(list.Count(), 1u);
    order.clear();
    list.Raise();
    EXPECT_EQ(order, "n");
}

TEST(EventTest, AListenerMayDestroyTheEventItRunsFor) {
    auto event = std::make_unique<Event<int>>();
    std::vector<int> seen;
    event->Add([&](int v) {
        seen.push_back(v);
        event.reset();
    });
    event->Add([&](int v) { seen.push_back(v + 1); });  // present at the raise: runs
    event->Raise(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
    EXPECT_EQ(event, nullptr);
}

TEST(EventTest, AThrowingListenerLeavesTheEventUsable) {
    Event<> list;
    std::string order;
    EventToken first = list.Add([&] {
        order += "a";
        list.Remove(first);
        throw std::runtime_error("listener failed");
    });
    list.Add([&] { order += "b"; });
    EXPECT_THROW(list.Raise(), std::runtime_error);
    EXPECT_EQ(list.Count(), 1u);
    list.Raise();
    EXPECT_EQ(order, "ab");
}

}  // namespace
}  // namespace engine
