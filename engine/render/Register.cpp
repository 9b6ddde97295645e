#include "engine/render/Register.h"

#include "engine/content/Content.h"
#include "engine/render/Render.h"

namespace engine::render {

void Register(Content& content) {
    // "material": "RaftSkin0" in a template names an entry of content/materials.json.
    content.RegisterNamed<Material>("materials", "material");
    content.RegisterComponent<MeshFilter>("MeshFilter");
    content.RegisterComponent<MeshRenderer>("MeshRenderer");
    content.RegisterComponent<BlobShadow>("BlobShadow");
    content.RegisterComponent<Tracer>("Tracer");
    content.RegisterComponent<Camera>("Camera");
    content.RegisterComponent<CameraTargetGroup>("CameraTargetGroup");
    content.RegisterComponent<CameraRig>("CameraRig");
    content.RegisterComponent<Light>("Light");
    content.RegisterComponent<WaterPlane>("WaterPlane");
    // "icon:prefabs/rafts/tower" as an image's sprite: the template drawn from its model.
    TemplateIcons::RegisterSpriteSource();
}

}  // namespace engine::render
