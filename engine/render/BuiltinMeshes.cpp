// The game's models, built from boxes, prisms and pyramids. Sizes are in world units: a raft tile
// is 2 wide with its deck top at y = 0.25 (the sea is y = 0, the tile's collider reaches 0.25); a
// soldier stands 1.1 tall with its origin at its feet, facing +z. Sub-mesh 0 of a model takes its
// owner's colour (the skin material); sub-mesh 1 holds the fixed details (faces, guns, metal) in
// vertex colours, drawn with a white material.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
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

// The part that turns: its origin is the pivot on top of the base, the barrel points at +z. The
// barrel stands out about half the head's length (its muzzle ring round the unit's muzzle point at
// z 0.5): longer, it read as a pole across the deck at phone size.
std::shared_ptr<Mesh> TurretHead() {
    MeshBuilder b("TurretHead");
    b.BeveledBox({-0.26f, 0.0f, -0.28f}, {0.26f, 0.32f, 0.22f}, 0.06f, White);
    b.SetSubMesh(1);
    b.Box({-0.07f, 0.10f, 0.18f}, {0.07f, 0.22f, 0.5f}, Gunmetal);
    b.Box({-0.09f, 0.08f, 0.45f}, {0.09f, 0.24f, 0.56f}, Dark);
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

// --- Buildings ---
// Each stands on a raft tile with its origin on the deck (y = 0 here is the deck top) and stays
// inside the tile's rails (|x|, |z| < 0.88). The game camera looks at them from behind and above
// (along +z, 50 degrees down), so the faces that tell them apart (doors, crosses, the magnet's U)
// face -z or up. Sub-mesh 0 takes the owner's colour, sub-mesh 1 holds the fixed details.

constexpr Color Canvas{0.96f, 0.95f, 0.90f, 1.0f};
constexpr Color CrossRed{0.86f, 0.12f, 0.12f, 1.0f};
constexpr Color Shade{0.22f, 0.18f, 0.16f, 1.0f};  // an opening into a dark inside
constexpr Color Glass{0.30f, 0.42f, 0.56f, 1.0f};
constexpr Color Plaster{0.93f, 0.87f, 0.72f, 1.0f};
constexpr Color Brick{0.62f, 0.32f, 0.24f, 1.0f};
constexpr Color Sandbag{0.80f, 0.70f, 0.50f, 1.0f};
constexpr Color SandbagDark{0.70f, 0.60f, 0.42f, 1.0f};
constexpr Color Concrete{0.56f, 0.57f, 0.56f, 1.0f};

// Places the following parts at `at`, turned `yawDegrees` about the vertical.
Matrix4 Placed(Vector3 at, float yawDegrees = 0.0f) {
    return glm::rotate(glm::translate(Matrix4(1.0f), at), yawDegrees * math::Deg2Rad, math::Up);
}

// A frame lying on a roof slope, for what is painted or laid on it: x `along` the ridge, y down
// the slope from `ridge` towards `eave`, z out of the roof; its origin is `share` of the way down.
Matrix4 OnSlope(Vector3 ridge, Vector3 eave, Vector3 along, float share) {
    const Vector3 down = math::Normalized(eave - ridge);
    Vector3 out = glm::cross(along, down);
    if (out.y < 0.0f) {
        out = -out;
    }
    return Matrix4(Vector4(along, 0.0f), Vector4(down, 0.0f), Vector4(out, 0.0f),
                   Vector4(ridge + (eave - ridge) * share, 1.0f));
}

// A convex block from its bottom ring c[0..3] and its top ring c[4..7], in the same order.
void Block(MeshBuilder& b, const std::array<Vector3, 8>& c, Color color) {
    Vector3 inside(0.0f);
    for (const Vector3& p : c) {
        inside += p * 0.125f;
    }
    b.Quad(c[0], c[1], c[2], c[3], color, inside);
    b.Quad(c[4], c[5], c[6], c[7], color, inside);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t j = (i + 1) % 4;
        b.Quad(c[i], c[j], c[j + 4], c[i + 4], color, inside);
    }
}

// A square beam `width` across from one point to another: legs, braces, rifles.
void Beam(MeshBuilder& b, Vector3 from, Vector3 to, float width, Color color) {
    const Vector3 along = math::Normalized(to - from);
    const Vector3 helper = std::abs(along.y) > 0.9f ? math::Right : math::Up;
    const Vector3 side = math::Normalized(glm::cross(helper, along)) * (width * 0.5f);
    const Vector3 up = math::Normalized(glm::cross(along, side)) * (width * 0.5f);
    Block(b,
          {from - side - up, from + side - up, from + side + up, from - side + up, to - side - up,
           to + side - up, to + side + up, to - side + up},
          color);
}

