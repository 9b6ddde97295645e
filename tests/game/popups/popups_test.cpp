#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/GameDump.h"
#include "game/IGPopUps/IGPopUpSample.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/Units/UnitSystem.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/utility/TempContent.h"
#include "tests/support/Errors.h"

namespace Kesto::PopUps::testing {
namespace {

constexpr float Frame = 1.0f / 60.0f;

// The game's pop-up canvas over a camera that looks straight down at the origin from 20 units up:
// the origin is the middle of the 1080x1920 picture, +x to its right.
class PopUpsTest : public Kesto::testing::GameFixture {
protected:
    PopUpsTest() {
        auto& cameraObject = engine.scene().CreateGameObject("Main Camera");
        cameraObject.transform().SetPositionAndRotation({0, 20, 0}, engine::math::Euler({90, 0, 0}));
        _camera = &cameraObject.AddComponent<engine::Camera>();
    }

    // The game's pop-up canvas, awake in a running scene: after one frame, so that a pop-up shown
    // between frames takes its first step with that frame's time, as one shown in play does.
    IGPopUps& AddPopUps() {
        IGPopUps& popUps = *Spawn("prefabs/ui/popups", 0, 0).GetComponent<IGPopUps>();
        Frames(1);
        return popUps;
    }

    engine::Transform& Anchor(float x, float z) {
        auto& object = engine.scene().CreateGameObject("Anchor");
        object.transform().SetPosition({x, 0, z});
        return object.transform();
    }

    static std::vector<IGPopUpSample*> Flying(const IGPopUps& popUps) {
        std::vector<IGPopUpSample*> flying;
        for (int i = 0; i < popUps.poolCount(); ++i) {
            if (popUps.sample(i)->Busy()) {
                flying.push_back(popUps.sample(i));
            }
        }
        return flying;
    }

