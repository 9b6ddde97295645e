#pragma once

// A follow camera: each physics step it moves a camera part of the way towards a target plus an
// offset and turns it to a fixed angle; in battle mode it eases towards a battle point instead and
// keeps its rotation. The game's own view is the target-group rig; this serves scenes that want a
// plain chase camera.

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Transform;
}

namespace Kesto::World {

class CameraLook : public engine::Behaviour {
public:
    static constexpr float FollowShare = 0.15f;  // of the remaining way, per physics step
    static constexpr float BattleShare = 0.05f;

    // Set in the scene.
    engine::Ref<engine::Transform> lookTarget;
    engine::Ref<engine::Transform> cameraTransform;
    engine::Vector3 angle{0.0f};  // Euler degrees
    engine::Vector3 lookOffset{0.0f};
    bool isBattle = false;
    engine::Vector3 battleTarget{0.0f};
    engine::Vector3 battleOffset{0.0f};                       // authored, not read
    engine::Quaternion battleAngle = engine::math::Identity;  // authored, not read
    engine::Vector3 BaseLookOffset{0.0f};  // lookOffset as it was when the component started

    void Start() override;
    void FixedUpdate() override;

    static void Fields(engine::Fields<CameraLook>& f);
};

}  // namespace Kesto::World
