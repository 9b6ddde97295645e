/*
 * Gives render tests a fixture with an engine and renderer ready, plus helpers that fill the scene
 * with meshes and a camera and look up materials by name. Each test gets a fresh pair, and what
 * the helpers create lives in that engine's scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Render.h"

namespace engine::testing {

// An engine on the game's own content (materials, visual templates), with an in-memory store and
// a renderer on the null backend.
class RenderTest : public ::testing::Test {
protected:
    RenderTest() : engine(Config()), renderer(engine, std::make_unique<NullRenderBackend>()) {}

    // Static because the constructor calls it to build the engine, before any member exists.
    static EngineConfig Config() {
        EngineConfig config;
        config.openStore = false;
        config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
        return config;
    }

    Material& MaterialNamed(const char* name) {
        Material* m = engine.content().GetNamed<Material>(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }

    // An object showing a built-in mesh with the given materials.
    MeshRenderer& Model(const char* mesh, std::vector<Material*> materials, Vector3 position = Vector3(0.0f),
                        Transform* parent = nullptr) {
        GameObject& object = engine.scene().CreateGameObject(mesh, parent);
        object.transform().SetPosition(position);
        object.AddComponent<MeshFilter>().SetMesh(GetBuiltinMesh(mesh));
        auto& r = object.AddComponent<MeshRenderer>();
        r.SetMaterials(std::move(materials));
        return r;
    }

    // The default view meets the sea close to the origin: from height 30, pitched down 50 degrees,
    // it reaches y = 0 about 25.2 ahead, and the camera stands at z = -25.
    Camera& MainCamera(Vector3 position = {0.0f, 30.0f, -25.0f}, Vector3 euler = {50.0f, 0.0f, 0.0f}) {
        GameObject& object = engine.scene().CreateGameObject("Main Camera");
        object.transform().SetPositionAndRotation(position, math::Euler(euler));
        return object.AddComponent<Camera>();
    }

    // Must stay declared before the renderer, which is built from it: members are constructed in
    // this order and destroyed in reverse.
    Engine engine;
    Renderer renderer;
};

}  // namespace engine::testing
