// What the frame builder hands a backend: shared materials, batches per mesh and material, the
// sea's look, the animated poses.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/persistence/Prefs.h"
#include "engine/presentation/Animator.h"
#include "engine/presentation/Particles.h"
#include "engine/render/detail/AnimationTracker.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/engine/render/RenderTest.h"

namespace engine::testing {
namespace {

using RendererTest = RenderTest;

// Checks the frames the renderer builds from a live scene, before a backend draws them. The tests
// put models, a sea or animated soldiers into the engine's scene, call BuildFrame and read the
// result: batches, water, flashes and statistics. FindBatch picks a batch by mesh name, material
// and sub-mesh, giving null when nothing draws with that look, and SoldierPose reads an instance
// matrix. Animation tests attach the renderer first, then step engine frames and build a frame
// after them. The hit test drives an AnimationTracker directly with its own clock and frame
// numbers.
const DrawBatch* FindBatch(const RenderFrame& frame, const char* mesh, const Material* material,
                           int subMesh = 0) {
    for (const DrawBatch* b : frame.batches) {
        if (b->mesh->name == mesh && b->material == material && b->subMesh == subMesh) {
            return b;
        }
    }
    return nullptr;
}

TEST_F(RendererTest, ContentHasEightSkinsOfEachKindAndTheNeutralDefaults) {
    std::vector<Color> rafts, units;
    for (int i = 0; i < 8; ++i) {
        rafts.push_back(MaterialNamed(("RaftSkin" + std::to_string(i)).c_str()).color);
        units.push_back(MaterialNamed(("UnitSkin" + std::to_string(i)).c_str()).color);
    }
    MaterialNamed("RaftSkinDefault");
    MaterialNamed("UnitSkinDefault");
    for (int i = 0; i < 8; ++i) {
        // Starting at i + 1 compares each pair once and never a skin with itself: 28 pairs for
        // eight skins of a kind.
        for (int j = i + 1; j < 8; ++j) {
            EXPECT_NE(rafts[i], rafts[j]) << "raft skins " << i << " and " << j << " look alike";
            EXPECT_NE(units[i], units[j]) << "unit skins " << i << " and " << j << " look alike";
        }
    }
}

TEST_F(RendererTest, RenderersSharingAMaterialFollowItsChanges) {
    Material& skin = MaterialNamed("RaftSkin0");
    Model("RaftBorder", {&skin}, {0, 0, 0});
    Model("RaftBorder", {&skin}, {4, 0, 0});
    const DrawBatch* batch = FindBatch(renderer.BuildFrame(), "RaftBorder", &skin);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->instances.size(), 2u) << "both renderers draw in one call";

    // The material is changed in place and neither renderer is touched. The batch refers to the
    // material itself, so the next frame has to show the new colour.
    skin.color = Color{0.1f, 0.9f, 0.2f, 1.0f};
    batch = FindBatch(renderer.BuildFrame(), "RaftBorder", &skin);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->material->color, (Color{0.1f, 0.9f, 0.2f, 1.0f}));
}

TEST_F(RendererTest, MaterialSlotsMapToSubMeshesAndCanBeReplacedOneByOne) {
    Material& uniform = MaterialNamed("UnitSkin2");
    Material& detail = MaterialNamed("Detail");
    Material& dead = MaterialNamed("UnitSkinDefault");
    MeshRenderer& soldier = Model("Soldier", {&uniform, &detail});
    const RenderFrame& frame = renderer.BuildFrame();
    EXPECT_NE(FindBatch(frame, "Soldier", &uniform, 0), nullptr);
    EXPECT_NE(FindBatch(frame, "Soldier", &detail, 1), nullptr);

    // As the skins do it: take the list, replace one slot, write it back.
    auto materials = soldier.materials();
    // Only slot 0 changes, so sub-mesh 1 must go on drawing with the detail material while the old
    // uniform disappears from the frame.
    materials[0] = &dead;
    soldier.SetMaterials(materials);
    const RenderFrame& after = renderer.BuildFrame();
    EXPECT_EQ(FindBatch(after, "Soldier", &uniform, 0), nullptr);
    EXPECT_NE(FindBatch(after, "Soldier", &dead, 0), nullptr);
    EXPECT_NE(FindBatch(after, "Soldier", &detail, 1), nullptr);

    // A renderer with fewer slots than sub-meshes repeats its last one.
    soldier.SetMaterials({&dead});
    // Sub-mesh 1 has no slot of its own here, so it must turn up with the material of slot 0.
    EXPECT_NE(FindBatch(renderer.BuildFrame(), "Soldier", &dead, 1), nullptr);
}

