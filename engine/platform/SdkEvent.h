#pragma once

#include "engine/core/Event.h"

namespace engine {

// A listener list for an outside service's callbacks (the advert SDK's "loaded", "hidden", ...):
// an engine::Event whose Raise runs each listener guarded, so one failing handler does not starve
// the others or unwind through the service's own state machine.
template <class... Args>
class SdkEvent : public Event<Args...> {
public:
    void Raise(Args... args) const { this->RaiseGuarded(args...); }
};

}  // namespace engine
