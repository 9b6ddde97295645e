#pragma once

// What a scene object shows: a MeshFilter names the model, a MeshRenderer draws it with a list of
// shared materials (one per sub-mesh), and a BlobShadow lays a soft shadow on the surface below.
//
//     {"type": "MeshFilter", "mesh": "Soldier"},
//     {"type": "MeshRenderer", "materials": ["UnitSkin0", "UnitDetail"]},
//     {"type": "BlobShadow", "size": [0.6, 0.6]}

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneLists.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Animator;

// The model of an object: a built-in mesh by name (see GetBuiltinMesh) or one made in code.
class MeshFilter final : public Component {
public:
    // The mesh, resolved from its name on first use; null when there is none (nothing is drawn).
    const Mesh* mesh() const;
    std::shared_ptr<const Mesh> sharedMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    const std::string& meshName() const { return _meshName; }

    static void Fields(engine::Fields<MeshFilter>& f);

private:
    std::string _meshName;
    mutable std::shared_ptr<const Mesh> _mesh;
    mutable bool _resolved = false;
};

// Draws the MeshFilter of its object. Materials are shared, never copied: slot i draws sub-mesh
// i, and a change to a material shows on every renderer that holds it. A sub-mesh without its
// own slot uses the last slot; a renderer without materials draws with the content's "Default".
class MeshRenderer final : public Behaviour {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    const std::vector<Material*>& materials() const { return _materials; }
    void SetMaterials(std::vector<Material*> materials) { _materials = std::move(materials); }
    // Slot 0.
    Material* material() const { return _materials.empty() ? nullptr : _materials.front(); }
    void SetMaterial(Material* material);
    // The material that draws sub-mesh `index` (null: the default material).
    Material* MaterialForSubMesh(int index) const;

    // Multiplies the material colour for this renderer only (fades, hit flashes).
    Color tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<MeshRenderer>& f);

    // --- for the renderer: cached lookups that follow the hierarchy ---
    const Mesh* CachedMesh();
    Animator* CachedAnimator(std::uint64_t hierarchyStamp);
    const Matrix4& CachedWorldMatrix();

private:
    friend class SceneLists;
    std::vector<Material*> _materials;
    Color _tint;
    ListSlot _listSlot;
    Ref<MeshFilter> _filter;
    Ref<Animator> _animator;
    std::uint64_t _animatorStamp = ~std::uint64_t{0};
    std::uint64_t _matrixStamp = ~std::uint64_t{0};
    Matrix4 _world{1.0f};
};

enum class BlobShape { Round, Square };

}  // namespace engine

template <>
struct engine::EnumNames<engine::BlobShape> {
    static constexpr std::array<std::pair<engine::BlobShape, std::string_view>, 2> values{{
        {engine::BlobShape::Round, "Round"},
        {engine::BlobShape::Square, "Square"},
    }};
};

namespace engine {

// A soft patch drawn flat under an object: a shadow by default, or, in a light colour, foam
// around a floating tile. It lies `height` above the object's origin and slides away from the
// sun by `lift` (how far the object stands above the patch) so that raised things cast offset
// shadows.
class BlobShadow final : public Behaviour {
public:
    BlobShadow();
    ~BlobShadow() override;

    Vector2 size{1.0f, 1.0f};  // world units along the object's x and z
    BlobShape shape = BlobShape::Round;
    Color color{0.0f, 0.05f, 0.15f, 0.35f};  // alpha is the opacity at the centre
    float softness = 0.5f;                   // share of the half-size over which it fades out
    float ring = 0.0f;                       // above 0: only a band this wide along the edge (foam)
    float height = 0.02f;
    float lift = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<BlobShadow>& f);

private:
    friend class SceneLists;
    ListSlot _listSlot;
};

}  // namespace engine
