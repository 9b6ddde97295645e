/*
 * Each physics step covers a fixed share of the remaining distance, so the camera moves fast when
 * far away and slows as it closes in. Battle mode takes precedence over following and needs no
 * look target.
 */
#include "game/World/CameraLook.h"

#include "engine/core/Transform.h"

namespace Kesto::World {

void CameraLook::Start() {
    BaseLookOffset = lookOffset;
}

void CameraLook::FixedUpdate() {
    engine::Transform* camera = cameraTransform.get();
    if (camera == nullptr) {
        return;
    }
    const engine::Vector3 p = camera->position();
    if (isBattle) {
        const engine::Vector3 t = battleTarget + BaseLookOffset;
        // From 10 units away this moves 0.5 and leaves 9.5; following at 0.15 would move 1.5.
        camera->SetPosition(p + (t - p) * BattleShare);
        return;
    }
    if (engine::Transform* target = lookTarget.get()) {
        // The current lookOffset counts here, so changing it at run time shifts the chase view but
        // not the battle view.
        const engine::Vector3 t = target->position() + lookOffset;
        camera->SetPosition(p + (t - p) * FollowShare);
        camera->SetEulerAngles(angle);
    }
}

void CameraLook::Fields(engine::Fields<CameraLook>& f) {
    f.Field("lookTarget", &CameraLook::lookTarget);
    f.Field("cameraTransform", &CameraLook::cameraTransform);
    f.Field("angle", &CameraLook::angle);
    f.Field("lookOffset", &CameraLook::lookOffset);
    f.Field("isBattle", &CameraLook::isBattle);
    f.Field("battleTarget", &CameraLook::battleTarget);
    f.Field("battleOffset", &CameraLook::battleOffset);
    f.Field("battleAngle", &CameraLook::battleAngle);
}

}  // namespace Kesto::World