// A curved band in the x-y plane around `centre`, `depth` thick along z, from angle `from` to
// `to` (radians from +x towards +y): the magnet's horseshoe, the fan's guard.
void Arc(MeshBuilder& b, Vector3 centre, float inner, float outer, float from, float to, float depth,
         int segments, Color color) {
    const Vector3 front{0.0f, 0.0f, -depth * 0.5f};
    for (int i = 0; i < segments; ++i) {
        const float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0{std::cos(a0), std::sin(a0), 0.0f};
        const Vector3 d1{std::cos(a1), std::sin(a1), 0.0f};
        const Vector3 p0 = centre + d0 * inner, p1 = centre + d1 * inner;
        const Vector3 q0 = centre + d0 * outer, q1 = centre + d1 * outer;
        Block(
            b,
            {p0 + front, p1 + front, q1 + front, q0 + front, p0 - front, p1 - front, q1 - front, q0 - front},
            color);
    }
}

// A crate: a body in the owner's colour inside a frame of wooden edges `edge` thick, with a brace
// across the front and back.
void Crate(MeshBuilder& b, Vector3 lo, Vector3 hi, float edge = 0.06f) {
    const Vector3 inset(edge * 0.3f);
    b.SetSubMesh(0);
    b.Box(lo + inset, hi - inset, White);
    b.SetSubMesh(1);
    for (const float y : {lo.y, hi.y - edge}) {
        for (const float z : {lo.z, hi.z - edge}) {
            b.Box({lo.x, y, z}, {hi.x, y + edge, z + edge}, Timber);
        }
        for (const float x : {lo.x, hi.x - edge}) {
            b.Box({x, y, lo.z + edge}, {x + edge, y + edge, hi.z - edge}, Timber);
        }
    }
    for (const float x : {lo.x, hi.x - edge}) {
        for (const float z : {lo.z, hi.z - edge}) {
            b.Box({x, lo.y + edge, z}, {x + edge, hi.y - edge, z + edge}, Timber);
        }
    }
    for (const float z : {lo.z + edge * 0.25f, hi.z - edge * 0.25f}) {
        Beam(b, {lo.x + edge, lo.y + edge, z}, {hi.x - edge, hi.y - edge, z}, edge * 0.8f, DarkTimber);
    }
}

// The medicine tent: an A-frame of white canvas whose pointed end faces the camera, a red cross
// on each slope and a door with its flaps tied back in the owner's colour.
std::shared_ptr<Mesh> Tent() {
    constexpr float halfWidth = 0.74f, halfLength = 0.62f, ridge = 1.0f, eave = 0.06f;
    MeshBuilder b("Tent");
    b.SetSubMesh(0);
    b.Box({-0.8f, 0.0f, -0.76f}, {0.8f, eave, 0.76f}, White);  // ground sheet
    const Vector3 doorLeft{-0.25f, eave, -halfLength - 0.01f}, doorRight{0.25f, eave, -halfLength - 0.01f};
    const Vector3 doorTop{0.0f, 0.68f, -halfLength - 0.01f};
    const Vector3 outward{0.0f, 0.0f, -1.0f};
    b.FacingTriangle(doorLeft, doorTop, doorLeft + Vector3(-0.2f, 0.0f, -0.005f), White, outward);
    b.FacingTriangle(doorRight, doorTop, doorRight + Vector3(0.2f, 0.0f, -0.005f), White, outward);
    b.SetSubMesh(1);
    // The body, and a roof slab over each side that overhangs the ends.
    b.SetTransform(Placed({0.0f, eave, 0.0f}, 90.0f));
    b.Gable({-halfLength, 0.0f, -halfWidth + 0.04f}, {halfLength, 0.0f, halfWidth - 0.04f}, ridge - eave,
            Canvas);
    b.SetTransform(Matrix4(1.0f));
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 top{0.0f, ridge, 0.0f}, foot{side * halfWidth, eave, 0.0f};
        const Matrix4 slope = OnSlope(top, foot, math::Forward, 0.42f);
        const Vector3 thick = Vector3(slope[2]) * 0.035f;
        const Vector3 end{0.0f, 0.0f, halfLength + 0.06f};
        Block(b,
              {top - end, top + end, foot + end, foot - end, top - end + thick, top + end + thick,
               foot + end + thick, foot - end + thick},
              Canvas);
        // The cross lies on the slab, its arms along the slope and along the ridge.
        b.SetTransform(slope);
        b.Box({-0.1f, -0.3f, 0.035f}, {0.1f, 0.3f, 0.055f}, CrossRed);
        b.Box({-0.3f, -0.1f, 0.035f}, {0.3f, 0.1f, 0.055f}, CrossRed);
        b.SetTransform(Matrix4(1.0f));
    }
    b.FacingTriangle(doorLeft, doorRight, doorTop, Shade, outward);
    b.Box({-0.035f, ridge - 0.01f, -halfLength - 0.08f}, {0.035f, ridge + 0.06f, halfLength + 0.08f},
          DarkTimber);
    return b.Build();
}

