#pragma once

// What the sea shows when things meet it: splash rings where a soldier lands in the water, a pop
// and a splash where a raft or a soldier joins an island, bubbles and a tilting wreck where a
// defeated island goes down, and the rafts it lets go gliding away from it.
//
// Every kind of splash is one particle effect of the scene's SeaEffects object that emits a
// handful of particles where it is asked to, so a crowd of splashes is still one draw call per
// look, and all storage is reserved when the scene is made. Nothing here draws from the game's
// random sequence or moves anything the game reads: rafts glide by their decks and rails only.
//
//     World::SeaEffects::Splash(landing);                  // a soldier thrown overboard lands
//     World::SeaEffects::Pop(raft.WorldPosition());        // a raft joins an island
//
//     {"type": "SeaEffects", "_splash": "Splash", "_spray": "Spray", "_pop": "Pop",
//      "_bubbles": "Bubbles", "_foam": "Foam", "_wrecks": ["Wreck0", "Wreck1"],
//      "_wreckRails": ["Wreck0/Rails", "Wreck1/Rails"], "_fallen": ["Fallen0", "Fallen1"]}
//
// A soldier killed on deck is switched off by the game at once; in its place one of the fallen
// figures (a soldier's model kept aside, seen only) topples over backwards in its colours and
// sinks out of sight:
//
//     World::SeaEffects::Fall(soldierLook);  // just before the soldier is switched off

#include <array>
#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Kesto::World {

class SeaEffects : public engine::Behaviour {
public:
    // A wreck's way down: it leans over to MaxTilt within TiltTime while it settles, then sinks
    // faster and faster until WreckTime, bubbling all the while.
    static constexpr float WreckTime = 3.4f;      // seconds
    static constexpr float TiltTime = 1.4f;       // seconds
    static constexpr float MaxTilt = 24.0f;       // degrees
    static constexpr float BubbleRate = 26.0f;    // bubbles a second over a sinking wreck
    static constexpr float GoneUnderTime = 2.2f;  // seconds: the last of it under, a closing ring
    // A raft let go by a defeated island glides this long from where it lay to where it floats.
    static constexpr float DriftTime = 2.0f;  // seconds
    static constexpr int MaxDriftingPieces = 192;
    // The buildings (and whatever else stands on a deck) a wreck carries down with it, at most.
    static constexpr int PartsPerWreck = 24;
    // A fallen soldier topples over within ToppleTime, then sinks and fades out within FadeTime.
    // A calmer picture lets it lie down slower and fade out more gently.
    static constexpr float ToppleTime = 0.4f;      // seconds
    static constexpr float FadeTime = 0.6f;        // seconds
    static constexpr float CalmToppleTime = 0.7f;  // seconds, under reduce motion
    static constexpr float CalmFadeTime = 1.2f;    // seconds, under reduce motion

    // The scene's effects, or null (a scene without them shows no splashes; callers go on).
    static SeaEffects* instance();

    // A ring and a few drops on the water at `at`; `size` scales them (1: a soldier).
    static void Splash(engine::Vector3 at, float size = 1.0f);
    // A small bright puff with a ring under it: something joined an island at `at`.
    static void Pop(engine::Vector3 at, float size = 1.0f);

    // A defeated island's wreck starts going down at `centre`, turned like the island; -1 when
    // every wreck is still sinking (this one is then not shown).
    int StartWreck(engine::Vector3 centre, engine::Quaternion rotation);
    // One of its tiles, where it lay in the world, goes down with wreck `wreck`.
    void AddWreckTile(int wreck, engine::Vector3 worldPosition);
    // A whole raft goes down with wreck `wreck`: its deck as a tile, each of its rails still
    // shown as a rail, and the building on it as it stood, where and how they lay.
    void AddWreckRaft(int wreck, const engine::Transform& raft);
    // A raft let go: it now floats where it is, and is seen gliding there from `from` (its deck
    // and rails move; the raft itself, its colliders and its position stay where the game put it).
    void Drift(engine::Transform& raft, engine::Vector3 from);
    // A soldier drawn by `look` dies where it stands: a figure like it topples over there. With
    // every figure still falling, the one that fell first is taken.
    static void Fall(const engine::MeshRenderer& look);

