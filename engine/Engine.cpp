// The engine assembled: every module's services made and its content types registered, and the
// frame run in the order the game relies on. This is the only place that knows every module.

#include "engine/Engine.h"

#include <cmath>

#include "engine/audio/Register.h"
#include "engine/content/Content.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/persistence/Prefs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Register.h"
#include "engine/platform/StandIns.h"
#include "engine/presentation/Register.h"
#include "engine/render/Register.h"
#include "engine/ui/Register.h"

namespace engine {

void RegisterEngineModules(Content& content) {
    physics::Register(content);
    presentation::Register(content);
    render::Register(content);
    audio::Register(content);
    ui::Register(content);
}

Engine::Engine(EngineConfig config)
    : _config(std::make_unique<const EngineConfig>(std::move(config))), _previous(s_current) {
    s_current = this;
    const EngineConfig& c = *_config;
    _random = std::make_unique<Random>(c.seed);
    _prefs = std::make_unique<Prefs>(c.openStore && !c.dataDir.empty() ? c.dataDir / "prefs.sqlite"
                                                                       : std::filesystem::path());
    if (!c.saveLog.empty()) {
        _prefs->SetSaveLog(c.saveLog);
    }
    _platform = CreateStandInPlatform(c.platform, c.dataDir);
    _input = std::make_unique<Input>();
    _content = std::make_unique<Content>(*this, c.contentDir);
    RegisterEngineModules(*_content);
    // The project settings (layers, tags, scenes, resources, the named tables such as materials)
    // are read once, here, after every type that content may name is known.
    std::error_code ec;
    if (!c.contentDir.empty() && std::filesystem::exists(c.contentDir / "project.json", ec)) {
        _content->LoadProject();
    }
    _physics = std::make_unique<PhysicsWorld>(*this);
    _scene = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    _scene.reset();  // objects first: their callbacks may still use the services
    _physics.reset();
    _content.reset();
    if (_prefs) {
        _prefs->Save("quit");
    }
    s_current = _previous;
}

void Engine::SetHidden(bool hidden) {
    if (hidden == _hidden) {
        return;
    }
    _hidden = hidden;
    if (hidden) {
        _prefs->Save("hidden");
    }
    if (StandInPlatform* standIn = _platform->standIn()) {
        standIn->social().SetHidden(hidden);
    }
}

void Engine::PerformSceneLoad() {
    const int index = _pendingScene;
    _pendingScene = -1;
    _scene->ClearForLoad();
    _activeScene = index;
    _time.timeSinceLevelLoad = 0.0;
    if (_sceneBuilder) {
        Guarded([&] { _sceneBuilder(*this, index); });
    }
}

void Engine::FixedStep() {
    _time.inFixedStep = true;
    const float frameDelta = _time.deltaTime;
    const double frameTime = _time.time;
    _time.fixedTime += _time.fixedDeltaTime;
    _time.deltaTime = _time.fixedDeltaTime;
    _time.time = _time.fixedTime;

    _scene->RunPendingStarts();
    _scene->RunFixedUpdate();
    _scene->ResumeRoutines(WaitKind::FixedUpdate);
    _physics->Step(_time.fixedDeltaTime);
    _physics->DispatchContacts();

    _time.deltaTime = frameDelta;
    _time.time = frameTime;
    _time.inFixedStep = false;
}

// One frame. The whole order the game relies on, in one place:
//   1. A scene load requested during the last frame takes effect: every object not kept across
//      loads is destroyed, the new scene is built and its creation callbacks (Awake, OnEnable) run.
//   2. The clock advances by the scaled frame time. Behaviours that became active and have not
//      started get Start. Then as many fixed steps of 0.02 s as the scaled time calls for (none at
//      time scale 0); each: FixedUpdate of behaviours -> routines waiting for a physics step ->
//      physics step -> OnTriggerEnter for the contacts that began in that step.
//   3. Start of behaviours that became active since (during the fixed steps), then Update of every
//      active, enabled behaviour, then routines waiting for a frame, for seconds or for a condition.
//   4. LateUpdate; rendering (when a renderer is installed); routines waiting for the end of the
//      frame; destruction of objects whose destroy time has come.
void Engine::Frame(float unscaledDelta) {
    ++_time.frameCount;
    if (_pendingScene >= 0) {
        PerformSceneLoad();
    }

    const float scaled = std::min(unscaledDelta * _time.timeScale, _time.maximumDeltaTime);
    _time.unscaledDeltaTime = unscaledDelta;
    _time.unscaledTime += unscaledDelta;
    _time.deltaTime = scaled;
    _time.time += scaled;
    _time.timeSinceLevelLoad += scaled;
    _platform->Tick(unscaledDelta);

    _scene->RunPendingStarts();
    if (_time.timeScale > 0.0f) {
        _fixedAccumulator += scaled;
        // A small tolerance keeps 1/60 s frames from drifting a step late through rounding.
        constexpr double epsilon = 1e-6;
        while (_fixedAccumulator + epsilon >= _time.fixedDeltaTime) {
            _fixedAccumulator -= _time.fixedDeltaTime;
            FixedStep();
        }
        _fixedAccumulator = std::max(0.0, _fixedAccumulator);
    }

    _scene->RunPendingStarts();
    _scene->RunUpdate();
    _scene->ResumeRoutines(WaitKind::NextFrame);

    _scene->RunLateUpdate();
    if (_render) {
        Guarded(_render);
    }
    _scene->ResumeRoutines(WaitKind::EndOfFrame);
    _scene->RunDestruction();
    _input->EndFrame();
}

}  // namespace engine