    engine::Camera* _camera = nullptr;
    // A preset of the default values: a one-second flight, 50 pixels up, fading out.
    const IGPopUpPreset _defaults;
};

// --- the pool ---

TEST_F(PopUpsTest, ThePoolIsMadeHiddenUnderTheCanvasWhenTheSystemWakes) {
    IGPopUps& popUps = AddPopUps();
    EXPECT_EQ(IGPopUps::Current(), &popUps);
    ASSERT_EQ(popUps.poolCount(), 10);
    engine::Transform* pool = popUps.transform().Find("IGPopUpsPool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->childCount(), 10);
    for (int i = 0; i < popUps.poolCount(); ++i) {
        EXPECT_EQ(&popUps.sample(i)->transform().parent()->gameObject(), &pool->gameObject());
        EXPECT_FALSE(popUps.sample(i)->gameObject().activeSelf()) << i;
        EXPECT_FALSE(popUps.sample(i)->Busy()) << i;
    }
    EXPECT_EQ(IGPopUps::InFlight(), 0);
}

// With the default pool of ten and no growing, an eleventh pop-up while ten fly takes the oldest
// widget and starts its flight again.
TEST_F(PopUpsTest, TheEleventhPopUpRestartsTheOldestWhenThePoolMayNotGrow) {
    IGPopUps& popUps = AddPopUps();
    for (int i = 0; i < 10; ++i) {
        IGPopUps::Show(Anchor(static_cast<float>(i) - 5.0f, 0), _defaults);
    }
    EXPECT_EQ(popUps.inFlight(), 10);
    EXPECT_EQ(popUps.currentPoolSample(), 0) << "the rotation came round";
    Frames(30);
    IGPopUps::Show(Anchor(0, 6), _defaults);
    EXPECT_EQ(popUps.poolCount(), 10);
    EXPECT_EQ(popUps.currentPoolSample(), 1);
    IGPopUpSample& oldest = *popUps.sample(0);
    EXPECT_NEAR(oldest.screenPosition().y, _camera->WorldToScreenPoint({0, 0, 6}).y + 1 + 50 * Frame, 0.01f)
        << "it starts over at the new anchor";
    Frames(40);  // the other nine have landed; the restarted one is two thirds of the way
    EXPECT_EQ(Flying(popUps), std::vector<IGPopUpSample*>{&oldest});
    Frames(25);
    EXPECT_EQ(popUps.inFlight(), 0);
    EXPECT_FALSE(oldest.gameObject().activeSelf());
}

TEST_F(PopUpsTest, AGrowingPoolAddsAWidgetWhenTheNextIsBusyAndStartsOverFromTheFirst) {
    IGPopUps& popUps = AddPopUps();
    popUps.SetExpandPoolOnOwerflow(true);
    for (int i = 0; i < 10; ++i) {
        IGPopUps::Show(Anchor(0, 0), _defaults);
    }
    EXPECT_EQ(popUps.poolCount(), 10) << "free widgets are used first";
    IGPopUps::Show(Anchor(0, 0), _defaults);
    EXPECT_EQ(popUps.poolCount(), 11);
    EXPECT_EQ(popUps.currentPoolSample(), 0);
    EXPECT_TRUE(popUps.sample(10)->Busy()) << "the new widget takes the pop-up";
    IGPopUps::Show(Anchor(0, 0), _defaults);
    EXPECT_EQ(popUps.poolCount(), 12) << "the first widget is still busy too";
    EXPECT_EQ(popUps.inFlight(), 12);

    Seconds(1.2);
    IGPopUps::Show(Anchor(0, 0), _defaults);
    EXPECT_EQ(popUps.poolCount(), 12) << "once they have landed, widgets are used again";
    EXPECT_TRUE(popUps.sample(0)->Busy());
    EXPECT_EQ(popUps.currentPoolSample(), 1);
}

// A steady stream of pop-ups, one every tenth of a second (about eleven in the air at once), is
// served by the same widgets for as long as it lasts: after the first flights the pool neither
// grows nor makes objects.
TEST_F(PopUpsTest, AStreamOfPopUpsIsServedByTheSameWidgets) {
    for (const bool expand : {false, true}) {
        SCOPED_TRACE(expand ? "growing pool" : "fixed pool");
        IGPopUps& popUps = AddPopUps();
        popUps.SetExpandPoolOnOwerflow(expand);
        const engine::Transform& anchor = Anchor(0, 0);
        auto stream = [&](int seconds) {
            for (int frame = 0; frame < seconds * 60; ++frame) {
                if (frame % 6 == 0) {
                    IGPopUps::Show(anchor, _defaults);
                }
                Frames(1);
            }
        };
        stream(3);
        const int pool = popUps.poolCount();
        const std::size_t objects = engine.scene().objectCount();
        stream(10);
        EXPECT_EQ(popUps.poolCount(), pool);
        EXPECT_EQ(engine.scene().objectCount(), objects);
        EXPECT_EQ(pool, expand ? 11 : 10) << "a widget more than fly at once, at most";
        engine.scene().Destroy(popUps.gameObject());
        Frames(1);
    }
}

// --- the flight ---

// A preset of the default values rises 50 pixels above the anchor's screen point plus (0, 1) in
// one second, fading from opaque to transparent. The first step runs as the pop-up is shown.
TEST_F(PopUpsTest, TheDefaultPresetRisesFiftyPixelsAndFadesOutInOneSecond) {
    IGPopUps& popUps = AddPopUps();
    const engine::Vector3 anchor = _camera->WorldToScreenPoint({2, 0, 3});
    IGPopUps::Show(Anchor(2, 3), _defaults);
    IGPopUpSample& sample = *popUps.sample(0);
    const auto* rect = sample.GetComponent<engine::ui::RectTransform>();
    int framesRun = 0;
    for (const int frames : {0, 14, 29, 44, 58}) {
        Frames(frames - framesRun);
        framesRun = frames;
        const float t = static_cast<float>(frames + 1) / 60.0f;
        SCOPED_TRACE(t);
        EXPECT_TRUE(sample.Busy());
        EXPECT_NEAR(sample.screenPosition().x, anchor.x, 1e-3f);
        EXPECT_NEAR(sample.screenPosition().y, anchor.y + 1 + 50 * t, 0.01f);
        EXPECT_NEAR(sample.alpha(), 1 - t, 1e-4f);
        EXPECT_FLOAT_EQ(sample.scale(), 1.0f);
        EXPECT_NEAR(rect->screenRect().center().y, sample.screenPosition().y, 0.01f) << "drawn where it is";
    }
    Frames(3);
    EXPECT_FALSE(sample.Busy());
    EXPECT_FALSE(sample.gameObject().activeSelf()) << "hidden once landed";
    EXPECT_NEAR(sample.screenPosition().y, anchor.y + 51, 0.05f);
    EXPECT_NEAR(sample.alpha(), 0.0f, 1e-3f);
}

// The widget is drawn on the pixel it flies through, whatever the canvas's scale on that screen.
TEST_F(PopUpsTest, TheWidgetSitsOnItsPixelOnAnyScreen) {
    IGPopUps& popUps = AddPopUps();
    for (const engine::Vector2 screen : {engine::Vector2(1080, 1920), engine::Vector2(540, 960),
                                         engine::Vector2(1920, 1080), engine::Vector2(720, 1600)}) {
        SCOPED_TRACE(::testing::PrintToString(screen.x) + "x" + ::testing::PrintToString(screen.y));
        engine.input().SetScreenSize(screen);
        _camera->SetPixelSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        IGPopUps::Show(Anchor(3, -2), _defaults);
        IGPopUpSample& sample = *popUps.sample((popUps.currentPoolSample() + 9) % 10);
        Frames(10);
        const engine::Vector3 pixel = sample.screenPosition();
        const engine::Vector3 anchor = _camera->WorldToScreenPoint({3, 0, -2});
        EXPECT_NEAR(pixel.x, anchor.x, 1e-2f);
        EXPECT_NEAR(pixel.y, anchor.y + 1 + 50 * 11 * Frame, 0.02f);
        const engine::Vector2 drawn = sample.GetComponent<engine::ui::RectTransform>()->screenRect().center();
        EXPECT_NEAR(drawn.x, pixel.x, 0.02f);
        EXPECT_NEAR(drawn.y, pixel.y, 0.02f);
    }
}

// Screen space keeps a pop-up where it appeared on the screen while the camera moves; the
// world-following flight keeps it over its world point.
TEST_F(PopUpsTest, ScreenSpaceStaysOnTheScreenAndTheWorldFlightFollowsThePoint) {
    for (const bool screenSpace : {true, false}) {
        SCOPED_TRACE(screenSpace ? "screen space" : "following the world");
        _camera->transform().SetPosition({0, 20, 0});
        IGPopUps& popUps = AddPopUps();
        popUps.SetSimulateInLocalSpace(screenSpace);
        IGPopUps::Show(Anchor(0, 0), _defaults);
        IGPopUpSample& sample = *popUps.sample(0);
        const engine::Vector3 start = sample.screenPosition();
        EXPECT_NEAR(start.x, 540, 1e-3f);
        _camera->transform().SetPosition({4, 20, 0});  // the origin moves left on the picture
        Frames(20);
        const float t = 21 * Frame;
        const engine::Vector3 origin = _camera->WorldToScreenPoint({0, 0, 0});
        EXPECT_LT(origin.x, 400.0f);
        EXPECT_NEAR(sample.screenPosition().x, screenSpace ? 540.0f : origin.x, 0.01f);
        EXPECT_NEAR(sample.screenPosition().y, (screenSpace ? 960.0f : origin.y) + 1 + 50 * t, 0.02f);
        EXPECT_NEAR(sample.alpha(), 1 - t, 1e-4f) << "both fade alike";
        Seconds(1);
        EXPECT_FALSE(sample.Busy());
        engine.scene().Destroy(popUps.gameObject());
        Frames(1);
    }
}

// A flight cut short by its canvas being switched off frees the widget, which stays hidden when the
// canvas comes back rather than hanging frozen mid-flight.
TEST_F(PopUpsTest, ACanvasSwitchedOffMidFlightFreesItsWidgets) {
    IGPopUps& popUps = AddPopUps();
    IGPopUps::Show(Anchor(0, 0), _defaults);
    IGPopUps::Show(Anchor(1, 0), _defaults);
    Frames(10);
    popUps.gameObject().SetActive(false);
    EXPECT_EQ(popUps.inFlight(), 0);
    popUps.gameObject().SetActive(true);
    Frames(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(popUps.sample(i)->gameObject().activeSelf()) << i;
    }
    IGPopUps::Show(Anchor(0, 0), _defaults);
    EXPECT_EQ(popUps.inFlight(), 1) << "and flies again";
}

// --- what a pop-up shows ---

TEST_F(PopUpsTest, APopUpShowsItsPresetsIconAndTheGivenText) {
    IGPopUps& popUps = AddPopUps();
    IGPopUps::Show(Anchor(0, 0), PresetType::Speed, "+ 2");
    IGPopUpSample& speed = *popUps.sample(0);
    const engine::ui::Image* icon = speed.iconRenderer();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->gameObject().activeSelf());
    EXPECT_EQ(icon->shape(), engine::ui::ImageShape::Arrow);
    EXPECT_NEAR(engine::math::EulerAngles(icon->transform().localRotation()).z, 90.0f, 1e-3f) << "points up";
    EXPECT_EQ(speed.textRenderer()->text(), "+ 2");

    // The default preset's layout with an icon and text of the caller's.
    const PopUpIcon star = PopUpIcon::Shape(engine::ui::ImageShape::RoundedRect, {0.2f, 0.4f, 0.6f, 1.0f});
    IGPopUps::Show(Anchor(0, 0), star, "War!!");
    IGPopUpSample& custom = *popUps.sample(1);
    EXPECT_EQ(custom.iconRenderer()->shape(), engine::ui::ImageShape::RoundedRect);
    EXPECT_EQ(custom.iconRenderer()->color(), star.color);
    EXPECT_NEAR(engine::math::EulerAngles(custom.iconRenderer()->transform().localRotation()).z, 0.0f, 1e-3f);
    EXPECT_EQ(custom.textRenderer()->text(), "War!!");

    // A preset without an icon hides the widget's icon.
    IGPopUps::Show(Anchor(0, 0), _defaults);
    EXPECT_FALSE(popUps.sample(2)->iconRenderer()->gameObject().activeSelf());
    EXPECT_EQ(popUps.sample(2)->textRenderer()->text(), "+ 1");

    IGPopUps::ShowGain(PresetType::Money, 25, {0, 0, 0});
    EXPECT_EQ(popUps.sample(3)->textRenderer()->text(), "+ 25");
    IGPopUps::ShowGain(PresetType::Money, -3, {0, 0, 0});
    EXPECT_EQ(popUps.sample(4)->textRenderer()->text(), "- 3");
}

// Health and attack pop-ups wear the ship label's red dot and yellow square.
TEST_F(PopUpsTest, HealthAndAttackLookLikeTheShipLabelsStats) {
    const auto library = engine.content().GetAsset<IGPopUpPresets>("ui/popups/presets");
    engine::GameObject& label = Spawn("prefabs/ui/ship_label", 0, 0);
    const std::pair<PresetType, const char*> pairs[] = {{PresetType::Healty, "Stats/HealthIcon"},
                                                        {PresetType::Attack, "Stats/DamageIcon"}};
    for (const auto& [type, path] : pairs) {
        SCOPED_TRACE(path);
        const engine::ui::Image* stat =
            label.transform().Find(path)->gameObject().GetComponent<engine::ui::Image>();
        const PopUpIcon& icon = library->GetPreset(type).icon;
        EXPECT_TRUE(icon.present);
        EXPECT_EQ(icon.shape, stat->shape());
        EXPECT_EQ(icon.color, stat->color());
    }
    for (const PresetType type : {PresetType::Unit, PresetType::Money, PresetType::Speed}) {
        EXPECT_TRUE(library->GetPreset(type).icon.present) << engine::EnumName(type);
    }
}

// The test bench: key 1 shows its preset at its origin, key 2 its icon and text, key 3 the Attack
// preset with "War!!".
TEST_F(PopUpsTest, TheTestBenchShowsAPopUpForEachOfItsKeys) {
    IGPopUps& popUps = AddPopUps();
    auto& tester = engine.scene().CreateGameObject("Tester").AddComponent<IGPopUpsTester>();
    tester.preset =
        engine::AssetRef<IGPopUpPreset>(engine.content().GetAsset<IGPopUpPreset>("ui/popups/speed"));
    tester.sprite = PopUpIcon::Shape(engine::ui::ImageShape::Circle, {0.1f, 0.9f, 0.3f, 1.0f});
    tester.text = "+ 7";
    tester.origin = &Anchor(-3, 0);
    const float left = _camera->WorldToScreenPoint({-3, 0, 0}).x;
    struct Case {
        const char* key;
        const char* text;
        engine::ui::ImageShape shape;
    };
    const Case cases[] = {
        {"Alpha1", "+ 1", engine::ui::ImageShape::Arrow},
        {"Alpha2", "+ 7", engine::ui::ImageShape::Circle},
        {"Alpha3", "War!!", engine::ui::ImageShape::RoundedRect},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].key);
        engine.input().PressKey(cases[i].key);
        Frames(1);
        EXPECT_EQ(popUps.inFlight(), i + 1);
        const IGPopUpSample& shown = *popUps.sample(i);
        EXPECT_EQ(shown.textRenderer()->text(), cases[i].text);
        EXPECT_EQ(shown.iconRenderer()->shape(), cases[i].shape);
        EXPECT_NEAR(shown.screenPosition().x, left, 1.0f) << "at the bench's origin";
    }
    Frames(1);
    EXPECT_EQ(popUps.inFlight(), 3) << "a key shows one pop-up per press";
}

