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

// A list of callables run in list order. Raising runs the listeners present at the raise:
// listeners added or removed by a listener take effect from the next raise.
//
// It serves both of the game's shapes: events (created empty, Add/Remove/Raise) and multicast
// callbacks (Assign replaces the list, Add appends, Prepend puts a callable first, Clear empties).
//
// A raise copies nothing: every listener carries the moments it was added and removed, and a
// raise runs those that were present when it began. Removed listeners leave the list when no
// raise is under way. The list lives on the heap and each raise holds it, so that a listener may
// even destroy the event it was raised by.
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    // Listeners belong to the thing that raises them: an event is moved, never copied.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    EventToken Add(Callback callback) { return Insert(false, std::move(callback)); }

    EventToken Prepend(Callback callback) { return Insert(true, std::move(callback)); }

    // Replaces every listener by this one.
    EventToken Assign(Callback callback) {
        Clear();
        return Add(std::move(callback));
    }

    void Remove(EventToken token) {
        if (!_list) {
            return;
        }
        for (auto& entry : _list->entries) {
            if (entry->token == token && entry->removed == Present) {
                _list->Retire(*entry);
                break;
            }
        }
        _list->Sweep();
    }

    void Clear() {
        if (!_list) {
            return;
        }
        for (auto& entry : _list->entries) {
            if (entry->removed == Present) {
                _list->Retire(*entry);
            }
        }
        _list->Sweep();
    }

    bool Empty() const { return Count() == 0; }
    std::size_t Count() const { return _list ? _list->entries.size() - _list->retired : 0; }

    // Runs every listener present at the moment of the call. A listener removed by an earlier
    // one during the same raise still runs: the moment of the raise decides.
    void Raise(Args... args) const {
        RaiseWith([&](const Callback& callback) { callback(args...); });
    }

    void operator()(Args... args) const { Raise(args...); }

    // The same, with each listener inside the engine's error guard: a failing listener is logged
    // and the next one still runs. Used where the engine itself raises on the game's behalf (the
    // outside services' callbacks).
    void RaiseGuarded(Args... args) const {
        RaiseWith([&](const Callback& callback) { Guarded([&] { callback(args...); }); });
    }

private:
    static constexpr std::uint64_t Present = UINT64_MAX;  // `removed` of a listener still there

    struct Entry {
        EventToken token;
        Callback callback;
        std::uint64_t added = 0;
        std::uint64_t removed = Present;
    };
    struct List {
        std::vector<std::unique_ptr<Entry>> entries;  // each entry stays put while the list grows
        std::uint64_t clock = 0;                      // ticks at every add, removal and raise
        std::size_t retired = 0;                      // removed entries not yet dropped from `entries`
        int raising = 0;                              // raises under way
        std::uint64_t prepends = 0;

        void Retire(Entry& entry) {
            entry.removed = ++clock;
            ++retired;
        }
        void Sweep() {
            if (raising == 0 && retired != 0) {
                std::erase_if(entries, [](const auto& e) { return e->removed != Present; });
                retired = 0;
            }
        }
    };

    EventToken Insert(bool first, Callback callback) {
        if (!_list) {
            _list = std::make_shared<List>();
        }
        List& list = *_list;
        const EventToken token{++_nextId};
        auto entry = std::make_unique<Entry>(Entry{token, std::move(callback), ++list.clock});
        if (first) {
            list.entries.insert(list.entries.begin(), std::move(entry));
            ++list.prepends;
        } else {
            list.entries.push_back(std::move(entry));
        }
        return token;
    }

    template <class Call>
    void RaiseWith(const Call& call) const {
        if (!_list || _list->entries.empty()) {
            return;
        }
        // Held for the raise: a listener may drop the event itself.
        const std::shared_ptr<List> hold = _list;
        List& list = *hold;
        const std::uint64_t at = ++list.clock;
        const std::uint64_t prepends = list.prepends;
        struct Raising {
            List& list;
            explicit Raising(List& l) : list(l) { ++list.raising; }
            ~Raising() {
                --list.raising;
                list.Sweep();
            }
        } raising(list);
        // Entries are only dropped once no raise is under way, and those put in front during this
        // raise shift the rest back: the position of the next entry is known at every turn.
        for (std::size_t i = 0;; ++i) {
            const std::size_t index = i + static_cast<std::size_t>(list.prepends - prepends);
            if (index >= list.entries.size()) {
                break;
            }
            // The entry itself stays where it is while the list grows: it is held by pointer.
            const Entry& entry = *list.entries[index];
            if (entry.added < at && entry.removed > at) {
                call(entry.callback);
            }
        }
    }

    std::shared_ptr<List> _list;
    std::uint64_t _nextId = 0;
};

}  // namespace engine
