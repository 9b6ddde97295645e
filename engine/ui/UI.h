#pragma once

// The interface layer's umbrella header: widgets as components under an overlay canvas, the
// pointer routing between them, and the frame's draw list for the renderer. Guide: docs/ui.md.
//
// A screen is an object tree in content:
//
//     {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
//         {"name": "Play", "components": [
//             {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//              "anchoredPosition": [0, 200], "sizeDelta": [480, 140]},
//             {"type": "Image", "color": "#F5A623", "shape": "RoundedRect", "cornerRadius": 36},
//             {"type": "Button", "onClick": [{"target": "Canvas/Menu", "method": "GameObject.SetActive",
//                                              "bool": false}]}],
//          "children": [{"name": "Label", "components": [
//             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//             {"type": "Text", "text": "PLAY", "fontSize": 64, "alignment": "MiddleCenter"}]}]}]}
//
// Game code reaches a widget through a Ref<Button>/Ref<Text> field and listens or writes:
//     _play->onClick.Add([this] { StartGame(); });
//     _money->SetText(std::to_string(Money::SoftCurrency()));
//
// Coordinates. Layout works in canvas units: the canvas is the reference size (1080x1920) scaled
// to fit the screen (see Canvas). Rectangles and the pointer are y-up with the origin at the
// bottom-left, as the anchors are; `screenRect()` gives pixels. Only the DrawList is y-down (its
// own header says so).
//
// Frame order. The scene's EventSystem (created by the first canvas when the scene has none)
// routes the pointer in its Update: changed layouts are rebuilt, the press goes to the topmost
// widget, clicks and value changes fire there. Input fields read typed text in their own Update.
// The renderer calls BuildDrawList after LateUpdate.
//
// The module's headers, one per part: Types.h (rectangles and the enumerations content names),
// Actions.h (widget events and the calls content wires to them), Layout.h, Graphics.h, Widgets.h,
// Events.h (the event system and the draw list) and DrawList.h.

#include "engine/ui/Actions.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Types.h"
#include "engine/ui/Widgets.h"