// The validator names a preset that cannot fly and curves whose keys are out of order.
TEST(PopUpPresetContentTest, TheValidatorNamesPresetsThatCannotFly) {
    Kesto::testing::TempContent dir(false);
    dir.Write("ui/popups/broken.json", R"({"type": "IGPopUpPreset", "flyDuration": 0,
        "sizeCurve": {"keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 2}, {"time": 0.5, "value": 1}]},
        "alphaCurve": {"keys": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]}})");
    dir.Write("ui/popups/library.json", R"({"type": "IGPopUpPresets",
        "_presetAssociations": [{"type": "Money", "preset": ""}]})");
    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string broken = "content/ui/popups/broken.json: ";
    EXPECT_THAT(errors,
                ::testing::UnorderedElementsAre(
                    broken + "/flyDuration: a pop-up needs a flight longer than 0 seconds",
                    broken + "/sizeCurve/keys/2/time: a curve's keys go in order of time, each later "
                             "than the one before",
                    broken + "/alphaCurve/keys/1/time: a curve's keys go in order of time, each later "
                             "than the one before",
                    "content/ui/popups/library.json: /_presetAssociations/0/preset: an association "
                    "needs a preset"));
}

// --- switches and errors ---

TEST_F(PopUpsTest, ADisabledSystemShowsNothing) {
    IGPopUps& popUps = AddPopUps();
    popUps.disable = true;
    IGPopUps::Show(Anchor(0, 0), _defaults);
    IGPopUps::Show(Anchor(0, 0), PresetType::Money, "+ 5");
    IGPopUps::Show(Anchor(0, 0), PopUpIcon{}, "x");
    IGPopUps::ShowGain(PresetType::Unit, 1, {0, 0, 0});
    EXPECT_EQ(popUps.currentPoolSample(), 0);
    for (int i = 0; i < popUps.poolCount(); ++i) {
        EXPECT_FALSE(popUps.sample(i)->gameObject().activeSelf()) << i;
        EXPECT_FALSE(popUps.sample(i)->Busy()) << i;
    }
}

