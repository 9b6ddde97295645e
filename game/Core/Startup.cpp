#include "game/Core/Startup.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "game/Ads/AdvertManager.h"

namespace Kesto::Core {

void Startup::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    engine::SocialSdk& social = engine().platform().social();
    if (social.isInitialized()) {
        social.ActivateApp();
        return;
    }
    // The callbacks outlive no one: this object is kept for the whole run.
    social.Initialize([&social] { social.ActivateApp(); }, [this](bool shown) { OnVisibility(shown); });
}

void Startup::Start() {
    Ads::AdvertManager::StartSdk();
    engine().LoadScene(GameSceneIndex);
}

void Startup::OnVisibility(bool shown) {
    engine().time().timeScale = shown ? 1.0f : 0.0f;
}

}  // namespace Kesto::Core
