/*
 * Ties two component classes to the "type" strings that content names them by, so changing a
 * string breaks content still using it.
 */
#include "engine/presentation/Register.h"

#include "engine/content/Content.h"
#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"

namespace engine::presentation {

void Register(Content& content) {
    content.RegisterComponent<Animator>("Animator");
    content.RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace engine::presentation
