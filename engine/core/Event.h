#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"

namespace engine {

// Identifies one listener of an Event so that it can be removed again.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

// A list of callables run in list order. Raising iterates over a snapshot taken at the raise:
// listeners added or removed by a listener take effect from the next raise.
//
// It serves both of the game's shapes: events (created empty, Add/Remove/Raise) and multicast
// callbacks (Assign replaces the list, Add appends, Prepend puts a callable first, Clear empties).
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    EventToken Add(Callback callback) {
        const EventToken token{++_nextId};
        _entries.push_back(std::make_shared<Entry>(Entry{token, std::move(callback)}));
        return token;
    }

    EventToken Prepend(Callback callback) {
        const EventToken token{++_nextId};
        _entries.insert(_entries.begin(), std::make_shared<Entry>(Entry{token, std::move(callback)}));
        return token;
    }

    // Replaces every listener by this one.
    EventToken Assign(Callback callback) {
        Clear();
        return Add(std::move(callback));
    }

    void Remove(EventToken token) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->token == token) {
                _entries.erase(it);
                return;
            }
        }
    }

    void Clear() { _entries.clear(); }

    bool Empty() const { return _entries.empty(); }
    std::size_t Count() const { return _entries.size(); }

    // Runs every listener present at the moment of the call. A listener removed by an earlier
    // one during the same raise still runs: the snapshot decides.
    void Raise(Args... args) const {
        if (_entries.empty()) {
            return;
        }
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            entry->callback(args...);
        }
    }

    void operator()(Args... args) const { Raise(args...); }

    // The same, with each listener inside the engine's error guard: a failing listener is logged
    // and the next one still runs. Used where the engine itself raises on the game's behalf (the
    // outside services' callbacks).
    void RaiseGuarded(Args... args) const {
        if (_entries.empty()) {
            return;
        }
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            Guarded([&] { entry->callback(args...); });
        }
    }

private:
    struct Entry {
        EventToken token;
        Callback callback;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
    std::uint64_t _nextId = 0;
};

}  // namespace engine
