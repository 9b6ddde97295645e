/*
 * Ties each interface component type to a string name through one RegisterComponent call per type,
 * on the Content object that the caller passes in. The function keeps no state of its own, so a
 * new component type needs its own line here.
 */
#include "engine/ui/Register.h"

#include "engine/content/Content.h"
#include "engine/ui/UI.h"

namespace engine::ui {

void Register(Content& content) {
    content.RegisterComponent<RectTransform>("RectTransform");
    content.RegisterComponent<Canvas>("Canvas");
    content.RegisterComponent<CanvasGroup>("CanvasGroup");
    content.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
    content.RegisterComponent<SafeArea>("SafeArea");
    content.RegisterComponent<RectMask2D>("RectMask2D");
    content.RegisterComponent<Image>("Image");
    content.RegisterComponent<Text>("Text");
    content.RegisterComponent<Button>("Button");
    content.RegisterComponent<Toggle>("Toggle");
    content.RegisterComponent<Slider>("Slider");
    content.RegisterComponent<InputField>("InputField");
    content.RegisterComponent<Joystick>("Joystick");
    content.RegisterComponent<ScrollRect>("ScrollRect");
    content.RegisterComponent<EventSystem>("EventSystem");
    // Styles are not components: they go through RegisterNamed, which takes a plural key and a
    // singular label for the type.
    content.RegisterNamed<TextStyle>("ui_text_styles", "text style");
    content.RegisterNamed<PanelStyle>("ui_panel_styles", "panel style");
}

}  // namespace engine::ui
