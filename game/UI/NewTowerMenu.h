#pragma once

// The building offer at the end of a level in which a new building type became due: the
// building's picture and name, its description panel (the building's InfoPrefab), and two
// controls. Take unlocks it for the player after a rewarded advert (the enemies get it three
// passed stages later); Skip gives it to the enemies at once and the player goes without.
//
//     {"type": "NewTowerMenu", "NewTowerUnlockIcon": "Icon", "PrefabInfoPoint": "Info",
//      "_nameText": "Name"}
//
// The scene shows the offer when the level flow raises ShowTowerBuyMenuEvent; the building comes
// from the unlock controller's ready announcement (SetBuilding, wired with the building's name),
// and what leads back to the level flow (its WinLevelState) is wired too: the advert's reward
// after Take, the press of Skip.

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Content;
class GameObject;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace Kesto::Balance {
class UnlockableBuilding;
}

namespace Kesto::UI {

class NewTowerMenu : public engine::Behaviour {
public:
    // The offer shown now, or null (the harness's "towerOffer" screen).
    static NewTowerMenu* Shown() { return _shown.get(); }

    void SetBuilding(const Balance::UnlockableBuilding& building);
    // The same by the building's asset name, for the scene's wiring of the ready announcement; a
    // name the unlock order does not hold is an error.
    void SetBuildingByName(const std::string& name);
    void OnCallBuyTower();
    void OnCallSkipTower();

    const Balance::UnlockableBuilding* building() const { return _building; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<NewTowerMenu>& f);

private:
    static inline engine::Ref<NewTowerMenu> _shown;

    engine::Ref<engine::ui::Image> NewTowerUnlockIcon;
    engine::Ref<engine::GameObject> PrefabInfoPoint;
    engine::Ref<engine::ui::Text> _nameText;
    // The description panel cloned for the building shown.
    engine::Ref<engine::GameObject> _info;
    const Balance::UnlockableBuilding* _building = nullptr;
};

void RegisterTowerOffer(engine::Content& content);

}  // namespace Kesto::UI
