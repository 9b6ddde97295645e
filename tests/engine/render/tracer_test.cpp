// Shot tracers: a line between two world points that fades, hides, and batches with every other
// tracer of its material.
#include <glm/glm.hpp>

#include "tests/engine/content/ContentTest.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/engine/render/RenderTest.h"

namespace engine::testing {
namespace {

class TracerTest : public RenderTest {
protected:
    Tracer& MakeTracer(Vector3 position = Vector3(0.0f)) {
        GameObject& object = engine.scene().CreateGameObject("Gun");
        object.transform().SetPosition(position);
        return object.AddComponent<Tracer>();
    }

    // The tracer instances of this frame, all of them in their batches.
    std::vector<const DrawBatch*> TracerBatches() {
        std::vector<const DrawBatch*> found;
        for (const DrawBatch* b : renderer.BuildFrame().batches) {
            if (b->mesh->name == "Tracer") {
                found.push_back(b);
            }
        }
        return found;
    }

    static Vector3 Apply(const Matrix4& m, Vector3 p) { return Vector3(m * Vector4(p, 1.0f)); }
};

TEST_F(TracerTest, AFreshLineRunsFromGunToTargetAtItsWidthFacingTheCamera) {
    MainCamera({0.0f, 20.0f, -15.0f});
    // A line away from the tracer's own object: the points are world points, whatever the
    // object's transform.
    Tracer& tracer = MakeTracer({40.0f, 3.0f, 0.0f});
    tracer.width = 0.05f;
    const Vector3 from{1.0f, 0.85f, 2.0f};
    const Vector3 to{-3.0f, 0.6f, 7.0f};
    tracer.Fire(from, to);

    const auto batches = TracerBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0]->instances.size(), 1u);
    EXPECT_EQ(batches[0]->material->shader, ShaderKind::Transparent) << "the default glow fades by alpha";
    const InstanceData& line = batches[0]->instances[0];
    const Matrix4& m = line.model;

    // The beam's ends (z = 0 and z = 1 of the mesh) land on the two points.
    EXPECT_NEAR(glm::distance(Apply(m, {0.0f, 0.0f, 0.0f}), from), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(Apply(m, {0.0f, 0.0f, 1.0f}), to), 0.0f, 1e-4f);
    // Square across, of the tracer's width, and square to the line.
    const Vector3 x(m[0]), y(m[1]), z(m[2]);
    EXPECT_NEAR(glm::length(x), 0.05f, 1e-5f);
    EXPECT_NEAR(glm::length(y), 0.05f, 1e-5f);
    EXPECT_NEAR(glm::dot(x, z), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(y, z), 0.0f, 1e-4f);
    // One face looks straight at the camera: its sideways axis is square to the view.
    const Vector3 toEye = renderer.frame().cameraPosition - (from + to) * 0.5f;
    EXPECT_NEAR(glm::dot(glm::normalize(x), glm::normalize(toEye)), 0.0f, 1e-4f);
    EXPECT_EQ(line.tint, tracer.color) << "full strength when just fired";
}

TEST_F(TracerTest, ItFadesNarrowsAndPullsItsTailInThenHides) {
    Tracer& tracer = MakeTracer();
    tracer.fadeTime = 0.1f;
    tracer.width = 0.05f;
    EXPECT_TRUE(TracerBatches().empty()) << "nothing before the first shot";

    const Vector3 from{0.0f, 1.0f, 0.0f};
    const Vector3 to{0.0f, 1.0f, 10.0f};
    tracer.Fire(from, to);
    float lastAlpha = 2.0f;
    float lastWidth = 1.0f;
    float lastTail = -1.0f;
    int shown = 0;
    for (int frame = 0; frame < 12; ++frame) {
        const auto batches = TracerBatches();
        if (batches.empty()) {
            break;
        }
        ++shown;
        const InstanceData& line = batches[0]->instances[0];
        const float width = glm::length(Vector3(line.model[0]));
        const Vector3 tail = Apply(line.model, {0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(glm::distance(Apply(line.model, {0.0f, 0.0f, 1.0f}), to), 0.0f, 1e-4f)
            << "the head stays on the target";
        if (frame > 0) {
            EXPECT_LT(line.tint.a, lastAlpha);
            EXPECT_LT(width, lastWidth);
            EXPECT_GT(tail.z, lastTail);
        }
        lastAlpha = line.tint.a;
        lastWidth = width;
        lastTail = tail.z;
        RunFrames(engine, 1);
    }
    // 0.1 s at 60 frames a second: six frames, the sixth one nearly gone.
    EXPECT_EQ(shown, 6);
    EXPECT_LT(lastAlpha, 0.25f * tracer.color.a);
    EXPECT_LT(lastTail, 10.0f * Tracer::TailPull);
    RunFrames(engine, 30);
    EXPECT_TRUE(TracerBatches().empty()) << "gone after its fade";

    // A new shot shows again, and switching the component off hides the line at once.
    tracer.Fire(from, to);
    EXPECT_EQ(TracerBatches().size(), 1u);
    tracer.SetEnabled(false);
    EXPECT_TRUE(TracerBatches().empty());
    tracer.SetEnabled(true);
    tracer.fadeTime = 0.0f;
    EXPECT_TRUE(TracerBatches().empty()) << "no fade time shows nothing";
}

TEST_F(TracerTest, ManyTracersCostOneDrawCallPerMaterial) {
    MainCamera();
    const auto volley = [&](int count, Material* material) {
        for (int i = 0; i < count; ++i) {
            Tracer& t = MakeTracer();
            t.material = material;
            const float x = static_cast<float>(i % 20);
            t.Fire({x, 0.9f, 0.0f}, {x * 0.5f, 0.6f, 6.0f + static_cast<float>(i / 20)});
        }
        renderer.BuildFrame();
        return renderer.stats();
    };
    const FrameStats none = volley(0, nullptr);
    const FrameStats few = volley(3, nullptr);
    const FrameStats many = volley(397, nullptr);
    EXPECT_EQ(few.drawCalls, none.drawCalls + 1);
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    EXPECT_EQ(many.instances, 400);

    // Tracers in a material of their own are one more batch, however many there are.
    const FrameStats other = volley(50, &MaterialNamed("Fireball"));
    EXPECT_EQ(other.drawCalls, many.drawCalls + 1);
    EXPECT_EQ(other.instances, 450);
}

TEST(TracerContentTest, ATemplatePlacesATracerWithItsLook) {
    contenttest::ContentDir dir;
    dir.Write("project.json", "{}");
    dir.Write("materials.json", R"({"Hot": {"color": "#FFAA00", "shader": "Transparent"}})");
    dir.Write("prefabs/gun.json", R"({"name": "Gun", "components": [{"type": "Tracer", "width": 0.03,
        "fadeTime": 0.2, "color": [1, 0.5, 0.25, 0.8], "material": "Hot"}]})");
    Engine engine(contenttest::ConfigFor(dir.root()));
    ASSERT_NE(engine.content().GetNamed<Material>("Hot"), nullptr);
    GameObject& gun = engine.content().Instantiate(engine.content().GetPrefab("prefabs/gun"));
    const Tracer* tracer = gun.GetComponent<Tracer>();
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->width, 0.03f);
    EXPECT_FLOAT_EQ(tracer->fadeTime, 0.2f);
    EXPECT_EQ(tracer->color, (Color{1.0f, 0.5f, 0.25f, 0.8f}));
    EXPECT_EQ(tracer->material, engine.content().GetNamed<Material>("Hot"));
}

}  // namespace
}  // namespace engine::testing