// The weapon store: crates in the owner's colour stacked two high, cannonballs piled in front of
// them and an open box of shells.
std::shared_ptr<Mesh> Store() {
    MeshBuilder b("Store");
    Crate(b, {-0.74f, 0.0f, -0.2f}, {-0.08f, 0.62f, 0.5f});
    Crate(b, {0.06f, 0.0f, -0.02f}, {0.72f, 0.5f, 0.56f});
    b.SetTransform(Placed({-0.4f, 0.62f, 0.15f}, 12.0f));
    Crate(b, {-0.24f, 0.0f, -0.24f}, {0.24f, 0.42f, 0.24f});
    b.SetTransform(Matrix4(1.0f));
    b.SetSubMesh(1);
    // Three by two cannonballs, and two in the hollows on top.
    constexpr float ball = 0.1f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            b.Sphere({-0.58f + 0.2f * static_cast<float>(i), ball, -0.56f + 0.2f * static_cast<float>(j)},
                     ball, Gunmetal);
        }
    }
    for (int i = 0; i < 2; ++i) {
        b.Sphere({-0.48f + 0.2f * static_cast<float>(i), ball * (1.0f + std::sqrt(2.0f)), -0.46f}, ball,
                 Gunmetal);
    }
    b.Box({0.14f, 0.0f, -0.66f}, {0.7f, 0.16f, -0.22f}, DarkTimber);
    b.Box({0.18f, 0.15f, -0.62f}, {0.66f, 0.165f, -0.26f}, Shade);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const Vector3 base{0.24f + 0.12f * static_cast<float>(column), 0.1f,
                               -0.52f + 0.16f * static_cast<float>(row)};
            b.Cylinder(base, 0.045f, 0.16f, 6, Gold);
            b.Cylinder(base + Vector3(0.0f, 0.16f, 0.0f), 0.045f, 0.08f, 6, Gold, 0.0f);
        }
    }
    return b.Build();
}

// The barracks: a plastered hut with a door and windows towards the camera, a roof in the owner's
// colour with rank chevrons on it, and a chimney.
std::shared_ptr<Mesh> Barracks() {
    constexpr float wall = 0.72f, roof = 0.44f;
    MeshBuilder b("Barracks");
    b.SetSubMesh(0);
    b.Gable({-0.82f, wall, -0.6f}, {0.82f, wall, 0.6f}, roof, White);
    b.SetSubMesh(1);
    b.Box({-0.8f, 0.0f, -0.56f}, {0.8f, 0.07f, 0.56f}, DarkTimber);
    b.Box({-0.72f, 0.07f, -0.46f}, {0.72f, wall, 0.46f}, Plaster);
    for (const float x : {-0.72f, 0.64f}) {
        for (const float z : {-0.48f, 0.4f}) {
            b.Box({x, 0.07f, z}, {x + 0.08f, wall, z + 0.08f}, DarkTimber);
        }
    }
    b.Box({-0.15f, 0.07f, -0.49f}, {0.15f, 0.56f, -0.46f}, DarkTimber);  // door, and its step
    b.Box({-0.2f, 0.0f, -0.62f}, {0.2f, 0.09f, -0.49f}, Timber);
    for (const float z : {-0.47f, 0.44f}) {
        for (const float x : {-0.46f, 0.46f}) {
            b.Box({x - 0.14f, 0.32f, z - 0.02f}, {x + 0.14f, 0.58f, z + 0.03f}, White);
            b.Box({x - 0.1f, 0.36f, z - 0.03f}, {x + 0.1f, 0.54f, z + 0.04f}, Glass);
        }
    }
    b.Box({0.36f, 0.9f, 0.14f}, {0.54f, 1.4f, 0.32f}, Brick);
    b.Box({0.34f, 1.4f, 0.12f}, {0.56f, 1.46f, 0.34f}, Dark);
    b.Box({-0.86f, wall + roof - 0.03f, -0.05f}, {0.86f, wall + roof + 0.04f, 0.05f}, DarkTimber);
    // Two chevrons on the slope that faces the camera.
    b.SetTransform(OnSlope({0.0f, wall + roof, 0.0f}, {0.0f, wall, -0.6f}, math::Right, 0.55f));
    for (const float y : {-0.1f, 0.06f}) {
        for (const float side : {-1.0f, 1.0f}) {
            Beam(b, {0.0f, y, 0.005f}, {side * 0.2f, y + 0.14f, 0.005f}, 0.06f, Gold);
        }
    }
    b.SetTransform(Matrix4(1.0f));
    return b.Build();
}

