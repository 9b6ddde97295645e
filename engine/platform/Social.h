#pragma once

#include <functional>

namespace engine {

// The social SDK, used by the boot component only: initialise it once (then activate the app on
// every later start), and hear when the game is hidden or shown again (the desktop window reports
// focus loss and iconify; a phone reports the app going to the background).
class SocialSdk {
public:
    using InitializedCallback = std::function<void()>;
    using VisibilityCallback = std::function<void(bool shown)>;

    virtual ~SocialSdk() = default;
    virtual bool isInitialized() const = 0;
    // Starts the SDK; `onInitialized` runs on the main thread once it is up. `onVisibility` runs
    // with false when the game is hidden and with true when it is shown again.
    virtual void Initialize(InitializedCallback onInitialized, VisibilityCallback onVisibility) = 0;
    virtual void ActivateApp() = 0;
};

}  // namespace engine
