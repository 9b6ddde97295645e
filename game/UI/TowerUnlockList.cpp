/*
 * Runs the shop's scrolling list of building cards and the screen that pauses the game around it.
 * A card is cloned under the list, then its Setup fills a TowerCardState, moves the card to the
 * end and has the list lay itself out; Apply copies that state to the widgets, while Refresh reads
 * ownership and stage progress from the save and the unlock controller. Buttons on the cards pass
 * long presses on to the list as drags. Scrolling changes one clamped offset, from which Place
 * positions the cards.
 */
#include "game/UI/TowerUnlockList.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/ui/Actions.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Localization/LocalizationManager.h"

namespace Kesto::UI {

using Localization::LocalizationManager;

namespace {

// The building's name key and the key of what it does: "medicine" -> "MEDICINE", "MEDICINE_INFO".
std::string NameKey(const Balance::UnlockableBuilding& building) {
    std::string key = building.name;
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

// Does nothing for a null reference or when the object's own flag already matches, so Apply can
// call it on each frame of a fade. The flag is the object's own, so a hidden shop above it does
// not affect the comparison.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get(); o != nullptr && o->activeSelf() != shown) {
        o->SetActive(shown);
    }
}

// Writes only a changed text, which spares the widget repeated updates while Apply runs during a
// fade.
void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (engine::ui::Text* t = text.get(); t != nullptr && t->text() != value) {
        t->SetText(value);
    }
}

}  // namespace

// The text currently shown serves as the key, so this has to run before real values are written.
// AddUnlockCard calls it on the fresh clone, ahead of the card's Setup.
void LocalizeTexts(engine::GameObject& root) {
    for (engine::ui::Text* text : root.GetComponentsInChildren<engine::ui::Text>(true)) {
        const std::string translated = LocalizationManager::Localize(text->text());
        if (translated != text->text()) {
            text->SetText(translated);
        }
    }
}

// --- ListButton ---

void ListButton::Fields(engine::Fields<ListButton>& f) {
    // Brings in the fields of the base button, since this class adds none of its own.
    f.Base<engine::ui::Button>();
}

TowerUnlockList* ListButton::List() {
    // Looked up on first use and then kept; a failed search is repeated at the next call.
    if (!_list) {
        _list = GetComponentInParent<TowerUnlockList>();
    }
    return _list.get();
}

bool ListButton::OnPointerDown(const engine::ui::PointerEvent& event) {
    _scrolling = false;
    // The list notes its offset at the press, before it is known whether this is a tap or a drag,
    // because Drag measures from that offset.
    if (TowerUnlockList* list = List()) {
        list->BeginDrag();
    }
    return Button::OnPointerDown(event);
}

void ListButton::OnPointerDrag(const engine::ui::PointerEvent& event) {
    TowerUnlockList* list = List();
    if (list == nullptr) {
        return;
    }
    // Once the travel passes the limit the press stays a scroll, even if the pointer comes back to
    // where it started. Only vertical distance in the list's own units counts: 24 is still a tap,
    // 25 scrolls, and a sideways slide never does.
    if (!_scrolling) {
        const auto* rect = list->GetComponent<engine::ui::RectTransform>();
        const float travel =
            rect != nullptr
                ? std::abs(rect->ScreenToLocal(event.position).y - rect->ScreenToLocal(event.pressPosition).y)
                : 0.0f;
        _scrolling = travel > TapTravel;
    }
    if (_scrolling) {
        list->Drag(event);
    }
}

void ListButton::OnPointerUp(const engine::ui::PointerEvent& event, bool over) {
    // A drag is not a click, wherever it ends.
    Button::OnPointerUp(event, over && !_scrolling);
    // Cleared only after the base class has been told whether the release counts as a click.
    _scrolling = false;
}

// --- TowerCard ---

void TowerCard::Fields(engine::Fields<TowerCard>& f) {
    f.Field("_towerImage", &TowerCard::_towerImage);
    f.Field("_adsUnlockButton", &TowerCard::_adsUnlockButton);
    f.Field("_unlockedMarker", &TowerCard::_unlockedMarker);
    f.Field("_wouldBeUnlockedGO", &TowerCard::_wouldBeUnlockedGO);
    f.Field("_canBeUnlockedAtText", &TowerCard::_canBeUnlockedAtText);
    f.Field("_unlockNowText", &TowerCard::_unlockNowText);
    f.Field("_unlockedText", &TowerCard::_unlockedText);
    f.Field("_nameText", &TowerCard::_nameText);
    f.Field("_progress", &TowerCard::_progress);
    f.Field("_progressBar", &TowerCard::_progressBar);
    f.Field("_progressText", &TowerCard::_progressText);
    f.Field("_enemiesTag", &TowerCard::_enemiesTag);
    f.Field("_selection", &TowerCard::_selection);
    f.Field("_lockedTintColor", &TowerCard::_lockedTintColor);
}

