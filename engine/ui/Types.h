#pragma once

// The interface layer's shared vocabulary: rectangles, the nine alignment places and the small
// enumerations content names (with their spellings), used by the layout, graphics and widgets
// headers alike.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/Fields.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace engine::ui {

// An axis-aligned rectangle, y up.
struct Rect {
    Vector2 min{0.0f};
    Vector2 max{0.0f};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Nine places in a box: text alignment and a layout's child alignment.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// What a text does when it does not fit its box at its font size.
enum class TextOverflow {
    Shrink,    // the font shrinks (down to minFontSize) until it fits; what still does not is cut
    Truncate,  // lines below the box are dropped (unwrapped text: characters past the right edge)
    Overflow,  // drawn outside the box
};

// For an image without a sprite. Arrow is a triangle pointing along +x (right), turned with the object.
enum class ImageShape { Rectangle, RoundedRect, Circle, Arrow };
enum class ImageType { Simple, Sliced };  // Sliced: corners keep their size
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
// How a canvas scales its reference size to the screen: blending the two axes by
// matchWidthOrHeight, or Expand: the largest scale at which the whole reference still fits, so the
// canvas is never smaller than the reference on either axis (a portrait screen laid out for a
// phone keeps its layout on a wide tablet and gains room at the sides).
enum class CanvasScaleMode { MatchWidthOrHeight, Expand };

// "Canvas/Menu/Play": the object's path from the top of the scene, as Scene::Find reads it.
std::string ScenePath(const GameObject& object);

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::TextAnchor> {
    using A = engine::ui::TextAnchor;
    static constexpr std::array<std::pair<A, std::string_view>, 9> values{{
        {A::UpperLeft, "UpperLeft"},
        {A::UpperCenter, "UpperCenter"},
        {A::UpperRight, "UpperRight"},
        {A::MiddleLeft, "MiddleLeft"},
        {A::MiddleCenter, "MiddleCenter"},
        {A::MiddleRight, "MiddleRight"},
        {A::LowerLeft, "LowerLeft"},
        {A::LowerCenter, "LowerCenter"},
        {A::LowerRight, "LowerRight"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::TextOverflow> {
    using O = engine::ui::TextOverflow;
    static constexpr std::array<std::pair<O, std::string_view>, 3> values{{
        {O::Shrink, "Shrink"},
        {O::Truncate, "Truncate"},
        {O::Overflow, "Overflow"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::ImageShape> {
    using S = engine::ui::ImageShape;
    static constexpr std::array<std::pair<S, std::string_view>, 4> values{{
        {S::Rectangle, "Rectangle"},
        {S::RoundedRect, "RoundedRect"},
        {S::Circle, "Circle"},
        {S::Arrow, "Arrow"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::ImageType> {
    using T = engine::ui::ImageType;
    static constexpr std::array<std::pair<T, std::string_view>, 2> values{{
        {T::Simple, "Simple"},
        {T::Sliced, "Sliced"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::SliderDirection> {
    using D = engine::ui::SliderDirection;
    static constexpr std::array<std::pair<D, std::string_view>, 4> values{{
        {D::LeftToRight, "LeftToRight"},
        {D::RightToLeft, "RightToLeft"},
        {D::BottomToTop, "BottomToTop"},
        {D::TopToBottom, "TopToBottom"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::CanvasScaleMode> {
    using M = engine::ui::CanvasScaleMode;
    static constexpr std::array<std::pair<M, std::string_view>, 2> values{{
        {M::MatchWidthOrHeight, "MatchWidthOrHeight"},
        {M::Expand, "Expand"},
    }};
};