TEST_F(PopUpsTest, WithoutASystemShowFailsAndAGainShowsNothing) {
    const engine::Transform& anchor = Anchor(0, 0);
    EXPECT_THAT([&] { IGPopUps::Show(anchor, PresetType::Unit, "+ 1"); },
                support::ThrowsExactly("Null singltone! There is no popup system in the scene!"));
    EXPECT_THAT([&] { IGPopUps::Show(anchor, _defaults); },
                support::ThrowsExactly("Null singltone! There is no popup system in the scene!"));
    EXPECT_THAT([] { IGPopUps::Instance(); },
                support::ThrowsExactly("There is no popup system in this scene, add one!"));
    EXPECT_NO_THROW(IGPopUps::ShowGain(PresetType::Money, 3, {0, 0, 0}));
    EXPECT_EQ(IGPopUps::InFlight(), 0);
    EXPECT_THAT([] { IGPopUpPresets().GetPreset(PresetType::Speed); },
                support::ThrowsExactly("There is no associations with this popup type in the library SO!"));
}

// A second system fails as it wakes and stays out; once the first is gone, asking for the
// instance finds the second and fills its pool then.
TEST_F(PopUpsTest, ASecondSystemFailsAndIsFoundOnceTheFirstIsGone) {
    IGPopUps& first = AddPopUps();
    engine::LogCapture log;
    IGPopUps& second = AddPopUps();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "There are two popup systems in this scene! Shold be only one."));
    EXPECT_EQ(IGPopUps::Current(), &first);
    EXPECT_EQ(second.poolCount(), 0);
    engine.scene().Destroy(first.gameObject());
    Frames(1);
    EXPECT_EQ(IGPopUps::Current(), nullptr);
    EXPECT_EQ(&IGPopUps::Instance(), &second);
    EXPECT_EQ(second.poolCount(), 10);
}