void TowerCard::Setup(const Balance::UnlockableBuilding& building, bool isAlreadyUnlocked, int unlockLevel,
                      int currentLevel) {
    _unlockLevel = unlockLevel;
    // Must come before the state's Setup, which colours a locked icon straight away.
    _state._lockedTintColor = _lockedTintColor;
    // The reward may come after the card is gone (a scene reload under the advert): it reaches
    // the card through a weak reference only.
    engine::Ref<TowerCard> self(this);
    // The animation callback the state offers is ignored on purpose: it points at the state inside
    // this card and would dangle if the card were destroyed. The replacement checks the weak
    // reference first, and also updates the widgets.
    _state.Setup(building, isAlreadyUnlocked, unlockLevel, currentLevel,
                 [self](const Balance::UnlockableBuilding& paid, std::function<void()>) {
                     Balance::UnlockableEntities::UnlockBuildingByAds(
                         paid,
                         [self] {
                             if (TowerCard* card = self.get()) {
                                 card->ShowFinalUnlockAnimation();
                             }
                         },
                         false);
                 });
    SetText(_nameText, LocalizationManager::Localize(NameKey(building)));
    // The move comes before the naming because the name uses the sibling index: with three
    // children already ahead of it, the card becomes "Card3".
    transform().SetAsLastSibling();
    gameObject().SetName(fmt::format("Card{}", transform().GetSiblingIndex()));
    Apply();
    Refresh();
    // The card has just changed its place among its siblings, so the positions must be worked out
    // again.
    if (TowerUnlockList* list = GetComponentInParent<TowerUnlockList>()) {
        list->Place();
    }
}

// Shows the marker and removes the advert control at once, while Update carries the colour.
// Refresh rereads the save, so a building now listed as the player's loses its enemies' tag.
void TowerCard::ShowFinalUnlockAnimation() {
    _state.ShowFinalUnlockAnimation();
    Apply();
    Refresh();
}

void TowerCard::Select() {
    if (TowerUnlockList* list = GetComponentInParent<TowerUnlockList>()) {
        list->Select(*this);
    }
}

void TowerCard::SetSelected(bool selected) {
    Show(_selection, selected);
}

void TowerCard::Apply() {
    if (engine::ui::Image* image = _towerImage.get()) {
        if (image->sprite() != _state.icon()) {
            image->SetSprite(_state.icon());
        }
        image->SetColor(_state.iconColor());
    }
    Show(_unlockedMarker, _state.unlockedMarkerShown());
    Show(_wouldBeUnlockedGO, _state.wouldBeUnlockedShown());
    if (engine::ui::Button* button = _adsUnlockButton.get()) {
        Show(engine::Ref<engine::GameObject>(&button->gameObject()), _state.adsUnlockButtonShown());
    }
    SetText(_canBeUnlockedAtText, _state.canBeUnlockedAtText());
    SetText(_unlockNowText, _state.unlockNowText());
    SetText(_unlockedText, _state.unlockedText());
}

void TowerCard::Refresh() {
    const Balance::UnlockableBuilding* building = _state.reference();
    const Balance::PPSave* save = Balance::PPSave::Existing();
    // A card can be enabled before its Setup has given it a building, and the save may not exist
    // yet; the widgets then stay as they are.
    if (building == nullptr || save == nullptr) {
        return;
    }
    const bool owned = save->IsUnlocked(Balance::Personality::Player, *building);
    // Basic buildings are everybody's and never in the store.
    const bool ordered = _unlockLevel > 0;
    const bool enemiesHaveIt =
        ordered && !owned && save->IsUnlocked(Balance::Personality::Enemies, *building);
    Show(_enemiesTag, enemiesHaveIt);
    // The name sits in the middle of the card, or above the tag when there is one.
    if (engine::ui::Text* name = _nameText.get()) {
        // Only the height changes: 0 without the tag, 22 units up with it. The horizontal position
        // is kept.
        if (auto* rect = name->GetComponent<engine::ui::RectTransform>()) {
            const engine::Vector2 at = rect->anchoredPosition();
            rect->SetAnchoredPosition({at.x, enemiesHaveIt ? NameAboveTag : 0.0f});
        }
    }

    // The "would be unlocked" state means the level is not reached yet, so a building already
    // offered for an advert shows no bar. The save names one building as next, and it is compared
    // by address, so the card must hold the same object as the save returns.
    const bool next = ordered && !owned && _state.wouldBeUnlockedShown() && save->NextToUnlock() == building;
    Show(_progress, next);
    if (next) {
        const Balance::UnlockableEntities* controller = Balance::UnlockableEntities::Live();
        // At least 1, so the division below is defined for a building that requires no stages.
        const int needed = std::max(1, building->RequiredPassedStageCount());
        // Once readiness is announced the bar is full whatever the counter says; otherwise the
        // counter is capped. With 4 needed, 2 passed gives 0.5 and "2/4", and 6 passed gives
        // "4/4".
        const int passed = controller == nullptr          ? 0
                           : controller->readyAnnounced() ? needed
                                                          : std::min(controller->passedStagesCount(), needed);
        if (engine::ui::Slider* bar = _progressBar.get()) {
            bar->SetValue(static_cast<float>(passed) / static_cast<float>(needed));
        }
        SetText(_progressText, fmt::format("{}/{}", passed, needed));
    }
}

