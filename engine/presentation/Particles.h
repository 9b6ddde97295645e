#pragma once

// A particle effect: an explosion's fireball and smoke, a splash ring, a turret's muzzle fire.
// Each system owns a fixed pool of particles (maxParticles, reserved when it is first switched
// on), emits a burst when it starts playing and, if it has a rate, a stream while it plays, moves
// its particles in world space (speed, gravity, drag) and ages them; size and colour follow
// three-key curves over each particle's life. The renderer draws every live particle as one
// instance of the system's mesh, so effects of the same look share one draw call however many
// there are.
//
//     {"type": "ParticleSystem", "startLifetime": 0.6, "burstCount": 12, "maxParticles": 12,
//      "startSpeed": [2, 5], "startSize": [0.4, 0.8], "sizeOverLife": [0.6, 1.4, 1.8],
//      "colorStart": "#FFF2B0", "colorMid": "#FF8A2A", "colorEnd": "#5A3A2A00",
//      "look": "Billboard", "mesh": "Puff", "material": "FxFire"}
//
//     auto main = effect.main();
//     main.SetStartLifetimeMultiplier(distance * oneMeterLifetime);

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/MotionSettings.h"
#include "engine/core/Object.h"
#include "engine/core/SceneLists.h"
#include "engine/math/Math.h"

namespace engine {

// Where new particles head: any way, any way upward, or outward along the water.
enum class ParticleShape { Sphere, Hemisphere, Ring };
// How a particle faces: turned to the camera, lying flat on the water, a tumbling plank, or a
// model at its own proportions (a wreck's tiles, a buoy) turned by its spin about its axis.
enum class ParticleLook { Billboard, Flat, Mesh, Model };
// Where particles live: in the world (they stay where they were thrown when the effect moves), or
// in the effect's own frame (they move, turn and sink with it: a wreck going down in one piece).
enum class ParticleSpace { World, Local };

}  // namespace engine

template <>
struct engine::EnumNames<engine::ParticleShape> {
    static constexpr std::array<std::pair<engine::ParticleShape, std::string_view>, 3> values{{
        {engine::ParticleShape::Sphere, "Sphere"},
        {engine::ParticleShape::Hemisphere, "Hemisphere"},
        {engine::ParticleShape::Ring, "Ring"},
    }};
};

template <>
struct engine::EnumNames<engine::ParticleLook> {
    static constexpr std::array<std::pair<engine::ParticleLook, std::string_view>, 4> values{{
        {engine::ParticleLook::Billboard, "Billboard"},
        {engine::ParticleLook::Flat, "Flat"},
        {engine::ParticleLook::Mesh, "Mesh"},
        {engine::ParticleLook::Model, "Model"},
    }};
};

template <>
struct engine::EnumNames<engine::ParticleSpace> {
    static constexpr std::array<std::pair<engine::ParticleSpace, std::string_view>, 2> values{{
        {engine::ParticleSpace::World, "World"},
        {engine::ParticleSpace::Local, "Local"},
    }};
};

namespace engine {

struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    Vector3 axis{0.0f, 1.0f, 0.0f};  // what a tumbling model turns about
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float spin = 0.0f;       // radians
    float spinSpeed = 0.0f;  // radians per second
    // How many of its system's frames its motion has been worked out for (see particles()).
    std::uint32_t movedTo = 0;
};

class ParticleSystem final : public Behaviour {
public:
    // The effect's main settings, reached through the effect like a handle: it reads and writes
    // the effect it came from and does nothing once that effect is gone.
    class MainModule {
    public:
        MainModule() = default;
        explicit MainModule(ParticleSystem& system) : _system(&system) {}

        bool valid() const { return static_cast<bool>(_system); }
        // Seconds a new particle lives: startLifetime() times startLifetimeMultiplier().
        float startLifetime() const;
        float startLifetimeMultiplier() const;
        void SetStartLifetimeMultiplier(float multiplier);

    private:
        Ref<ParticleSystem> _system;
    };

    ParticleSystem();
    ~ParticleSystem() override;

    MainModule main() { return MainModule(*this); }

    // Starts playing: the burst goes off at once (after `delay`), the stream runs for `duration`.
    void Play();
    void Stop() { _playing = false; }
    bool isPlaying() const { return _playing && isActiveAndEnabled(); }
    // Adds up to `count` particles at the system's position; none beyond the pool's size.
    void Emit(int count);
    // Adds up to `count` particles at `origin` (world space, or the effect's frame for a local
    // effect), `scale` times their usual size and speed. One effect serves every splash of a kind
    // this way: each is a handful of particles in the shared pool, not an object of its own.
    void EmitAt(Vector3 origin, int count, float scale = 1.0f);
    // One particle at `origin` turned `turn` radians about the effect's up: a model laid where a
    // piece of something lay (a wreck's rails along the sides of its tiles).
    void EmitTurned(Vector3 origin, float turn);
    void Clear() { _alive.clear(); }
    // Ages the particles by `dt` seconds, lets those past their lifetime go and emits what is due
    // (Update calls it). Their motion is only worked out when someone looks at them (particles()),
    // by replaying each frame's step since: nothing reads where a particle is in a run that draws
    // nothing, and the replay does the very same arithmetic frame by frame, so the particles come
    // out bit for bit where stepping them every frame would have put them.
    void Simulate(float dt);

