#include "engine/content/EngineComponents.h"

#include "engine/content/Content.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"

namespace engine {

// One line per engine component, grouped by module, e.g.
//     content.RegisterComponent<BoxCollider>("BoxCollider");
// The class needs a static Fields(engine::Fields<T>&) for templates to set its members.
void RegisterEngineComponents(Content& content) {
    // physics
    content.RegisterComponent<Rigidbody>("Rigidbody");
    content.RegisterComponent<BoxCollider>("BoxCollider");
    content.RegisterComponent<SphereCollider>("SphereCollider");
    content.RegisterComponent<CapsuleCollider>("CapsuleCollider");
    // presentation stand-ins
    content.RegisterComponent<Animator>("Animator");
    content.RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
