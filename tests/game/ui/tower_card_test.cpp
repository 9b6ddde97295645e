// What a building card shows in each state, and its advert unlock: once paid, the icon fades to
// white and the card cannot start another unlock.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/UI/TowerCardState.h"
#include "tests/support/Engine.h"

namespace Kesto::UI {
namespace {

// Half grey, so the fade has a measurable midpoint: halfway from 0.5 to 1 is 0.75 in each of the
// three colour channels.
const engine::Color Grey{0.5f, 0.5f, 0.5f, 1.0f};

Balance::UnlockableBuilding Building() {
    Balance::UnlockableBuilding building;
    building.name = "fan";
    building.UiIcon = "icon:prefabs/rafts/fan";
    return building;
}

// Without a localization table the texts are the keys themselves.
TEST(TowerCardStateTest, EachStateShowsItsMarkerControlAndTexts) {
    engine::Engine engine(support::BareConfig());
    const Balance::UnlockableBuilding building = Building();
    struct Case {
        const char* what;
        bool unlocked;
        int unlockLevel;
        int currentLevel;
        bool marker, wouldBe, control;
        engine::Color tint;
        std::string levelText;
    };
    // The third number is the unlock level and the fourth the current level. A locked card offers
    // the advert when the unlock level is at most the current one (1 or 2 against 2) and shows the
    // would-be marker when it is higher (3 against 2). The level text follows the same comparison
    // but ignores ownership, so the owned row with 3 against 2 still reads "LEVEL 3".
    const Case cases[] = {
        {"a basic building", true, 0, 0, true, false, false, TowerCardState::White, ""},
        {"order index 0 at level 2, locked", false, 1, 2, false, false, true, Grey, ""},
        {"order index 1 at level 2, locked", false, 2, 2, false, false, true, Grey, ""},
        {"order index 2 at level 2, locked", false, 3, 2, false, true, false, Grey, "LEVEL 3"},
        {"order index 2 at level 2, owned", true, 3, 2, true, false, false, TowerCardState::White, "LEVEL 3"},
        {"order index 0 at level 2, owned", true, 1, 2, true, false, false, TowerCardState::White, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TowerCardState card;
        card.Setup(building, c.unlocked, c.unlockLevel, c.currentLevel, [](auto&, auto) {});
        EXPECT_EQ(card.icon(), "icon:prefabs/rafts/fan");
        EXPECT_EQ(card.unlockedMarkerShown(), c.marker);
        EXPECT_EQ(card.wouldBeUnlockedShown(), c.wouldBe);
        EXPECT_EQ(card.adsUnlockButtonShown(), c.control);
        EXPECT_EQ(card.iconColor(), c.tint);
        EXPECT_EQ(card.canBeUnlockedAtText(), c.levelText);
        // Only the text that belongs to the card's state is compared; the other one is left
        // unchecked.
        EXPECT_EQ(c.unlocked ? card.unlockedText() : card.unlockNowText(),
                  c.unlocked ? "UNLOCKED" : "UNLOCKNOW");
    }
}

TEST(TowerCardStateTest, APaidUnlockFadesTheIconToWhiteAndEndsTheCardsOffer) {
    engine::Engine engine(support::BareConfig());
    const Balance::UnlockableBuilding building = Building();
    TowerCardState card;
    std::vector<std::string> asked;
    std::function<void()> pay;
    // The callback stands in for the advert. It keeps the continuation it is handed, so the test
    // decides when the payment arrives.
    card.Setup(building, false, 1, 1,
               [&](const Balance::UnlockableBuilding& b, std::function<void()> animation) {
                   asked.push_back(b.name);
                   pay = std::move(animation);
               });
    card.CallOnButtonClickEvent();
    // Fatal on purpose: without a recorded request `pay` would be empty, and calling it below
    // would throw.
    ASSERT_EQ(asked, std::vector<std::string>{"fan"});
    EXPECT_EQ(card.iconColor(), Grey) << "nothing changes before the advert pays";

    pay();
    // The button and marker switch as soon as payment arrives, before any animation step has run.
    EXPECT_FALSE(card.adsUnlockButtonShown());
    EXPECT_TRUE(card.unlockedMarkerShown());
    // A step returns true while the fade is still running. Half a unit of time covers half the
    // way, 0.5 + 0.5 x 0.5 = 0.75. Another 0.6 makes 1.1, past the end, so the step returns false
    // and the colour stops at exactly white.
    EXPECT_TRUE(card.StepAnimation(0.5f));
    EXPECT_FLOAT_EQ(card.iconColor().r, 0.75f);
    EXPECT_FALSE(card.StepAnimation(0.6f));
    EXPECT_EQ(card.iconColor(), TowerCardState::White);

    card.CallOnButtonClickEvent();
    EXPECT_EQ(asked.size(), 1u) << "a second click does nothing once the animation has run";
}

}  // namespace
}  // namespace Kesto::UI