// The magnet: a horseshoe in the owner's colour standing open end up on a plinth, facing the
// camera, with bare steel poles.
std::shared_ptr<Mesh> Magnet() {
    constexpr float inner = 0.22f, outer = 0.58f, depth = 0.36f, bend = 0.76f, arms = 1.18f, poles = 1.44f;
    MeshBuilder b("Magnet");
    b.SetSubMesh(0);
    Arc(b, {0.0f, bend, 0.0f}, inner, outer, math::Pi, 2.0f * math::Pi, depth, 8, White);
    constexpr float left[] = {-outer, inner};  // where each arm starts along x
    for (const float x : left) {
        b.Box({x, bend, -depth * 0.5f}, {x + outer - inner, arms, depth * 0.5f}, White);
    }
    b.SetSubMesh(1);
    for (const float x : left) {
        b.Box({x - 0.01f, arms, -depth * 0.5f - 0.01f},
              {x + outer - inner + 0.01f, poles, depth * 0.5f + 0.01f}, Steel);
    }
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.56f, 0.12f, 8, Gunmetal, 0.5f);
    b.BeveledBox({-0.34f, 0.12f, -0.24f}, {0.34f, 0.28f, 0.24f}, 0.05f, Steel);
    return b.Build();
}

// The pull zone of the magnet: a flat disc of radius 1 lying on the water, faint inside with a
// bright rim. Its material is translucent; the alpha of each band is in its vertex colour.
std::shared_ptr<Mesh> PullRing() {
    constexpr int segments = 48;
    constexpr struct {
        float from, to, alpha;
    } bands[] = {{0.0f, 0.75f, 0.07f}, {0.75f, 0.93f, 0.14f}, {0.965f, 1.0f, 0.55f}};
    MeshBuilder b("PullRing");
    for (const auto& band : bands) {
        const Color color{1.0f, 1.0f, 1.0f, band.alpha};
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * math::Pi * static_cast<float>(i) / segments;
            const float a1 = 2.0f * math::Pi * static_cast<float>(i + 1) / segments;
            const Vector3 d0{std::cos(a0), 0.0f, std::sin(a0)}, d1{std::cos(a1), 0.0f, std::sin(a1)};
            b.FacingTriangle(d0 * band.to, d1 * band.to, d1 * band.from, color, math::Up);
            if (band.from > 0.0f) {
                b.FacingTriangle(d0 * band.to, d1 * band.from, d0 * band.from, color, math::Up);
            }
        }
    }
    return b.Build();
}

// The fan's stand: a base plate in the owner's colour and a slim column whose bearing carries the
// rotor (a separate model, so that the game can turn it) with its pivot FanRotorPivot above the
// deck. The rotor's guard sweeps down to just above the plate, so nothing else stands near it.
constexpr float FanRotorPivot = 0.75f;

std::shared_ptr<Mesh> Fan() {
    MeshBuilder b("Fan");
    b.SetSubMesh(0);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.34f, 0.05f, 8, White, 0.3f);
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.05f, 0.0f}, 0.13f, 0.03f, 8, Gunmetal, 0.1f);
    b.Cylinder({0.0f, 0.08f, 0.0f}, 0.085f, FanRotorPivot - 0.22f, 6, Steel, 0.065f);
    b.Cylinder({0.0f, FanRotorPivot - 0.2f, 0.0f}, 0.12f, 0.06f, 8, Gunmetal);
    return b.Build();
}

