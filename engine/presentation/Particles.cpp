/*
 * Emits, ages and moves the particles of one effect, putting the movement off until it is needed.
 * Each Update runs Simulate: Stream emits the burst and the steady flow, then Age notes the
 * frame's time step and drops particles that have outlived their lifetime. CatchUp later replays
 * the noted steps through Move, so code that reads positions has to call it first. An effect that
 * neither plays nor holds particles rests until Play or a new particle wakes it.
 */
#include "engine/presentation/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Wide.h"

namespace engine {

namespace {

std::uint32_t NextSeed() {
    static std::uint32_t counter = 0;
    counter += 0x6D2B79F5u;
    // The set low bit keeps the seed from being zero, a state xorshift could never leave.
    return counter | 1u;
}

Color Mix(const Color& a, const Color& b, float k) {
    return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace

float ParticleSystem::MainModule::startLifetimeMultiplier() const {
    return _system ? _system->_startLifetimeMultiplier : 0.0f;
}

// Read when a particle is emitted, so those already alive keep their lifetime. Without a system
// the call does nothing.
void ParticleSystem::MainModule::SetStartLifetimeMultiplier(float multiplier) {
    if (_system) {
        _system->_startLifetimeMultiplier = multiplier;
    }
}

float ParticleSystem::MainModule::startLifetime() const {
    return _system ? _system->_startLifetime : 0.0f;
}

ParticleSystem::ParticleSystem() : _seed(NextSeed()) {
    // Reserved when the effect is made (with its template, or the pool's clones at load), so that
    // an effect first switched on mid-battle allocates nothing unless it asks for a bigger pool.
    _alive.reserve(static_cast<std::size_t>(_maxParticles));
}

ParticleSystem::~ParticleSystem() {
    SceneLists::Remove(*this);
}

// Piecewise linear through three keys at t = 0, 0.5 and 1. Keys (1, 3, 0) give 2 at t = 0.25 and
// 1.5 at t = 0.75.
float ParticleSystem::Curve3(Vector3 keys, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? keys.x + (keys.y - keys.x) * (t * 2.0f)
                    : keys.y + (keys.z - keys.y) * (t * 2.0f - 1.0f);
}

Color ParticleSystem::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    if (flash && MotionSettings::reduceMotion) {
        // No sudden light: the middle colour eases in and out again over the whole (longer) life.
        Color calm = colorMid;
        // One smooth hump: 0 at t = 0, 0.5 at t = 0.25, 1 at t = 0.5 and back to 0 at t = 1.
        const float bell = 0.5f - 0.5f * std::cos(2.0f * math::Pi * t);
        calm.a = std::max(colorStart.a, colorMid.a) * CalmFlashBrightness * bell;
        return calm;
    }
    return t < 0.5f ? Mix(colorStart, colorMid, t * 2.0f) : Mix(colorMid, colorEnd, t * 2.0f - 1.0f);
}

float ParticleSystem::NextRandom() {
    // xorshift32: cheap, and its own, so that effects never shift the game's random sequence.
    _seed ^= _seed << 13;
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(_seed >> 8) * (1.0f / 16777216.0f);
}

// Restarts the timing but leaves living particles alone. Without a delay the burst comes out here,
// and _burstDone keeps Stream from emitting it again.
void ParticleSystem::Play() {
    _playing = true;
    Wake();
    _playTime = 0.0f;
    _owed = 0.0f;
    _burstDone = false;
    if (delay <= 0.0f) {
        _burstDone = true;
        Emit(burstCount);
    }
}

void ParticleSystem::Emit(int count) {
    // A scaled-up effect (a barrel's bigger blast) throws bigger, faster particles.
    const float scale = std::abs(transform().lossyScale().x);
    EmitFrom(space == ParticleSpace::Local ? Vector3(0.0f) : transform().position(), count, scale);
}

void ParticleSystem::EmitAt(Vector3 origin, int count, float scale) {
    EmitFrom(origin, count, scale);
}

// The size check matters because a full pool adds nothing, and back() would then be an older
// particle. The turn is in radians.
void ParticleSystem::EmitTurned(Vector3 origin, float turn) {
    const std::size_t before = _alive.size();
    EmitFrom(origin, 1, 1.0f);
    if (_alive.size() > before) {
        _alive.back().spin = turn;
        _alive.back().axis = Vector3(0.0f, 1.0f, 0.0f);
    }
}

DRIFTHOLM_WIDE_CLONES void ParticleSystem::EmitFrom(Vector3 origin, int count, float scale) {
    if (MotionSettings::reduceMotion) {
        // Rounds up, so a single particle survives the halving: 1 stays 1, 5 becomes 3.
        count = (count + 1) / 2;  // a calmer picture: half as many
    }
    if (atFloor) {
        origin.y = floor;
    }
    float lifetime = _startLifetime * _startLifetimeMultiplier;
    if (flash && MotionSettings::reduceMotion) {
        lifetime *= CalmFlashStretch;
    }
    // At capacity the rest of the count is dropped; living particles are not replaced.
    for (int i = 0; i < count && static_cast<int>(_alive.size()) < _maxParticles; ++i) {
        Vector3 dir;
        const float a = NextRandom() * 2.0f * math::Pi;
        if (shape == ParticleShape::Ring) {
            dir = Vector3(std::cos(a), 0.0f, std::sin(a));
        } else {
            float y = NextRandom() * 2.0f - 1.0f;
            if (shape == ParticleShape::Hemisphere) {
                y = std::abs(y);
            }
            // With y uniform in its range, this radius spreads directions evenly over the sphere
            // instead of crowding them at the poles: y = 0.6 gives r = 0.8. The max guards the
            // root against rounding below zero.
            const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
            dir = Vector3(r * std::cos(a), y, r * std::sin(a));
        }
        Particle p;
        p.position = origin + dir * (radius * scale * NextRandom());
        const float speed = startSpeed.x + (startSpeed.y - startSpeed.x) * NextRandom();
        p.velocity = (dir * speed + Vector3(0.0f, lift, 0.0f)) * scale;
        // The spread only shortens: a lifetime of 2 with a spread of 0.5 gives values above 1 and
        // up to 2.
        p.lifetime = std::max(0.01f, lifetime * (1.0f - lifetimeSpread * NextRandom()));
        p.size = (startSize.x + (startSize.y - startSize.x) * NextRandom()) * scale;
        p.spin = NextRandom() * 2.0f * math::Pi;
        if (look == ParticleLook::Model && spinSpeed == 0.0f) {
            p.spin = 0.0f;  // a model that does not tumble keeps the way it was made
        }
        p.spinSpeed = (NextRandom() * 2.0f - 1.0f) * spinSpeed * math::Deg2Rad;
        const Vector3 axis(NextRandom() - 0.5f, NextRandom() - 0.5f, NextRandom() - 0.5f);
        const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        // A vector this short has no dependable direction and could divide by zero, so the up axis
        // stands in.
        p.axis = len > 1e-3f ? axis / len : Vector3(0.0f, 1.0f, 0.0f);
        p.movedTo = _frames;  // it first moves in the frame that ages it first
        _alive.push_back(p);
        Wake();
    }
}

// Stream comes before Age, so a particle emitted in this frame is also aged in it and gets its
// step.
void ParticleSystem::Simulate(float dt) {
    // Most effects wait switched off with nothing alive: that frame costs two checks.
    if (_playing) {
        Stream(dt);
    }
    if (_alive.empty()) {
        _movedFrames = _frames;  // nothing waits to move
        if (!_playing) {
            // Nothing to do until it plays or is handed particles: off the frame's pass till then.
            SetUpdateResting(true);
        }
        return;
    }
    Age(dt);
}

void ParticleSystem::Stream(float dt) {
    _playTime += dt;
    if (!_burstDone && _playTime >= delay) {
        _burstDone = true;
        Emit(burstCount);
    }
    bool moving = true;
    if (minSpeed > 0.0f) {
        const Vector3 here = transform().position();
        const Vector3 step = here - _lastPosition;
        // The first frame after enabling has no earlier position and counts as standing still.
        // Only horizontal travel matters, compared as squares to spare a root: a minSpeed of 2
        // over 0.02 s needs a step longer than 0.04.
        moving = _hasLastPosition && dt > 0.0f &&
                 step.x * step.x + step.z * step.z > minSpeed * minSpeed * dt * dt;
        _lastPosition = here;
        _hasLastPosition = true;
    }
    if (rate > 0.0f && moving && _burstDone && _playTime - delay < duration) {
        // Carries the fraction over so that low rates still emit: 25 a second at 0.02 s owes 0.5 a
        // frame, which makes one particle every second frame.
        _owed += rate * dt;
        const int due = static_cast<int>(_owed);
        _owed -= static_cast<float>(due);
        Emit(due);
    }
}

DRIFTHOLM_WIDE_CLONES void ParticleSystem::Age(float dt) {
    // _frameSteps is a ring of PendingFrames steps, so no more than that may wait. The unsigned
    // difference stays right when the frame counter wraps.
    if (_frames - _movedFrames >= PendingFrames) {
        CatchUp();  // the oldest waiting step is about to be overwritten
    }
    _frameSteps[_frames % PendingFrames] = dt;
    ++_frames;
    // One that has lived its time takes the last one's place, which is looked at next.
    Particle* p = _alive.data();
    Particle* end = p + _alive.size();
    while (p != end) {
        p->age += dt;
        if (p->age >= p->lifetime) {
            *p = *--end;
            // No advance here: the particle just copied into this slot has not been aged yet. If
            // the first of A, B, C expires, C moves to the front and is aged next, then B.
            continue;
        }
        ++p;
    }
    _alive.erase(_alive.begin() + (end - _alive.data()), _alive.end());  // only ever shrinks
}

void ParticleSystem::Move(Particle& p, float dt) const {
    // Clamped because a large drag * dt would otherwise reverse the velocity: a drag of 4 over 0.5
    // s would give -1.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    if (p.position.y < floor) {
        // Debris lands on the water and floats there.
        p.position.y = floor;
        p.velocity = Vector3(p.velocity.x * 0.3f, 0.0f, p.velocity.z * 0.3f);
        p.spinSpeed *= 0.9f;
    }
    p.spin += p.spinSpeed * dt;
}

// Replays each waiting step in order with its own dt, as if the particles had moved every frame.
// With _movedFrames at 10 and _frames at 13, older particles take steps 10, 11 and 12, while one
// emitted at 12 takes only the last.
DRIFTHOLM_WIDE_CLONES void ParticleSystem::CatchUp() const {
    if (_movedFrames == _frames) {
        return;
    }
    for (Particle& p : _alive) {
        for (std::uint32_t frame = p.movedTo; frame != _frames; ++frame) {
            Move(p, _frameSteps[frame % PendingFrames]);
        }
        p.movedTo = _frames;
    }
    _movedFrames = _frames;
}

// A negative count becomes 0, which stops emission. Shrinking cuts particles from the end of the
// array and keeps the memory.
void ParticleSystem::SetCapacity(int count) {
    _maxParticles = std::max(0, count);
    _alive.reserve(static_cast<std::size_t>(_maxParticles));
    if (static_cast<int>(_alive.size()) > _maxParticles) {
        _alive.resize(static_cast<std::size_t>(_maxParticles));
    }
}

void ParticleSystem::OnEnable() {
    // The constructor reserved for the default size; maxParticles may have been loaded with a
    // larger value since.
    if (_alive.capacity() < static_cast<std::size_t>(_maxParticles)) {
        _alive.reserve(static_cast<std::size_t>(_maxParticles));
    }
    scene().lists().Add(*this);
    if (_playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    SceneLists::Remove(*this);
    // Forgotten so that being enabled again elsewhere does not pass for fast movement in Stream.
    _hasLastPosition = false;
    _alive.clear();
    _playing = false;
}

void ParticleSystem::Update() {
    Simulate(time().deltaTime);
}

// An empty material name is accepted; any other has to exist among the content's materials.
void ParticleSystem::Check(engine::CheckContext& check) const {
    if (!material.empty() && !check.content().HasNamedEntry("materials", material)) {
        check.Error("/material", "unknown material '" + material + "'");
    }
}

// Ties the data's keys to the members, so renaming a key breaks templates that use it. Running
// state such as _owed stays out.
void ParticleSystem::Fields(engine::Fields<ParticleSystem>& f) {
    f.Field("startLifetime", &ParticleSystem::_startLifetime);
    f.Field("startLifetimeMultiplier", &ParticleSystem::_startLifetimeMultiplier);
    f.Field("playOnAwake", &ParticleSystem::_playOnAwake);
    f.Field("maxParticles", &ParticleSystem::_maxParticles);
    f.Field("burstCount", &ParticleSystem::burstCount);
    f.Field("rate", &ParticleSystem::rate);
    f.Field("duration", &ParticleSystem::duration);
    f.Field("delay", &ParticleSystem::delay);
    f.Field("minSpeed", &ParticleSystem::minSpeed);
    f.Field("startSpeed", &ParticleSystem::startSpeed);
    f.Field("startSize", &ParticleSystem::startSize);
    f.Field("lifetimeSpread", &ParticleSystem::lifetimeSpread);
    f.Field("shape", &ParticleSystem::shape);
    f.Field("radius", &ParticleSystem::radius);
    f.Field("lift", &ParticleSystem::lift);
    f.Field("spinSpeed", &ParticleSystem::spinSpeed);
    f.Field("gravity", &ParticleSystem::gravity);
    f.Field("drag", &ParticleSystem::drag);
    f.Field("floor", &ParticleSystem::floor);
    f.Field("atFloor", &ParticleSystem::atFloor);
    f.Field("sizeOverLife", &ParticleSystem::sizeOverLife);
    f.Field("colorStart", &ParticleSystem::colorStart);
    f.Field("colorMid", &ParticleSystem::colorMid);
    f.Field("colorEnd", &ParticleSystem::colorEnd);
    f.Field("space", &ParticleSystem::space);
    f.Field("flash", &ParticleSystem::flash);
    f.Field("look", &ParticleSystem::look);
    f.Field("mesh", &ParticleSystem::mesh);
    f.Field("material", &ParticleSystem::material);
}

}  // namespace engine
