#include "game/World/SeaEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Particles.h"
#include "engine/render/MeshRenderer.h"

namespace Kesto::World {

namespace {

// Cubic, fast at first and slow at the end: halfway in time it is already at 1 - 0.5 x 0.5 x 0.5 =
// 0.875.
float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

// Starts and ends at rest: 0.25 gives 0.0625 x 2.5 = 0.156, and 0.5 gives 0.5.
float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void EmitAt(engine::ParticleSystem* system, engine::Vector3 at, int count, float size) {
    // A missing or switched-off system is passed over, so a scene may leave out any of these
    // effects.
    if (system != nullptr && system->isActiveAndEnabled()) {
        system->EmitAt(at, count, size);
    }
}

}  // namespace

SeaEffects* SeaEffects::instance() {
    return _instance.get();
}

void SeaEffects::Splash(engine::Vector3 at, float size) {
    SeaEffects* fx = instance();
    if (fx == nullptr) {
        return;
    }
    // The water lies at height 0, so rings and spray start there whatever height the caller gives.
    at.y = 0.0f;
    EmitAt(fx->_splash.get(), at, 2, size);
    EmitAt(fx->_spray.get(), at, 6, size);
}

void SeaEffects::Pop(engine::Vector3 at, float size) {
    SeaEffects* fx = instance();
    if (fx == nullptr) {
        return;
    }
    EmitAt(fx->_pop.get(), at, 2, size);
    // The pop itself bursts at the given height, while its spray and ring belong on the water
    // straight below.
    EmitAt(fx->_spray.get(), engine::Vector3(at.x, 0.0f, at.z), 4, size * 0.8f);
    EmitAt(fx->_splash.get(), engine::Vector3(at.x, 0.0f, at.z), 1, size * 0.9f);
}

int SeaEffects::StartWreck(engine::Vector3 centre, engine::Quaternion rotation) {
    // Takes the first slot that has a particle system and is not sinking. With none left the
    // result is -1, which the adding methods accept and ignore.
    for (std::size_t i = 0; i < _wrecks.size(); ++i) {
        Wreck& wreck = _wreckStates[i];
        engine::ParticleSystem* tiles = _wrecks[i].get();
        if (wreck.sinking || tiles == nullptr) {
            continue;
        }
        // Clears the age and the owed bubbles of the slot's last wreck, which would otherwise cut
        // this one short.
        wreck = Wreck{};
        wreck.sinking = true;
        wreck.centre = engine::Vector3(centre.x, 0.0f, centre.z);
        wreck.rotation = rotation;
        // Leans over one way or another: about a level axis of its own drawing.
        const float a = NextRandom() * 2.0f * engine::math::Pi;
        // The height part is 0, so the axis is level, and cosine and sine of one angle give it
        // length 1, as the rotation in Update needs.
        wreck.tiltAxis = engine::Vector3(std::cos(a), 0.0f, std::sin(a));
        tiles->Clear();
        if (i < _wreckRails.size() && _wreckRails[i]) {
            _wreckRails[i]->Clear();
        }
        HideWreckParts(i);
        // The frame must stand in its pose before anything is added, because the adding methods
        // turn world positions into this frame's own.
        tiles->transform().SetPosition(wreck.centre);
        tiles->transform().SetRotation(rotation);
        Splash(wreck.centre, 2.4f);
        return static_cast<int>(i);
    }
    return -1;
}

void SeaEffects::AddWreckTile(int index, engine::Vector3 worldPosition) {
    // Also catches the -1 of a StartWreck that found no free slot.
    if (index < 0 || index >= static_cast<int>(_wrecks.size())) {
        return;
    }
    engine::ParticleSystem* tiles = _wrecks[static_cast<std::size_t>(index)].get();
    if (tiles == nullptr) {
        return;
    }
    // In the wreck's own frame, so that the tiles lean and sink together.
    tiles->EmitAt(tiles->transform().InverseTransformPoint(worldPosition), 1);
}

void SeaEffects::AddWreckRaft(int index, const engine::Transform& raft) {
    if (index < 0 || index >= static_cast<int>(_wrecks.size())) {
        return;
    }
    engine::ParticleSystem* tiles = _wrecks[static_cast<std::size_t>(index)].get();
    // The list of rails may be shorter than that of wrecks; such a wreck sinks without rails.
    engine::ParticleSystem* rails = static_cast<std::size_t>(index) < _wreckRails.size()
                                        ? _wreckRails[static_cast<std::size_t>(index)].get()
                                        : nullptr;
    if (tiles == nullptr) {
        return;
    }
    const engine::Transform& frame = tiles->transform();
    // Takes a world direction into the wreck's frame, which the rail angles below are measured in.
    const engine::Quaternion into = glm::inverse(frame.rotation());
    for (int i = 0; i < raft.childCount(); ++i) {
        const engine::Transform& child = raft.GetChild(i);
        if (!child.gameObject().activeSelf()) {
            continue;
        }
        // The kind of child is told by its components: no collider but a mesh is the deck, neither
        // of them is a building, and a collider marks a side with its rails below it.
        if (child.gameObject().GetComponent<engine::Collider>() == nullptr) {
            if (child.gameObject().GetComponent<engine::MeshRenderer>() != nullptr) {
                tiles->EmitAt(frame.InverseTransformPoint(child.position()), 1);  // the deck
                continue;
            }
            // A building, with its crew: every piece of it that shows goes down as it stood.
            for (engine::MeshRenderer* look :
                 child.gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
                // A refusal means that this wreck has no free part left, so the building's other
                // pieces would be refused too.
                if (look->enabled() && !AddWreckPart(static_cast<std::size_t>(index), *look)) {
                    break;
                }
            }
            continue;
        }
        if (rails == nullptr) {
            continue;
        }
        // A side: the rails it still shows (a side closed against a neighbour shows none).
        for (int j = 0; j < child.childCount(); ++j) {
            const engine::Transform& rail = child.GetChild(j);
            if (!rail.gameObject().activeSelf()) {
                continue;
            }
            // The rail's direction within the wreck becomes one angle about the upright axis: (0,
            // 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
            const engine::Vector3 along = into * (rail.rotation() * engine::math::Forward);
            rails->EmitTurned(frame.InverseTransformPoint(rail.position()), std::atan2(along.x, along.z));
        }
    }
}

// Copies one piece's look into a spare part of the wreck. A part is free while its object is
// inactive, so no separate list of used ones is kept. True means the caller may go on, even if
// there was nothing to copy; false means there is no room.
bool SeaEffects::AddWreckPart(std::size_t wreck, const engine::MeshRenderer& look) {
    if (wreck >= _wreckParts.size()) {
        return false;
    }
    for (const engine::Ref<engine::MeshRenderer>& ref : _wreckParts[wreck]) {
        engine::MeshRenderer* part = ref.get();
        if (part == nullptr || part->gameObject().activeSelf()) {
            continue;
        }
        const auto* shape = look.GetComponent<engine::MeshFilter>();
        if (shape == nullptr) {
            return true;  // nothing drawn: nothing to copy
        }
        // Used without a check because Awake gives each part its mesh filter.
        part->GetComponent<engine::MeshFilter>()->SetMesh(shape->sharedMesh());
        part->SetMaterials(look.materials());
        part->SetTint(look.tint());
        const engine::Transform& from = look.transform();
        engine::Transform& t = part->transform();
        // The part hangs below the wreck's frame, whose scale multiplies its own, so that scale is
        // divided out: a piece of scale 2 under a frame of scale 4 gets 0.5 and still shows at 2.
        const engine::Vector3 frameScale =
            t.parent() != nullptr ? t.parent()->lossyScale() : engine::Vector3(1.0f);
        t.SetPosition(from.position());
        t.SetRotation(from.rotation());
        t.SetLocalScale(from.lossyScale() / frameScale);
        // Done last: it shows the part fully dressed and marks it as taken.
        part->gameObject().SetActive(true);
        return true;
    }
    return false;
}

void SeaEffects::HideWreckParts(std::size_t wreck) {
    if (wreck >= _wreckParts.size()) {
        return;
    }
    // Hiding a part is also what makes it free for the next wreck.
    for (const engine::Ref<engine::MeshRenderer>& part : _wreckParts[wreck]) {
        if (part) {
            part->gameObject().SetActive(false);
        }
    }
}

int SeaEffects::SinkingParts() const {
    int shown = 0;
    for (const auto& parts : _wreckParts) {
        for (const engine::Ref<engine::MeshRenderer>& part : parts) {
            // The condition covers both tests, so a part that is gone adds 0 and is not asked for
            // its object.
            shown += part && part->gameObject().activeSelf() ? 1 : 0;
        }
    }
    return shown;
}

void SeaEffects::Drift(engine::Transform& raft, engine::Vector3 from) {
    // Points from the raft's new place back to the old one: moved from x = 3 to x = 4, it is -1.
    // Only the looks are set back by it; the raft and its colliders stay where they are.
    const engine::Vector3 offset = from - raft.position();
    // The raft's looks are the children without colliders: its deck, and its rails under the
    // sides (whose colliders stay put).
    bool trail = true;
    for (int i = 0; i < raft.childCount(); ++i) {
        engine::Transform& child = raft.GetChild(i);
        if (child.gameObject().GetComponent<engine::Collider>() == nullptr) {
            AddPiece(child, offset, trail);
            // One piece per raft carries the trail, which gives each raft a single line of foam
            // and lets DriftingRafts count rafts by it.
            trail = false;
            continue;
        }
        for (int j = 0; j < child.childCount(); ++j) {
            engine::Transform& look = child.GetChild(j);
            if (look.gameObject().GetComponent<engine::Collider>() == nullptr) {
                AddPiece(look, offset, trail);
                trail = false;
            }
        }
    }
    Splash(from, 1.2f);
}

void SeaEffects::AddPiece(engine::Transform& piece, engine::Vector3 offset, bool trail) {
    if (static_cast<int>(_pieces.size()) >= MaxDriftingPieces) {
        return;  // this piece simply stands where it floats
    }
    Piece p;
    p.piece = &piece;
    // Read before the shift below, since Update brings the piece back to this place.
    p.baseLocal = piece.localPosition();
    p.offset = offset;
    p.trail = trail;
    _pieces.push_back(p);
    // Set back at once, so the raft is not seen at its new place before the glide begins.
    piece.SetPosition(piece.position() + offset);
}

void SeaEffects::Fall(const engine::MeshRenderer& look) {
    if (SeaEffects* fx = instance()) {
        fx->StartFigure(look);
    }
}

void SeaEffects::StartFigure(const engine::MeshRenderer& look) {
    // The list's size stands for "none found". The first idle figure is taken at once; if all are
    // falling, the one that has fallen longest is cut off and used again.
    std::size_t pick = _fallen.size();
    // Below any real age, so even a figure that began falling this frame can be picked.
    float oldest = -1.0f;
    for (std::size_t i = 0; i < _fallen.size(); ++i) {
        if (!_fallen[i]) {
            continue;
        }
        if (!_figures[i].falling) {
            pick = i;
            break;
        }
        if (_figures[i].age > oldest) {
            oldest = _figures[i].age;
            pick = i;
        }
    }
    if (pick == _fallen.size()) {
        return;
    }
    engine::MeshRenderer& figure = *_fallen[pick];
    const engine::Transform& from = look.transform();
    Figure& f = _figures[pick];
    // A figure taken over in mid-fall is already counted. Counting it twice would keep the number
    // above 0 for good, and UpdateFigures could no longer stop early.
    if (!f.falling) {
        ++_fallingCount;
    }
    f = Figure{};
    f.falling = true;
    f.feet = from.position();
    f.standing = from.rotation();
    // Falls back, away from where it faced.
    engine::Vector3 right = f.standing * engine::math::Right;
    // Flattened to keep the axis level. If the soldier's right side points straight up or down
    // nothing is left of it, and the world's right is used instead.
    right.y = 0.0f;
    const float length = glm::length(right);
    f.axis = length > 1e-4f ? right / length : engine::math::Right;
    // In the soldier's colours: its uniform in the first slot, the rest as the figure has them.
    figure.SetMaterial(look.material());
    // Also undoes the fading of the figure's last fall, which left its tint nearly or fully
    // transparent.
    figure.SetTint(look.tint());
    engine::Transform& t = figure.transform();
    t.SetPosition(f.feet);
    t.SetRotation(f.standing);
    t.SetLocalScale(from.lossyScale());
    figure.gameObject().SetActive(true);
}

void SeaEffects::UpdateFigures(float dt) {
    // Read on each frame, so switching the setting also changes falls that are under way.
    const bool calm = engine::MotionSettings::reduceMotion;
    const float toppleTime = calm ? CalmToppleTime : ToppleTime;
    const float fadeTime = calm ? CalmFadeTime : FadeTime;
    // The count in the condition ends the walk as soon as nothing falls, which costs next to
    // nothing in a quiet scene.
    for (std::size_t i = 0; i < _fallen.size() && _fallingCount > 0; ++i) {
        Figure& f = _figures[i];
        if (!f.falling) {
            continue;  // most figures, most frames: their handle is not even looked at
        }
        engine::MeshRenderer* figure = _fallen[i].get();
        if (figure == nullptr) {
            continue;
        }
        f.age += dt;
        // Once the topple and the fade are both over, the figure is hidden and its slot is free
        // again.
        if (f.age >= toppleTime + fadeTime) {
            f.falling = false;
            --_fallingCount;
            figure->gameObject().SetActive(false);
            continue;
        }
        // Topples like a plank, slow at first and hitting the deck fast; a calm fall eases in
        // and out and lies down a little less far.
        const float u = std::clamp(f.age / toppleTime, 0.0f, 1.0f);
        // At half the topple time the plain fall has done 0.25 of the quarter turn, 22.5 degrees.
        // The calm one has done 0.5 x 0.85 = 0.425 of it, about 38 degrees, and ends at 76.5.
        const float fall = calm ? SmoothStep(u) * 0.85f : u * u;
        const float angle = -0.5f * engine::math::Pi * fall;
        // Negative until the topple is over and then held at 0, so the figure sinks and fades only
        // once it lies down.
        const float fade = std::clamp((f.age - toppleTime) / fadeTime, 0.0f, 1.0f);
        engine::Transform& t = figure->transform();
        // Turned from the stored standing pose each time, not from the last frame's, so rounding
        // does not add up.
        t.SetRotation(glm::angleAxis(angle, f.axis) * f.standing);
        t.SetPosition(f.feet - engine::Vector3(0.0f, 0.45f * SmoothStep(fade), 0.0f));
        engine::Color tint = figure->tint();
        tint.a = 1.0f - SmoothStep(fade);
        figure->SetTint(tint);
    }
}

int SeaEffects::FallingFigures() const {
    return static_cast<int>(
        std::count_if(_figures.begin(), _figures.end(), [](const Figure& f) { return f.falling; }));
}

int SeaEffects::SinkingWrecks() const {
    return static_cast<int>(
        std::count_if(_wreckStates.begin(), _wreckStates.end(), [](const Wreck& w) { return w.sinking; }));
}

int SeaEffects::DriftingRafts() const {
    return static_cast<int>(
        std::count_if(_pieces.begin(), _pieces.end(), [](const Piece& p) { return p.trail; }));
}

int SeaEffects::LiveSplashes() const {
    const engine::ParticleSystem* rings = _splash.get();
    return rings != nullptr ? rings->liveCount() : 0;
}

int SeaEffects::LiveBubbles() const {
    const engine::ParticleSystem* bubbles = _bubbles.get();
    return bubbles != nullptr ? bubbles->liveCount() : 0;
}

float SeaEffects::NextRandom() {
    // A xorshift generator: a seed of 0 would stay 0 for ever. Of a 32-bit seed the shift by 8
    // keeps 24 bits, which a float holds exactly, and dividing by 2 to the 24th keeps the result
    // from 0 to just below 1.
    _seed ^= _seed << 13;
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    return static_cast<float>(_seed >> 8) * (1.0f / 16777216.0f);
}

void SeaEffects::Awake() {
    _instance = this;
    // States share their index with the list they belong to and are read without a size check, so
    // both must keep the same length.
    _wreckStates.assign(_wrecks.size(), Wreck{});
    // Room for the full number of pieces, so that adding one during play does not have to move the
    // list.
    _pieces.reserve(MaxDriftingPieces);
    _figures.assign(_fallen.size(), Figure{});
    _fallingCount = 0;
    // Idle figures must not show; StartFigure switches one on when it is needed.
    for (const auto& figure : _fallen) {
        if (figure) {
            figure->gameObject().SetActive(false);
        }
    }
    _wreckParts.assign(_wrecks.size(), {});
    for (std::size_t i = 0; i < _wrecks.size(); ++i) {
        engine::ParticleSystem* tiles = _wrecks[i].get();
        if (tiles == nullptr) {
            continue;
        }
        _wreckParts[i].reserve(PartsPerWreck);
        // The parts are made ahead as children of the wreck's own object, so they lean and sink
        // with it without being moved one by one, and a sinking ship creates no objects.
        for (int k = 0; k < PartsPerWreck; ++k) {
            engine::GameObject& part = scene().CreateGameObject("Part", &tiles->transform());
            part.SetLayer(tiles->gameObject().layer());
            part.AddComponent<engine::MeshFilter>();
            _wreckParts[i].emplace_back(&part.AddComponent<engine::MeshRenderer>());
            part.SetActive(false);
        }
    }
}

void SeaEffects::OnDestroy() {
    // If a newer instance has registered itself in the meantime, the older one's end must not
    // remove it.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

void SeaEffects::Update() {
    const float dt = time().deltaTime;
    // Streams are thinned like bursts when the player asked for a calmer picture.
    const float stream = engine::MotionSettings::reduceMotion ? 0.5f : 1.0f;
    UpdateFigures(dt);
    for (std::size_t i = 0; i < _wrecks.size(); ++i) {
        Wreck& wreck = _wreckStates[i];
        if (!wreck.sinking) {
            continue;
        }
        engine::ParticleSystem* tiles = _wrecks[i].get();
        if (tiles == nullptr) {
            continue;
        }
        wreck.age += dt;
        // Ends on time, or early when no tile is alive. The second test also ends a wreck that
        // nothing was added to, and keeps the bubble code below from picking out of an empty list.
        if (wreck.age >= WreckTime || tiles->liveCount() == 0) {
            wreck.sinking = false;
            tiles->Clear();
            if (i < _wreckRails.size() && _wreckRails[i]) {
                _wreckRails[i]->Clear();
            }
            HideWreckParts(i);
            continue;
        }
        // Settles and leans first, then goes down ever faster; the water closes over it with a
        // last ring.
        const float t = wreck.age;
        // True only on the frame in which the age passes the mark, however long that frame is, so
        // the ring comes once.
        if (t - dt < GoneUnderTime && t >= GoneUnderTime) {
            Splash(wreck.centre, 1.8f);
        }
        const float lean = MaxTilt * SmoothStep(t / TiltTime) * engine::math::Deg2Rad;
        // Slow at first and then faster: 0.54 units down after one second, 1.92 after two.
        const float depth = 0.12f * t + 0.42f * t * t;
        engine::Transform& frame = tiles->transform();
        frame.SetRotation(glm::angleAxis(lean, wreck.tiltAxis) * wreck.rotation);
        frame.SetPosition(wreck.centre - engine::Vector3(0.0f, depth, 0.0f));
        // Bubbles rise where its tiles go under.
        wreck.owed += BubbleRate * stream * dt;
        // Bubbles are owed in fractions, which makes their rate independent of the frame rate: at
        // 0.4 a frame the first comes on the third frame, at 1.2, and 0.2 is carried over.
        while (wreck.owed >= 1.0f) {
            const auto particles = tiles->particles();
            wreck.owed -= 1.0f;
            // Picks a live tile at random; the cap keeps the index on the last one at most.
            const std::size_t k =
                std::min(particles.size() - 1,
                         static_cast<std::size_t>(NextRandom() * static_cast<float>(particles.size())));
            engine::Vector3 at = frame.TransformPoint(particles[k].position);
            // Scatters the bubble by up to 0.8 units either way, so they do not rise in a line
            // from the tile's middle.
            at.x += (NextRandom() - 0.5f) * 1.6f;
            at.z += (NextRandom() - 0.5f) * 1.6f;
            // A tile still above the water sends its bubble from the surface.
            at.y = std::min(at.y, 0.0f);
            EmitAt(_bubbles.get(), at, 1, 1.0f);
        }
    }

    // Finished pieces are overwritten by the last live one and n shrinks, so removal does not
    // shift the list. The index stays put after a removal because the piece moved in has not been
    // updated yet; the tail is cut off once at the end.
    std::size_t n = _pieces.size();
    for (std::size_t i = 0; i < n;) {
        Piece& p = _pieces[i];
        engine::Transform* piece = p.piece.get();
        p.age += dt;
        if (piece == nullptr) {
            p = _pieces[n - 1];
            --n;
            continue;
        }
        if (p.age >= DriftTime) {
            // Put exactly on its resting place, without any remainder of the glide or the bobbing.
            piece->SetLocalPosition(p.baseLocal);
            p = _pieces[n - 1];
            --n;
            continue;
        }
        // The share of the way still to go: halfway through the time it is 1 - 0.875 = 0.125, so a
        // push of one unit has an eighth of a unit left.
        const float left = 1.0f - EaseOut(p.age / DriftTime);
        // A gentle rise and fall as it rides the island's last wave.
        const float bob = 0.08f * std::sin(p.age * 7.0f) * left;
        const engine::Transform* parent = piece->parent();
        // Worked out from the parent on each frame, so a raft that is moved during the glide takes
        // its pieces along.
        const engine::Vector3 base = parent != nullptr ? parent->TransformPoint(p.baseLocal) : p.baseLocal;
        piece->SetPosition(base + p.offset * left + engine::Vector3(0.0f, bob, 0.0f));
        // A thin trail of foam where it glides.
        p.foamOwed += 10.0f * stream * dt * left;
        // At most one puff a frame, and what is left over stays owed. The amount owed grows with
        // the way still to go, so the trail thins out as the raft slows down.
        if (p.trail && p.foamOwed >= 1.0f) {
            p.foamOwed -= 1.0f;
            const engine::Vector3 at = piece->position();
            EmitAt(_foam.get(), engine::Vector3(at.x, 0.0f, at.z), 1, 1.0f);
        }
        ++i;
    }
    _pieces.resize(n);
}

void SeaEffects::Fields(engine::Fields<SeaEffects>& f) {
    // Awake sizes the states and builds the wreck parts from these lists, so they must be filled
    // in before it runs.
    f.Field("_splash", &SeaEffects::_splash);
    f.Field("_spray", &SeaEffects::_spray);
    f.Field("_pop", &SeaEffects::_pop);
    f.Field("_bubbles", &SeaEffects::_bubbles);
    f.Field("_foam", &SeaEffects::_foam);
    f.Field("_wrecks", &SeaEffects::_wrecks);
    f.Field("_wreckRails", &SeaEffects::_wreckRails);
    f.Field("_fallen", &SeaEffects::_fallen);
}

}  // namespace Kesto::World
