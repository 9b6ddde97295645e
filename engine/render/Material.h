#pragma once

// A material: a named colour and shading model that renderers share. Every renderer holding the
// same Material* draws with its current values, so changing a material at run time (a skin, a
// flash) changes every object that uses it. The named ones come from content/materials.json:
//
//     "RaftSkin0": {"color": "#2F7DEB"},
//     "Glow":      {"color": "#FFE27A", "shader": "Unlit"}

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/Fields.h"
#include "engine/math/Math.h"

namespace engine {

// How a surface responds to the light.
enum class ShaderKind {
    Lit,          // the sun and the sky light it (soft, wrapped diffuse)
    Unlit,        // its colour as is (muzzle flashes, markers)
    Transparent,  // lit, blended by the colour's alpha, drawn after everything opaque
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::ShaderKind> {
    static constexpr std::array<std::pair<engine::ShaderKind, std::string_view>, 3> values{{
        {engine::ShaderKind::Lit, "Lit"},
        {engine::ShaderKind::Unlit, "Unlit"},
        {engine::ShaderKind::Transparent, "Transparent"},
    }};
};

namespace engine {

struct Material {
    std::string name;
    Color color;
    ShaderKind shader = ShaderKind::Lit;
    float emission = 0.0f;  // 0..1: share of the colour that shows without light (0.15 keeps shade bright)

    static void Fields(engine::Fields<Material>& f) {
        f.Field("color", &Material::color);
        f.Field("shader", &Material::shader);
        f.Field("emission", &Material::emission);
    }
};

}  // namespace engine