// The fan's rotor, centred on its pivot: the blades and their guard face +z (where the fan
// points), the motor behind them and a tail fin at the back, so its heading reads from above.
std::shared_ptr<Mesh> FanRotor() {
    constexpr float blades = 0.14f, reach = 0.6f;
    MeshBuilder b("FanRotor");
    b.SetSubMesh(0);
    for (int i = 0; i < 4; ++i) {
        const Matrix4 spoke =
            glm::rotate(glm::translate(Matrix4(1.0f), {0.0f, 0.0f, blades}),
                        (45.0f + 90.0f * static_cast<float>(i)) * math::Deg2Rad, math::Forward);
        b.SetTransform(glm::rotate(spoke, 25.0f * math::Deg2Rad, math::Up));
        Block(b,
              {Vector3(-0.05f, 0.08f, -0.012f), Vector3(0.05f, 0.08f, -0.012f), Vector3(0.05f, 0.08f, 0.012f),
               Vector3(-0.05f, 0.08f, 0.012f), Vector3(-0.11f, reach, -0.012f),
               Vector3(0.13f, reach, -0.012f), Vector3(0.13f, reach, 0.012f), Vector3(-0.11f, reach, 0.012f)},
              White);
    }
    b.SetTransform(Matrix4(1.0f));
    constexpr float fin = 0.015f;
    Block(b,
          {Vector3(-fin, 0.0f, -0.26f), Vector3(-fin, 0.0f, -0.64f), Vector3(-fin, 0.34f, -0.66f),
           Vector3(-fin, 0.12f, -0.3f), Vector3(fin, 0.0f, -0.26f), Vector3(fin, 0.0f, -0.64f),
           Vector3(fin, 0.34f, -0.66f), Vector3(fin, 0.12f, -0.3f)},
          White);
    b.SetSubMesh(1);
    const Matrix4 alongZ = glm::rotate(Matrix4(1.0f), 0.5f * math::Pi, math::Right);  // +y becomes +z
    b.SetTransform(glm::translate(Matrix4(1.0f), {0.0f, 0.0f, -0.3f}) * alongZ);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.13f, 0.38f, 8, Gunmetal, 0.11f);
    b.SetTransform(glm::translate(Matrix4(1.0f), {0.0f, 0.0f, -0.3f}) * glm::inverse(alongZ));
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.13f, 0.1f, 8, Gunmetal, 0.06f);
    b.SetTransform(glm::translate(Matrix4(1.0f), {0.0f, 0.0f, blades - 0.04f}) * alongZ);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.08f, 0.18f, 8, Steel, 0.0f);
    b.SetTransform(Matrix4(1.0f));
    b.Cylinder({0.0f, -0.22f, 0.0f}, 0.06f, 0.12f, 6, Gunmetal);
    Arc(b, {0.0f, 0.0f, blades}, reach + 0.02f, reach + 0.07f, 0.0f, 2.0f * math::Pi, 0.05f, 20, Steel);
    for (int i = 0; i < 4; ++i) {
        const float angle = 0.5f * math::Pi * static_cast<float>(i);
        const Vector3 out{std::cos(angle), std::sin(angle), 0.0f};
        Beam(b, out * 0.1f + Vector3(0.0f, 0.0f, -0.06f),
             out * (reach + 0.045f) + Vector3(0.0f, 0.0f, blades), 0.025f, Steel);
    }
    return b.Build();
}

// The watchtower: four timber legs with cross braces up to a platform 1.77 above the deck, walled
// in the owner's colour. Its turret (a separate model, shown only in battle) sits on the gun ring
// in the middle, whose top is TowerTurretMount above the deck.
constexpr float TowerTurretMount = 2.05f;
constexpr float TowerPlatform = TowerTurretMount - 0.28f;

std::shared_ptr<Mesh> Tower() {
    constexpr float foot = 0.66f, head = 0.44f, wall = 0.3f;
    MeshBuilder b("Tower");
    b.SetSubMesh(0);
    for (int i = 0; i < 4; ++i) {
        b.SetTransform(Placed({0.0f, 0.0f, 0.0f}, 90.0f * static_cast<float>(i)));
        b.Box({-0.6f, TowerPlatform + 0.08f, -0.62f}, {0.6f, TowerPlatform + 0.08f + wall, -0.54f}, White);
    }
    b.SetTransform(Matrix4(1.0f));
    b.SetSubMesh(1);
    const auto leg = [&](float y, float sx, float sz) {
        const float r = math::Lerp(foot, head, y / TowerPlatform);
        return Vector3(sx * r, y, sz * r);
    };
    constexpr float levels[] = {0.08f, 0.95f, TowerPlatform - 0.05f};
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners[i];
        const auto& n = corners[(i + 1) % 4];
        Beam(b, leg(0.04f, c[0], c[1]), leg(TowerPlatform, c[0], c[1]), 0.12f, Timber);
        b.Box(leg(0.0f, c[0], c[1]) - Vector3(0.1f, 0.0f, 0.1f),
              leg(0.0f, c[0], c[1]) + Vector3(0.1f, 0.08f, 0.1f), DarkTimber);
        // Cross braces between the levels, and a tie at the middle one.
        for (int k = 0; k < 2; ++k) {
            Beam(b, leg(levels[k], c[0], c[1]), leg(levels[k + 1], n[0], n[1]), 0.05f, DarkTimber);
            Beam(b, leg(levels[k], n[0], n[1]), leg(levels[k + 1], c[0], c[1]), 0.05f, DarkTimber);
        }
        Beam(b, leg(levels[1], c[0], c[1]), leg(levels[1], n[0], n[1]), 0.07f, DarkTimber);
    }
    b.Box({-0.64f, TowerPlatform, -0.64f}, {0.64f, TowerPlatform + 0.08f, 0.64f}, DarkTimber);
    for (const auto& c : corners) {
        const Vector3 post{c[0] * 0.58f, TowerPlatform, c[1] * 0.58f};
        b.Box(post - Vector3(0.07f, 0.0f, 0.07f), post + Vector3(0.07f, wall + 0.16f, 0.07f), Timber);
    }
    b.Cylinder({0.0f, TowerPlatform + 0.08f, 0.0f}, 0.24f, TowerTurretMount - TowerPlatform - 0.08f, 8,
               Gunmetal, 0.2f);
    return b.Build();
}

