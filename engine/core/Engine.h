#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Random;
class Prefs;
class PhysicsWorld;
class Content;
struct Platform;
class Input;

struct EngineConfig;  // engine/Engine.h, with the constructor and the frame

// The running game: the scene, the clock, the shared services and the frame loop. One engine is
// current at a time (the game's static gateways reach the store and the random source through
// Engine::Current()); tests create and drop engines one after the other.
//
// Every module reaches the services through this class, so it lives in core and names the services
// only by declaration. The engine is assembled (its services made, every module's types registered)
// and its frame is run in engine/Engine.cpp, above all the modules: whoever creates an Engine
// includes engine/Engine.h.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() {
        if (s_current == nullptr) {
            throw Error("No engine is running");
        }
        return *s_current;
    }
    static bool HasCurrent() { return s_current != nullptr; }

    Scene& scene() { return *_scene; }
    Time& time() { return _time; }
    const Time& time() const { return _time; }
    Layers& layers() { return _layers; }
    Random& random() { return *_random; }
    Prefs& prefs() { return *_prefs; }
    PhysicsWorld& physics() { return *_physics; }
    Content& content() { return *_content; }
    Platform& platform() { return *_platform; }
    Input& input() { return *_input; }
    const EngineConfig& config() const { return *_config; }

    // Runs one frame of `unscaledDelta` real seconds. The frame order is documented at its
    // definition.
    void Frame(float unscaledDelta);

    // Scene loading by build index (0: boot, 1: game). Takes effect at the start of the next frame.
    // The loader builds the scene's objects; the application installs it.
    using SceneBuilder = std::function<void(Engine&, int buildIndex)>;
    void SetSceneBuilder(SceneBuilder builder) { _sceneBuilder = std::move(builder); }
    void LoadScene(int buildIndex) { _pendingScene = buildIndex; }
    int activeSceneIndex() const { return _activeScene; }
    bool sceneLoadPending() const { return _pendingScene >= 0; }

    // The window lost focus or was iconified (true), or is back (false); a phone's app going to the
    // background and returning. Going away saves the store first, since a game in the background may
    // be ended without another word; then the platform's services hear of it.
    void SetHidden(bool hidden);
    bool hidden() const { return _hidden; }

    // Called after LateUpdate each frame, where a renderer draws. Headless runs leave it empty.
    void SetRenderHook(std::function<void()> render) { _render = std::move(render); }

private:
    void PerformSceneLoad();
    void FixedStep();

    // Set by the constructor; the previous engine becomes current again when this one ends.
    static inline Engine* s_current = nullptr;

    std::unique_ptr<const EngineConfig> _config;
    Engine* _previous = nullptr;
    Time _time;
    Layers _layers;
    std::unique_ptr<Random> _random;
    std::unique_ptr<Prefs> _prefs;
    std::unique_ptr<Platform> _platform;
    std::unique_ptr<Input> _input;
    std::unique_ptr<Content> _content;
    std::unique_ptr<PhysicsWorld> _physics;
    std::unique_ptr<Scene> _scene;
    SceneBuilder _sceneBuilder;
    std::function<void()> _render;
    double _fixedAccumulator = 0.0;
    bool _hidden = false;
    int _pendingScene = -1;
    int _activeScene = -1;
};

}  // namespace engine
