/*
 * Renders prefabs into square, transparent pictures for the interface, in two stages joined by one
 * process-wide map. A lookup by path enters the request in the map and gives null; a later pass,
 * run with a backend that keeps pictures, draws the waiting entries and settles each as drawn or
 * failed. Drawing builds the prefab briefly in the current scene, gathers its meshes into batches,
 * fits an orthographic view around them and reads the pixels back.
 */
#include "engine/render/Icons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphics.h"

namespace engine {

namespace {

// Both flags false means the picture is still waiting; one attempt sets exactly one of them.
struct Icon {
    std::unique_ptr<ui::Image2D> image = std::make_unique<ui::Image2D>();
    bool drawn = false;
    bool failed = false;
};

// Entries are not erased and map nodes do not move, so a picture pointer handed out stays valid as
// more are added. The transparent comparator lets a string_view be looked up without building a
// string.
std::map<std::string, Icon, std::less<>>& Icons() {
    static std::map<std::string, Icon, std::less<>> icons;
    return icons;
}

// The game's camera looks at the island from above and behind; the icon turns a little to the
// side as well, so that a building shows two of its faces.
const Vector3 ViewDirection = math::Normalized(Vector3(-0.55f, 1.15f, -1.0f));
constexpr float Margin = 0.06f;  // of the square, on each side

// Draws the template's meshes into `icon`'s picture. False when the template has nothing to draw.
bool Draw(Renderer& renderer, Engine& engine, const std::string& path, ui::Image2D& icon) {
    Content& content = engine.content();
    const PrefabRef prefab = content.GetPrefab(path);
    // Built under an inactive object, so that none of the template's behaviours wakes: the icon
    // is only its looks.
    GameObject& stage = engine.scene().CreateGameObject("IconStage");
    stage.SetActive(false);
    content.Instantiate(prefab, &stage.transform());

    // Batches may point at this local material, so it has to outlive the draw below.
    Material fallback;
    fallback.name = "Default";
    const Material* defaultMaterial = content.GetNamed<Material>("Default");
    if (defaultMaterial == nullptr) {
        defaultMaterial = &fallback;
    }
    // Held by pointer, so that growing or sorting the vector leaves the batches where they are.
    // Two renderers sharing mesh, submesh and material become two instances of one batch.
    std::vector<std::unique_ptr<DrawBatch>> batches;
    const auto batchFor = [&](const Mesh& mesh, int sub, const Material* material) -> DrawBatch& {
        for (auto& batch : batches) {
            if (batch->mesh == &mesh && batch->subMesh == sub && batch->material == material) {
                return *batch;
            }
        }
        batches.push_back(std::make_unique<DrawBatch>());
        batches.back()->mesh = &mesh;
        batches.back()->subMesh = sub;
        batches.back()->material = material;
        return *batches.back();
    };
    // Starts inside out, so the first corner replaces both bounds.
    Vector3 low(1e30f);
    Vector3 high(-1e30f);
    std::vector<Vector3> corners;
    for (MeshRenderer* meshRenderer : stage.GetComponentsInChildren<MeshRenderer>(true)) {
        const Mesh* mesh = meshRenderer->CachedMesh();
        if (mesh == nullptr || mesh->vertices.empty()) {
            continue;
        }
        const Matrix4 world = meshRenderer->transform().localToWorldMatrix();
        // World positions are kept because they are measured twice: first for the box that places
        // the camera, then in view space for the fit.
        for (const Vertex& v : mesh->vertices) {
            corners.push_back(Vector3(world * Vector4(v.position, 1.0f)));
        }
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            if (mesh->submeshes[static_cast<std::size_t>(sub)].indexCount == 0) {
                continue;
            }
            const Material* material = meshRenderer->MaterialForSubMesh(sub);
            batchFor(*mesh, sub, material != nullptr ? material : defaultMaterial)
                .instances.push_back({world, meshRenderer->tint()});
        }
    }
    // Comes before the empty check, so that the stage is removed whether or not there is anything
    // to draw.
    engine.scene().Destroy(stage);
    if (corners.empty()) {
        return false;
    }
    for (const Vector3& p : corners) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }

