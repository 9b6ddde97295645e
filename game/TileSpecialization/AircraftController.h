#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace Kesto::TileSpecialization {

// A scenery aircraft, not a building: it waits `time` seconds after each departure, then flies at
// `speed` to a random point of the square of half side `Range` around its home (the `Target`
// marker's parent) and waits again. While `Fight` is set it stays where it is, faces `Enemy` and
// shows its bullets. The game never sets Fight or Enemy; a scene may.
//
//     {"type": "AircraftController", "Aircraft": "Plane", "Target": "Target", "anim": "Plane",
//      "Bullets": "Plane/Bullets", "time": 4, "Range": 6, "speed": 3}
class AircraftController : public engine::Behaviour {
public:
    static constexpr const char* RunFlag = "Run";

    engine::Ref<engine::Transform> Aircraft;
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> Bullets;
    float t = 0.0f;     // seconds since the last departure
    float time = 0.0f;  // seconds between departures
    float Range = 0.0f;
    float speed = 0.0f;  // units per second
    bool run = false;    // flying to Target
    engine::Vector3 Enemy{0.0f};

    bool Fight() const { return fight; }
    void SetFight(bool value) { fight = value; }

    void Update() override;

    static void Fields(engine::Fields<AircraftController>& f);

private:
    void SetRun(bool value) const;

    bool fight = false;
};

}  // namespace Kesto::TileSpecialization
