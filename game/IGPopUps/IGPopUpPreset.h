#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/math/Math.h"
#include "engine/ui/Types.h"
#include "game/IGPopUps/Curve.h"

namespace engine {
class Transform;
}

namespace Kesto::PopUps {

// What a pop-up is about; each kind has its look in the presets library.
enum class PresetType { Unit = 0, Money = 1, Healty = 2, Attack = 3, Speed = 4 };

// The picture of a pop-up: a sprite from content ("ui/sprites/coin") or, without one, a generated
// shape in a colour. A preset that names no icon shows none.
struct PopUpIcon {
    std::string sprite;
    engine::ui::ImageShape shape = engine::ui::ImageShape::Circle;
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float cornerRadius = 4.0f;  // canvas units, for RoundedRect
    bool present = false;       // set when content gives the icon, or by the makers below

    static PopUpIcon Shape(engine::ui::ImageShape shape, engine::Color color);
    static PopUpIcon Sprite(std::string path, engine::Color color = {1.0f, 1.0f, 1.0f, 1.0f});

    void OnFieldsRead() { present = true; }
    static void Fields(engine::Fields<PopUpIcon>& f);
};

// The look and the flight of one kind of pop-up. The two "speed" curves give displacements: at
// normalised time t the pop-up is (animationArea.x * horizontal(t), animationArea.y * vertical(t))
// screen pixels from where it started. The defaults rise 50 pixels in one second while fading out.
struct IGPopUpPreset {
    PopUpIcon icon;
    std::string text = "+ 1";
    engine::Vector2 localOffset{0.0f, 1.0f};      // screen pixels, added to the anchor's screen point
    float flyDuration = 1.0f;                     // seconds
    engine::Vector2 animationArea{50.0f, 50.0f};  // screen pixels
    Curve flyVerticalSpeedCurve = Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    Curve flyHorizontalSpeedCurve = Curve::Constant(0.0f);
    Curve sizeCurve = Curve::Constant(1.0f);
    Curve alphaCurve = Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    engine::Vector3 customIconRotation{0.0f};  // Euler degrees

    // Shows this preset at the anchor (for scene events that pass a place).
    void ShowThisPreset(const engine::Transform& popUpAnchor) const;

    static void Fields(engine::Fields<IGPopUpPreset>& f);
    void Check(engine::CheckContext& check) const;
};

struct PresetAssociation {
    PresetType type = PresetType::Unit;
    engine::AssetRef<IGPopUpPreset> preset;

    static void Fields(engine::Fields<PresetAssociation>& f);
};

// The presets of a scene's pop-ups: a default look and one preset per kind.
class IGPopUpPresets {
public:
    // The default preset; a library without one answers with a preset of the default values.
    const IGPopUpPreset& Default() const;
    // The first association of `type`; none fails with "There is no associations with this popup
    // type in the library SO!".
    const IGPopUpPreset& GetPreset(PresetType type) const;

    static void Fields(engine::Fields<IGPopUpPresets>& f);
    void Check(engine::CheckContext& check) const;

private:
    engine::AssetRef<IGPopUpPreset> _defaultPopUpPreset;
    std::vector<PresetAssociation> _presetAssociations;
};

}  // namespace Kesto::PopUps

template <>
struct engine::EnumNames<Kesto::PopUps::PresetType> {
    using T = Kesto::PopUps::PresetType;
    static constexpr std::array<std::pair<T, std::string_view>, 5> values{{
        {T::Unit, "Unit"},
        {T::Money, "Money"},
        {T::Healty, "Healty"},
        {T::Attack, "Attack"},
        {T::Speed, "Speed"},
    }};
};
