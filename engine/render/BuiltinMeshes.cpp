// The game's models, built from boxes, prisms and pyramids. Sizes are in world units: a raft tile
// is 2 wide with its deck top at y = 0.25 (the sea is y = 0, the tile's collider reaches 0.25); a
// soldier stands 1.1 tall with its origin at its feet, facing +z. Sub-mesh 0 of a model takes its
// owner's colour (the skin material); sub-mesh 1 holds the fixed details (faces, guns, metal) in
// vertex colours, drawn with a white material.
#include <functional>
#include <map>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color Skin{1.0f, 0.80f, 0.62f, 1.0f};
constexpr Color Gunmetal{0.22f, 0.24f, 0.28f, 1.0f};
constexpr Color Steel{0.62f, 0.66f, 0.72f, 1.0f};
constexpr Color Dark{0.10f, 0.10f, 0.12f, 1.0f};
constexpr Color Gold{1.0f, 0.78f, 0.18f, 1.0f};
constexpr Color Timber{0.62f, 0.40f, 0.22f, 1.0f};
constexpr Color DarkTimber{0.40f, 0.25f, 0.14f, 1.0f};

std::shared_ptr<Mesh> RaftTile() {
    MeshBuilder b("RaftTile");
    // Two logs under the deck, mostly under water, peek out at the planks' ends.
    const Color log{0.62f, 0.50f, 0.40f, 1.0f};
    b.Box({-0.97f, -0.3f, -0.72f}, {0.97f, 0.06f, -0.42f}, log);
    b.Box({-0.97f, -0.3f, 0.42f}, {0.97f, 0.06f, 0.72f}, log);
    // Five planks running along z, each a slightly different wood and height, deck top at 0.25.
    const float tones[5] = {1.0f, 0.88f, 1.05f, 0.93f, 0.99f};
    const float tops[5] = {0.25f, 0.235f, 0.26f, 0.245f, 0.25f};
    for (int i = 0; i < 5; ++i) {
        const float x = -0.72f + 0.36f * static_cast<float>(i);
        const float t = tones[i];
        b.BeveledBox({x - 0.165f, 0.06f, -0.9f}, {x + 0.165f, tops[i], 0.9f}, 0.03f,
                     {t, t * 0.97f, t * 0.93f, 1.0f});
    }
    return b.Build();
}

// A rail along z at x = 0, 2.2 long so that the rails of a tile meet at its corners. The tile's
// sides hold one each (rotated 90 degrees for the front and back sides).
std::shared_ptr<Mesh> RaftBorder() {
    MeshBuilder b("RaftBorder");
    b.BeveledBox({-0.12f, -0.2f, -1.1f}, {0.12f, 0.38f, 1.1f}, 0.05f, White);
    // Posts at the ends, a little taller.
    b.BeveledBox({-0.14f, -0.2f, -1.12f}, {0.14f, 0.46f, -0.86f}, 0.05f, {0.86f, 0.86f, 0.86f, 1.0f});
    b.BeveledBox({-0.14f, -0.2f, 0.86f}, {0.14f, 0.46f, 1.12f}, 0.05f, {0.86f, 0.86f, 0.86f, 1.0f});
    return b.Build();
}