TEST_F(RendererTest, DrawCallsDependOnLooksNotOnHowManyObjectsShowThem) {
    // Adds tiles to the ones already there, in rows of 40 spaced 2.2 apart: tile 45 stands at x =
    // 5 * 2.2 = 11 and z = 2.2. Numbering starts at 0 on each call, so the second call puts tiles
    // on top of the first ten; the counts are not meant to depend on position.
    const auto tiles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            engine.content().Instantiate(
                engine.content().GetPrefab("prefabs/visuals/raft_tile"),
                {static_cast<float>(i % 40) * 2.2f, 0.0f, static_cast<float>(i / 40) * 2.2f}, math::Identity);
        }
        renderer.BuildFrame();
        return renderer.stats();
    };
    const FrameStats few = tiles(10);
    // These 990 join the first 10, which makes 1000 tiles, exactly 100 times as many. The factor
    // below holds only while nothing else in the scene adds instances or blobs.
    const FrameStats many = tiles(990);
    EXPECT_EQ(few.drawCalls, many.drawCalls);
    EXPECT_EQ(many.instances, 100 * few.instances);
    EXPECT_EQ(many.blobs, 100 * few.blobs);
}

TEST_F(RendererTest, DisabledAndInactiveRenderersAreNotDrawn) {
    Material& wood = MaterialNamed("Wood");
    MeshRenderer& a = Model("Cube", {&wood});
    MeshRenderer& b = Model("Cube", {&wood});
    Model("Cube", {&wood});
    // The two ways to hide a model are tried side by side: switching off the component and
    // deactivating its object. Only the third cube is left to count.
    a.SetEnabled(false);
    b.gameObject().SetActive(false);
    const DrawBatch* batch = FindBatch(renderer.BuildFrame(), "Cube", &wood);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->instances.size(), 1u);
    Destroy(b.gameObject());
    support::Frames(engine, 1);
    a.SetEnabled(true);
    // The cube switched on again and the third one make two. The destroyed cube was inactive
    // before, so it adds nothing.
    EXPECT_EQ(FindBatch(renderer.BuildFrame(), "Cube", &wood)->instances.size(), 2u);
}

TEST_F(RendererTest, TheSeaLooksAsTheStoredWaterKeySays) {
    GameObject& sea = engine.scene().CreateGameObject("Sea");
    WaterPlane& water = sea.AddComponent<WaterPlane>();
    EXPECT_EQ(renderer.BuildFrame().water.look, 0);
    // No engine frame runs between this change and the next BuildFrame, so the look must be taken
    // from the preferences while the frame is built.
    engine.prefs().SetInt("Water", 1);
    EXPECT_TRUE(renderer.BuildFrame().water.present);
    EXPECT_EQ(renderer.BuildFrame().water.look, 1);
    water.lookKey = "";  // a plane with a fixed look ignores the key
    // The stored key still holds 1, so a 0 in the frame can only come from the plane's own field.
    water.look = 0;
    EXPECT_EQ(renderer.BuildFrame().water.look, 0);
}

// The instance matrix of the only soldier in the frame.
Matrix4 SoldierPose(Renderer& renderer) {
    // Each call builds a new frame, so the pose belongs to the engine's present moment. Asking for
    // sub-mesh 0 settles on one batch when the soldier is drawn in several.
    for (const DrawBatch* b : renderer.BuildFrame().batches) {
        if (b->mesh->name == "Soldier" && b->subMesh == 0) {
            return b->instances.at(0).model;
        }
    }
    // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
    // here and the identity matrix lets the caller run on.
    ADD_FAILURE() << "no soldier drawn";
    return Matrix4(1.0f);
}

