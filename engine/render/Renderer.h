#pragma once

// The renderer: each frame it walks the scene's enabled renderers, groups their instances by
// mesh, sub-mesh and material (so the number of draw calls follows the number of distinct
// looks, not the number of objects), adds the shots' tracers to those batches, the sea, the blob
// shadows, the muzzle flashes and the interface's draw list, and hands the finished frame to a
// backend. The OpenGL ES backend draws
// it (engine/render/gl); the null backend, used headless, only counts.
//
//     engine::Renderer renderer(engine, std::make_unique<engine::NullRenderBackend>());
//     renderer.Attach();                        // draws after LateUpdate, every frame
//     renderer.SetUiHook([&] { return &ui.drawList(); });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Engine;
class Camera;
class Animator;
namespace ui {
struct DrawList;
}
namespace detail {
class AnimationTracker;
}

// --- the frame handed to a backend ---

struct InstanceData {
    Matrix4 model{1.0f};
    Color tint;  // multiplies the material colour
};

// Every instance of one sub-mesh drawn with one material: one draw call.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    std::vector<InstanceData> instances;
};

struct BlobInstance {
    Vector3 center{0.0f};
    Vector2 halfSize{0.5f};
    Vector2 axis{1.0f, 0.0f};  // the blob's local x in the world's xz plane (its turn about y)
    Color color;
    float softness = 0.5f;
    float ring = 0.0f;
    bool square = false;
};

struct LightData {
    Vector3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels, unit length
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Color ambientSky{0.62f, 0.74f, 0.88f, 1.0f};
    Color ambientGround{0.38f, 0.42f, 0.46f, 1.0f};
};

struct WaterData {
    bool present = false;
    Vector3 center{0.0f};
    Vector2 size{400.0f};
    int look = 0;
    Color shallow, deep, foam;
    float waveHeight = 0.05f;
    float waveSpeed = 1.0f;
};

struct RenderFrame {
    int width = 1080;
    int height = 1920;
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Matrix4 viewProjection{1.0f};
    Vector3 cameraPosition{0.0f};
    Color clearColor;
    LightData light;
    WaterData water;
    std::vector<const DrawBatch*> batches;  // opaque first, then transparent; each non-empty
    std::vector<BlobInstance> blobs;
    std::vector<InstanceData> flashes;  // muzzle flashes, drawn unlit and blended
    const Mesh* flashMesh = nullptr;
    const ui::DrawList* ui = nullptr;
    double time = 0.0;                   // unscaled seconds, drives the sea
    bool transparentBackground = false;  // clear to the clear colour's alpha (icons), not opaque
};

struct FrameStats {
    int drawCalls = 0;  // what the frame costs a backend: batches + sea + shadows + flashes + interface runs
    int batches = 0;
    int instances = 0;
    std::size_t triangles = 0;
    int blobs = 0;
};

// Counts the draw calls a frame needs; every backend issues exactly these.
FrameStats CountFrame(const RenderFrame& frame);

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view name() const = 0;
    virtual void Draw(const RenderFrame& frame) = 0;
    // The last drawn picture, RGBA8, rows top to bottom. False when the backend keeps none.
    virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) { return false; }
    // Whether Draw leaves a picture that ReadPixels returns (what drawing icons needs).
    virtual bool keepsPictures() const { return false; }
};

// Headless: draws nothing and keeps no picture.
class NullRenderBackend final : public RenderBackend {
public:
    std::string_view name() const override { return "null"; }
    void Draw(const RenderFrame& frame) override { ++_frames; }
    int frames() const { return _frames; }

private:
    int _frames = 0;
};

class Renderer {
public:
    using UiHook = std::function<const ui::DrawList*()>;

    Renderer(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Installs Render() as the engine's render hook (after LateUpdate each frame).
    void Attach();
    void Detach();

    void SetUiHook(UiHook hook) { _uiHook = std::move(hook); }
    // The picture's size; the main camera takes it on each frame.
    void SetPixelSize(int width, int height);
    int pixelWidth() const { return _width; }
    int pixelHeight() const { return _height; }

    // Builds the frame for the scene's main camera and draws it with the backend.
    void Render();
    // Only builds the frame (what Render hands to the backend).
    const RenderFrame& BuildFrame();

    const RenderFrame& frame() const { return _frame; }
    const FrameStats& stats() const { return _stats; }
    RenderBackend& backend() { return *_backend; }

private:
    struct BatchKey {
        std::uint64_t mesh;
        int subMesh;
        const Material* material;
        friend bool operator==(const BatchKey&, const BatchKey&) = default;
    };
    struct BatchKeyHash {
        std::size_t operator()(const BatchKey& k) const;
    };

    // A shooting soldier's muzzle flash this frame: at the tip of its gun that reaches furthest.
    struct Muzzle {
        const Animator* animator = nullptr;
        float reach = -1e30f;
        Vector3 point{0.0f};
        float scale = 0.0f;
        float phase = 0.0f;
    };

    DrawBatch& BatchFor(const Mesh& mesh, int subMesh, const Material* material);
    void SetUpView(Camera* camera);
    void CollectRenderers();
    void CollectTracers();
    // The developer lines of DebugDraw still showing, as thin beams in their own colours.
    void CollectDebugLines();
    void CollectBlobs();
    void CollectParticles();

    Engine& _engine;
    std::unique_ptr<RenderBackend> _backend;
    std::unique_ptr<detail::AnimationTracker> _animation;
    UiHook _uiHook;
    int _width = 1080;
    int _height = 1920;
    std::unordered_map<BatchKey, std::unique_ptr<DrawBatch>, BatchKeyHash> _batchMap;
    std::vector<DrawBatch*> _used;  // batches that got instances this frame
    std::vector<Muzzle> _muzzles;   // in the order their soldiers are drawn, so flashes blend alike every run
    Material _fallbackMaterial;
    Material _tracerMaterial;  // the glow of tracers that name no material
    RenderFrame _frame;
    FrameStats _stats;
    std::int64_t _frameIndex = 0;
};

}  // namespace engine
