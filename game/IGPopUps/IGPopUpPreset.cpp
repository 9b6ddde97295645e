/*
 * Holds the content side of pop-ups: which fields a preset reads, which values it accepts and how
 * a preset is looked up. A library answers either with its default preset or with the one
 * associated with a kind. Both lookups return references to presets held elsewhere, not copies, so
 * a flight can go on reading their curves.
 */
#include "game/IGPopUps/IGPopUpPreset.h"

#include <fmt/format.h>

#include "engine/core/Error.h"
#include "game/IGPopUps/IGPopUps.h"

namespace Kesto::PopUps {

PopUpIcon PopUpIcon::Shape(engine::ui::ImageShape shape, engine::Color color) {
    PopUpIcon icon;
    icon.shape = shape;
    icon.color = color;
    // Without this flag the widget switches its icon object off, whatever the shape and colour
    // say.
    icon.present = true;
    return icon;
}

PopUpIcon PopUpIcon::Sprite(std::string path, engine::Color color) {
    PopUpIcon icon;
    icon.sprite = std::move(path);
    icon.color = color;
    icon.present = true;
    return icon;
}

// The present flag has no content name of its own, because OnFieldsRead sets it when an icon is
// given.
void PopUpIcon::Fields(engine::Fields<PopUpIcon>& f) {
    f.Field("sprite", &PopUpIcon::sprite);
    f.Field("shape", &PopUpIcon::shape);
    f.Field("color", &PopUpIcon::color);
    f.Field("cornerRadius", &PopUpIcon::cornerRadius);
}

void IGPopUpPreset::ShowThisPreset(const engine::Transform& popUpAnchor) const {
    IGPopUps::Show(popUpAnchor, *this);
}

void IGPopUpPreset::Fields(engine::Fields<IGPopUpPreset>& f) {
    f.Field("icon", &IGPopUpPreset::icon);
    f.Field("text", &IGPopUpPreset::text);
    f.Field("localOffset", &IGPopUpPreset::localOffset);
    f.Field("flyDuration", &IGPopUpPreset::flyDuration);
    f.Field("animationArea", &IGPopUpPreset::animationArea);
    f.Field("flyVerticalSpeedCurve", &IGPopUpPreset::flyVerticalSpeedCurve);
    f.Field("flyHorizontalSpeedCurve", &IGPopUpPreset::flyHorizontalSpeedCurve);
    f.Field("sizeCurve", &IGPopUpPreset::sizeCurve);
    f.Field("alphaCurve", &IGPopUpPreset::alphaCurve);
    f.Field("customIconRotation", &IGPopUpPreset::customIconRotation);
}

void IGPopUpPreset::Check(engine::CheckContext& check) const {
    // The flight advances by deltaTime / duration, so zero would divide by zero and a negative
    // value would never reach the end. The negated comparison also rejects NaN.
    if (!(flyDuration > 0.0f)) {
        check.Error("/flyDuration", "a pop-up needs a flight longer than 0 seconds");
    }
    const std::pair<const char*, const Curve*> curves[] = {
        {"flyVerticalSpeedCurve", &flyVerticalSpeedCurve},
        {"flyHorizontalSpeedCurve", &flyHorizontalSpeedCurve},
        {"sizeCurve", &sizeCurve},
        {"alphaCurve", &alphaCurve},
    };
    for (const auto& [name, curve] : curves) {
        for (std::size_t i = 1; i < curve->keys.size(); ++i) {
            // Evaluate searches the keys by time and divides by the gap between neighbours, so
            // equal times are refused too. Times 0, 0.5, 0.5 in sizeCurve give an error at
            // /sizeCurve/keys/2/time.
            if (!(curve->keys[i].time > curve->keys[i - 1].time)) {
                check.Error(fmt::format("/{}/keys/{}/time", name, i),
                            "a curve's keys go in order of time, each later than the one before");
            }
        }
    }
}

void PresetAssociation::Fields(engine::Fields<PresetAssociation>& f) {
    f.Field("type", &PresetAssociation::type);
    f.Field("preset", &PresetAssociation::preset);
}

const IGPopUpPreset& IGPopUpPresets::Default() const {
    // Static, so that the returned reference stays valid after the call; it is built once, on the
    // first call.
    static const IGPopUpPreset defaults;
    const IGPopUpPreset* preset = _defaultPopUpPreset.get();
    return preset != nullptr ? *preset : defaults;
}

const IGPopUpPreset& IGPopUpPresets::GetPreset(PresetType type) const {
    for (const PresetAssociation& association : _presetAssociations) {
        // An association without a preset is passed over, so a later one of the same type can
        // still answer.
        if (association.type == type && association.preset) {
            return *association.preset;
        }
    }
    throw engine::Error("There is no associations with this popup type in the library SO!");
}

void IGPopUpPresets::Fields(engine::Fields<IGPopUpPresets>& f) {
    f.Field("_defaultPopUpPreset", &IGPopUpPresets::_defaultPopUpPreset);
    f.Field("_presetAssociations", &IGPopUpPresets::_presetAssociations);
}

void IGPopUpPresets::Check(engine::CheckContext& check) const {
    for (std::size_t i = 0; i < _presetAssociations.size(); ++i) {
        // GetPreset would skip such an entry and might then throw for its kind while the game
        // runs; here it is reported against its index in the content.
        if (!_presetAssociations[i].preset) {
            check.Error(fmt::format("/_presetAssociations/{}/preset", i), "an association needs a preset");
        }
    }
}

}  // namespace Kesto::PopUps
