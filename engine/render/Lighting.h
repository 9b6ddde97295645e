#pragma once

// The sun and the sea. One directional Light (its object's forward is the direction the light
// travels) with a sky/ground ambient; one WaterPlane, the animated sea surface at its object's
// height.

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/SceneLists.h"
#include "engine/math/Math.h"

namespace engine {

class Light final : public Behaviour {
public:
    Light();
    ~Light() override;

    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambientSky{0.62f, 0.74f, 0.88f, 1.0f};     // light from above on faces pointing up
    Color ambientGround{0.38f, 0.42f, 0.46f, 1.0f};  // on faces pointing down

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<Light>& f);

private:
    friend class SceneLists;
    ListSlot _listSlot;
};

// The sea. It has two looks: 0, bright shallow water with drifting light streaks, and 1, the
// alternative: deeper blue swell with sun glints. With `lookKey` set (the default, "Water") the
// look follows that integer key of the store each frame, as the settings toggle writes it; with
// an empty key `look` decides.
class WaterPlane final : public Behaviour {
public:
    WaterPlane();
    ~WaterPlane() override;

    Vector2 size{400.0f, 400.0f};  // world units, centred on the object
    int look = 0;
    std::string lookKey = "Water";
    Color shallow{0.22f, 0.86f, 0.96f, 1.0f};
    Color deep{0.04f, 0.52f, 0.90f, 1.0f};
    Color foam{0.92f, 0.99f, 1.0f, 1.0f};
    float waveHeight = 0.05f;  // world units; the alternative look swells 1.6 times higher
    float waveSpeed = 1.0f;

    // The look to draw now: the stored key's value (0 or 1) when a key is set, else `look`.
    int CurrentLook() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<WaterPlane>& f);

private:
    friend class SceneLists;
    ListSlot _listSlot;
};

}  // namespace engine
