/*
 * Fills a panel with one building's icon, localized name and description, and passes the player's
 * choice on to UnlockableEntities. A building has to be set first, directly or by name through the
 * save's unlock order; until then both choices do nothing. The building is held by plain pointer,
 * so it must outlive its use here. An enabled menu also publishes itself in a static reference
 * that all instances share.
 */
#include "game/UI/NewTowerMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Actions.h"
#include "engine/ui/Graphics.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/TowerUnlockList.h"

namespace Kesto::UI {

void NewTowerMenu::Fields(engine::Fields<NewTowerMenu>& f) {
    f.Field("NewTowerUnlockIcon", &NewTowerMenu::NewTowerUnlockIcon);
    f.Field("PrefabInfoPoint", &NewTowerMenu::PrefabInfoPoint);
    f.Field("_nameText", &NewTowerMenu::_nameText);
}

void NewTowerMenu::SetBuilding(const Balance::UnlockableBuilding& building) {
    _building = &building;
    if (engine::ui::Image* icon = NewTowerUnlockIcon.get()) {
        icon->SetSprite(building.UiIcon);
    }
    if (engine::ui::Text* name = _nameText.get()) {
        // The localization key is the asset name in upper case, so "Tower" is looked up as
        // "TOWER". The unsigned char parameter matters because toupper is undefined for negative
        // char values.
        std::string key = building.name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        name->SetText(Localization::LocalizationManager::Localize(key));
    }
    // The old panel goes before a new one is made, and _info is cleared so that a building without
    // an InfoPrefab leaves none recorded.
    if (engine::GameObject* previous = _info.get()) {
        engine::Engine::Current().scene().Destroy(*previous);
        _info = nullptr;
    }
    engine::GameObject* point = PrefabInfoPoint.get();
    if (building.InfoPrefab && point != nullptr) {
        engine::GameObject& info =
            engine::Engine::Current().content().Instantiate(building.InfoPrefab, &point->transform());
        LocalizeTexts(info);
        _info = &info;
    }
}

void NewTowerMenu::SetBuildingByName(const std::string& name) {
    if (const Balance::PPSave* save = Balance::PPSave::Existing()) {
        for (const auto& building : save->UnlockOrder()) {
            if (building->name == name) {
                SetBuilding(*building);
                return;
            }
        }
    }
    // The match is exact, case included; this is reached when no name fits and also when no save
    // exists yet.
    throw engine::Error("The building offer has no building named '" + name + "' in the unlock order");
}

void NewTowerMenu::OnCallBuyTower() {
    if (_building != nullptr) {
        Balance::UnlockableEntities::UnlockBuildingByAds(*_building, {}, true);
    }
}

void NewTowerMenu::OnCallSkipTower() {
    if (_building != nullptr) {
        Balance::UnlockableEntities::UnlockBuildingImmediately(*_building, Balance::Personality::Enemies);
    }
}

void NewTowerMenu::OnEnable() {
    _shown = this;
}

void NewTowerMenu::OnDisable() {
    // If another menu was enabled before this one is disabled, _shown already refers to that one
    // and must stay.
    if (_shown.get() == this) {
        _shown = nullptr;
    }
}

void NewTowerMenu::OnDestroy() {
    OnDisable();
}

void RegisterTowerOffer(engine::Content& content) {
    content.RegisterComponent<NewTowerMenu>("NewTowerMenu");
    engine::ui::ActionTable& actions = engine::ui::Actions(content);
    actions.Register("NewTowerMenu.SetBuilding", &NewTowerMenu::SetBuildingByName);
    actions.Register("NewTowerMenu.OnCallBuyTower", &NewTowerMenu::OnCallBuyTower);
    actions.Register("NewTowerMenu.OnCallSkipTower", &NewTowerMenu::OnCallSkipTower);
}

}  // namespace Kesto::UI