// The tower's gun, pivot at its base on the gun ring: a housing in the owner's colour with two
// barrels along +z (their tips are the model's front, where the muzzle flash shows).
std::shared_ptr<Mesh> TowerTurret() {
    MeshBuilder b("TowerTurret");
    b.SetSubMesh(0);
    b.BeveledBox({-0.25f, 0.05f, -0.28f}, {0.25f, 0.32f, 0.2f}, 0.07f, White);
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.22f, 0.05f, 8, Steel);
    for (const float x : {-0.1f, 0.1f}) {
        b.Box({x - 0.035f, 0.14f, 0.15f}, {x + 0.035f, 0.21f, 0.78f}, Gunmetal);
        b.Box({x - 0.05f, 0.125f, 0.7f}, {x + 0.05f, 0.225f, 0.82f}, Dark);
    }
    b.Box({-0.08f, 0.32f, -0.18f}, {0.08f, 0.37f, -0.04f}, Gunmetal);  // hatch
    return b.Build();
}

// The turret post: an octagonal concrete plinth with a band in the owner's colour, loopholes in
// its sides, steps up the side towards the camera and sandbags round its top, where the post's
// turret unit stands, TurretPostTop above the deck. Ammunition boxes wait in two corners.
constexpr float TurretPostTop = 0.45f;

std::shared_ptr<Mesh> TurretPost() {
    constexpr int sides = 8;
    constexpr float band = 0.07f, ring = 0.6f;
    const float flat = std::cos(math::Pi / sides);  // from a corner's radius to its sides' distance
    MeshBuilder b("TurretPost");
    b.SetSubMesh(0);
    b.SetTransform(Placed({0.0f, 0.0f, 0.0f}, 180.0f / sides));
    b.Cylinder({0.0f, TurretPostTop - band, 0.0f}, 0.77f, band, sides, White);
    b.SetTransform(Matrix4(1.0f));
    Crate(b, {0.56f, 0.0f, -0.86f}, {0.86f, 0.22f, -0.56f}, 0.035f);
    Crate(b, {-0.86f, 0.0f, 0.56f}, {-0.56f, 0.22f, 0.86f}, 0.035f);
    b.SetSubMesh(1);
    b.SetTransform(Placed({0.0f, 0.0f, 0.0f}, 180.0f / sides));
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.84f, TurretPostTop - band, sides, Concrete, 0.75f);
    b.SetTransform(Matrix4(1.0f));
    for (const float yaw : {-90.0f, 0.0f, 90.0f}) {
        b.SetTransform(Placed({0.0f, 0.0f, 0.0f}, yaw));
        b.Box({-0.15f, 0.18f, 0.76f * flat - 0.02f}, {0.15f, 0.25f, 0.76f * flat + 0.02f}, Shade);
    }
    b.SetTransform(Matrix4(1.0f));
    for (int step = 0; step < 3; ++step) {
        const float k = static_cast<float>(step);
        b.Box({-0.16f, 0.0f, -0.88f + 0.07f * k}, {0.16f, TurretPostTop * (k + 1.0f) / 3.0f, -0.66f}, Timber);
    }
    const float side = 2.0f * ring * std::tan(math::Pi / sides);
    for (int i = 0; i < sides; ++i) {
        if (i == sides / 2) {
            continue;  // the way in, at the top of the steps
        }
        b.SetTransform(Placed({0.0f, 0.0f, 0.0f}, 360.0f * static_cast<float>(i) / sides) *
                       Placed({0.0f, TurretPostTop, ring}));
        for (const float x : {-side * 0.25f, side * 0.25f}) {
            b.BeveledBox({x - side * 0.27f, 0.0f, -0.085f}, {x + side * 0.27f, 0.12f, 0.085f}, 0.035f,
                         i % 2 == 0 ? Sandbag : SandbagDark);
        }
    }
    b.SetTransform(Matrix4(1.0f));
    return b.Build();
}

