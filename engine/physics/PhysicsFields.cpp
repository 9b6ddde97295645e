// What templates may set on the physics components. Loading happens before the components join the
// world (creation callbacks wait until the tree is built), so the members are written directly.
#include "engine/physics/Physics.h"

namespace engine {

void Rigidbody::Fields(engine::Fields<Rigidbody>& f) {
    f.Field("mass", &Rigidbody::_mass);
    f.Field("drag", &Rigidbody::_drag);
    f.Field("isKinematic", &Rigidbody::_isKinematic);
    f.Field("constraints", &Rigidbody::_constraints);
}

void Collider::Fields(engine::Fields<Collider>& f) {
    f.Field("isTrigger", &Collider::_isTrigger);
    f.Field("center", &Collider::_center);
}

void BoxCollider::Fields(engine::Fields<BoxCollider>& f) {
    f.Base<Collider>();
    f.Field("size", &BoxCollider::_size);
}

void SphereCollider::Fields(engine::Fields<SphereCollider>& f) {
    f.Base<Collider>();
    f.Field("radius", &SphereCollider::_radius);
}

void CapsuleCollider::Fields(engine::Fields<CapsuleCollider>& f) {
    f.Base<Collider>();
    f.Field("radius", &CapsuleCollider::_radius);
    f.Field("height", &CapsuleCollider::_height);
    f.Field("direction", &CapsuleCollider::_direction);
}

}  // namespace engine
