/*
 * Turns solid shapes given by corners and sizes into flat-shaded triangle lists. The shape methods
 * work out corner points in their own space and pass them to Quad or Triangle, which pick the
 * outward side; FacingTriangle then applies the current transform, settles the winding and appends
 * to the current sub-mesh. Transform and sub-mesh stay in force until changed, so set them before
 * adding the shapes they are meant for. Build joins the sub-mesh lists into one Mesh and leaves
 * the builder's contents in place.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Atomic, so meshes made on different threads still get different ids. Counting starts at 1.
std::atomic<std::uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : _id(g_nextMeshId++) {}

MeshBuilder::MeshBuilder(std::string name) : _name(std::move(name)), _parts(1) {}

// A negative index counts as 0. On a fresh builder, which has one part, SetSubMesh(2) grows the
// list to three and leaves part 1 empty. Going back to a lower index adds to the triangles already
// there.
void MeshBuilder::SetSubMesh(int index) {
    _subMesh = std::max(0, index);
    if (static_cast<int>(_parts.size()) <= _subMesh) {
        _parts.resize(static_cast<std::size_t>(_subMesh) + 1);
    }
}

void MeshBuilder::FacingTriangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 normal) {
    a = Place(a);
    b = Place(b);
    c = Place(c);
    // With w = 0 the transform turns and scales the direction but does not shift it.
    normal = math::Normalized(Vector3(_transform * Vector4(normal, 0.0f)));
    Vector3 n = math::Normalized(glm::cross(b - a, c - a));
    // Tested on the placed points, because a mirroring transform reverses the winding; swapping b
    // and c turns the face back to the wanted side.
    if (glm::dot(n, normal) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    auto& part = _parts[static_cast<std::size_t>(_subMesh)];
    // Corners are not shared between triangles: all three carry the face's own normal, which keeps
    // edges hard.
    part.push_back({a, n, color});
    part.push_back({b, n, color});
    part.push_back({c, n, color});
}

// Compares the face normal with the line from `inside` to the triangle's centre, all before the
// transform, so `inside` must be in the same coordinates as the corners. The corners may come in
// either winding.
void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 inside) {
    const Vector3 outward = (a + b + c) / 3.0f - inside;
    const Vector3 n = glm::cross(b - a, c - a);
    FacingTriangle(a, b, c, color, glm::dot(n, outward) >= 0.0f ? n : -n);
}

// Split along a-c, so the corners must follow the outline in order, either way round; crossed
// corners would make the halves overlap.
void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color, Vector3 inside) {
    Triangle(a, b, c, color, inside);
    Triangle(a, c, d, color, inside);
}

void MeshBuilder::Box(Vector3 min, Vector3 max, Color color) {
    BeveledBox(min, max, 0.0f, color);
}

void MeshBuilder::BeveledBox(Vector3 lo, Vector3 hi, float bevel, Color color) {
    const Vector3 inside = (lo + hi) * 0.5f;
    // At most 45% of each horizontal side, so the top face never closes up: a 1 by 2 box with
    // bevel 0.6 gets min(0.6, 0.45, 0.9) = 0.45, leaving a top 0.1 wide.
    const float b = std::min({bevel, (hi.x - lo.x) * 0.45f, (hi.z - lo.z) * 0.45f});
    const float shoulder = hi.y - b;
    // Bottom ring, shoulder ring (where the bevel starts) and the inset top.
    const Vector3 b0{lo.x, lo.y, lo.z}, b1{hi.x, lo.y, lo.z}, b2{hi.x, lo.y, hi.z}, b3{lo.x, lo.y, hi.z};
    const Vector3 s0{lo.x, shoulder, lo.z}, s1{hi.x, shoulder, lo.z}, s2{hi.x, shoulder, hi.z},
        s3{lo.x, shoulder, hi.z};
    const Vector3 t0{lo.x + b, hi.y, lo.z + b}, t1{hi.x - b, hi.y, lo.z + b}, t2{hi.x - b, hi.y, hi.z - b},
        t3{lo.x + b, hi.y, hi.z - b};
    Quad(b0, b1, b2, b3, color, inside);
    Quad(b0, b1, s1, s0, color, inside);
    Quad(b1, b2, s2, s1, color, inside);
    Quad(b2, b3, s3, s2, color, inside);
    Quad(b3, b0, s0, s3, color, inside);
    // Without a bevel the shoulder and top rings coincide, and the slopes would have no area to
    // take a normal from.
    if (b > 0.0f) {
        Quad(s0, s1, t1, t0, color, inside);
        Quad(s1, s2, t2, t1, color, inside);
        Quad(s2, s3, t3, t2, color, inside);
        Quad(s3, s0, t0, t3, color, inside);
    }
    Quad(t0, t1, t2, t3, color, inside);
}

void MeshBuilder::Cylinder(Vector3 base, float radius, float height, int sides, Color color,
                           float topRadius) {
    if (topRadius < 0.0f) {
        topRadius = radius;
    }
    const Vector3 inside = base + Vector3(0.0f, height * 0.5f, 0.0f);
    const Vector3 top = base + Vector3(0.0f, height, 0.0f);
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * math::Pi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2.0f * math::Pi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vector3 d0{std::cos(a0), 0.0f, std::sin(a0)};
        const Vector3 d1{std::cos(a1), 0.0f, std::sin(a1)};
        const Vector3 p0 = base + d0 * radius, p1 = base + d1 * radius;
        const Vector3 q0 = top + d0 * topRadius, q1 = top + d1 * topRadius;
        // A top radius of 0 makes a cone: its top ring shrinks to one point, so each side is a
        // single triangle and there is no cap.
        if (topRadius > 0.0f) {
            Quad(p0, p1, q1, q0, color, inside);
            Triangle(top, q0, q1, color, inside);
        } else {
            Triangle(p0, p1, top, color, inside);
        }
        Triangle(base, p0, p1, color, inside);
    }
}

void MeshBuilder::Pyramid(Vector3 lo, Vector3 hi, float height, Color color) {
    const Vector3 c0{lo.x, lo.y, lo.z}, c1{hi.x, lo.y, lo.z}, c2{hi.x, lo.y, hi.z}, c3{lo.x, lo.y, hi.z};
    const Vector3 apex{(lo.x + hi.x) * 0.5f, lo.y + height, (lo.z + hi.z) * 0.5f};
    // A quarter of the way up lies well inside the solid; a point on the base would give the base
    // face no outward side.
    const Vector3 inside{apex.x, lo.y + height * 0.25f, apex.z};
    Quad(c0, c1, c2, c3, color, inside);
    Triangle(c0, c1, apex, color, inside);
    Triangle(c1, c2, apex, color, inside);
    Triangle(c2, c3, apex, color, inside);
    Triangle(c3, c0, apex, color, inside);
}

void MeshBuilder::Gable(Vector3 lo, Vector3 hi, float height, Color color) {
    const float midZ = (lo.z + hi.z) * 0.5f;
    const Vector3 c0{lo.x, lo.y, lo.z}, c1{hi.x, lo.y, lo.z}, c2{hi.x, lo.y, hi.z}, c3{lo.x, lo.y, hi.z};
    const Vector3 r0{lo.x, lo.y + height, midZ}, r1{hi.x, lo.y + height, midZ};
    const Vector3 inside{(lo.x + hi.x) * 0.5f, lo.y + height * 0.3f, midZ};
    Quad(c0, c1, c2, c3, color, inside);
    Quad(c0, c1, r1, r0, color, inside);
    Quad(c3, c2, r1, r0, color, inside);
    Triangle(c0, c3, r0, color, inside);
    Triangle(c1, c2, r1, color, inside);
}

void MeshBuilder::Sphere(Vector3 center, float radius, Color color) {
    constexpr int segments = 8;
    constexpr int rings = 5;
    const auto point = [&](int ring, int segment) {
        const float theta = math::Pi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2.0f * math::Pi * static_cast<float>(segment) / static_cast<float>(segments);
        return center + radius * Vector3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                         std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            // At the poles one edge of the cell shrinks to a point: a and b meet in the first
            // ring, c and d in the last. One triangle covers such a cell, 64 in all for the
            // sphere.
            if (r == 0) {
                Triangle(a, c, d, color, center);
            } else if (r == rings - 1) {
                Triangle(a, b, c, color, center);
            } else {
                Quad(a, b, c, d, color, center);
            }
        }
    }
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = _name;
    // Inverted limits, so the first vertex replaces both.
    Vector3 lo(1e30f), hi(-1e30f);
    for (const auto& part : _parts) {
        SubMesh sub;
        sub.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
        for (const Vertex& v : part) {
            mesh->indices.push_back(static_cast<std::uint32_t>(mesh->vertices.size()));
            mesh->vertices.push_back(v);
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // An empty part still gets its entry, with a count of 0, so sub-mesh numbers keep matching
        // material slots.
        sub.indexCount = static_cast<std::uint32_t>(mesh->indices.size()) - sub.firstIndex;
        mesh->submeshes.push_back(sub);
    }
    mesh->bounds = mesh->vertices.empty() ? MeshBounds{} : MeshBounds{lo, hi};
    return mesh;
}

}  // namespace engine