std::shared_ptr<Mesh> Flag() {
    MeshBuilder b("Flag");
    b.Box({0.04f, 0.98f, -0.02f}, {0.66f, 1.36f, 0.02f}, White);
    b.SetSubMesh(1);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.04f, 1.42f, 6, Steel);
    // A dark hem just behind the cloth: an outline that holds the flag apart from the sea and the
    // deck whatever the cloth's colour, and whatever colours the player can tell apart.
    b.Box({0.02f, 0.94f, -0.012f}, {0.71f, 1.4f, 0.035f}, Dark);
    return b.Build();
}

// The boss's standard: a mast twice the tower's height carrying a wide swallow-tailed war banner,
// dark cloth hemmed in the owner's colour with a gold crown on its face, and a gold crown on the
// mast's head. A shape no other island has, so the boss is told apart whatever its colour. The
// banner hangs across x and faces the camera (-z).
std::shared_ptr<Mesh> BossStandard() {
    constexpr float head = 3.0f;    // top of the mast
    constexpr float bar = 2.8f;     // the crossbar the banner hangs from
    constexpr float hem = 1.55f;    // the cloth's lower edge, where the tails start
    constexpr float half = 0.78f;   // half the banner's width
    constexpr float cloth = 0.03f;  // half its thickness
    constexpr Color Cloth{0.13f, 0.10f, 0.14f, 1.0f};
    MeshBuilder b("BossStandard");
    // The banner hangs in front of the mast, so the mast never crosses its face.
    const Matrix4 banner = Placed({0.0f, 0.0f, -0.12f});
    b.SetSubMesh(0);
    b.SetTransform(banner);
    b.Box({-half, bar - 0.18f, -cloth - 0.01f}, {half, bar - 0.02f, cloth + 0.01f}, White);
    for (const float sx : {-1.0f, 1.0f}) {
        b.Box({sx > 0 ? half - 0.1f : -half, 1.2f, -cloth - 0.01f},
              {sx > 0 ? half : -half + 0.1f, bar - 0.18f, cloth + 0.01f}, White);
    }
    b.SetSubMesh(1);
    b.SetTransform(Matrix4(1.0f));
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.22f, 0.18f, 8, Gunmetal);
    b.Cylinder({0.0f, 0.0f, 0.0f}, 0.07f, head, 8, DarkTimber);
    b.SetTransform(banner);
    Beam(b, {-half - 0.08f, bar, 0.0f}, {half + 0.08f, bar, 0.0f}, 0.08f, DarkTimber);
    for (const float sx : {-1.0f, 1.0f}) {
        const float x = sx * (half + 0.1f);
        b.Box({x - 0.06f, bar - 0.06f, -0.06f}, {x + 0.06f, bar + 0.06f, 0.06f}, Gold);
    }
    b.Box({-half, hem, -cloth}, {half, bar - 0.18f, cloth}, Cloth);
    // The two tails, each from the hem down to a point near the banner's edge.
    for (const float sx : {-1.0f, 1.0f}) {
        const auto at = [sx](float x, float y, float z) { return Vector3(sx * x, y, z); };
        Block(b,
              {at(half, hem, -cloth), at(0.06f, hem, -cloth), at(0.56f, 1.1f, -cloth), at(half, 1.2f, -cloth),
               at(half, hem, cloth), at(0.06f, hem, cloth), at(0.56f, 1.1f, cloth), at(half, 1.2f, cloth)},
              Cloth);
    }
    // The crown on the banner's face: a band and three points, a dark gem in the middle.
    constexpr float face = -cloth - 0.02f;
    b.Box({-0.3f, 1.85f, face}, {0.3f, 1.97f, -cloth}, Gold);
    for (const float x : {-0.26f, 0.0f, 0.26f}) {
        const float tip = x == 0.0f ? 2.34f : 2.24f;
        Block(b,
              {Vector3(x - 0.09f, 1.97f, face), Vector3(x + 0.09f, 1.97f, face),
               Vector3(x + 0.01f, tip, face), Vector3(x - 0.01f, tip, face),
               Vector3(x - 0.09f, 1.97f, -cloth), Vector3(x + 0.09f, 1.97f, -cloth),
               Vector3(x + 0.01f, tip, -cloth), Vector3(x - 0.01f, tip, -cloth)},
              Gold);
    }
    b.Box({-0.05f, 1.88f, face - 0.015f}, {0.05f, 1.95f, face}, Dark);
    // The crown on the mast's head: a band with five points.
    b.SetTransform(Matrix4(1.0f));
    b.Cylinder({0.0f, head, 0.0f}, 0.2f, 0.12f, 10, Gold);
    for (int i = 0; i < 5; ++i) {
        const float a = 2.0f * math::Pi * static_cast<float>(i) / 5.0f;
        const Vector3 p{0.16f * std::sin(a), head + 0.12f, 0.16f * std::cos(a)};
        b.Pyramid(p - Vector3(0.05f, 0.0f, 0.05f), p + Vector3(0.05f, 0.0f, 0.05f), 0.2f, Gold);
    }
    return b.Build();
}