// Progress and ownership are not polled in Update, so they are read again whenever the card is
// enabled, as they may have changed while it was hidden.
void TowerCard::OnEnable() {
    Refresh();
}

void TowerCard::Update() {
    if (!_state.animating()) {
        return;
    }
    // The shop pauses the game, so the fade runs on real time.
    _state.StepAnimation(engine().time().unscaledDeltaTime);
    // Also runs after the step that ends the fade; without it the image would stay just short of
    // white.
    Apply();
}

// --- TowerUnlockList ---

void TowerUnlockList::Fields(engine::Fields<TowerUnlockList>& f) {
    f.Field("_towerUnlockPrefab", &TowerUnlockList::_towerUnlockPrefab);
    f.Field("_spacing", &TowerUnlockList::_spacing);
    f.Field("_padding", &TowerUnlockList::_padding);
    f.Field("_details", &TowerUnlockList::_details);
}

TowerUnlockList* TowerUnlockList::Live() {
    if (!_instance) {
        // Not woken yet (the shop is hidden): found, and held weakly, since a list that never woke
        // is never told it is going.
        _instance = engine::Engine::Current().scene().FindObjectOfType<TowerUnlockList>(true);
    }
    return _instance.get();
}

void TowerUnlockList::Awake() {
    _instance = this;
}

void TowerUnlockList::OnDestroy() {
    // A list that has registered since then keeps its place; only the current one clears the
    // reference.
    if (_instance.get() == this) {
        _instance = nullptr;
    }
}

void TowerUnlockList::OnEnable() {
    Place();
}

TowerCard& TowerUnlockList::AddUnlockCard() {
    auto& card = engine().content().InstantiateAs<TowerCard>(_towerUnlockPrefab, &transform());
    LocalizeTexts(card.gameObject());
    card.transform().SetAsFirstSibling();
    return card;
}

TowerCard* TowerUnlockList::StaticAddUnlockCard() {
    TowerUnlockList* list = Live();
    return list != nullptr ? &list->AddUnlockCard() : nullptr;
}

void TowerUnlockList::ResetToFirstCard() {
    if (TowerUnlockList* list = Live()) {
        list->SetScrollOffset(0.0f);
    }
}

int TowerUnlockList::cardCount() const {
    int count = 0;
    for (const engine::Transform* child : transform().children()) {
        // Children without a TowerCard are not counted, though Place still lays them out if they
        // have a rectangle.
        if (child->gameObject().GetComponent<TowerCard>() != nullptr) {
            ++count;
        }
    }
    return count;
}

// The content is the active cards plus the gaps between them and the padding at both ends. Four
// cards of 100 with padding 8 and spacing 16 make 8 + 4 * 116 + 8 - 16 = 464, so a view 300 high
// can scroll 164. A list that fits gives 0.
float TowerUnlockList::MaxScrollOffset() const {
    const auto* view = GetComponent<engine::ui::RectTransform>();
    if (view == nullptr) {
        return 0.0f;
    }
    float height = _padding;
    for (const engine::Transform* child : transform().children()) {
        if (const auto* card = child->gameObject().GetComponent<engine::ui::RectTransform>();
            card != nullptr && child->gameObject().activeSelf()) {
            height += card->rect().height() + _spacing;
        }
    }
    // Adds the bottom padding and takes back the gap counted after the last card.
    height += _padding - _spacing;
    return std::max(0.0f, height - view->rect().height());
}

void TowerUnlockList::SetScrollOffset(float offset) {
    // The limit is worked out on each call, so it follows cards that were added or hidden. It is
    // never below 0, which std::clamp needs for a valid range.
    _scroll = std::clamp(offset, 0.0f, MaxScrollOffset());
    Place();
}

