#pragma once

// What one building card of the shop's list shows, as plain state: the card's widgets (a later
// TowerCard component) copy it. A card shows the building's icon and one of three states:
//
//     owned               icon white, the "unlocked" marker, caption "UNLOCKED"
//     locked, available   icon grey, the advert unlock control, caption "UNLOCKNOW"
//     locked, later       icon grey, the "would be unlocked" panel with "LEVEL n", no control
//
// A basic building (unlock level 0) is always available; building i of the unlock order is from
// level i + 1 (once i + 1 levels are completed). Texts are localized keys of the scene's table.
// The advert control raises OnButtonClick, which Setup wires to the advert-paid unlock without
// the enemies' delayed share; once paid, the unlock animation fades the icon to white and the
// control is gone for good.

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace Kesto::Balance {
class UnlockableBuilding;
}

namespace Kesto::UI {

class TowerCardState {
public:
    static inline const engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color _lockedTintColor{0.5f, 0.5f, 0.5f, 1.0f};

    // Shows the building's state. `unlock` is what the advert control does (by default the
    // controller's advert-paid unlock with this card's animation as its callback); tests give
    // their own.
    using UnlockAction =
        std::function<void(const Balance::UnlockableBuilding&, std::function<void()> animation)>;
    void Setup(const Balance::UnlockableBuilding& building, bool isAlreadyUnlocked, int unlockLevel,
               int currentLevel, UnlockAction unlock = {});
    void SetIsUnlocked(bool value);
    void CallOnButtonClickEvent() { OnButtonClick.Raise(); }
    void ShowFinalUnlockAnimation();
    // Advances the unlock animation by a frame of `deltaTime` seconds; false once it has ended.
    bool StepAnimation(float deltaTime);

    const Balance::UnlockableBuilding* reference() const { return _reference; }
    const std::string& icon() const { return _icon; }
    engine::Color iconColor() const { return _iconColor; }
    bool unlockedMarkerShown() const { return _unlockedMarker; }
    bool wouldBeUnlockedShown() const { return _wouldBeUnlocked; }
    bool adsUnlockButtonShown() const { return _adsUnlockButton; }
    const std::string& unlockNowText() const { return _unlockNowText; }
    const std::string& unlockedText() const { return _unlockedText; }
    const std::string& canBeUnlockedAtText() const { return _canBeUnlockedAtText; }
    bool animating() const { return _animating; }

    engine::Event<> OnButtonClick;

private:
    const Balance::UnlockableBuilding* _reference = nullptr;
    std::string _icon;
    engine::Color _iconColor = White;
    bool _unlockedMarker = false;
    bool _wouldBeUnlocked = false;
    bool _adsUnlockButton = false;
    std::string _unlockNowText;
    std::string _unlockedText;
    std::string _canBeUnlockedAtText;
    bool _animating = false;
    engine::Color _animationFrom = White;
    float _t = 0.0f;
};

}  // namespace Kesto::UI
