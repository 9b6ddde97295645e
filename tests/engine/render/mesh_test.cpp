// The built-in models and the visual templates that show them: what the backend, the skins and
// the raft tiles rely on.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtx/norm.hpp>

#include "engine/render/Mesh.h"
#include "tests/engine/render/RenderTest.h"

namespace engine::testing {
namespace {

// The backend culls faces by their winding, so a triangle wound against its normal is invisible
// from the side it should show; an index past the vertices or a sub-mesh range that does not tile
// the index list draws garbage.
TEST(BuiltinMeshTest, EveryModelIsATriangleListWoundAlongItsNormals) {
    for (const std::string_view name : BuiltinMeshNames()) {
        SCOPED_TRACE(name);
        const auto mesh = GetBuiltinMesh(name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->name, name);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        std::uint32_t next = 0;
        for (const SubMesh& sub : mesh->submeshes) {
            EXPECT_EQ(sub.firstIndex, next);
            EXPECT_EQ(sub.indexCount % 3, 0u);
            next = sub.firstIndex + sub.indexCount;
        }
        EXPECT_EQ(next, mesh->indices.size());
        ASSERT_TRUE(std::all_of(mesh->indices.begin(), mesh->indices.end(),
                                [&](std::uint32_t i) { return i < mesh->vertices.size(); }));
        int badNormals = 0, againstNormal = 0, outsideBounds = 0;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vertex& a = mesh->vertices[mesh->indices[i]];
            const Vertex& b = mesh->vertices[mesh->indices[i + 1]];
            const Vertex& c = mesh->vertices[mesh->indices[i + 2]];
            const Vector3 winding = glm::cross(b.position - a.position, c.position - a.position);
            for (const Vertex* v : {&a, &b, &c}) {
                badNormals += std::abs(glm::length(v->normal) - 1.0f) > 1e-3f ? 1 : 0;
                againstNormal += glm::dot(winding, v->normal) <= 0.0f ? 1 : 0;
                const bool inside = glm::all(glm::greaterThanEqual(v->position, mesh->bounds.min - 1e-5f)) &&
                                    glm::all(glm::lessThanEqual(v->position, mesh->bounds.max + 1e-5f));
                outsideBounds += inside ? 0 : 1;
            }
        }
        EXPECT_EQ(badNormals, 0) << "vertices without a unit normal (a degenerate triangle?)";
        EXPECT_EQ(againstNormal, 0) << "vertices of triangles wound against their normal";
        EXPECT_EQ(outsideBounds, 0) << "vertices outside the mesh's bounds";
    }
}

using VisualTest = RenderTest;

// Every sub-mesh of a template's model needs a material of its own (a missing one draws with the
// fallback), and a material past the last sub-mesh is a skin slot that recolours nothing.
TEST_F(VisualTest, EveryVisualTemplateGivesEachSubMeshOfItsModelAMaterial) {
    const auto folder = std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content/prefabs/visuals";
    int renderers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = "prefabs/visuals/" + entry.path().stem().string();
        SCOPED_TRACE(path);
        GameObject& root = engine.content().Instantiate(engine.content().GetPrefab(path));
        for (MeshRenderer* shown : root.GetComponentsInChildren<MeshRenderer>(true)) {
            const auto* filter = shown->GetComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr);
            ASSERT_NE(filter->mesh(), nullptr) << filter->meshName();
            EXPECT_EQ(static_cast<int>(shown->materials().size()), filter->mesh()->subMeshCount())
                << filter->meshName();
            EXPECT_TRUE(std::none_of(shown->materials().begin(), shown->materials().end(),
                                     [](const Material* m) { return m == nullptr; }));
            ++renderers;
        }
    }
    EXPECT_GT(renderers, 20);
}

// The buildings stand on a raft tile, whose neighbours are 2 away: a building reaching past the
// rails would stand in the next raft's building. Slot 0 is the owner's colour and starts neutral;
// slot 1 holds the details. A part the game turns (the rotor, the tower's gun) may point anywhere,
// so its whole reach around its pivot must fit.
TEST_F(VisualTest, BuildingsFitTheirTileAndPaintSlotZeroInTheRaftColour) {
    constexpr float insideRails = 0.88f;
    const struct {
        const char* prefab;
        bool turns;
    } buildings[] = {
        {"tent", false},  {"store", false},       {"barracks", false}, {"magnet", false},      {"fan", false},
        {"tower", false}, {"turret_post", false}, {"fan_rotor", true}, {"tower_turret", true},
    };
    for (const auto& building : buildings) {
        SCOPED_TRACE(building.prefab);
        GameObject& root = engine.content().Instantiate(
            engine.content().GetPrefab(std::string("prefabs/visuals/") + building.prefab));
        EXPECT_EQ(root.name(), "Visual");
        const auto* filter = root.GetComponent<MeshFilter>();
        const auto* shown = root.GetComponent<MeshRenderer>();
        ASSERT_TRUE(filter != nullptr && shown != nullptr && filter->mesh() != nullptr);
        ASSERT_GE(shown->materials().size(), 2u);
        EXPECT_EQ(shown->materials()[0]->name, "RaftSkinDefault");
        EXPECT_EQ(shown->materials()[1]->name, "Detail");
        const Mesh& mesh = *filter->mesh();
        EXPECT_GT(mesh.submeshes[0].indexCount, 0u) << "nothing shows the owner's colour";
        if (building.turns) {
            float reach = 0.0f;
            for (const Vertex& v : mesh.vertices) {
                reach = std::max(reach, std::hypot(v.position.x, v.position.z));
            }
            EXPECT_LE(reach, insideRails);
        } else {
            EXPECT_GE(mesh.bounds.min.y, 0.0f) << "below the deck";
            EXPECT_LE(std::max(-mesh.bounds.min.x, mesh.bounds.max.x), insideRails);
            EXPECT_LE(std::max(-mesh.bounds.min.z, mesh.bounds.max.z), insideRails);
        }
    }
}

}  // namespace
}  // namespace engine::testing