// A marker buoy for the edge of the sea area: a red float with a white band, a short mast and a
// red top, about a soldier's height above the water so that a row of them reads as a line.
std::shared_ptr<Mesh> Buoy() {
    constexpr Color Red{0.92f, 0.2f, 0.16f, 1.0f};
    MeshBuilder b("Buoy");
    b.Cylinder({0.0f, -0.25f, 0.0f}, 0.34f, 0.3f, 10, Red);
    b.Cylinder({0.0f, 0.05f, 0.0f}, 0.3f, 0.14f, 10, White);
    b.Cylinder({0.0f, 0.19f, 0.0f}, 0.24f, 0.14f, 10, Red);
    b.Cylinder({0.0f, 0.33f, 0.0f}, 0.05f, 0.45f, 6, Steel);
    b.Sphere({0.0f, 0.82f, 0.0f}, 0.1f, Red);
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

// Particle shapes, flat in the xz plane and facing +y like "Quad", with colours that fade out
// towards their edges so that a puff or a ring has no hard outline.
// Rings of `rings` (radius, alpha) pairs from the centre out, joined by bands of triangles.
std::shared_ptr<Mesh> SoftDisc(const char* name, std::initializer_list<std::pair<float, float>> rings) {
    constexpr int Sides = 16;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    const Vector3 up{0.0f, 1.0f, 0.0f};
    int ring = 0;
    for (const auto& [r, alpha] : rings) {
        for (int i = 0; i < Sides; ++i) {
            const float a = 2.0f * math::Pi * static_cast<float>(i) / Sides;
            mesh->vertices.push_back(
                {Vector3(r * std::cos(a), 0.0f, r * std::sin(a)), up, Color{1.0f, 1.0f, 1.0f, alpha}});
        }
        if (ring > 0) {  // the innermost ring is tiny rather than a point, so no triangle is degenerate
            const auto base = static_cast<std::uint32_t>((ring - 1) * Sides);
            for (std::uint32_t i = 0; i < Sides; ++i) {
                const std::uint32_t j = (i + 1) % Sides;
                // Clockwise seen from above, as the camera's mirrored world wants.
                mesh->indices.insert(mesh->indices.end(), {base + i, base + Sides + j, base + Sides + i});
                mesh->indices.insert(mesh->indices.end(), {base + i, base + j, base + Sides + j});
            }
        }
        ++ring;
    }
    mesh->submeshes.push_back({0, static_cast<std::uint32_t>(mesh->indices.size())});
    const float outer = (rings.end() - 1)->first;
    mesh->bounds = MeshBounds{Vector3(-outer, 0.0f, -outer), Vector3(outer, 0.0f, outer)};
    return mesh;
}

const std::map<std::string_view, std::function<std::shared_ptr<Mesh>()>>& Factories() {
    static const std::map<std::string_view, std::function<std::shared_ptr<Mesh>()>> factories{
        {"Buoy", Buoy},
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
        {"FanRotor", FanRotor},
        {"PullRing", PullRing},
        {"Tower", Tower},
        {"TowerTurret", TowerTurret},
        {"TurretPost", TurretPost},
        {"Flag", Flag},
        {"BossStandard", BossStandard},
        {"Cube", UnitCube},
        {"Sphere", [] { return UnitSphere("Sphere"); }},
        {"Cylinder", UnitCylinder},
        {"Quad", UnitQuad},
        {"Flash", [] { return UnitSphere("Flash"); }},
        {"Tracer", TracerBeam},
        {"Puff",
         [] {
             return SoftDisc("Puff", {{0.02f, 1.0f}, {0.25f, 0.9f}, {0.5f, 0.0f}});
         }},
        {"Ring",
         [] {
             return SoftDisc("Ring", {{0.3f, 0.0f}, {0.42f, 1.0f}, {0.5f, 0.0f}});
         }},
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
