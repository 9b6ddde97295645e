#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace Kesto::Units {

// One callback of an action record. Copies share the callable, and two callbacks are equal when
// they are copies of the same one (or both absent): that identity is what lets a unit tell that it
// is asked to switch to the action it is already running.
template <class R>
class ActionCallback {
public:
    ActionCallback() = default;
    ActionCallback(std::nullptr_t) {}  // NOLINT: reads like "no callback"
    template <class F>
    requires(!std::same_as<std::decay_t<F>, ActionCallback> && std::is_invocable_r_v<R, F&>)
        ActionCallback(F callable)  // NOLINT: built from a lambda where a record is written
        : _callable(std::make_shared<const std::function<R()>>(std::move(callable))) {}

    explicit operator bool() const { return _callable != nullptr; }
    R operator()() const { return (*_callable)(); }
    // The callable itself (null when absent), for a caller that keeps its record alive meanwhile.
    const std::function<R()>* get() const { return _callable.get(); }

    friend bool operator==(const ActionCallback&, const ActionCallback&) = default;

private:
    std::shared_ptr<const std::function<R()>> _callable;
};

// What a unit is doing: may it go on, one frame of work, entering, leaving. Any member may be
// absent; the empty record is a valid action that does nothing and never ends by itself.
struct UnitAction {
    ActionCallback<bool> Predicator;
    ActionCallback<void> Action;
    ActionCallback<void> OnStart;
    ActionCallback<void> OnEnd;

    friend bool operator==(const UnitAction&, const UnitAction&) = default;
};

}  // namespace Kesto::Units