void TowerUnlockList::Place() {
    // Distance from the list's top edge down to the next card, negative once scrolled past it.
    // With padding 8 and a scroll of 50, the first card is at -42 and, if 100 high with spacing
    // 16, the second at 74.
    float top = _padding - _scroll;
    for (engine::Transform* child : transform().children()) {
        auto* card = child->gameObject().GetComponent<engine::ui::RectTransform>();
        // Hidden cards take no space; MaxScrollOffset skips them too, and the two must agree or
        // the list would stop scrolling at the wrong point.
        if (card == nullptr || !child->gameObject().activeSelf()) {
            continue;
        }
        // Full width inside the padding, hanging from the list's top edge.
        card->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        card->SetPivot({0.5f, 1.0f});
        const float height = card->rect().height();
        // The anchors span the full width but share one height, so x is relative to the list's
        // width (-16 for a padding of 8) while y is the card's whole height.
        card->SetSizeDelta({-2.0f * _padding, height});
        // Local y grows upwards, so a distance down from the top edge is negated.
        card->SetAnchoredPosition({0.0f, -top});
        top += height + _spacing;
    }
}

void TowerUnlockList::Select(TowerCard& card) {
    // The old outline goes before the new one is shown, so picking the same card twice leaves it
    // selected.
    if (TowerCard* previous = _selected.get()) {
        previous->SetSelected(false);
    }
    _selected = &card;
    card.SetSelected(true);
    // A card without a building still gets the outline, but the details line keeps its previous
    // text.
    if (const Balance::UnlockableBuilding* building = card.state().reference()) {
        const std::string key = NameKey(*building);
        SetText(_details, fmt::format("<color=#F5C242>{}</color>  {}", LocalizationManager::Localize(key),
                                      LocalizationManager::Localize(key + "_INFO")));
    }
}

bool TowerUnlockList::OnPointerDown(const engine::ui::PointerEvent& event) {
    BeginDrag();
    return true;
}

void TowerUnlockList::OnPointerDrag(const engine::ui::PointerEvent& event) {
    Drag(event);
}

void TowerUnlockList::BeginDrag() {
    _pressScroll = _scroll;
}

void TowerUnlockList::Drag(const engine::ui::PointerEvent& event) {
    const auto* view = GetComponent<engine::ui::RectTransform>();
    if (view == nullptr) {
        return;
    }
    // The cards follow the finger: dragging up shows the later cards.
    const float travel = view->ScreenToLocal(event.position).y - view->ScreenToLocal(event.pressPosition).y;
    // Travel is measured from the press, not from the last event, so rounding does not add up. A
    // press at offset 40 dragged up by 30 gives 70. After pulling beyond an end, the pointer must
    // first come back by the excess before the cards move again.
    SetScrollOffset(_pressScroll + travel);
}

// --- ShopScreen ---

void ShopScreen::Open() {
    gameObject().SetActive(true);
    // A second Open while paused must not store the zero time scale, or Close would leave the game
    // frozen.
    if (!_paused) {
        _timeScaleBefore = engine().time().timeScale;
        engine().time().timeScale = 0.0f;
        _paused = true;
    }
    TowerUnlockList::ResetToFirstCard();
}

void ShopScreen::Close() {
    // Without a pause of its own the screen leaves the time scale alone and is simply hidden.
    if (_paused) {
        engine().time().timeScale = _timeScaleBefore;
        _paused = false;
    }
    gameObject().SetActive(false);
}

void ShopScreen::OnEnable() {
    _shown = this;
}

void ShopScreen::OnDisable() {
    // Another shop enabled in the meantime stays the shown one.
    if (_shown.get() == this) {
        _shown = nullptr;
    }
}

void RegisterShop(engine::Content& content) {
    content.RegisterComponent<ListButton>("ListButton");
    content.RegisterComponent<TowerCard>("TowerCard");
    content.RegisterComponent<TowerUnlockList>("TowerUnlockList");
    content.RegisterComponent<ShopScreen>("ShopScreen");

    engine::ui::ActionTable& actions = engine::ui::Actions(content);
    // The action table knows the methods by these strings, so renaming a method in C++ does not
    // change the name it is found under.
    actions.Register("TowerCard.CallOnButtonClickEvent", &TowerCard::CallOnButtonClickEvent);
    actions.Register("TowerCard.Select", &TowerCard::Select);
    actions.Register("ShopScreen.Open", &ShopScreen::Open);
    actions.Register("ShopScreen.Close", &ShopScreen::Close);
}

}  // namespace Kesto::UI
