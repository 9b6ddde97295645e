/*
 * Each deal's Init stores a closure that applies the upgrade and then advances Counter; price and
 * text are computed from Counter, so nothing else has to be updated after a purchase. BuyUpgrade
 * runs that closure at once when the wallet pays, or later from the advert's reward callback.
 * Awake wires the buttons, the extra-units event and the wallet listener. UpdateText and
 * UpdateStatus then redraw the offers after a purchase, a wallet change or a return to the screen,
 * while Update watches the connection.
 */
#include "game/UI/UpgradeEndStage.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/persistence/Prefs.h"
#include "engine/ui/UI.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Core/Ship.h"
#include "game/UI/Money.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/StartScreen.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::UI {

namespace {

// Gives null both for a missing ship and for a ship without the system, so callers need a single
// check.
Battle::IUpgradable* Upgradable(Core::Ship* ship) {
    if (ship == nullptr || !ship->HasSystem<Battle::IUpgradable>()) {
        return nullptr;
    }
    return &ship->GetSystem<Battle::IUpgradable>();
}

// Health and damage share their price and text: the next purchase adds 20 %, then 30 %, ...
std::string PercentText(int counter) {
    return SignedWhole(counter * 10 + 20) + "%";
}

// The modifier the next purchase sets, in single precision as the stats compute.
float NextModifier(int counter) {
    // Takes the counter before the purchase is counted, which keeps it in step with PercentText:
    // counter 3 gives 1.2 + 0.3 = 1.5 and the text "+50%".
    return 1.2f + static_cast<float>(counter) * 0.1f;
}

}  // namespace

std::string SignedWhole(int value) {
    // A negative number brings its own minus sign, so only zero and above need the plus added.
    return value >= 0 ? fmt::format("+{}", value) : fmt::format("{}", value);
}

// --- deals ---

std::string MoreHpDeal::PlacemantName() const {
    return Ads::Placements::CallHpUpgrade;
}

std::string MoreHpDeal::DispalayText() const {
    return PercentText(Counter);
}

void MoreHpDeal::Init() {
    // Init clears the advert lock but leaves Counter alone, so calling it again does not bring the
    // price back down.
    isUseAds = false;
    // The closure holds this deal's address: a copied deal would carry a closure that still
    // changes the original, and the deal must outlive every call.
    DealAction = [this](Core::Ship* ship) {
        if (Battle::IUpgradable* upgradable = Upgradable(ship)) {
            upgradable->SetHealtyMod(NextModifier(Counter));
        }
        // Counted after the modifier is set, so the player gets the value the text promised, and
        // counted even when the ship has nothing to upgrade.
        Counter += 1;
    };
}

std::string MoreDpDeal::PlacemantName() const {
    return Ads::Placements::CallDpUpgrade;
}

std::string MoreDpDeal::DispalayText() const {
    return PercentText(Counter);
}

void MoreDpDeal::Init() {
    isUseAds = false;
    DealAction = [this](Core::Ship* ship) {
        if (Battle::IUpgradable* upgradable = Upgradable(ship)) {
            upgradable->SetDamageMod(NextModifier(Counter));
        }
        Counter += 1;
    };
}

std::string ExtraUnitDeal::PlacemantName() const {
    return Ads::Placements::CallMoreUnit;
}

std::string ExtraUnitDeal::DispalayText() const {
    return SignedWhole(Counter + 4);
}

void ExtraUnitDeal::Init() {
    isUseAds = false;
    DealAction = [this](Core::Ship*) {
        // The event is held for the raise: a listener may replace it.
        const std::shared_ptr<engine::Event<int>> action = ExtraUnitAction;
        if (action) {
            // Listeners run before Counter moves: the first purchase raises 4, and the text reads
            // "+5" only afterwards.
            action->Raise(Counter + 4);
        }
        Counter += 1;
    };
}

std::string ReviveDeal::PlacemantName() const {
    return Ads::Placements::RevivePlayerByAd;
}

void ReviveDeal::Init() {
    isUseAds = false;
    DealAction = [this](Core::Ship*) {
        _extraUnitAction.Raise(0);
        Counter += 1;
    };
}

// --- the panel ---

