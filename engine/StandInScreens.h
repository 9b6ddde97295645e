#pragma once

#include <string>

#include "engine/core/Object.h"

namespace engine {

class Engine;
class GameObject;
namespace ui {
class Text;
}

// What the advert stand-in puts on screen, as a mediation SDK would on a phone: a shown advert is
// a full-screen overlay above the game with a countdown and a close control (closing early is the
// player's right; the game decides what that pays), and the mediation test page is an overlay
// listing the SDK's state with its own close control. Both are interface objects on a canvas of
// their own, drawn over every other and kept across scene loads while they are up.
//
// The window's loop calls Update once a frame before the engine's frame; headless runs leave the
// overlays out, so the harness's scene and dumps are those of the game alone.
class StandInAdScreens {
public:
    static constexpr int SortingOrder = 1000;  // above every canvas of the game
    static constexpr const char* AdvertName = "StandInAdvert";
    static constexpr const char* TestPageName = "StandInAdTestPage";

    explicit StandInAdScreens(Engine& engine);
    void Update();

    bool advertShown() const { return static_cast<bool>(_advert); }
    bool testPageShown() const { return static_cast<bool>(_testPage); }

private:
    void ShowAdvert();
    void ShowTestPage();
    void RefreshTestPage();

    Engine& _engine;
    Ref<GameObject> _advert;
    Ref<ui::Text> _countdown;
    int _countdownShown = -1;  // whole seconds on the countdown now, so it is rewritten once a second
    Ref<GameObject> _testPage;
    Ref<ui::Text> _testPageText;
    std::string _testPageShown;
    int _testPageOpens = 0;
};

}  // namespace engine
