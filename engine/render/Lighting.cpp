/*
 * Keeps enabled lights and water planes in their scene's lists, joining on enable and leaving on
 * disable or destruction, and binds their settings to field names.
 */
#include "engine/render/Lighting.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/persistence/Prefs.h"

namespace engine {

Light::Light() = default;

// Removal is repeated here so that no list can keep a pointer to a destroyed light.
Light::~Light() {
    SceneLists::Remove(*this);
}

void Light::OnEnable() {
    scene().lists().Add(*this);
}

void Light::OnDisable() {
    SceneLists::Remove(*this);
}

void Light::Fields(engine::Fields<Light>& f) {
    f.Field("color", &Light::color);
    f.Field("intensity", &Light::intensity);
    f.Field("ambientSky", &Light::ambientSky);
    f.Field("ambientGround", &Light::ambientGround);
}

WaterPlane::WaterPlane() = default;

WaterPlane::~WaterPlane() {
    SceneLists::Remove(*this);
}

// Any value but 1 counts as look 0: a stored 5 gives 0. While a key is set, `look` is ignored,
// even when the store falls back to 0.
int WaterPlane::CurrentLook() const {
    if (lookKey.empty()) {
        return look == 1 ? 1 : 0;
    }
    return engine().prefs().GetInt(lookKey, 0) == 1 ? 1 : 0;
}

void WaterPlane::OnEnable() {
    scene().lists().Add(*this);
}

void WaterPlane::OnDisable() {
    SceneLists::Remove(*this);
}

void WaterPlane::Fields(engine::Fields<WaterPlane>& f) {
    f.Field("size", &WaterPlane::size);
    f.Field("look", &WaterPlane::look);
    f.Field("lookKey", &WaterPlane::lookKey);
    f.Field("shallow", &WaterPlane::shallow);
    f.Field("deep", &WaterPlane::deep);
    f.Field("foam", &WaterPlane::foam);
    f.Field("waveHeight", &WaterPlane::waveHeight);
    f.Field("waveSpeed", &WaterPlane::waveSpeed);
}

}  // namespace engine
