/*
 * Checks which widget a pointer reaches and what the widgets then do, from raw hits up to buttons,
 * toggles, sliders, text fields and events wired in scene content. Most tests feed pointer, text
 * or key input and run frames, because a widget reacts to input during a frame, while direct calls
 * such as Click() act at once and return whether they were accepted. Listeners append to vectors
 * or counters, so the tests can check the order and number of events as well as the final state.
 * The last tests leave the shared fixture and build whole engines, to show that action names are
 * looked up in a table belonging to each engine.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/MotionSettings.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Keeps the order of the hits, so comparing the names also checks which graphic is on top.
std::vector<std::string> Names(const std::vector<ui::Graphic*>& hits) {
    std::vector<std::string> names;
    for (const ui::Graphic* g : hits) {
        names.push_back(g->gameObject().name());
    }
    return names;
}

using HitTest = UiTest;

// Along x, Back covers -200 to 200, Child -25 to 25 and Front -50 to 150, so the point at 0 lies
// in all three. Label covers it too and is drawn last, yet must not appear in any result.
TEST_F(HitTest, TopmostFirstRespectingTargetsGroupsAndCanvasOrder) {
    GameObject& back = AddPanel("Back", {0, 0}, {400, 400});
    AddPanel("Child", {0, 0}, {50, 50}, &back);
    GameObject& front = AddPanel("Front", {50, 0}, {200, 200});
    GameObject& label = AddBox("Label", {0, 0}, {100, 100}).gameObject();
    label.AddComponent<ui::Text>();  // texts let presses through unless asked
    using Names_ = std::vector<std::string>;
    const Vector2 p = At(0, 0);

    // Later siblings and children draw later, on top.
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)), (Names_{"Front", "Child", "Back"}));
    // At -150 the point is left of Front's edge at -50 and of Child's at -25, so Back alone is
    // hit; 300 is past every panel.
    EXPECT_EQ(Names(ui::RaycastAll(scene(), At(-150, 0))), Names_{"Back"});
    EXPECT_TRUE(ui::RaycastAll(scene(), At(300, 0)).empty());

    front.GetComponent<ui::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)), (Names_{"Child", "Back"}));
    front.GetComponent<ui::Image>()->SetRaycastTarget(true);

    // A group that does not block raycasts lets the pointer through its whole subtree.
    auto& group = back.AddComponent<ui::CanvasGroup>();
    group.SetBlocksRaycasts(false);
    // Child has no group of its own; it drops out because its parent's group covers it.
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)), Names_{"Front"});
    group.SetBlocksRaycasts(true);

    front.SetActive(false);
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)), (Names_{"Child", "Back"}));
    front.SetActive(true);

    // Canvases stack by sorting order, then by creation.
    GameObject& overlay = scene().CreateGameObject("Overlay");
    auto& second = overlay.AddComponent<ui::Canvas>();
    AddPanel("Popup", {0, 0}, {10, 10}, &overlay);
    // Both canvases still have the same sorting order here, so the one created later is in front.
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)).front(), "Popup");
    // A lower order outweighs being created later: Popup moves from first to last.
    second.SetSortingOrder(-1);
    EXPECT_EQ(Names(ui::RaycastAll(scene(), p)), (Names_{"Front", "Child", "Back", "Popup"}));
}

class ButtonTest : public UiTest {
protected:
    // The button is centred and spans -150 to 150 by -50 to 50. Its two children lie on top of it,
    // so a tap can meet the text or the icon before the button's own image.
    ButtonTest() {
        GameObject& object = AddPanel("Play", {0, 0}, {300, 100});
        button = &object.AddComponent<ui::Button>();
        image = object.GetComponent<ui::Image>();
        button->onClick.Add([this] { ++clicks; });
        // A label and an icon on the button: the label lets presses through, the icon hands them up.
        AddBox("Label", {0, 0}, {300, 100}, &object).gameObject().AddComponent<ui::Text>();
        AddPanel("Icon", {100, 0}, {40, 40}, &object);
    }
    ui::Button* button = nullptr;
    ui::Image* image = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksWhenPressedAndReleasedOverIt) {
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
    // The icon spans 80 to 120 along x and has no button of its own, so the press has to climb to
    // its parent to count.
    Tap(At(100, 0));  // on the icon
    EXPECT_EQ(clicks, 2);

    Press(At(0, 0));
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->stateTint(), button->pressedColor());
    // It gives under the thumb, and comes back to its size exactly.
    EXPECT_EQ(button->transform().localScale(), engine::Vector3(0.95f));
    // The button reaches only 50 up from its centre, so 400 is well clear of it. Both the tint and
    // the scale must be undone even though no click follows.
    MoveTo(At(0, 400));
    Release(At(0, 400));  // dragged off: no click
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->stateTint(), button->normalColor());
    EXPECT_EQ(button->transform().localScale(), engine::Vector3(1.0f));

    // Hidden while held: back to its size too, so it shows unpressed next time.
    Press(At(0, 0));
    // No frame runs between hiding and the check, so the scale has to be restored by the
    // deactivation itself, not by a later update. The release afterwards ends the held press away
    // from the button and must not add a click.
    button->gameObject().SetActive(false);
    EXPECT_EQ(button->transform().localScale(), engine::Vector3(1.0f));
    button->gameObject().SetActive(true);
    Release(At(0, 400));

    Press(At(0, 400));
    Release(At(0, 0));  // pressed elsewhere
    EXPECT_EQ(clicks, 2);

    // Press and release inside one frame (a quick tap between two polls).
    input().SetPointerPosition(At(0, 0));
    // Down and up are both set before the frame runs. If input kept just the latest state, the
    // frame would see a pointer that is up and the tap would be lost.
    input().SetPointerDown(true);
    input().SetPointerDown(false);
    Frame();
    EXPECT_EQ(clicks, 3);
}

// Cover is added to the canvas after the button and so is drawn over it. It has no button, but its
// image still takes the press, and nothing beneath it hears of it.
TEST_F(ButtonTest, CoversAndGroupsDecideWhetherItCanBeClicked) {
    // A panel drawn over the button takes the press, unless its group lets raycasts through.
    GameObject& cover = AddPanel("Cover", {0, 0}, {1000, 1000});
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 0);
    cover.AddComponent<ui::CanvasGroup>().SetBlocksRaycasts(false);
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);

    // A non-interactable group above disables the button: no clicks, the disabled tint.
    auto& group = canvasObject->AddComponent<ui::CanvasGroup>();
    group.SetInteractable(false);
    // The tint follows in a frame, so one must run before it is compared.
    Frame();
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(image->stateTint(), button->disabledColor());
    Tap(At(0, 0));
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 1);

    group.SetInteractable(true);
    // The group above and the button's own flag both have to allow the click: opening the group is
    // not enough while the button is switched off. No frame runs between these calls, so Click()
    // must judge by the state at the moment it is called.
    button->SetInteractable(false);
    EXPECT_FALSE(button->Click());
    button->SetInteractable(true);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 2);
}

// A widget keeps the list of canvas groups above it between frames; every change to them after
// the first frame still decides whether it can be clicked (and its tint).
TEST(GroupChangeTest, EveryChangeToTheGroupsAboveAWidgetReachesIt) {
    // Deriving from the fixture lets each case build a new screen inside one test. gtest runs
    // neither SetUp nor the body for an object made this way, so everything is set up in the
    // constructor.
    struct Screen : UiTest {
        Screen() {
            outer = &AddBox("Outer", {0, 0}, {600, 600}).gameObject();
            inner = &AddBox("Inner", {0, 0}, {500, 500}, outer).gameObject();
            aside = &AddBox("Aside", {0, 0}, {10, 10}).gameObject();
            GameObject& object = AddPanel("Button", {0, 0}, {300, 100}, inner);
            button = &object.AddComponent<ui::Button>();
            image = object.GetComponent<ui::Image>();
            // Runs a frame with no groups present, so the button has already been through one
            // before a case's prepare step adds any.
            Frame();
        }
        // gtest leaves TestBody pure virtual, so the struct needs an empty one before it can be
        // created directly. The using lines below make the fixture's members reachable from the
        // case functions.
        void TestBody() override {}
        using UiTest::Frame;
        using UiTest::scene;
        GameObject* outer = nullptr;
        GameObject* inner = nullptr;
        GameObject* aside = nullptr;
        ui::Button* button = nullptr;
        ui::Image* image = nullptr;
    };
    struct Case {
        const char* name;
        std::function<void(Screen&)> prepare;  // before the first frame
        std::function<void(Screen&)> change;
        bool interactable;  // after the change
    };
    // Adds a group that is already locked; most cases need one, either as the starting state or as
    // the change.
    auto off = [](GameObject& object) -> ui::CanvasGroup& {
        auto& group = object.AddComponent<ui::CanvasGroup>();
        group.SetInteractable(false);
        return group;
    };
    // The cases reach a group's effect in different ways: adding it, changing its flags, disabling
    // or destroying it, or moving objects in the tree. In the last one the button's own parent
    // stays the same and an object higher up moves, so watching the direct parent would not be
    // enough.
    const Case cases[] = {
        {"a locked group added above", nullptr, [&](Screen& s) { off(*s.outer); }, false},
        {"a group above locked", [](Screen& s) { s.outer->AddComponent<ui::CanvasGroup>(); },
         [](Screen& s) { s.outer->GetComponent<ui::CanvasGroup>()->SetInteractable(false); }, false},
        {"a locked group unlocked", [&](Screen& s) { off(*s.outer); },
         [](Screen& s) { s.outer->GetComponent<ui::CanvasGroup>()->SetInteractable(true); }, true},
        {"a locked group disabled", [&](Screen& s) { off(*s.outer); },
         [](Screen& s) { s.outer->GetComponent<ui::CanvasGroup>()->SetEnabled(false); }, true},
        {"a locked group destroyed", [&](Screen& s) { off(*s.outer); },
         [](Screen& s) { s.scene().Destroy(*s.outer->GetComponent<ui::CanvasGroup>()); }, true},
        {"a nearer group ignores the locked one", [&](Screen& s) { off(*s.outer); },
         [](Screen& s) { s.inner->AddComponent<ui::CanvasGroup>().SetIgnoreParentGroups(true); }, true},
        {"the widget moved under a locked group", [&](Screen& s) { off(*s.aside); },
         [](Screen& s) { s.button->transform().SetParent(&s.aside->transform(), false); }, false},
        {"the widget moved away from a locked group", [&](Screen& s) { off(*s.outer); },
         [](Screen& s) { s.button->transform().SetParent(&s.aside->transform(), false); }, true},
        {"a locked group's object put above", [&](Screen& s) { off(*s.aside); },
         [](Screen& s) { s.inner->transform().SetParent(&s.aside->transform(), false); }, false},
    };
    for (const Case& test : cases) {
        Screen s;
        if (test.prepare) {
            test.prepare(s);
        }
        // Settles the prepared state, so that the change below meets a widget that has already
        // worked out which groups apply to it.
        s.Frame(2);
        const bool before = s.button->IsInteractable();
        test.change(s);
        s.Frame();  // destruction is at the end of the frame, the tint in LateUpdate
        s.Frame();
        // Guards the table itself: a case that starts in its expected state would pass without
        // testing anything. For the destroyed group the button must go from locked to clickable.
        EXPECT_NE(before, test.interactable) << test.name << ": the change changes nothing";
        EXPECT_EQ(s.button->IsInteractable(), test.interactable) << test.name;
        EXPECT_EQ(s.button->Click(), test.interactable) << test.name;
        EXPECT_EQ(s.image->stateTint(),
                  test.interactable ? s.button->normalColor() : s.button->disabledColor())
            << test.name;
    }
}

TEST_F(ButtonTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    // Placed ahead of the fixture's counting listener, so a count of 1 proves that the calls went
    // on after the exception. Click() still returns true, since the click itself was accepted.
    button->onClick.Prepend([] { throw std::runtime_error("listener broke"); });
    LogCapture log;
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "listener broke"));
}

using WidgetTest = UiTest;

// The toggle starts on. The tap turns it off (first event), setting it to off again is silent, and
// the WithoutNotify call turns it on silently. Click() then turns it off (second event) and the
// last call turns it on (third), giving false, false, true.
TEST_F(WidgetTest, ToggleFlipsOnClickAndReportsChangesOnly) {
    GameObject& object = AddPanel("Sound", {0, 0}, {100, 100});
    auto& toggle = object.AddComponent<ui::Toggle>();
    GameObject& check = AddPanel("Check", {0, 0}, {60, 60}, &object);
    toggle.SetGraphic(check.GetComponent<ui::Image>());
    std::vector<bool> changes;
    toggle.onValueChanged.Add([&](bool on) { changes.push_back(on); });

    Tap(At(0, 0));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(check.GetComponent<ui::Image>()->enabled());  // the checkmark shows the state
    toggle.SetIsOn(false);                                     // no change, no event
    // The checkmark must follow even when listeners are not told, or the picture and the value
    // would drift apart.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check.GetComponent<ui::Image>()->enabled());
    EXPECT_TRUE(toggle.Click());
    EXPECT_EQ(changes, (std::vector<bool>{false, false}));
    toggle.SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, false, true}));
}

// The slider is 400 wide and centred, so it runs from -200 to 200. With a maximum of 10, each
// whole step is 40 pixels.
TEST_F(WidgetTest, SliderClampsRoundsAndFollowsThePointer) {
    GameObject& object = AddBox("Volume", {0, 0}, {400, 40}).gameObject();
    object.AddComponent<ui::Image>();
    auto& slider = object.AddComponent<ui::Slider>();
    // Stretched over the whole slider with no extra size, so the fill's anchors are fractions of
    // the full 400 pixels.
    GameObject& area =
        AddRect("Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0}, Vector2(0.5f), &object).gameObject();
    auto& fill = AddRect("Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0}, Vector2(0.5f), &area);
    // From here on the slider shows its value by moving the fill's anchors, which are what the
    // checks below read.
    slider.SetFillRect(&fill);
    slider.SetMaxValue(10);
    slider.SetWholeNumbers(true);
    std::vector<float> changes;
    slider.onValueChanged.Add([&](float v) { changes.push_back(v); });

    slider.SetValue(12.0f);  // clamped
    slider.SetValue(10.0f);  // unchanged: no event
    slider.SetValue(3.4f);   // whole numbers
    EXPECT_EQ(changes, (std::vector<float>{10.0f, 3.0f}));
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.3f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 0.3f);
    // A value of 3 out of 10 is 0.3 of 400, so 120 pixels.
    EXPECT_NEAR(fill.screenRect().width(), 120.0f, 1e-3f);

    // (-120 + 200) / 400 is 0.2, which is 2 on a scale to 10.
    Press(At(-120, 0));  // a fifth of the way along
    EXPECT_FLOAT_EQ(slider.value(), 2.0f);
    MoveTo(At(100, 0));  // three quarters: 7.5 rounds to 8
    EXPECT_FLOAT_EQ(slider.value(), 8.0f);
    // 900 is far outside the slider, but the drag began on it, so it keeps following the pointer
    // and clamps.
    MoveTo(At(900, 0));  // past the end: the maximum
    Release(At(900, 0));
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);

    // Filling from the right, the value 2 covers the last fifth: the fill runs from 0.8 to 1.0
    // instead of 0 to 0.2.
    slider.SetDirection(ui::SliderDirection::RightToLeft);
    slider.SetValue(2.0f);
    EXPECT_FLOAT_EQ(fill.anchorMin().x, 0.8f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 1.0f);
}

class InputFieldTest : public UiTest {
protected:
    // The field itself has no text graphic; it drives two child texts stretched over it, one for
    // the content and one for the hint. Both events are recorded from the start, so text set by a
    // test's own calls shows up in the values too.
    InputFieldTest() {
        GameObject& object = AddPanel("Name", {0, 0}, {500, 100});
        field = &object.AddComponent<ui::InputField>();
        shown = &AddRect("Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, Vector2(0.5f), &object)
                     .gameObject()
                     .AddComponent<ui::Text>();
        placeholder = &AddRect("Hint", {0, 0}, {1, 1}, {0, 0}, {0, 0}, Vector2(0.5f), &object)
                           .gameObject()
                           .AddComponent<ui::Text>();
        field->SetTextComponent(shown);
        field->SetPlaceholder(placeholder);
        field->onEndEdit.Add([this](const std::string& t) { ended.push_back(t); });
        field->onValueChanged.Add([this](const std::string& t) { values.push_back(t); });
    }
    // Typed text waits in the input until a frame hands it to the focused field, so each call runs
    // one.
    void Type(const std::string& text) {
        input().TypeText(text);
        Frame();
    }
    void Key(const std::string& key) {
        input().PressKey(key);
        Frame();
    }
    ui::InputField* field = nullptr;
    ui::Text* shown = nullptr;
    ui::Text* placeholder = nullptr;
    std::vector<std::string> ended;
    std::vector<std::string> values;
};

// After the tap the text goes Bob, Bobby, Bobbyi (of \"ish\" just the i fits). Backspace gives
// Bobby with the caret at 5, and the left arrow moves it to 4. X goes in before the y and leaves
// the caret at 5; Home and Delete then remove the B.
TEST_F(InputFieldTest, TypingEditsAtTheCaretAndReturnEndsTheEdit) {
    EXPECT_TRUE(placeholder->enabled());
    field->SetText("Old");
    EXPECT_FALSE(placeholder->enabled());
    field->SetCharacterLimit(6);
    Type("ignored");  // not focused: typing goes nowhere
    EXPECT_EQ(field->text(), "Old");

    Tap(At(0, 0));
    ASSERT_TRUE(field->isFocused());
    Type("Bob");  // the first typing replaces the whole text
    Type("by");
    Type("ish");  // the limit is six characters
    EXPECT_EQ(field->text(), "Bobbyi");
    Key("Backspace");
    Key("LeftArrow");
    Type("X");
    EXPECT_EQ(field->text(), "BobbXy");
    EXPECT_EQ(field->caretPosition(), 5);
    Key("Home");
    Key("Delete");
    EXPECT_EQ(field->text(), "obbXy");
    EXPECT_EQ(shown->text(), "obbXy");
    // Edits so far have raised value changes but no end of edit; that waits for Return.
    EXPECT_TRUE(ended.empty());

    Key("Return");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"obbXy"});
    // SetText from code is reported as well, hence the leading Old. The text typed without focus
    // and the keys that only move the caret leave no entry.
    EXPECT_EQ(values,
              (std::vector<std::string>{"Old", "Bob", "Bobby", "Bobbyi", "Bobby", "BobbXy", "obbXy"}));
}

// What a replay recorder hears: the player's presses and finished edits, each once, and nothing
// of the harness's direct calls when no one listens.
struct HeardActions : ui::PlayerActionListener {
    // One entry per event, made of the kind, the control's scene path and, for edits, the final
    // text.
    std::vector<std::string> heard;
    void Pressed(const GameObject& control) override { heard.push_back("press " + ui::ScenePath(control)); }
    void Edited(const GameObject& field, const std::string& text) override {
        heard.push_back("edit " + ui::ScenePath(field) + " " + text);
    }
};

TEST_F(InputFieldTest, TheCaretBlinksUnlessThePlayerAskedForLessMotion) {
    Tap(At(0, 0));
    ASSERT_TRUE(field->isFocused());
    for (const bool reduce : {false, true}) {
        // This setting is shared by the whole process, not held by the engine, so it is put back
        // after the loop to keep later tests unaffected.
        engine::MotionSettings::reduceMotion = reduce;
        int hidden = 0;
        for (int frame = 0; frame < 120; ++frame) {  // two seconds
            Frame();
            // A negative caret index means the caret is not shown in this frame. With motion
            // allowed some of the 120 frames must be like that, with reduced motion none.
            hidden += shown->caretIndex() < 0 ? 1 : 0;
        }
        EXPECT_EQ(hidden > 0, !reduce) << "reduce motion " << reduce << ": hidden " << hidden << " frames";
    }
    engine::MotionSettings::reduceMotion = false;
}

TEST_F(InputFieldTest, ThePlayersPressesAndEditsReachTheActionListener) {
    GameObject& object = AddPanel("Go", {0, 400}, {300, 100});
    auto& button = object.AddComponent<ui::Button>();
    HeardActions listener;
    // The listener is a local object handed over by pointer, so it has to be removed again before
    // this test returns.
    ui::SetPlayerActionListener(&listener);
    Tap(At(0, 400));
    button.SetInteractable(false);
    Tap(At(0, 400));  // refused: nothing pressed
    button.SetInteractable(true);
    // Focusing the field is not reported as a press. The four typed letters arrive as one edit
    // when Return ends it.
    Tap(At(0, 0));
    Type("Ahoy");
    Key("Return");
    ui::SetPlayerActionListener(nullptr);
    Tap(At(0, 400));  // nobody listens any more
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"press Canvas/Go", "edit Canvas/Name Ahoy"}));
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEditAndDisabledFieldsIgnoreClicks) {
    Tap(At(0, 0));
    ASSERT_TRUE(field->isFocused());
    // Focused: a caret quad joins the field's quads.
    const std::size_t focusedQuads = ui::BuildDrawList(scene(), {1080, 1920}).quads.size();
    Tap(At(0, 600));
    EXPECT_FALSE(field->isFocused());
    // Ending an edit is reported even when nothing was typed, here with an empty string.
    EXPECT_EQ(ended, std::vector<std::string>{""});
    EXPECT_EQ(ui::BuildDrawList(scene(), {1080, 1920}).quads.size(), focusedQuads - 1);

    // Multi-byte characters count as one each.
    field->SetCharacterLimit(3);
    EXPECT_TRUE(field->ActivateInputField());
    // Four characters in five bytes. The limit of 3 keeps Z, o and the two-byte ë; counting bytes
    // would have cut the ë in half.
    field->InsertText("Zoë!");
    EXPECT_EQ(field->text(), "Zoë");
    field->DeactivateInputField();

    // An interactable flag that is off blocks both ways of gaining focus, the tap and the direct
    // call.
    field->SetInteractable(false);
    Tap(At(0, 0));
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(field->ActivateInputField());
}

// --- wired in content ---

constexpr const char* WiredScene = R"({"objects": [
  {"name": "Target"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Hide", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image", "color": "#F5A623", "shape": "RoundedRect"},
      {"type": "Button", "onClick": [
        {"target": "Target", "method": "GameObject.SetActive", "bool": false},
        {"target": "Canvas/Label", "method": "Text.SetText", "string": "hidden"}]}]},
    {"name": "Label", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300]},
                                     {"type": "Text", "text": "shown", "alignment": "MiddleCenter"}]},
    {"name": "Show", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 300]}, {"type": "Image"},
      {"type": "Toggle", "isOn": false, "onValueChanged": [
        {"target": "Target", "method": "GameObject.SetActive", "dynamic": true}]}]},
    {"name": "Name", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 600]}, {"type": "Image"},
      {"type": "InputField", "textComponent": "Canvas/Name/Text", "characterLimit": 8, "onEndEdit": [
        {"target": "Target", "method": "GameObject.SetName", "dynamic": true}]}],
     "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Typo", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
      {"target": "Target", "method": "GameObject.SetActiv"}]}]},
    {"name": "Mismatch", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
      {"target": "Target", "method": "Slider.SetValue", "dynamic": true}]}]}
  ]}
]})";

// The scene is written to disk and the content folder set before the engine is built from that
// config. The log capture starts just before the scene is built, so its errors come from the
// wiring.
TEST(WiredContentTest, ContentWiresWidgetEventsToActions) {
    ContentRoot content;
    content.Write("scenes/ui.json", WiredScene);
    engine::EngineConfig config = support::BareConfig();
    config.contentDir = content.root();
    engine::Engine engine(config);
    LogCapture log;
    engine.content().BuildScene("scenes/ui");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Canvas/Typo (Button.onClick): unknown action 'GameObject.SetActiv'"));
    // An unknown action name is found while the scene is built. Mismatch names a real action, so
    // its problem does not show until the event fires.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the rest of the scene is well formed";

    engine::Scene& scene = engine.scene();
    GameObject& target = *scene.Find("Target");
    // Tap "Hide" with the pointer: its two calls run in order.
    engine.input().SetPointerPosition({540, 960});
    engine.input().SetPointerDown(true);
    engine.Frame(1.0f / 60.0f);
    engine.input().SetPointerDown(false);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(target.activeSelf());
    EXPECT_EQ(scene.Find("Canvas/Label")->GetComponent<ui::Text>()->text(), "hidden");

    // The toggle hands its new state to the call.
    EXPECT_TRUE(scene.Find("Canvas/Show")->GetComponent<ui::Toggle>()->Click());
    EXPECT_TRUE(target.activeSelf());

    auto* field = scene.Find("Canvas/Name")->GetComponent<ui::InputField>();
    ASSERT_TRUE(field->ActivateInputField());
    field->InsertText("Nova Raiders");
    // Ending the edit fires the wired call, which renames the target to the first eight
    // characters. The test keeps using its reference, as the object no longer carries the name it
    // was found by.
    field->DeactivateInputField();
    EXPECT_EQ(target.name(), "Nova Rai");

    // Drops the error from building the scene, so the next check sees just what the click logs.
    log.Clear();
    // The click counts as accepted even though its wired call is refused: a dynamic call passes on
    // the event's value, and a button click has none.
    EXPECT_TRUE(scene.Find("Canvas/Mismatch")->GetComponent<ui::Button>()->Click());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Slider.SetValue' takes a float but the event gives nothing"));

    // The game adds its own actions to the same table.
    int called = 0;
    // The declared kind has to match what the function takes out of the value: std::get<int>
    // throws if the variant holds another type.
    ui::Actions(engine.content())
        .RegisterOnObject("Test.Count", ui::ActionTable::Kind::Int,
                          [&](GameObject&, const ui::ActionValue& v) { called += std::get<int>(v); });
    ui::PersistentCall call;
    call.target = &target;
    call.method = "Test.Count";
    call.intValue = 4;
    // The monostate stands for an event without a value, so the call's own stored 4 is what
    // reaches the action.
    ui::Actions(engine.content()).Invoke(call, std::monostate{}, "test");
    EXPECT_EQ(called, 4);
}

// Actions belong to the engine that registered them, as its component types do: a game's action
// must not reach an engine started after it (a test after another) or beside it.
TEST(WiredContentTest, ActionsAreRegisteredPerEngine) {
    int called = 0;
    {
        // The first engine lives in this inner block, so it is gone before the later one is
        // created; the second engine in the block overlaps with it.
        engine::Engine first(support::BareConfig());
        ui::Actions(first.content())
            .RegisterOnObject("Test.Count", ui::ActionTable::Kind::None,
                              [&](GameObject&, const ui::ActionValue&) { ++called; });
        ASSERT_NE(ui::Actions(first.content()).Find("Test.Count"), nullptr);

        engine::Engine beside(support::BareConfig());
        EXPECT_EQ(ui::Actions(beside.content()).Find("Test.Count"), nullptr);
        // The built-in actions are there without any registration by the test, so the missing
        // Test.Count is not just the sign of an empty table.
        EXPECT_NE(ui::Actions(beside.content()).Find("GameObject.SetActive"), nullptr);
    }
    engine::Engine later(support::BareConfig());
    EXPECT_EQ(ui::Actions(later.content()).Find("Test.Count"), nullptr);
    EXPECT_NE(ui::Actions(later.content()).Find("Button.Click"), nullptr)
        << "every engine has the engine's own";

    // A button wired to the other engine's action reports it unknown and calls nothing.
    GameObject& canvas = later.scene().CreateGameObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    GameObject& target = later.scene().CreateGameObject("Target");
    ui::PersistentCall call;
    call.target = &target;
    call.method = "Test.Count";
    LogCapture log;
    // The last argument names the source of the call and leads the logged message, which lets a
    // reader find the wrongly wired widget.
    ui::Actions(later.content()).Invoke(call, std::monostate{}, "Canvas/Button (Button.onClick)");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Canvas/Button (Button.onClick): unknown action 'Test.Count'"));
    EXPECT_EQ(called, 0);
}

}  // namespace
}  // namespace uitest