void UpgradeEndStage::Fields(engine::Fields<UpgradeEndStage>& f) {
    f.Field("_player", &UpgradeEndStage::_player);
    f.Field("_startScreen", &UpgradeEndStage::_startScreen);
    f.Field("MoreUnitButton", &UpgradeEndStage::MoreUnitButton);
    f.Field("HpUpgradeButton", &UpgradeEndStage::HpUpgradeButton);
    f.Field("DpUpgradeButton", &UpgradeEndStage::DpUpgradeButton);
    f.Field("MoreUnitText", &UpgradeEndStage::MoreUnitText);
    f.Field("HpUpgradText", &UpgradeEndStage::HpUpgradText);
    f.Field("DpUpgradText", &UpgradeEndStage::DpUpgradText);
    f.Field("MoreUnitCostText", &UpgradeEndStage::MoreUnitCostText);
    f.Field("HpUpgradCostText", &UpgradeEndStage::HpUpgradCostText);
    f.Field("DpUpgradCostText", &UpgradeEndStage::DpUpgradCostText);
    f.Field("MoreUnitAdIcon", &UpgradeEndStage::MoreUnitAdIcon);
    f.Field("HpUpgradAdIcon", &UpgradeEndStage::HpUpgradAdIcon);
    f.Field("DpUpgradAdIcon", &UpgradeEndStage::DpUpgradAdIcon);
    f.Field("_callExtraMoneyCounter", &UpgradeEndStage::_callExtraMoneyCounter);
    // The content key OnExtraUnits fills the list of wired calls, not the event of the same name;
    // Awake links the two.
    f.Field("OnExtraUnits", &UpgradeEndStage::_onExtraUnitsCalls);
}

void UpgradeEndStage::Awake() {
    // A second pass would add every listener again, and one press would then buy twice.
    if (_created) {
        return;
    }
    _created = true;
    // What content wired to the extra-units event runs first, as a widget's calls do.
    engine::ui::ActionTable& actions = engine::ui::Actions(engine().content());
    const std::string owner = engine::ui::ScenePath(gameObject()) + " (UpgradeEndStage.OnExtraUnits)";
    actions.Check(_onExtraUnitsCalls, owner);
    OnExtraUnits->Add([this, owner](int count) {
        for (const engine::ui::PersistentCall& call : _onExtraUnitsCalls) {
            engine::ui::Actions(engine().content()).Invoke(call, count, owner);
        }
    });

    UpdateText();
    UpdateStatus();
    if (MoreUnitButton) {
        MoreUnitButton->onClick.Add([this] { BuyUpgrade(UnitDeal); });
    }
    if (HpUpgradeButton) {
        HpUpgradeButton->onClick.Add([this] { BuyUpgrade(HpDeal); });
    }
    if (DpUpgradeButton) {
        DpUpgradeButton->onClick.Add([this] { BuyUpgrade(DpDeal); });
    }
    // The deal now shares the panel's event in place of its own default one, so whoever listens to
    // OnExtraUnits hears each unit purchase.
    UnitDeal.ExtraUnitAction = OnExtraUnits;
    UnitDeal.Init();
    HpDeal.Init();
    DpDeal.Init();

    // Money that arrives or goes while the panel shows (the reward advert, a purchase) changes
    // what each offer costs the player: the prices and advert icons follow the wallet.
    _moneyToken = Money::OnMoneyChanged.Add([self = engine::Ref<UpgradeEndStage>(this)] {
        // A hidden panel skips the refresh, because OnEnable redraws everything when it shows
        // again.
        if (UpgradeEndStage* panel = self.get();
            panel != nullptr && panel->gameObject().activeInHierarchy()) {
            panel->UpdateText();
            panel->UpdateStatus();
        }
    });
}

void UpgradeEndStage::OnEnable() {
    // The connection may have come or gone since the panel last showed.
    if (_created) {
        UpdateText();
        UpdateStatus();
    }
}

void UpgradeEndStage::Update() {
    // UpdateStatus stores the new state in _online, so a change costs one refresh rather than one
    // per frame. Texts and prices do not depend on the connection.
    if (Ads::AdvertManager::isConnect() != _online) {
        UpdateStatus();
    }
}

void UpgradeEndStage::OnDestroy() {
    Money::OnMoneyChanged.Remove(_moneyToken);
}