// --- what the player's island gains ---

// Rafts and soldiers that join the player's ship each show their pop-up; soldiers of one frame
// add up into one. What the ship starts with shows nothing, and the dump counts those in flight.
TEST_F(PopUpsTest, GainsOfThePlayersShipFlyUpAndTheDumpCountsThem) {
    AddPopUps();
    const auto library = engine.content().GetAsset<IGPopUpPresets>("ui/popups/presets");
    const auto raftPreset = engine.content().GetAsset<IGPopUpPreset>("ui/popups/raft");
    SpawnShip();
    Frames(2);
    nlohmann::ordered_json dump;
    DumpGameState(engine, dump);
    EXPECT_EQ(dump["popups"], 0) << "the first raft is no gain";

    SpawnRaft(2.1f, 0);
    Frames(4);
    for (int i = 0; i < 3; ++i) {
        Spawn("prefabs/units/soldier", 0, 0);
    }
    Frames(4);
    IGPopUps& popUps = IGPopUps::Instance();
    const auto flying = Flying(popUps);
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_EQ(flying[0]->textRenderer()->text(), "+ 1");
    EXPECT_EQ(flying[0]->iconRenderer()->color(), raftPreset->icon.color);
    EXPECT_EQ(flying[1]->textRenderer()->text(), "+ 3");
    EXPECT_EQ(flying[1]->iconRenderer()->color(), library->GetPreset(PresetType::Unit).icon.color);
    DumpGameState(engine, dump);
    EXPECT_EQ(dump["popups"], 2);

    Seconds(1.5);
    DumpGameState(engine, dump);
    EXPECT_EQ(dump["popups"], 0);
}

