/*
 * Keeps one shop card's look as plain values and touches no widget, so the owner has to copy them
 * out after each change. Setup picks the state from ownership and completed levels and hooks the
 * unlock action to the click event. ShowFinalUnlockAnimation arms a fade that StepAnimation then
 * carries to white frame by frame.
 */
#include "game/UI/TowerCardState.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/Balance/UnlockableBuilding.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Localization/LocalizationManager.h"

namespace Kesto::UI {

using Localization::LocalizationManager;

void TowerCardState::SetIsUnlocked(bool value) {
    if (!value) {
        _unlockedMarker = false;
        // The tint is read here, so a custom _lockedTintColor has to be set before Setup runs.
        _iconColor = _lockedTintColor;
        _unlockNowText = LocalizationManager::Localize("UNLOCKNOW");
    } else {
        _iconColor = White;
        _unlockedMarker = true;
        _unlockedText = LocalizationManager::Localize("UNLOCKED");
    }
}

void TowerCardState::Setup(const Balance::UnlockableBuilding& building, bool isAlreadyUnlocked,
                           int unlockLevel, int currentLevel, UnlockAction unlock) {
    // Only the address is kept, and a later click dereferences it, so the building must outlive
    // the card's use.
    _reference = &building;
    _icon = building.UiIcon;
    SetIsUnlocked(isAlreadyUnlocked);
    // With unlockLevel 3, two completed levels give "LEVEL 3" and no control, while three give the
    // advert control unless the building is owned.
    if (currentLevel < unlockLevel) {
        _wouldBeUnlocked = !isAlreadyUnlocked;
        _adsUnlockButton = false;
        _canBeUnlockedAtText = fmt::format("{} {}", LocalizationManager::Localize("LEVEL"), unlockLevel);
    } else {
        _wouldBeUnlocked = false;
        _adsUnlockButton = !isAlreadyUnlocked;
    }
    if (!unlock) {
        unlock = [](const Balance::UnlockableBuilding& b, std::function<void()> animation) {
            Balance::UnlockableEntities::UnlockBuildingByAds(b, std::move(animation), false);
        };
    }
    OnButtonClick.Add(
        [this, unlock = std::move(unlock)] { unlock(*_reference, [this] { ShowFinalUnlockAnimation(); }); });
}

void TowerCardState::ShowFinalUnlockAnimation() {
    _animationFrom = _iconColor;
    _adsUnlockButton = false;
    _unlockedMarker = true;
    _t = 0.0f;
    _animating = true;
}

bool TowerCardState::StepAnimation(float deltaTime) {
    if (!_animating) {
        return false;
    }
    _t += deltaTime;
    // The fade lasts one second. The cap stops a long frame from overshooting white: a grey of 0.5
    // is 0.625 after 0.25 seconds and exactly 1 at the end.
    const float t = std::min(_t, 1.0f);
    const auto blend = [t](float from, float to) { return from + (to - from) * t; };
    _iconColor = {blend(_animationFrom.r, White.r), blend(_animationFrom.g, White.g),
                  blend(_animationFrom.b, White.b), blend(_animationFrom.a, White.a)};
    if (_t >= 1.0f) {
        // The card can no longer start an unlock.
        _animating = false;
        OnButtonClick.Clear();
    }
    return _animating;
}

}  // namespace Kesto::UI
