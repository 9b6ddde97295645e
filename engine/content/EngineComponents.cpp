/*
 * Ties the names that content files use to the engine's C++ component classes, plus one asset
 * type, on the Content it is given. It runs straight through with no branches and keeps no state,
 * so all it does ends up in that Content. Each name is a literal of its own, separate from the
 * class name: renaming a class leaves existing templates valid, while editing a string changes
 * what they must say. Error messages that name a component type show the same strings.
 */
#include "engine/content/EngineComponents.h"

#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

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
    // rendering
    content.RegisterComponent<MeshFilter>("MeshFilter");
    content.RegisterComponent<MeshRenderer>("MeshRenderer");
    content.RegisterComponent<BlobShadow>("BlobShadow");
    content.RegisterComponent<Tracer>("Tracer");
    content.RegisterComponent<Camera>("Camera");
    content.RegisterComponent<CameraTargetGroup>("CameraTargetGroup");
    content.RegisterComponent<CameraRig>("CameraRig");
    content.RegisterComponent<Light>("Light");
    content.RegisterComponent<WaterPlane>("WaterPlane");
    // audio
    content.RegisterComponent<AudioSource>("AudioSource");
    // Goes through RegisterAsset because a clip is a data asset, which content refers to by path,
    // and not a component listed on an object.
    content.RegisterAsset<AudioClip>("AudioClip");
    // interface
    content.RegisterComponent<ui::RectTransform>("RectTransform");
    // The ui:: qualifier stays out of the registered string: a template says "Canvas", in the same
    // flat set of names as the modules above.
    content.RegisterComponent<ui::Canvas>("Canvas");
    content.RegisterComponent<ui::CanvasGroup>("CanvasGroup");
    content.RegisterComponent<ui::VerticalLayoutGroup>("VerticalLayoutGroup");
    content.RegisterComponent<ui::SafeArea>("SafeArea");
    content.RegisterComponent<ui::Image>("Image");
    content.RegisterComponent<ui::Text>("Text");
    content.RegisterComponent<ui::Button>("Button");
    content.RegisterComponent<ui::Toggle>("Toggle");
    content.RegisterComponent<ui::Slider>("Slider");
    content.RegisterComponent<ui::InputField>("InputField");
    content.RegisterComponent<ui::Joystick>("Joystick");
    content.RegisterComponent<ui::EventSystem>("EventSystem");
}

}  // namespace engine
