#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace engine {

// Runs one callback that the game handed to an outside service. A misuse error thrown by the
// game's handler is logged and swallowed, as for every other engine callback: the service goes on
// with its next listener instead of unwinding through its own state machine.
template <class F, class... Args>
void CallGuarded(const F& callback, Args&&... args) {
    if (!callback) {
        return;
    }
    try {
        callback(std::forward<Args>(args)...);
    } catch (const Error& error) {
        Log::Error("{}", error.what());
    }
}

// A listener list for an outside service's callbacks (the advert SDK's "loaded", "hidden", ...).
// Same shape as engine::Event (Add returns a token, Assign replaces, Raise runs a snapshot in list
// order), but each listener runs guarded, so one failing handler does not starve the others.
template <class... Args>
class SdkEvent {
public:
    using Callback = std::function<void(Args...)>;

    EventToken Add(Callback callback) {
        const EventToken token{++_nextId};
        _entries.push_back(std::make_shared<Entry>(Entry{token, std::move(callback)}));
        return token;
    }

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

    // Runs every listener present at the moment of the call, each inside the guard.
    void Raise(const Args&... args) const {
        if (_entries.empty()) {
            return;
        }
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) {
            CallGuarded(entry->callback, args...);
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
