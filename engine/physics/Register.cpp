/*
 * Pairs each physics component type with the string that content names it by; the string need not
 * match the C++ class name.
 */
#include "engine/physics/Register.h"

#include "engine/content/Content.h"
#include "engine/physics/Physics.h"

namespace engine::physics {

void Register(Content& content) {
    content.RegisterComponent<Rigidbody>("Rigidbody");
    content.RegisterComponent<BoxCollider>("BoxCollider");
    content.RegisterComponent<SphereCollider>("SphereCollider");
    content.RegisterComponent<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine::physics
