/*
 * Runs an aircraft as a small state machine inside Update. While fight is set it only aims at
 * Enemy and shows Bullets. Otherwise t counts up to time, run switches on with a fresh random
 * place for Target, and the aircraft flies there until arrival switches run off.
 */
#include "game/TileSpecialization/AircraftController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Animator.h"

namespace Kesto::TileSpecialization {

namespace {

void Face(engine::Transform& aircraft, const engine::Vector3& point) {
    const engine::Vector3 towards = point - aircraft.position();
    // An aircraft on its target has no direction to face, so within a millionth of a unit it keeps
    // its last rotation.
    if (engine::math::SqrMagnitude(towards) > 1e-12f) {
        aircraft.SetRotation(engine::math::LookRotation(towards, engine::math::Up));
    }
}

}  // namespace

void AircraftController::Update() {
    if (!Aircraft) {
        return;
    }
    if (fight) {
        if (Bullets && !Bullets->activeSelf()) {
            Bullets->SetActive(true);
        }
        Face(*Aircraft, Enemy);
        // Returning here freezes t and run, so an interrupted flight resumes once fight ends.
        return;
    }
    if (Bullets && Bullets->activeSelf()) {
        Bullets->SetActive(false);
    }
    if (t < time) {
        // The time field hides the component's time(), hence the qualified call. t keeps counting
        // in flight: with time 4 and a flight of 1.5 seconds, the aircraft rests about 2.5 before
        // leaving again.
        t += engine::Component::time().deltaTime;
        if (!run) {
            return;
        }
    } else if (!run) {
        t = 0.0f;
        SetRun(true);
        if (Target) {
            engine::Random& random = engine().random();
            const float a = random.Range(-Range, Range);
            const float b = random.Range(-Range, Range);
            Target->SetLocalPosition(engine::math::Right * a + engine::math::Forward * b);
        }
        run = true;
    }
    if (!Target) {
        return;
    }
    // The goal is a local position applied to the aircraft's own, so both must share a parent for
    // the flight to end at the marker.
    const engine::Vector3 goal = Target->localPosition();
    Aircraft->SetLocalPosition(engine::math::MoveTowards(Aircraft->localPosition(), goal,
                                                         speed * engine::Component::time().deltaTime));
    Face(*Aircraft, Target->position());
    if (Aircraft->localPosition() == goal) {
        SetRun(false);
        run = false;
    }
}

void AircraftController::SetRun(bool value) const {
    if (anim) {
        anim->SetBool(RunFlag, value);
    }
}

void AircraftController::Fields(engine::Fields<AircraftController>& f) {
    f.Field("Aircraft", &AircraftController::Aircraft);
    f.Field("Target", &AircraftController::Target);
    f.Field("anim", &AircraftController::anim);
    f.Field("Bullets", &AircraftController::Bullets);
    f.Field("t", &AircraftController::t);
    f.Field("time", &AircraftController::time);
    f.Field("Range", &AircraftController::Range);
    f.Field("speed", &AircraftController::speed);
    f.Field("run", &AircraftController::run);
    f.Field("fight", &AircraftController::fight);
    f.Field("Enemy", &AircraftController::Enemy);
}

}  // namespace Kesto::TileSpecialization