std::shared_ptr<Mesh> Soldier() {
    MeshBuilder b("Soldier");
    // Uniform and helmet: the skin colour.
    b.BeveledBox({-0.17f, 0.40f, -0.11f}, {0.17f, 0.78f, 0.11f}, 0.03f, White);           // torso
    b.Box({-0.15f, 0.06f, -0.08f}, {-0.02f, 0.42f, 0.08f}, {0.82f, 0.82f, 0.82f, 1.0f});  // legs
    b.Box({0.02f, 0.06f, -0.08f}, {0.15f, 0.42f, 0.08f}, {0.82f, 0.82f, 0.82f, 1.0f});
    b.Box({-0.25f, 0.46f, -0.06f}, {-0.17f, 0.76f, 0.07f}, White);  // arms
    b.Box({0.17f, 0.50f, -0.04f}, {0.25f, 0.76f, 0.16f}, White);
    b.BeveledBox({-0.15f, 0.98f, -0.15f}, {0.15f, 1.10f, 0.15f}, 0.04f, White);  // helmet
    // Details.
    b.SetSubMesh(1);
    b.Box({-0.12f, 0.78f, -0.12f}, {0.12f, 1.0f, 0.12f}, Skin);   // head
    b.Box({-0.07f, 0.88f, 0.12f}, {-0.03f, 0.93f, 0.13f}, Dark);  // eyes
    b.Box({0.03f, 0.88f, 0.12f}, {0.07f, 0.93f, 0.13f}, Dark);
    b.Box({-0.16f, 0.0f, -0.09f}, {-0.01f, 0.08f, 0.12f}, Dark);  // boots
    b.Box({0.01f, 0.0f, -0.09f}, {0.16f, 0.08f, 0.12f}, Dark);
    b.Box({-0.18f, 0.40f, -0.12f}, {0.18f, 0.45f, 0.12f}, {0.30f, 0.22f, 0.14f, 1.0f});  // belt
    b.Box({0.15f, 0.56f, 0.02f}, {0.23f, 0.65f, 0.58f}, Gunmetal);                       // rifle
    b.Box({0.16f, 0.50f, 0.06f}, {0.22f, 0.57f, 0.16f}, Gunmetal);
    return b.Build();
}

std::shared_ptr<Mesh> Turret() {
    MeshBuilder b("Turret");
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.42f, 0.32f, 8, White, 0.36f);
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.32f, 0.0f}, 0.30f, 0.06f, 8, Steel);
    return b.Build();
}

// The part that turns: its origin is the pivot on top of the base, the barrel points at +z.
std::shared_ptr<Mesh> TurretHead() {
    MeshBuilder b("TurretHead");
    b.BeveledBox({-0.26f, 0.0f, -0.28f}, {0.26f, 0.32f, 0.22f}, 0.06f, White);
    b.SetSubMesh(1);
    b.Box({-0.07f, 0.10f, 0.18f}, {0.07f, 0.22f, 0.85f}, Gunmetal);
    b.Box({-0.09f, 0.08f, 0.78f}, {0.09f, 0.24f, 0.9f}, Dark);
    return b.Build();
}

std::shared_ptr<Mesh> Barrel() {
    MeshBuilder b("Barrel");
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.34f, 0.9f, 10, {0.92f, 0.18f, 0.12f, 1.0f});
    b.Cylinder({0.0f, 0.18f, 0.0f}, 0.355f, 0.07f, 10, Dark);
    b.Cylinder({0.0f, 0.66f, 0.0f}, 0.355f, 0.07f, 10, Dark);
    b.Cylinder({0.0f, 0.9f, 0.0f}, 0.22f, 0.03f, 10, {1.0f, 0.85f, 0.1f, 1.0f});
    return b.Build();
}

std::shared_ptr<Mesh> Chest() {
    MeshBuilder b("Chest");
    b.BeveledBox({-0.42f, 0.0f, -0.3f}, {0.42f, 0.42f, 0.3f}, 0.02f, Timber);
    b.BeveledBox({-0.44f, 0.42f, -0.32f}, {0.44f, 0.58f, 0.32f}, 0.06f, DarkTimber);
    b.Box({-0.32f, -0.01f, -0.31f}, {-0.24f, 0.59f, 0.31f}, Gold);
    b.Box({0.24f, -0.01f, -0.31f}, {0.32f, 0.59f, 0.31f}, Gold);
    b.Box({-0.07f, 0.30f, 0.30f}, {0.07f, 0.46f, 0.34f}, Gold);
    return b.Build();
}

std::shared_ptr<Mesh> Coin() {
    MeshBuilder b("Coin");
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.32f, 0.08f, 12, Gold);
    b.Cylinder({0.0f, 0.08f, 0.0f}, 0.2f, 0.02f, 12, {1.0f, 0.9f, 0.45f, 1.0f});
    return b.Build();
}