TEST_F(RendererTest, TheAnimatorsCallsMoveTheModelsUnderIt) {
    renderer.Attach();  // motions start when a frame first shows the call
    GameObject& unit = engine.scene().CreateGameObject("Soldier");
    Animator& animator = unit.AddComponent<Animator>();
    // The model hangs under the object that carries the Animator, which is how the animator's
    // calls reach it.
    Model("Soldier", {&MaterialNamed("UnitSkin0"), &MaterialNamed("Detail")}, Vector3(0.0f),
          &unit.transform());
    // The matrices are stored by column: column 1 is where the model's own up axis points, column
    // 3 is its position.
    const auto up = [](const Matrix4& m) { return Vector3(m[1]); };
    const auto height = [](const Matrix4& m) { return m[3].y; };

    support::Frames(engine, 2);
    const Matrix4 still = SoldierPose(renderer);
    EXPECT_NEAR(glm::length(up(still) - math::Up), 0.0f, 1e-5f) << "standing upright";

    animator.SetBool("Run", true);
    float highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        support::Frames(engine, 1);
        const Matrix4 pose = SoldierPose(renderer);
        // A bob also passes through its low points, so only the peak over the run is judged, while
        // the lean must hold in each frame. A z of 0.1 is a tilt of about 6 degrees.
        highest = std::max(highest, height(pose));
        EXPECT_GT(up(pose).z, 0.1f) << "a runner leans forward";
    }
    EXPECT_GT(highest, 0.03f) << "a runner bobs";
    animator.SetBool("Run", false);

    animator.SetTrigger("Death");
    support::Frames(engine, 60);
    // The y part of the up axis is the cosine of the tilt: 1 when upright, 0 when flat. Staying
    // below 0.05 means within about 3 degrees of lying flat.
    EXPECT_LT(std::abs(up(SoldierPose(renderer)).y), 0.05f) << "the dead lie flat";

    animator.Play("DummyAnimation");
    support::Frames(engine, 1);
    EXPECT_NEAR(up(SoldierPose(renderer)).y, 1.0f, 1e-4f) << "playing a state stands it up again";
}

// With reduced motion on, a shooting soldier's muzzle never blinks: a dim glow stays there while
// it shoots and only swells a little with each shot.
TEST_F(RendererTest, UnderReducedMotionTheMuzzleGlowsInsteadOfFlashing) {
    renderer.Attach();
    GameObject& unit = engine.scene().CreateGameObject("Soldier");
    Animator& animator = unit.AddComponent<Animator>();
    Model("Soldier", {&MaterialNamed("UnitSkin0")}, {0.0f, 0.0f, 0.0f}, &unit.transform());
    animator.SetBool("Shoot", true);
    MotionSettings::reduceMotion = true;
    // A negative last marks that there is no earlier frame to compare with. The brightest and
    // dimmest values start at opposite ends so that the first glow replaces both.
    float last = -1.0f, brightest = 0.0f, dimmest = 1.0f, steepest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        support::Frames(engine, 1);
        const RenderFrame& frame = renderer.BuildFrame();
        ASSERT_EQ(frame.flashes.size(), 1u) << "frame " << i << ": the glow never goes out while it shoots";
        const float alpha = frame.flashes.front().tint.a;
        brightest = std::max(brightest, alpha);
        dimmest = std::min(dimmest, alpha);
        if (last >= 0.0f) {
            // Keeps the largest jump in alpha between neighbouring frames, in either direction;
            // going from 0.40 to 0.35 counts as 0.05.
            steepest = std::max(steepest, std::abs(alpha - last));
        }
        last = alpha;
    }
    MotionSettings::reduceMotion = false;
    EXPECT_LE(brightest, 0.95f * ParticleSystem::CalmFlashBrightness + 1e-4f) << "dim";
    EXPECT_GT(dimmest, 0.1f) << "always there";
    EXPECT_LT(steepest, 0.08f) << "no sudden change of light from one frame to the next";
}