void UpgradeEndStage::BuyUpgrade(UpgradeDeal& deal) {
    // The price is read before the deal advances Counter: health at Counter 2 costs 30 and sets
    // the modifier to 1.4. Paying with money leaves isUseAds alone, so the offer can be bought
    // repeatedly while the wallet lasts.
    if (Money::TryBuyForMoney(deal.Cost())) {
        if (deal.DealAction) {
            deal.DealAction(_player.get());
        }
        // Needed even though wallet changes refresh the panel too: a refresh during the payment
        // would still see the old Counter.
        UpdateText();
        UpdateStatus();
        return;
    }
    Ads::AnalyticsEvents::VideoAdsAvailable("rewarded", deal.PlacemantName(),
                                            Ads::AdvertManager::AdStatus(Ads::AdvertManager::RewardedAdID()));
    // The deal outlives the panel only as the level flow's revive deal, which the flow keeps for
    // the scene's life; the panel itself may be gone when an advert closes after a reload.
    engine::Ref<UpgradeEndStage> self(this);
    UpgradeDeal* granted = &deal;
    // Added before the advert is shown, so that the reward finds its listener.
    Ads::AdvertManager::OnReward.Add([self, granted](const engine::AdReward&) {
        UpgradeEndStage* panel = self.get();
        // This check must come before any use of granted: the three offers are members of the
        // panel and are gone once it is.
        if (panel == nullptr) {
            return;
        }
        if (granted->DealAction) {
            granted->DealAction(panel->_player.get());
        }
        granted->isUseAds = true;
        if (StartScreen* start = panel->_startScreen.get()) {
            if (ScoreMenu* menu = start->scoreMenu()) {
                menu->isGetBonus = true;
            }
        }
        panel->UpdateText();
        panel->UpdateStatus();
    });
    Ads::AdvertManager::ShowRewardAd(deal.PlacemantName());
}

void UpgradeEndStage::CallExtraMoney() {
    // The amount is fixed at the press and captured by value, so the reward does not need the
    // panel to exist any more. A counter of 2 pays 300.
    const int amount = RewardedMoney();
    Ads::AdvertManager::OnReward.Add([amount](const engine::AdReward&) {
        Money::Add(amount);
        engine::Engine::Current().prefs().Save("reward");
    });
    Ads::AnalyticsEvents::VideoAdsAvailable("rewarded", Ads::Placements::MoreMoneyOnEndStage,
                                            Ads::AdvertManager::AdStatus(Ads::AdvertManager::RewardedAdID()));
    Ads::AdvertManager::ShowRewardAd(Ads::Placements::MoreMoneyOnEndStage);
}

void UpgradeEndStage::ResetAdsWatch() {
    // Only the locks are lifted; prices keep their Counter, and the buttons follow at the next
    // UpdateStatus.
    UnitDeal.isUseAds = false;
    HpDeal.isUseAds = false;
    DpDeal.isUseAds = false;
}

void UpgradeEndStage::UpdateOffer(engine::ui::Text* text, engine::ui::Text* costText,
                                  engine::GameObject* adIcon, const UpgradeDeal& deal) {
    if (text != nullptr) {
        text->SetText(deal.DispalayText());
    }
    // The price and the advert icon exclude each other. The unit offer, at AdvertOnlyCost, shows
    // the icon, and its huge price is written to a text that stays hidden.
    const bool affordable = Money::isEnoughMoney(deal.Cost());
    if (costText != nullptr) {
        costText->SetText(std::to_string(deal.Cost()));
        costText->gameObject().SetActive(affordable);
    }
    if (adIcon != nullptr) {
        adIcon->SetActive(!affordable);
    }
}

void UpgradeEndStage::UpdateText() {
    UpdateOffer(MoreUnitText.get(), MoreUnitCostText.get(), MoreUnitAdIcon.get(), UnitDeal);
    UpdateOffer(HpUpgradText.get(), HpUpgradCostText.get(), HpUpgradAdIcon.get(), HpDeal);
    UpdateOffer(DpUpgradText.get(), DpUpgradCostText.get(), DpUpgradAdIcon.get(), DpDeal);
}

bool UpgradeEndStage::Available(const UpgradeDeal& deal) {
    // A lock wins over a full wallet. Offline with 25 in the wallet, health at Counter 1 (price
    // 20) can be pressed, but at Counter 2 (price 30) it cannot.
    return !deal.isUseAds && (Ads::AdvertManager::isConnect() || Money::isEnoughMoney(deal.Cost()));
}

void UpgradeEndStage::UpdateStatus() {
    _online = Ads::AdvertManager::isConnect();
    if (MoreUnitButton) {
        MoreUnitButton->SetInteractable(Available(UnitDeal));
    }
    if (HpUpgradeButton) {
        HpUpgradeButton->SetInteractable(Available(HpDeal));
    }
    if (DpUpgradeButton) {
        DpUpgradeButton->SetInteractable(Available(DpDeal));
    }
}

}  // namespace Kesto::UI