std::shared_ptr<Mesh> Barracks() {
    MeshBuilder b("Barracks");
    b.SetSubMesh(1);
    b.Box({-0.7f, 0.0f, -0.55f}, {0.7f, 0.75f, 0.55f}, {0.95f, 0.88f, 0.72f, 1.0f});
    b.Box({-0.17f, 0.0f, 0.55f}, {0.17f, 0.48f, 0.58f}, DarkTimber);
    b.Box({0.32f, 0.35f, 0.55f}, {0.54f, 0.55f, 0.57f}, {0.55f, 0.8f, 1.0f, 1.0f});
    b.SetSubMesh(0);
    b.Gable({-0.82f, 0.75f, -0.68f}, {0.82f, 0.75f, 0.68f}, 0.55f, White);  // roof in the ship's colour
    return b.Build();
}

std::shared_ptr<Mesh> Tent() {
    MeshBuilder b("Tent");
    b.SetSubMesh(1);
    b.Pyramid({-0.72f, 0.0f, -0.72f}, {0.72f, 0.0f, 0.72f}, 1.05f, {0.97f, 0.97f, 0.95f, 1.0f});
    b.Cylinder({0.0f, 1.0f, 0.0f}, 0.03f, 0.45f, 6, Steel);
    b.Box({0.03f, 1.22f, -0.01f}, {0.45f, 1.45f, 0.01f}, White);
    b.Box({0.19f, 1.25f, -0.02f}, {0.29f, 1.42f, 0.02f}, {0.9f, 0.1f, 0.1f, 1.0f});
    b.Box({0.14f, 1.29f, -0.02f}, {0.34f, 1.38f, 0.02f}, {0.9f, 0.1f, 0.1f, 1.0f});
    b.SetSubMesh(0);
    b.Box({-0.74f, 0.0f, -0.74f}, {0.74f, 0.06f, 0.74f}, White);
    return b.Build();
}

std::shared_ptr<Mesh> Magnet() {
    MeshBuilder b("Magnet");
    b.Box({-0.55f, 0.0f, -0.2f}, {0.55f, 0.3f, 0.2f}, {0.9f, 0.15f, 0.15f, 1.0f});
    b.Box({-0.55f, 0.3f, -0.2f}, {-0.25f, 0.95f, 0.2f}, {0.9f, 0.15f, 0.15f, 1.0f});
    b.Box({0.25f, 0.3f, -0.2f}, {0.55f, 0.95f, 0.2f}, {0.9f, 0.15f, 0.15f, 1.0f});
    b.Box({-0.56f, 0.95f, -0.21f}, {-0.24f, 1.15f, 0.21f}, Steel);
    b.Box({0.24f, 0.95f, -0.21f}, {0.56f, 1.15f, 0.21f}, Steel);
    return b.Build();
}

std::shared_ptr<Mesh> Store() {
    MeshBuilder b("Store");
    b.SetSubMesh(1);
    b.BeveledBox({-0.7f, 0.0f, -0.5f}, {0.7f, 0.6f, 0.5f}, 0.04f, {0.45f, 0.52f, 0.36f, 1.0f});
    b.Box({-0.5f, 0.6f, -0.05f}, {-0.42f, 1.1f, 0.05f}, DarkTimber);
    b.Box({0.42f, 0.6f, -0.05f}, {0.5f, 1.1f, 0.05f}, DarkTimber);
    b.Box({-0.38f, 0.7f, -0.04f}, {-0.3f, 1.05f, 0.2f}, Gunmetal);
    b.Box({-0.1f, 0.7f, -0.04f}, {-0.02f, 1.05f, 0.2f}, Gunmetal);
    b.Box({0.18f, 0.7f, -0.04f}, {0.26f, 1.05f, 0.2f}, Gunmetal);
    b.SetSubMesh(0);
    b.Box({-0.6f, 1.1f, -0.12f}, {0.6f, 1.18f, 0.12f}, White);
    return b.Build();
}