    RenderFrame frame;
    frame.width = TemplateIcons::Size;
    frame.height = TemplateIcons::Size;
    frame.transparentBackground = true;
    frame.clearColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector3 centre = (low + high) * 0.5f;
    // The full diagonal plus one exceeds the half diagonal, which puts the camera outside the box.
    // Under an orthographic projection this distance does not affect the picture's scale.
    const float reach = glm::length(high - low) + 1.0f;
    frame.cameraPosition = centre + ViewDirection * reach;
    // Mirrored in x as the game's camera is, so that +x is to the right of the picture.
    frame.view =
        glm::scale(Matrix4(1.0f), {-1.0f, 1.0f, 1.0f}) * glm::lookAt(frame.cameraPosition, centre, math::Up);
    Vector3 viewLow(1e30f);
    Vector3 viewHigh(-1e30f);
    for (const Vector3& p : corners) {
        const Vector3 v(frame.view * Vector4(p, 1.0f));
        viewLow = glm::min(viewLow, v);
        viewHigh = glm::max(viewHigh, v);
    }
    const Vector2 mid((viewLow.x + viewHigh.x) * 0.5f, (viewLow.y + viewHigh.y) * 0.5f);
    // The larger extent decides, which keeps the view square. An extent of 8.8 gives 4.4 / 0.88 =
    // 5, a view 10 wide with 0.6 free at each side.
    const float half =
        std::max(viewHigh.x - viewLow.x, viewHigh.y - viewLow.y) * 0.5f / (1.0f - 2.0f * Margin);
    // The view looks along -z, so the nearest corner has the highest z. Depths from -12 to -4 give
    // planes at 3 and 13, one unit clear at both ends.
    frame.projection = glm::ortho(mid.x - half, mid.x + half, mid.y - half, mid.y + half, -viewHigh.z - 1.0f,
                                  -viewLow.z + 1.0f);
    frame.viewProjection = frame.projection * frame.view;
    frame.light.direction = math::Normalized(frame.light.direction);
    // Opaque looks first, blended ones after, as the renderer orders its own frames.
    std::stable_sort(batches.begin(), batches.end(), [](const auto& a, const auto& b) {
        // False sorts before true, and the stable sort keeps the gathering order within each
        // group.
        return (a->material->shader == ShaderKind::Transparent) <
               (b->material->shader == ShaderKind::Transparent);
    });
    for (const auto& batch : batches) {
        frame.batches.push_back(batch.get());
    }

    renderer.backend().Draw(frame);
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    if (!renderer.backend().ReadPixels(width, height, rgba)) {
        return false;
    }
    // The edges come out blended with the clear colour (black, transparent); undo that, so that the
    // interface's blending does not draw them darker.
    for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
        const int alpha = rgba[p + 3];
        if (alpha > 0 && alpha < 255) {
            for (int c = 0; c < 3; ++c) {
                // A half-covered white edge read as 128 with alpha 128 returns to 255. The cap
                // catches a channel slightly above its alpha; alpha 0 is excluded above, as it
                // would divide by zero.
                rgba[p + c] = static_cast<std::uint8_t>(std::min(255, rgba[p + c] * 255 / alpha));
            }
        }
    }
    icon.width = width;
    icon.height = height;
    icon.rgba = std::move(rgba);
    ++icon.version;
    return true;
}

}  // namespace

// A miss enters the path as a request. A failed icon keeps giving null.
const ui::Image2D* TemplateIcons::Get(std::string_view prefabPath) {
    auto& icons = Icons();
    auto found = icons.find(prefabPath);
    if (found == icons.end()) {
        found = icons.emplace(std::string(prefabPath), Icon{}).first;
    }
    return found->second.drawn ? found->second.image.get() : nullptr;
}

// Failed icons do not count, so a bad path cannot keep this true.
bool TemplateIcons::HasPending() {
    for (const auto& [path, icon] : Icons()) {
        if (!icon.drawn && !icon.failed) {
            return true;
        }
    }
    return false;
}

// A backend without pictures leaves the requests waiting rather than failed.
void TemplateIcons::DrawPending(Renderer& renderer, Engine& engine) {
    if (!renderer.backend().keepsPictures()) {
        return;
    }
    for (auto& [path, icon] : Icons()) {
        if (icon.drawn || icon.failed) {
            continue;
        }
        // Caught per icon, so one bad prefab does not stop the rest; the throw skips the
        // assignment and `drawn` stays false.
        try {
            icon.drawn = Draw(renderer, engine, path, *icon.image);
            if (!icon.drawn) {
                Log::Error("Icon of '{}': the template has no mesh to draw", path);
            }
        } catch (const Error& error) {
            Log::Error("Icon of '{}': {}", path, error.what());
        }
        // Settles the entry, so that later passes skip it.
        icon.failed = !icon.drawn;
    }
}

void TemplateIcons::RegisterSpriteSource() {
    ui::RegisterSpriteSource("icon", [](Engine&, std::string_view rest) { return Get(rest); });
}

}  // namespace engine
