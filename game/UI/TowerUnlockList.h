#pragma once

// The shop screen: one card per building type, in a list that scrolls when the cards do not fit.
//
//     Canvas/Shop              ShopScreen (opened from the HUD's shop button, closed by Close)
//     Canvas/Shop/Cards        TowerUnlockList: the list; its cards are its children, Card0 first
//     Canvas/Shop/Cards/CardN  TowerCard (the card's own button picks it for the details line)
//     .../CardN/Unlock         the card's advert unlock
//
// The unlock controller fills the list when the game scene starts: the basic buildings, then the
// unlock order. A card shows the building's icon and name and one state:
//
//     owned                  icon in colour, a green check and "UNLOCKED"
//     available              icon greyed, the orange advert control "UNLOCK NOW"
//     next                   icon greyed, a lock, "LEVEL n" and the passed stages of this level
//                            towards it on a bar (the one the end of this level will offer)
//     later                  icon greyed, a lock and "LEVEL n"
//
// and, on a card the player lacks while the enemies have it, a red "enemies have it" tag. Once an
// advert from the card pays, the icon fades to colour and the card offers nothing any more.

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Widgets.h"
#include "game/UI/TowerCardState.h"

namespace engine {
class Content;
class GameObject;
namespace ui {
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace ui
}  // namespace engine

namespace Kesto::Balance {
class UnlockableBuilding;
}

namespace Kesto::UI {

class TowerUnlockList;

// A button inside a scrolling list: a press that travels further than a tap scrolls the list
// instead of clicking, so the list can be dragged from anywhere on its cards.
class ListButton : public engine::ui::Button {
public:
    // Canvas units the pointer may travel and still click.
    static constexpr float TapTravel = 24.0f;

    static void Fields(engine::Fields<ListButton>& f);

    bool OnPointerDown(const engine::ui::PointerEvent& event) override;
    void OnPointerDrag(const engine::ui::PointerEvent& event) override;
    void OnPointerUp(const engine::ui::PointerEvent& event, bool over) override;

private:
    TowerUnlockList* List();
    engine::Ref<TowerUnlockList> _list;
    bool _scrolling = false;
};

class TowerCard : public engine::Behaviour {
public:
    // Canvas units the name moves up to make room for the enemies' tag.
    static constexpr float NameAboveTag = 22.0f;

    // Shows the building (the unlock controller sets up every card as the scene starts).
    // `unlockLevel` is 0 for a basic
    // building and i + 1 for building i of the unlock order; `currentLevel` is the completed
    // levels. The card becomes the last of its list, named after its place ("Card3").
    void Setup(const Balance::UnlockableBuilding& building, bool isAlreadyUnlocked, int unlockLevel,
               int currentLevel);
    // The advert control's click.
    void CallOnButtonClickEvent() { _state.CallOnButtonClickEvent(); }
    void ShowFinalUnlockAnimation();
    // The card's own click: the shop's details line tells about this building.
    void Select();
    void SetSelected(bool selected);
    // Brings the passed-stage bar and the enemies' tag up to date with the unlock store.
    void Refresh();

    const TowerCardState& state() const { return _state; }
    TowerCardState& state() { return _state; }

    void OnEnable() override;
    void Update() override;

    static void Fields(engine::Fields<TowerCard>& f);

private:
    // Copies the state onto the card's widgets.
    void Apply();

    engine::Ref<engine::ui::Image> _towerImage;
    engine::Ref<engine::ui::Button> _adsUnlockButton;
    engine::Ref<engine::GameObject> _unlockedMarker;
    engine::Ref<engine::GameObject> _wouldBeUnlockedGO;
    engine::Ref<engine::ui::Text> _canBeUnlockedAtText;
    engine::Ref<engine::ui::Text> _unlockNowText;
    engine::Ref<engine::ui::Text> _unlockedText;
    engine::Ref<engine::ui::Text> _nameText;
    // The passed stages of this level towards the building, shown on the next building's card.
    engine::Ref<engine::GameObject> _progress;
    engine::Ref<engine::ui::Slider> _progressBar;
    engine::Ref<engine::ui::Text> _progressText;
    engine::Ref<engine::GameObject> _enemiesTag;
    // The outline of the card picked for the details line.
    engine::Ref<engine::GameObject> _selection;
    engine::Color _lockedTintColor{0.5f, 0.5f, 0.5f, 1.0f};

    TowerCardState _state;
    int _unlockLevel = 0;
};

// The shop's building list. Cards are its own children, placed top to bottom `_spacing` apart
// inside `_padding`; dragging anywhere on the list (its cards included) scrolls it, and the
// scroll offset (canvas units the first card has moved up) stays between 0 and what the cards
// overhang the list's rectangle. It scrolls itself rather than through the level path's
// twelve-entry ShopScreenDelta: a list of any length opens on its first card, and one that fits
// does not move at all.
class TowerUnlockList : public engine::Behaviour, public engine::ui::PointerHandler {
public:
    // The live list: the one that woke, else the scene's one, shown or not (the shop is hidden
    // while the controller fills it). Null when the scene has none.
    static TowerUnlockList* Live();

    // A new card, first in the list (its Setup moves it to the end).
    TowerCard& AddUnlockCard();
    // On the live list; null without one.
    static TowerCard* StaticAddUnlockCard();
    // Scrolls the live list back to its first card.
    static void ResetToFirstCard();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Puts the cards where the scroll offset says.
    void Place();
    float scrollOffset() const { return _scroll; }
    // Clamped to what the cards overhang.
    void SetScrollOffset(float offset);
    float MaxScrollOffset() const;
    // The card picked for the details line, or null.
    TowerCard* selected() const { return _selected.get(); }
    void Select(TowerCard& card);
    int cardCount() const;

    bool OnPointerDown(const engine::ui::PointerEvent& event) override;
    void OnPointerDrag(const engine::ui::PointerEvent& event) override;
    void OnPointerUp(const engine::ui::PointerEvent& event, bool over) override {}

    // A drag that began on one of the cards' buttons.
    void BeginDrag();
    void Drag(const engine::ui::PointerEvent& event);

    static void Fields(engine::Fields<TowerUnlockList>& f);

private:
    static inline engine::Ref<TowerUnlockList> _instance;

    engine::PrefabRef _towerUnlockPrefab;
    float _spacing = 16.0f;
    float _padding = 8.0f;
    // The shop's details line: the picked building's name and what it does.
    engine::Ref<engine::ui::Text> _details;
    float _scroll = 0.0f;
    float _pressScroll = 0.0f;
    engine::Ref<TowerCard> _selected;
};

// The shop screen: opening it pauses the game (a card's raft arrives once it is closed); closing
// restores the time scale it found.
class ShopScreen : public engine::Behaviour {
public:
    // The shop shown now, or null (the harness's "shop" screen).
    static ShopScreen* Shown() { return _shown.get(); }

    void Open();
    void Close();

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<ShopScreen>& f) {}

private:
    static inline engine::Ref<ShopScreen> _shown;
    float _timeScaleBefore = 1.0f;
    bool _paused = false;
};

// Texts of a clone of a template that are keys of the scene's table, translated (the scene's
// texts were translated when it loaded; clones come later).
void LocalizeTexts(engine::GameObject& root);

void RegisterShop(engine::Content& content);

}  // namespace Kesto::UI