    // How many wrecks are going down and pieces gliding now (tests read them).
    int SinkingWrecks() const;
    int DriftingPieces() const { return static_cast<int>(_pieces.size()); }
    // Rafts gliding off now (each raft counted once), and the live rings and bubbles on the water.
    int DriftingRafts() const;
    int LiveSplashes() const;
    int LiveBubbles() const;
    // The pieces of buildings going down with the wrecks now.
    int SinkingParts() const;
    // Fallen figures still shown, and how many there can be at once.
    int FallingFigures() const;
    int FigureCapacity() const { return static_cast<int>(_fallen.size()); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    static void Fields(engine::Fields<SeaEffects>& f);

private:
    struct Wreck {
        bool sinking = false;
        float age = 0.0f;
        float owed = 0.0f;  // bubbles due but not yet let out
        engine::Vector3 centre{0.0f};
        engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector3 tiltAxis{1.0f, 0.0f, 0.0f};  // in the wreck's own frame
    };
    struct Figure {
        bool falling = false;
        float age = 0.0f;
        engine::Vector3 feet{0.0f};
        engine::Quaternion standing{1.0f, 0.0f, 0.0f, 0.0f};
        engine::Vector3 axis{1.0f, 0.0f, 0.0f};  // world, level: what it topples about
    };
    struct Piece {
        engine::Ref<engine::Transform> piece;
        engine::Vector3 baseLocal{0.0f};
        engine::Vector3 offset{0.0f};  // world units, gone when the glide ends
        float age = 0.0f;
        float foamOwed = 0.0f;
        bool trail = false;  // the raft's first piece leaves the foam
    };

    void StartFigure(const engine::MeshRenderer& look);
    // Shows a copy of `look` riding wreck `wreck`, where it stands now; false when the wreck's
    // parts are all in use.
    bool AddWreckPart(std::size_t wreck, const engine::MeshRenderer& look);
    void HideWreckParts(std::size_t wreck);
    void UpdateFigures(float dt);
    void AddPiece(engine::Transform& piece, engine::Vector3 offset, bool trail);
    float NextRandom();  // 0..1, the effects' own sequence

    static inline engine::Ref<SeaEffects> _instance;

    engine::Ref<engine::ParticleSystem> _splash;                   // rings flat on the water
    engine::Ref<engine::ParticleSystem> _spray;                    // drops thrown up and falling back
    engine::Ref<engine::ParticleSystem> _pop;                      // the bright puff of a join
    engine::Ref<engine::ParticleSystem> _bubbles;                  // rising over a wreck
    engine::Ref<engine::ParticleSystem> _foam;                     // the trail of a gliding raft
    std::vector<engine::Ref<engine::ParticleSystem>> _wrecks;      // tiles, in each wreck's own frame
    std::vector<engine::Ref<engine::ParticleSystem>> _wreckRails;  // rails, under the tiles' objects
    std::vector<Wreck> _wreckStates;                               // one per entry of _wrecks
    // Per wreck, its pool of copies of building pieces, children of its tiles' object so that they
    // lean and sink with it; made when the effects wake, switched off while unused.
    std::vector<std::vector<engine::Ref<engine::MeshRenderer>>> _wreckParts;
    std::vector<engine::Ref<engine::MeshRenderer>> _fallen;  // the fallen figures, switched off
    std::vector<Figure> _figures;                            // one per entry of _fallen
    std::size_t _fallingCount = 0;                           // of _figures: none, most frames
    std::vector<Piece> _pieces;                              // reserved to MaxDriftingPieces
    std::uint32_t _seed = 0x2545F491u;
};

}  // namespace Kesto::World