TEST_F(RendererTest, ShootingFlashesAtTheMuzzleAndAPickupShrinksAway) {
    renderer.Attach();
    GameObject& unit = engine.scene().CreateGameObject("Soldier");
    unit.transform().SetPosition({3.0f, 0.0f, 0.0f});
    Animator& animator = unit.AddComponent<Animator>();
    Model("Soldier", {&MaterialNamed("UnitSkin0")}, {3.0f, 0.0f, 0.0f}, &unit.transform());

    animator.SetBool("Shoot", true);
    int flashed = 0;
    for (int i = 0; i < 30; ++i) {
        support::Frames(engine, 1);
        const RenderFrame& frame = renderer.BuildFrame();
        if (!frame.flashes.empty()) {
            ++flashed;
            const Vector3 at(frame.flashes.front().model[3]);
            EXPECT_GT(at.z, 0.4f) << "in front of the soldier, at its rifle";
            // The soldier stands at x = 3, so the muzzle is expected about 0.2 to its side.
            EXPECT_NEAR(at.x, 3.2f, 0.1f);
        }
    }
    // Both limits are needed: more than 3 lit frames shows that it flashes at all, fewer than 30
    // that it goes dark in between.
    EXPECT_GT(flashed, 3);
    EXPECT_LT(flashed, 30) << "the flash blinks with each shot";

    animator.SetBool("Shoot", false);
    animator.SetTrigger("Enter");
    support::Frames(engine, 40);
    // Column 0 has the model's scale along x as its length, so a length of zero means it has
    // shrunk away. The soldier must still be in a batch, or SoldierPose reports a failure.
    EXPECT_NEAR(glm::length(Vector3(SoldierPose(renderer)[0])), 0.0f, 1e-4f);
}

// A hit throws the soldier back for a quarter second and lets it stand as before; under reduced
// motion the same moment is a smaller sway without any flash.
TEST_F(RendererTest, AHitThrowsTheSoldierBackBrieflyAndLessUnderReducedMotion) {
    GameObject& unit = engine.scene().CreateGameObject("Soldier");
    Animator& animator = unit.AddComponent<Animator>();
    // A point high on the body is followed because a tilt about the feet would barely move the
    // origin.
    const Vector3 head(0.0f, 1.1f, 0.0f);
    struct Case {
        bool reduceMotion;
        float largest = 0.0f;  // how far the head moved at the most, in world units
    };
    Case cases[] = {{false}, {true}};
    std::int64_t frame = 0;
    double time = 0.0;
    for (Case& c : cases) {
        MotionSettings::reduceMotion = c.reduceMotion;
        // A fresh tracker for each case keeps the first case's motion out of the second.
        detail::AnimationTracker tracker;
        tracker.Evaluate(animator, time, frame++);  // seen once, so the hit below is new
        animator.SetTrigger("Hit");
        // The tracker first meets the trigger at this time, a second after it last saw the
        // animator, so the motion is measured from here.
        const double start = time + 1.0;
        // Steps of 1/60 s up to 0.24 s give 15 samples, the last at about 0.233 s, all inside the
        // quarter second.
        for (double t = start; t < start + 0.24; t += 1.0 / 60.0) {
            const detail::AnimationPose& pose = tracker.Evaluate(animator, t, frame++);
            const Vector3 moved = Vector3(pose.offset * glm::vec4(head, 1.0f)) - head;
            c.largest = std::max(c.largest, glm::length(moved));
            EXPECT_LE(moved.z, 1e-4f) << "backwards, away from where it faces";
            EXPECT_FALSE(pose.flash) << "a hit is no shot";
        }
        const detail::AnimationPose& after = tracker.Evaluate(animator, start + 0.3, frame++);
        EXPECT_NEAR(glm::length(Vector3(after.offset * glm::vec4(head, 1.0f)) - head), 0.0f, 1e-5f)
            << "back at rest, reduced motion " << c.reduceMotion;
        // The clock only moves forward between the cases: the first hit comes at 1.0, the second
        // at 3.0. The frame number runs on in the same way and is never reused.
        time = start + 1.0;
    }
    // The setting is static and the last case leaves it on, so it is cleared for the tests that
    // run later in the same process.
    MotionSettings::reduceMotion = false;
    EXPECT_GT(cases[0].largest, 0.4f) << "big enough to see on a phone";
    EXPECT_GT(cases[1].largest, 0.1f) << "still shows under reduced motion";
    // If the full throw moved the head 0.5, the reduced one would have to stay below 0.3 and, by
    // the check above, still pass 0.1.
    EXPECT_LT(cases[1].largest, 0.6f * cases[0].largest) << "gentler under reduced motion";
}

}  // namespace
}  // namespace engine::testing
