/*
 * Connects scene objects to what is drawn for them. Enabling a MeshRenderer or BlobShadow adds it
 * to its scene's list, and disabling or destroying it takes it out; the frame builder walks those
 * lists. MeshFilter turns a name into a mesh once, and MeshRenderer remembers its filter, animator
 * and world matrix between frames, comparing stamps to see when the last two need fetching again.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Animator.h"

namespace engine {

// --- MeshFilter ---

const Mesh* MeshFilter::mesh() const {
    return sharedMesh().get();
}

std::shared_ptr<const Mesh> MeshFilter::sharedMesh() const {
    if (!_resolved) {
        // Set before the lookup, so an unknown name is logged once and not searched for again each
        // frame.
        _resolved = true;
        if (!_mesh && !_meshName.empty()) {
            _mesh = GetBuiltinMesh(_meshName);
            if (!_mesh) {
                Log::Error("MeshFilter on '{}': no mesh named '{}'", gameObject().name(), _meshName);
            }
        }
    }
    return _mesh;
}

// Counts as resolved even for null, so clearing the mesh does not bring back the named one.
void MeshFilter::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    _meshName = _mesh ? _mesh->name : std::string();
    _resolved = true;
}

void MeshFilter::Fields(engine::Fields<MeshFilter>& f) {
    f.Field("mesh", &MeshFilter::_meshName);
}

// --- MeshRenderer ---

MeshRenderer::MeshRenderer() = default;

MeshRenderer::~MeshRenderer() {
    SceneLists::Remove(*this);
}

void MeshRenderer::SetMaterial(Material* material) {
    if (_materials.empty()) {
        _materials.push_back(material);
    } else {
        _materials.front() = material;
    }
}

Material* MeshRenderer::MaterialForSubMesh(int index) const {
    if (_materials.empty()) {
        return nullptr;
    }
    // With two slots, index 5 gives slot 1 and index -3 gives slot 0. The empty case has to return
    // earlier, since size() - 1 would wrap round.
    const auto slot = std::min(static_cast<std::size_t>(std::max(index, 0)), _materials.size() - 1);
    return _materials[slot];
}

void MeshRenderer::OnEnable() {
    scene().lists().Add(*this);
}

void MeshRenderer::OnDisable() {
    SceneLists::Remove(*this);
}

const Mesh* MeshRenderer::CachedMesh() {
    if (!_filter) {
        _filter = GetComponent<MeshFilter>();
        if (!_filter) {
            return nullptr;
        }
    }
    return _filter->mesh();
}

// A missing animator is remembered too: the parents are searched again only when the stamp differs
// from the last one passed in.
Animator* MeshRenderer::CachedAnimator(std::uint64_t hierarchyStamp) {
    if (_animatorStamp != hierarchyStamp) {
        _animatorStamp = hierarchyStamp;
        _animator = GetComponentInParent<Animator>();
    }
    return _animator.get();
}

// The reference is to a member that a later call may overwrite; copy it before changing it.
const Matrix4& MeshRenderer::CachedWorldMatrix() {
    const std::uint64_t stamp = transform().changeStamp();
    if (stamp != _matrixStamp) {
        _matrixStamp = stamp;
        _world = transform().localToWorldMatrix();
    }
    return _world;
}

void MeshRenderer::Fields(engine::Fields<MeshRenderer>& f) {
    f.Field("materials", &MeshRenderer::_materials);
    f.Field("tint", &MeshRenderer::_tint);
}

// --- BlobShadow ---

BlobShadow::BlobShadow() = default;

BlobShadow::~BlobShadow() {
    SceneLists::Remove(*this);
}

void BlobShadow::OnEnable() {
    scene().lists().Add(*this);
}

void BlobShadow::OnDisable() {
    SceneLists::Remove(*this);
}

void BlobShadow::Fields(engine::Fields<BlobShadow>& f) {
    f.Field("size", &BlobShadow::size);
    f.Field("shape", &BlobShadow::shape);
    f.Field("color", &BlobShadow::color);
    f.Field("softness", &BlobShadow::softness);
    f.Field("ring", &BlobShadow::ring);
    f.Field("height", &BlobShadow::height);
    f.Field("lift", &BlobShadow::lift);
}

}  // namespace engine