    // The live particles, moved up to the latest frame.
    std::span<const Particle> particles() const {
        CatchUp();
        return _alive;
    }
    // How many particles live (without working out where they are).
    int liveCount() const { return static_cast<int>(_alive.size()); }
    int capacity() const { return _maxParticles; }
    // The pool's size (its "maxParticles"); it is reserved here, never while the effect plays.
    void SetCapacity(int count);

    // The particle's size and colour `t` (0..1) into its life. A flash under reduced motion never
    // flashes: it swells and fades gently at a third of its brightness (see `flash`).
    float SizeAt(float t) const { return Curve3(sizeOverLife, t); }
    Color ColorAt(float t) const;
    // How much longer a flash lives under reduced motion, so that its fade is slow.
    static constexpr float CalmFlashStretch = 3.0f;
    // A flash's brightest under reduced motion, as a share of its normal opacity.
    static constexpr float CalmFlashBrightness = 0.35f;
    // A three-key curve: a at 0, b at 0.5, c at 1, straight between.
    static float Curve3(Vector3 keys, float t);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Fields(engine::Fields<ParticleSystem>& f);
    // The material is a name the renderer looks up late; a misspelt one would draw nothing.
    void Check(engine::CheckContext& check) const;

    // --- the look, read by the renderer ---
    ParticleLook look = ParticleLook::Billboard;
    std::string mesh = "Puff";
    std::string material;  // a named material; none: nothing is drawn
    // What the renderer resolved `mesh` and `material` to, kept here so that a frame looks
    // nothing up.
    std::shared_ptr<const void> renderMesh;
    const void* renderMaterial = nullptr;

    ParticleSpace space = ParticleSpace::World;
    // A bright burst of light: with reduced motion on it rises and fades slowly and dimly instead.
    bool flash = false;

    // --- emission ---
    int burstCount = 0;     // particles at the start of each play
    float rate = 0.0f;      // particles per second while it plays
    float duration = 0.0f;  // seconds the stream runs (0: only the burst)
    float delay = 0.0f;     // seconds from Play to the burst
    float minSpeed = 0.0f;  // above 0: the stream runs only while the effect moves this fast (a wake)
    // --- a new particle ---
    Vector2 startSpeed{0.0f, 0.0f};  // world units per second, least and most
    Vector2 startSize{1.0f, 1.0f};
    float lifetimeSpread = 0.0f;  // share of the lifetime taken off at random
    ParticleShape shape = ParticleShape::Sphere;
    float radius = 0.0f;     // new particles start this far around the centre
    float lift = 0.0f;       // added upward speed
    float spinSpeed = 0.0f;  // most turning speed, degrees per second
    // --- over its life ---
    float gravity = 0.0f;  // downward pull, world units per second squared
    float drag = 0.0f;     // share of the speed lost per second
    float floor = -1e9f;   // particles stop falling here (the water's surface for debris)
    bool atFloor = false;  // new particles start on the floor: a ring on the water under a blast
    Vector3 sizeOverLife{1.0f, 1.0f, 1.0f};
    Color colorStart{1.0f, 1.0f, 1.0f, 1.0f};
    Color colorMid{1.0f, 1.0f, 1.0f, 1.0f};
    Color colorEnd{1.0f, 1.0f, 1.0f, 0.0f};

private:
    friend class SceneLists;
    float NextRandom();  // 0..1, the system's own sequence so that effects never touch the game's
    void EmitFrom(Vector3 origin, int count, float scale);
    // Simulate's two halves, kept out of line so that an idle effect's frame stays a few checks.
    [[gnu::noinline]] void Stream(float dt);  // the burst and the stream while playing
    [[gnu::noinline]] void Age(float dt);     // ages the live particles, lets the old ones go
    // Back on the frame's pass: it plays, or has particles to age.
    void Wake() {
        if (updateResting()) {
            SetUpdateResting(false);
        }
    }
    // Moves every live particle through the frames it has not been moved for yet.
    void CatchUp() const;
    void Move(Particle& p, float dt) const;

    float _startLifetime = 1.0f;            // seconds
    float _startLifetimeMultiplier = 1.0f;  // scales _startLifetime
    bool _playOnAwake = true;
    bool _playing = false;
    int _maxParticles = 16;
    float _playTime = 0.0f;  // seconds since Play
    float _owed = 0.0f;      // stream particles due but not yet emitted
    bool _burstDone = false;
    Vector3 _lastPosition{0.0f};
    bool _hasLastPosition = false;
    std::uint32_t _seed = 0x9E3779B9u;
    // Reserved to _maxParticles, never beyond. Mutable: looking at the particles catches their
    // motion up, which changes nothing anyone could tell from stepping them every frame.
    mutable std::vector<Particle> _alive;
    // The steps (seconds) of the latest frames, by frame number modulo its size: over four seconds
    // at 60 frames a second, longer than the effects' particles live, so that most particles
    // never move at all in a run that draws nothing. A frame that would overwrite a step still
    // waiting first catches every particle up.
    static constexpr std::uint32_t PendingFrames = 256;
    mutable std::array<float, PendingFrames> _frameSteps{};
    std::uint32_t _frames = 0;               // frames aged so far
    mutable std::uint32_t _movedFrames = 0;  // every live particle has moved for at least these
    ListSlot _listSlot;
};

}  // namespace engine
