#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace engine {
struct Material;
}

namespace Kesto::Skins {

// The scene's table of skins: a raft material and a unit material per skin index, and the neutral
// pair a defeated island and a fallen soldier turn to. The latest collector created serves every
// lookup. Every scene with ships carries one:
//
//     {"type": "SkinCollector",
//      "Skins": ["RaftSkin0", ..., "RaftSkin7"], "DefaultSkins": "RaftSkinDefault",
//      "SkinsUnit": ["UnitSkin0", ..., "UnitSkin7"], "DefaultSkinUnit": "UnitSkinDefault"}
//
// Without a collector (a bare test engine) the lookups give null and ships keep the colours of
// their templates.
class SkinCollector : public engine::Behaviour {
public:
    // The random enemy skin and the start screen's list count on this many skins of each kind.
    static constexpr int SkinCount = 8;

    std::vector<engine::Material*> Skins;      // raft material per skin index
    engine::Material* DefaultSkins = nullptr;  // raft material of a defeated island
    std::vector<engine::Material*> SkinsUnit;  // unit material per skin index
    engine::Material* DefaultSkinUnit = nullptr;

    // The collector of the running scene, or null.
    static SkinCollector* Instance();
    // Skins[id] / SkinsUnit[id]; an index outside the table is an error.
    static engine::Material* GetColor(int id);
    static engine::Material* GetColorUnit(int id);
    static engine::Material* GetDefaultSkin();
    static engine::Material* GetDefaultSkinUnit();
    // A uniform integer in [min, max) for choosing skins, from the collector's own generator; min
    // without a collector. Colours are looks: drawing them from the shared source would shift
    // every later draw of it (where islands sail, who falls overboard), so a run would play out
    // differently for the colours it shows.
    static int RandomSkinRange(int minInclusive, int maxExclusive);

    void Awake() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<SkinCollector>& f);

private:
    static inline engine::Ref<SkinCollector> _instance;
    // Seeded when the collector is created, from the run's seed and the frame, so that a seeded
    // run repeats and each scene load deals afresh.
    engine::Random _random;
};

}  // namespace Kesto::Skins