// Soldiers coming aboard one after another show a pop-up at most every MinInterval seconds; those
// that came meanwhile add up into the next one.
TEST_F(PopUpsTest, AQuickRunOfGainsAddsUpIntoOnePopUpPerInterval) {
    IGPopUps& popUps = AddPopUps();
    SpawnShip();
    Frames(2);
    Spawn("prefabs/units/soldier", 0, 0);
    Frames(2);
    ASSERT_EQ(popUps.inFlight(), 1);
    EXPECT_EQ(popUps.sample(0)->textRenderer()->text(), "+ 1") << "the first shows at once";
    Spawn("prefabs/units/soldier", 0, 0);
    Frames(6);
    Spawn("prefabs/units/soldier", 0, 0);
    Frames(6);
    EXPECT_EQ(popUps.inFlight(), 1) << "a fifth of a second on: the next waits";
    Frames(10);
    ASSERT_EQ(popUps.inFlight(), 2);
    EXPECT_EQ(popUps.sample(1)->textRenderer()->text(), "+ 2");
    EXPECT_GT(popUps.sample(0)->screenPosition().y - popUps.sample(1)->screenPosition().y, 60.0f)
        << "clear of the pop-up before";
}

// In a scene without pop-ups the island still takes what it gains, and nothing complains.
TEST_F(PopUpsTest, WithoutPopUpsGainsStillJoinQuietly) {
    Spawn("prefabs/ui/ship_labels", 0, 0);  // the ship's label has its overlay
    engine::LogCapture log;
    Core::Ship& ship = SpawnShip();
    Frames(2);
    SpawnRaft(2.1f, 0);
    Spawn("prefabs/units/soldier", 0, 0);
    Frames(4);
    EXPECT_EQ(ship.Rafts.size(), 2u);
    EXPECT_EQ(ship.GetSystem<Units::UnitSystem>().Units.size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << ::testing::PrintToString(support::Messages(log));
}

}  // namespace
}  // namespace Kesto::PopUps::testing