std::shared_ptr<Mesh> Fan() {
    MeshBuilder b("Fan");
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.25f, 0.12f, 8, Steel);
    b.Cylinder({0.0f, 0.12f, 0.0f}, 0.06f, 1.0f, 6, Steel);
    b.Box({-0.08f, 1.02f, -0.18f}, {0.08f, 1.18f, 0.05f}, Gunmetal);
    b.SetSubMesh(0);
    for (int i = 0; i < 3; ++i) {
        const float angle = 2.0f * math::Pi * static_cast<float>(i) / 3.0f;
        b.SetTransform(
            glm::rotate(glm::translate(Matrix4(1.0f), {0.0f, 1.1f, 0.07f}), angle, {0.0f, 0.0f, 1.0f}));
        b.Box({-0.07f, 0.05f, -0.02f}, {0.07f, 0.55f, 0.02f}, White);
    }
    return b.Build();
}

std::shared_ptr<Mesh> Flag() {
    MeshBuilder b("Flag");
    b.Box({0.04f, 1.0f, -0.02f}, {0.6f, 1.35f, 0.02f}, White);
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.04f, 1.4f, 6, Steel);
    return b.Build();
}

std::shared_ptr<Mesh> UnitCube() {
    MeshBuilder b("Cube");
    b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, White);
    return b.Build();
}

std::shared_ptr<Mesh> UnitSphere(const char* name) {
    MeshBuilder b(name);
    b.Sphere({0.0f, 0.0f, 0.0f}, 0.5f, White);
    return b.Build();
}

std::shared_ptr<Mesh> UnitCylinder() {
    MeshBuilder b("Cylinder");
    b.Cylinder({0.0f, -0.5f, 0.0f}, 0.5f, 1.0f, 12, White);
    return b.Build();
}

std::shared_ptr<Mesh> UnitQuad() {
    MeshBuilder b("Quad");
    const Vector3 up{0.0f, 1.0f, 0.0f};
    b.FacingTriangle({-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, White, up);
    b.FacingTriangle({-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}, White, up);
    return b.Build();
}

// A shot's tracer: a beam of square section 1 across, from z = 0 to z = 1, which the renderer
// stretches from the gun to the target.
std::shared_ptr<Mesh> TracerBeam() {
    MeshBuilder b("Tracer");
    b.Box({-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}, White);
    return b.Build();
}

const std::map<std::string_view, std::function<std::shared_ptr<Mesh>()>>& Factories() {
    static const std::map<std::string_view, std::function<std::shared_ptr<Mesh>()>> factories{
        {"RaftTile", RaftTile},
        {"RaftBorder", RaftBorder},
        {"Soldier", Soldier},
        {"Turret", Turret},
        {"TurretHead", TurretHead},
        {"Barrel", Barrel},
        {"Chest", Chest},
        {"Coin", Coin},
        {"Barracks", Barracks},
        {"Tent", Tent},
        {"Magnet", Magnet},
        {"Store", Store},
        {"Fan", Fan},
        {"Flag", Flag},
        {"Cube", UnitCube},
        {"Sphere", [] { return UnitSphere("Sphere"); }},
        {"Cylinder", UnitCylinder},
        {"Quad", UnitQuad},
        {"Flash", [] { return UnitSphere("Flash"); }},
        {"Tracer", TracerBeam},
    };
    return factories;
}

}  // namespace

std::shared_ptr<const Mesh> GetBuiltinMesh(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> built;
    const std::lock_guard lock(mutex);
    if (const auto it = built.find(name); it != built.end()) {
        return it->second;
    }
    const auto& factories = Factories();
    const auto factory = factories.find(name);
    if (factory == factories.end()) {
        return nullptr;
    }
    auto mesh = factory->second();
    built.emplace(std::string(name), mesh);
    return mesh;
}

std::vector<std::string_view> BuiltinMeshNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, factory] : Factories()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace engine
