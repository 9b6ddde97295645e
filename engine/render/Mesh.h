#pragma once

// Meshes: triangle lists with flat normals and vertex colours, split into sub-meshes that map to
// a renderer's material slots. The game's models are built here in code (low-poly, faceted), and
// content names them: {"type": "MeshFilter", "mesh": "RaftTile"}.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct Vertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Color color;  // multiplies the material's colour: planks in slightly different woods, a red cross
};

// A range of the index list drawn with one material slot.
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct MeshBounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
};

// Immutable once built; shared between every filter that shows it.
class Mesh {
public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> submeshes;  // at least one
    MeshBounds bounds;

    // Unique for the process: backends key their GPU buffers by it, never by address.
    std::uint64_t id() const { return _id; }
    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    Mesh();

private:
    std::uint64_t _id;
};

// Builds a faceted mesh part by part. Each closed part is convex, so triangle winding is fixed up
// from the part's centre: the normal of every face points away from it.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    // Following triangles go into this sub-mesh (material slot); slots in between stay empty.
    void SetSubMesh(int index);
    // Following points are placed through this matrix (identity to start with).
    void SetTransform(const Matrix4& m) { _transform = m; }

    // A triangle facing away from `inside` (a point within the part).
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 inside);
    // A triangle facing along `normal` (for open, flat pieces).
    void FacingTriangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 normal);
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, Vector3 inside);

    // Closed parts.
    void Box(Vector3 min, Vector3 max, Color color);
    // A box whose top face is inset by `bevel` on every side: a plank or a rail with a sloped edge.
    void BeveledBox(Vector3 min, Vector3 max, float bevel, Color color);
    // An upright prism (cylinder) around `base` with `sides` faces.
    void Cylinder(Vector3 base, float radius, float height, int sides, Color color, float topRadius = -1.0f);
    // A pyramid over a rectangle (a roof or a tent), apex `height` above the base's centre.
    void Pyramid(Vector3 min, Vector3 max, float height, Color color);
    // A triangular prism roof along x: ridge `height` above the base rectangle.
    void Gable(Vector3 min, Vector3 max, float height, Color color);
    void Sphere(Vector3 center, float radius, Color color);

    std::shared_ptr<Mesh> Build();

private:
    Vector3 Place(Vector3 p) const { return Vector3(_transform * Vector4(p, 1.0f)); }

    std::string _name;
    std::vector<std::vector<Vertex>> _parts;  // triangle soup per sub-mesh
    int _subMesh = 0;
    Matrix4 _transform{1.0f};
};

// The built-in models, made on first request and shared for the whole run. Names: "RaftTile",
// "RaftBorder", "Soldier", "Turret", "TurretHead", "Barrel", "Chest", "Coin", "Barracks", "Tent",
// "Magnet", "PullRing", "Store", "Fan", "FanRotor", "Tower", "TowerTurret", "TurretPost", "Flag", "Buoy",
// "Cube", "Sphere", "Cylinder", "Quad", "Flash", "Tracer", and for particles "Puff" (a soft disc) and "Ring"
// (a soft band, for splashes). Null for an unknown name.
std::shared_ptr<const Mesh> GetBuiltinMesh(std::string_view name);
std::vector<std::string_view> BuiltinMeshNames();

}  // namespace engine
