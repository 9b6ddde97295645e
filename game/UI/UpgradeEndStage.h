#pragma once

// The end-of-stage offers: more health, more damage and extra soldiers, each a deal with a price
// in soft currency that grows with every purchase, and the revive after a loss, which only an
// advert buys. A press pays with money when the wallet holds the price and otherwise plays a
// rewarded advert at the deal's placement; the advert's reward grants the deal and locks that
// offer until the next won stage.
//
//     {"type": "UpgradeEndStage", "_player": "Player", "_startScreen": "Canvas/StartScreen",
//      "HpUpgradeButton": "Health", "HpUpgradText": "Health/Value", "HpUpgradCostText": "Health/Price/Text",
//      "HpUpgradAdIcon": "Health/Advert", ...,
//      "OnExtraUnits": [{"target": "Generator", "method": "Generator.HelpOnEndStage", "dynamic": true}]}

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Actions.h"
#include "game/Balance/LevelManager.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui
namespace Kesto::Core {
class Ship;
}

namespace Kesto::UI {

class StartScreen;

// One offer. Counter counts the purchases of the current level; the display text always shows
// what the next purchase gives.
class UpgradeDeal {
public:
    virtual ~UpgradeDeal() = default;

    // What the deal does to the player's ship (null when the scene has none); set by Init.
    std::function<void(Core::Ship*)> DealAction;
    int Counter = 0;
    // Granted by an advert in the current score menu: the offer stays locked until the next win.
    bool isUseAds = false;

    virtual std::string PlacemantName() const = 0;
    virtual std::string DispalayText() const = 0;
    virtual int Cost() const = 0;
    virtual void Init() = 0;
};

// A price no wallet reaches: the deal is always an advert.
inline constexpr int AdvertOnlyCost = INT_MAX;

// Health: the n-th purchase sets the modifier to 1.1 + n x 0.1 (absolute, not compounding).
class MoreHpDeal : public UpgradeDeal {
public:
    std::string PlacemantName() const override;
    std::string DispalayText() const override;  // "+20%", "+30%", ...
    int Cost() const override { return Counter * 10 + 10; }
    void Init() override;
};

// Damage, priced and shown as health is.
class MoreDpDeal : public UpgradeDeal {
public:
    std::string PlacemantName() const override;
    std::string DispalayText() const override;
    int Cost() const override { return Counter * 10 + 10; }
    void Init() override;
};

// Extra soldiers for an advert: 4 the first time, one more for each later purchase in the level.
class ExtraUnitDeal : public UpgradeDeal {
public:
    // Raised with the number of soldiers to add; the panel puts its own OnExtraUnits here.
    std::shared_ptr<engine::Event<int>> ExtraUnitAction = std::make_shared<engine::Event<int>>();

    std::string PlacemantName() const override;
    std::string DispalayText() const override;  // "+4", "+5", ...
    int Cost() const override { return AdvertOnlyCost; }
    void Init() override;
};

// The revive after a loss: an advert whose reward raises ExtraUnitAction with 0 (the level flow
// listens and revives the player). The flow makes it at the start of a level.
class ReviveDeal : public UpgradeDeal, public Balance::IReviveDeal {
public:
    engine::Event<int>& ExtraUnitAction() override { return _extraUnitAction; }

    std::string PlacemantName() const override;
    std::string DispalayText() const override { return "-"; }
    int Cost() const override { return AdvertOnlyCost; }
    void Init() override;

private:
    engine::Event<int> _extraUnitAction;
};

// The "+0" form of a whole number: its sign always shown.
std::string SignedWhole(int value);

class UpgradeEndStage : public engine::Behaviour {
public:
    MoreDpDeal DpDeal;
    MoreHpDeal HpDeal;
    ExtraUnitDeal UnitDeal;
    // The number of extra soldiers to add; content wires its listener (the generator's help at
    // the end of a stage), code may add more.
    std::shared_ptr<engine::Event<int>> OnExtraUnits = std::make_shared<engine::Event<int>>();

    // The money reward after the fifth stage: 100 with the default step.
    int RewardedMoney() const { return _callExtraMoneyCounter * 100 + 100; }

    // Pays with money when the wallet holds the price, otherwise plays a rewarded advert at the
    // deal's placement whose reward grants the deal (and locks the offer until the next win).
    void BuyUpgrade(UpgradeDeal& deal);
    void CallMoreUnit() { BuyUpgrade(UnitDeal); }
    void CallHpUpgrade() { BuyUpgrade(HpDeal); }
    void CallDpUpgrade() { BuyUpgrade(DpDeal); }
    // A rewarded advert that adds RewardedMoney to the wallet.
    void CallExtraMoney();
    // A new won stage: every offer may be taken again.
    void ResetAdsWatch();
    // Texts and prices, then which offers can be pressed.
    void UpdateText();
    void UpdateStatus();

    // Whether the offer's button can be pressed now: not taken by advert in this menu, and either
    // the advert can play (a network) or the wallet holds the price.
    static bool Available(const UpgradeDeal& deal);

    engine::ui::Button* HpButton() const { return HpUpgradeButton.get(); }
    engine::ui::Button* DpButton() const { return DpUpgradeButton.get(); }
    engine::ui::Button* UnitButton() const { return MoreUnitButton.get(); }

    void Awake() override;
    void OnEnable() override;
    // A network that comes or goes while the panel shows changes which offers can be pressed.
    void Update() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<UpgradeEndStage>& f);

private:
    void UpdateOffer(engine::ui::Text* text, engine::ui::Text* costText, engine::GameObject* adIcon,
                     const UpgradeDeal& deal);

    engine::Ref<Core::Ship> _player;
    engine::Ref<StartScreen> _startScreen;
    engine::Ref<engine::ui::Button> MoreUnitButton;
    engine::Ref<engine::ui::Button> HpUpgradeButton;
    engine::Ref<engine::ui::Button> DpUpgradeButton;
    engine::Ref<engine::ui::Text> MoreUnitText;
    engine::Ref<engine::ui::Text> HpUpgradText;
    engine::Ref<engine::ui::Text> DpUpgradText;
    engine::Ref<engine::ui::Text> MoreUnitCostText;
    engine::Ref<engine::ui::Text> HpUpgradCostText;
    engine::Ref<engine::ui::Text> DpUpgradCostText;
    engine::Ref<engine::GameObject> MoreUnitAdIcon;
    engine::Ref<engine::GameObject> HpUpgradAdIcon;
    engine::Ref<engine::GameObject> DpUpgradAdIcon;
    int _callExtraMoneyCounter = 0;
    std::vector<engine::ui::PersistentCall> _onExtraUnitsCalls;

    bool _created = false;
    bool _online = false;  // the connection the button states were last set for
    engine::EventToken _moneyToken{};
};

}  // namespace Kesto::UI
