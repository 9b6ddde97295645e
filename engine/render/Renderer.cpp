/*
 * Gathers the scene into one RenderFrame and hands it to the backend. BuildFrame sets the view,
 * light and water first, because the collecting steps read them, then fills batches of instances
 * that share mesh, sub-mesh and material, plus separate lists for muzzle flashes and blobs. The
 * batches live in a map that outlasts the frame, while _used lists those filled this time; they
 * are emptied, refilled and sorted on each build. Render draws waiting icons before it builds and
 * draws the scene's own frame.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"
#include "engine/render/BeforeDraw.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Icons.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Tracer.h"
#include "engine/render/detail/AnimationTracker.h"
#include "engine/ui/DrawList.h"

namespace engine {

namespace {

// The tip of a model: the mean of its foremost vertices (a rifle's muzzle, a barrel's end).
Vector3 FrontPoint(const Mesh& mesh) {
    // Two passes: the first finds the largest z, the second averages the vertices within 0.001 of
    // it. A flat barrel end thus gives a point on its face instead of one of its corners.
    float front = -1e30f;
    for (const Vertex& v : mesh.vertices) {
        front = std::max(front, v.position.z);
    }
    Vector3 sum(0.0f);
    int count = 0;
    for (const Vertex& v : mesh.vertices) {
        if (v.position.z > front - 1e-3f) {
            sum += v.position;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : Vector3(0.0f);
}

}  // namespace

// Triangles and instances are counted for the batches alone; water, blobs and flashes add one draw
// call apiece when there is something to draw. Ten copies of a 12-triangle box in one batch count
// as 1 batch, 10 instances and 120 triangles.
FrameStats CountFrame(const RenderFrame& frame) {
    FrameStats stats;
    stats.batches = static_cast<int>(frame.batches.size());
    for (const DrawBatch* batch : frame.batches) {
        stats.instances += static_cast<int>(batch->instances.size());
        const SubMesh& sub = batch->mesh->submeshes[static_cast<std::size_t>(batch->subMesh)];
        stats.triangles += batch->instances.size() * (sub.indexCount / 3);
    }
    stats.blobs = static_cast<int>(frame.blobs.size());
    stats.drawCalls = stats.batches + (frame.water.present ? 1 : 0) + (frame.blobs.empty() ? 0 : 1) +
                      (frame.flashes.empty() || frame.flashMesh == nullptr ? 0 : 1);
    if (frame.ui != nullptr && !frame.ui->quads.empty()) {
        // One call per run of quads with the same picture.
        const ui::Image2D* current = frame.ui->quads.front().image;
        // The first run is counted here and each change of picture below: pictures A, A, B, A make
        // three calls, because quads are drawn in order and the second A cannot join the first.
        ++stats.drawCalls;
        for (const ui::Quad& quad : frame.ui->quads) {
            if (quad.image != current) {
                current = quad.image;
                ++stats.drawCalls;
            }
        }
    }
    return stats;
}

// Mixes the fields one after another, so the same values in other places give another hash. The
// mesh goes in by id, since the address of a freed mesh can be used again.
std::size_t Renderer::BatchKeyHash::operator()(const BatchKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.mesh);
    h ^= std::hash<int>()(k.subMesh) + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

Renderer::Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : _engine(engine),
      _backend(std::move(backend)),
      _animation(std::make_unique<detail::AnimationTracker>()) {
    // Stands in when the content has no material named "Default".
    _fallbackMaterial.name = "Default";
    _tracerMaterial.name = "Tracer";
    // Tracers fade through their alpha, which needs blending, and full emission shows their colour
    // without light.
    _tracerMaterial.shader = ShaderKind::Transparent;
    _tracerMaterial.emission = 1.0f;
}

// Defined here, where AnimationTracker is a complete type, as the unique_ptr needs in order to
// delete it.
Renderer::~Renderer() = default;

void Renderer::Attach() {
    // The hook holds a bare `this`, so it must not be called after the renderer is gone; Detach
    // clears it.
    _engine.SetRenderHook([this] { Render(); });
}

void Renderer::Detach() {
    _engine.SetRenderHook({});
}

void Renderer::SetPixelSize(int width, int height) {
    // At least one pixel each way, because the aspect ratio divides by the height.
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

// The caller must add an instance before asking for the same batch again: a batch with no
// instances counts as not yet listed, so a second request would put it in _used twice. Batches are
// held by pointer, so the reference stays good while the map grows.
DrawBatch& Renderer::BatchFor(const Mesh& mesh, int subMesh, const Material* material) {
    auto& slot = _batchMap[BatchKey{mesh.id(), subMesh, material}];
    if (!slot) {
        slot = std::make_unique<DrawBatch>();
        slot->subMesh = subMesh;
        slot->material = material;
    }
    slot->mesh = &mesh;
    if (slot->instances.empty()) {
        _used.push_back(slot.get());
    }
    return *slot;
}

void Renderer::SetUpView(Camera* camera) {
    _frame.width = _width;
    _frame.height = _height;
    if (camera != nullptr) {
        camera->SetPixelSize(_width, _height);
        // Moving the world by minus the shake equals moving the camera by plus the shake. The
        // camera position below gets the same offset, so beams turned towards it match the view.
        _frame.view = camera->worldToCameraMatrix() * glm::translate(Matrix4(1.0f), -camera->shakeOffset);
        _frame.projection = camera->projectionMatrix();
        _frame.cameraPosition = camera->transform().position() + camera->shakeOffset;
        _frame.clearColor = camera->backgroundColor;
    } else {
        // No camera in the scene: look at the origin from where the game's camera usually is.
        const Vector3 eye{0.0f, 30.0f, -25.0f};
        _frame.view = glm::lookAt(eye, Vector3(0.0f), math::Up);
        // glm's lookAt is right-handed, so looking towards +z puts +x on the left; negating x in
        // view space mirrors the picture.
        _frame.view = glm::scale(Matrix4(1.0f), {-1.0f, 1.0f, 1.0f}) * _frame.view;  // +x to the right
        _frame.projection = glm::perspective(
            40.0f * math::Deg2Rad, static_cast<float>(_width) / static_cast<float>(_height), 0.3f, 600.0f);
        _frame.cameraPosition = eye;
        _frame.clearColor = Color{0.33f, 0.78f, 0.93f, 1.0f};
    }
    _frame.viewProjection = _frame.projection * _frame.view;
}

void Renderer::CollectRenderers() {
    Scene& scene = _engine.scene();
    const double gameTime = _engine.time().time;
    const std::uint64_t hierarchy = scene.hierarchyStamp();
    Material* fallback = _engine.content().GetNamed<Material>("Default");
    if (fallback == nullptr) {
        fallback = &_fallbackMaterial;
    }

    _muzzles.clear();

    for (MeshRenderer* renderer : scene.lists().Of<MeshRenderer>()) {
        const Mesh* mesh = renderer->CachedMesh();
        if (mesh == nullptr || mesh->vertices.empty()) {
            continue;
        }
        // A copy, since the pose below changes it and the renderer's cached matrix must stay
        // unposed.
        Matrix4 world = renderer->CachedWorldMatrix();
        if (Animator* animator = renderer->CachedAnimator(hierarchy)) {
            const detail::AnimationPose& pose = _animation->Evaluate(*animator, gameTime, _frameIndex);
            const Matrix4 pivot = animator->transform().localToWorldMatrix();
            // Read from the right: into the animator's space, apply the pose there, and back to
            // the world. Meshes under one animator therefore move together about its origin, not
            // each about its own.
            world = pivot * pose.offset * glm::inverse(pivot) * world;
            if (pose.flash) {
                // Walks the mesh's vertices, so it is done only while a shot is showing.
                const Vector3 tip = FrontPoint(*mesh);
                // A soldier has one or two guns: the list is as short as the shooting crowd.
                auto it = std::find_if(_muzzles.begin(), _muzzles.end(),
                                       [animator](const Muzzle& m) { return m.animator == animator; });
                if (it == _muzzles.end()) {
                    it = _muzzles.insert(_muzzles.end(), Muzzle{animator});
                }
                Muzzle& m = *it;
                // One flash per animator, at the mesh reaching furthest along its own z: with a
                // body tip at 0.2 and a rifle tip at 0.6, the rifle wins whichever comes first.
                // The extra 0.08 is added in mesh space, so it turns and scales with the model.
                if (tip.z > m.reach) {
                    m.reach = tip.z;
                    m.point = Vector3(world * Vector4(tip + Vector3(0.0f, 0.0f, 0.08f), 1.0f));
                    m.scale = pose.flashScale;
                    m.phase = pose.flashPhase;
                }
            }
        }
        const Color tint = renderer->tint();
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            // Slots left empty by the builder would otherwise make batches that draw nothing.
            if (mesh->submeshes[static_cast<std::size_t>(sub)].indexCount == 0) {
                continue;
            }
            Material* material = renderer->MaterialForSubMesh(sub);
            // The tint travels with the instance, so differently tinted copies still share a
            // batch.
            BatchFor(*mesh, sub, material != nullptr ? material : fallback)
                .instances.push_back({world, tint});
        }
    }

    _frame.flashes.clear();
    for (const Muzzle& m : _muzzles) {
        Matrix4 model = glm::translate(Matrix4(1.0f), m.point);
        // 23 radians per second of game time, about 3.7 turns, round a slanted axis; the flash
        // stands still when game time does.
        model = glm::rotate(model, static_cast<float>(gameTime) * 23.0f, {0.3f, 1.0f, 0.2f});
        Color color{1.0f, 0.86f, 0.35f, 0.95f};
        model = glm::scale(model, Vector3(m.scale));
        // The cosine factor below runs from 1.0 at phase 0 down to 0.4 at phase 0.5 and back, so
        // the glow never goes out between shots.
        if (MotionSettings::reduceMotion) {
            // No flicker at the muzzle: a dim glow that brightens a little with each shot.
            color.a *=
                ParticleSystem::CalmFlashBrightness * (0.7f + 0.3f * std::cos(2.0f * math::Pi * m.phase));
        }
        _frame.flashes.push_back({model, color});
    }
    // The plain pointer outlives this call because built-in meshes are kept for the whole run.
    _frame.flashMesh = _frame.flashes.empty() ? nullptr : GetBuiltinMesh("Flash").get();
}

void Renderer::CollectTracers() {
    const double gameTime = _engine.time().time;
    const Mesh* beam = nullptr;
    for (const Tracer* tracer : _engine.scene().lists().Of<Tracer>()) {
        const float fade = tracer->FadeAt(gameTime);
        // A negative fade means there is nothing to draw at this time. From 0 upwards it drives
        // three things at once: the tail's position, the width and the alpha, so at 0.5 the line
        // has half its opacity.
        if (fade < 0.0f) {
            continue;
        }
        // The tail runs after the head as the line fades, and the line narrows.
        const Vector3 head = tracer->to();
        const Vector3 tail = glm::mix(tracer->from(), head, Tracer::TailPull * fade);
        const Vector3 along = head - tail;
        const float length = glm::length(along);
        // Too short to have a direction; dividing by the length would give unusable axes.
        if (length < 1e-4f) {
            continue;
        }
        const Vector3 axis = along / length;
        // Turned about its axis so that one face looks at the camera: the same width from any side.
        Vector3 across = glm::cross(axis, _frame.cameraPosition - (head + tail) * 0.5f);
        // Looking straight along the line, the cross product vanishes, so a world axis takes the
        // camera's place. Up serves unless the line is nearly vertical, where that product would
        // vanish as well; then Right is used.
        if (glm::length(across) < 1e-4f) {
            across = glm::cross(axis, std::abs(axis.y) < 0.9f ? math::Up : math::Right);
        }
        across = glm::normalize(across);
        const float width = tracer->width * glm::mix(1.0f, Tracer::EndWidth, fade);
        Matrix4 model(1.0f);
        // The columns are where the mesh's axes go: x and y get the width, z the whole way from
        // tail to head, and the mesh's origin sits at the tail.
        model[0] = Vector4(across * width, 0.0f);
        model[1] = Vector4(glm::cross(axis, across) * width, 0.0f);
        model[2] = Vector4(along, 0.0f);
        model[3] = Vector4(tail, 1.0f);
        Color tint = tracer->color;
        tint.a *= 1.0f - fade;
        if (beam == nullptr) {
            beam = GetBuiltinMesh("Tracer").get();
        }
        BatchFor(*beam, 0, tracer->material != nullptr ? tracer->material : &_tracerMaterial)
            .instances.push_back({model, tint});
    }
}

// Built like tracers, but with a fixed width and no fade. Sharing the tracer mesh and material
// puts these lines in the same batch as tracers that have no material of their own.
void Renderer::CollectDebugLines() {
    const auto& lines = DebugDraw::Lines(_engine.time().time);
    if (lines.empty()) {
        return;
    }
    constexpr float Width = 0.05f;
    const Mesh* beam = GetBuiltinMesh("Tracer").get();
    for (const DebugDraw::DebugLine& line : lines) {
        const Vector3 along = line.to - line.from;
        const float length = glm::length(along);
        if (length < 1e-4f) {
            continue;
        }
        const Vector3 axis = along / length;
        Vector3 across = glm::cross(axis, _frame.cameraPosition - (line.from + line.to) * 0.5f);
        if (glm::length(across) < 1e-4f) {
            across = glm::cross(axis, std::abs(axis.y) < 0.9f ? math::Up : math::Right);
        }
        across = glm::normalize(across);
        Matrix4 model(1.0f);
        model[0] = Vector4(across * Width, 0.0f);
        model[1] = Vector4(glm::cross(axis, across) * Width, 0.0f);
        model[2] = Vector4(along, 0.0f);
        model[3] = Vector4(line.from, 1.0f);
        BatchFor(*beam, 0, &_tracerMaterial).instances.push_back({model, line.color});
    }
}

void Renderer::CollectBlobs() {
    _frame.blobs.clear();
    const Vector3 light = _frame.light.direction;
    // Sideways travel of the light per unit of drop: direction (0.6, -0.8, 0) gives (0.75, 0), so
    // a lift of 2 moves the patch 1.5 along x. A light that is nearly level or shines upwards
    // gives no shift, which keeps the division away from zero.
    const Vector2 shift = light.y < -0.05f ? Vector2(light.x, light.z) / -light.y : Vector2(0.0f);
    for (BlobShadow* blob : _engine.scene().lists().Of<BlobShadow>()) {
        const Transform& t = blob->transform();
        const Vector3 p = t.position();
        const Vector3 right = t.rotation() * math::Right;
        // Only the heading counts, as the patch stays flat however the object tilts. If its right
        // side points straight up or down, no heading is left and world x is used.
        Vector2 axis(right.x, right.z);
        const float len = glm::length(axis);
        axis = len > 1e-4f ? axis / len : Vector2(1.0f, 0.0f);
        const Vector3 scale = t.lossyScale();
        BlobInstance b;
        b.center = p + Vector3(shift.x * blob->lift, blob->height, shift.y * blob->lift);
        // A mirrored object has a negative scale, but a half-size must not be negative: size 0.6
        // at scale -2 gives 0.6.
        b.halfSize = blob->size * 0.5f * Vector2(std::abs(scale.x), std::abs(scale.z));
        b.axis = axis;
        b.color = blob->color;
        b.softness = std::clamp(blob->softness, 0.01f, 1.0f);
        b.ring = blob->ring;
        b.square = blob->shape == BlobShape::Square;
        _frame.blobs.push_back(b);
    }
}

void Renderer::CollectParticles() {
    // The camera's right and up in the world, for particles that turn to face it.
    const Matrix4& view = _frame.view;
    // glm indexes by column first, so these three values run along the first row of the view,
    // which is the camera's right axis in world space; the second row is its up.
    const Vector3 right = math::Normalized(Vector3(view[0][0], view[1][0], view[2][0]));
    const Vector3 up = math::Normalized(Vector3(view[0][1], view[1][1], view[2][1]));
    const Vector3 toward = glm::cross(right, up);
    for (ParticleSystem* system : _engine.scene().lists().Of<ParticleSystem>()) {
        // Skipped before BatchFor, so no batch is listed without instances.
        if (system->particles().empty() || system->material.empty()) {
            continue;
        }
        // Looked up by name until found, then kept on the system. A missing material hides the
        // particles and is tried again next frame, while a missing mesh is replaced by "Quad" for
        // good.
        if (system->renderMaterial == nullptr) {
            system->renderMaterial = _engine.content().GetNamed<Material>(system->material);
            if (system->renderMaterial == nullptr) {
                continue;
            }
        }
        if (!system->renderMesh) {
            system->renderMesh = GetBuiltinMesh(system->mesh);
            if (!system->renderMesh) {
                system->renderMesh = GetBuiltinMesh("Quad");
            }
        }
        const Mesh& mesh = *static_cast<const Mesh*>(system->renderMesh.get());
        DrawBatch& batch = BatchFor(mesh, 0, static_cast<const Material*>(system->renderMaterial));
        const bool local = system->space == ParticleSpace::Local;
        const Matrix4 frame = local ? system->transform().localToWorldMatrix() : Matrix4(1.0f);
        for (const Particle& p : system->particles()) {
            const float t = p.age / p.lifetime;
            const float size = p.size * system->SizeAt(t);
            Matrix4 model(1.0f);
            switch (system->look) {
                case ParticleLook::Billboard: {
                    const float c = std::cos(p.spin), s = std::sin(p.spin);
                    // Stands the mesh's x-z plane upright against the screen: without spin, x goes
                    // along the camera's right and z along its up. A quarter turn sends x to up
                    // and z to the left.
                    model[0] = Vector4((right * c + up * s) * size, 0.0f);
                    model[1] = Vector4(toward * size, 0.0f);
                    model[2] = Vector4((up * c - right * s) * size, 0.0f);
                    break;
                }
                case ParticleLook::Flat: {
                    // Turned about the world's up by its spin, written out: rings are the most
                    // numerous particles of a battle.
                    const float c = std::cos(p.spin) * size, s = std::sin(p.spin) * size;
                    model[0] = Vector4(c, 0.0f, -s, 0.0f);
                    model[1] = Vector4(0.0f, size, 0.0f, 0.0f);
                    model[2] = Vector4(s, 0.0f, c, 0.0f);
                    break;
                }
                case ParticleLook::Mesh:
                    model = glm::rotate(model, p.spin, p.axis);
                    // Scaling is applied to the mesh before the spin, so the stretch follows the
                    // piece as it tumbles.
                    model = glm::scale(model, Vector3(size, size * 0.3f, size * 2.2f));  // a plank
                    break;
                case ParticleLook::Model:
                    model = glm::rotate(model, p.spin, p.axis);
                    model = glm::scale(model, Vector3(size));
                    break;
            }
            model[3] = Vector4(p.position, 1.0f);
            // Local particles are placed relative to the system's object and so follow it; the
            // others already hold world positions.
            if (local) {
                model = frame * model;
            }
            batch.instances.push_back({model, system->ColorAt(t)});
        }
    }
}

// The returned frame is a member filled afresh by each call, and its batches are plain pointers
// into the map, so use it before building the next one.
const RenderFrame& Renderer::BuildFrame() {
    ++_frameIndex;
    Scene& scene = _engine.scene();
    // Presentation left for drawing is brought up to date first (see BeforeDraw).
    for (BeforeDraw* prepare : scene.lists().Of<BeforeDraw>()) {
        prepare->PrepareToDraw();
    }
    // Read after the preparation above, which may still move things. The tracers, debug lines and
    // particles collected later need this view.
    SetUpView(Camera::MainOf(scene));
    _frame.time = _engine.time().unscaledTime;

    // Starts from the defaults, so nothing stays behind from a light that has gone. Only the first
    // light in the list is used.
    _frame.light = LightData{};
    const auto& lights = scene.lists().Of<Light>();
    if (!lights.empty()) {
        const Light& light = *lights.front();
        _frame.light.direction = math::Normalized(light.transform().forward());
        _frame.light.color = light.color;
        _frame.light.intensity = light.intensity;
        _frame.light.ambientSky = light.ambientSky;
        _frame.light.ambientGround = light.ambientGround;
    } else {
        _frame.light.direction = math::Normalized(_frame.light.direction);
    }

    _frame.water = WaterData{};
    const auto& seas = scene.lists().Of<WaterPlane>();
    if (!seas.empty()) {
        const WaterPlane& sea = *seas.front();
        WaterData& w = _frame.water;
        w.present = true;
        w.center = sea.transform().position();
        w.size = sea.size;
        w.look = sea.CurrentLook();
        w.shallow = sea.shallow;
        w.deep = sea.deep;
        w.foam = sea.foam;
        w.waveHeight = sea.waveHeight;
        w.waveSpeed = sea.waveSpeed;
    }

    // Emptied through _used before that list is cleared; otherwise last frame's instances would be
    // drawn again. The vectors keep their memory for the next filling.
    for (DrawBatch* batch : _used) {
        batch->instances.clear();
    }
    _used.clear();
    CollectRenderers();
    CollectTracers();
    CollectDebugLines();
    CollectBlobs();
    CollectParticles();

    // Opaque batches first, transparent ones after; a fixed order within each so frames repeat.
    std::sort(_used.begin(), _used.end(), [](const DrawBatch* a, const DrawBatch* b) {
        const bool at = a->material->shader == ShaderKind::Transparent;
        const bool bt = b->material->shader == ShaderKind::Transparent;
        if (at != bt) {
            return bt;
        }
        if (a->mesh->id() != b->mesh->id()) {
            return a->mesh->id() < b->mesh->id();
        }
        if (a->subMesh != b->subMesh) {
            return a->subMesh < b->subMesh;
        }
        // Names, not addresses, decide last, because addresses can differ from run to run.
        return a->material->name < b->material->name;
    });
    _frame.batches.assign(_used.begin(), _used.end());
    _frame.ui = _uiHook ? _uiHook() : nullptr;
    // Counted after the interface is attached, since its quads add draw calls.
    _stats = CountFrame(_frame);
    // Goes by frames, not time: at 60 frames a second this is every 5 seconds.
    if (_frameIndex % 300 == 0) {
        _animation->Sweep();
    }
    return _frame;
}

void Renderer::Render() {
    // Icons asked for since the last frame are drawn first, each into its own picture.
    if (_backend->keepsPictures() && TemplateIcons::HasPending()) {
        TemplateIcons::DrawPending(*this, _engine);
    }
    // Built after the icons, which are handed this same renderer, so the frame drawn next holds
    // the scene.
    BuildFrame();
    _backend->Draw(_frame);
}

}  // namespace engine
