/*
 * Hands out skin materials through static look-ups that need no collector in hand. Awake puts the
 * component into the shared _instance, the look-ups reach it through Instance, and OnDestroy takes
 * it out again. Look-ups by index also go through Pick, which checks the range.
 */
#include "game/Skins/SkinCollector.h"

#include <string>

#include "engine/Engine.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/render/Material.h"

namespace Kesto::Skins {

namespace {

engine::Material* Pick(const std::vector<engine::Material*>& table, int id, const char* kind) {
    // With eight entries, ids 0 to 7 pass while -1 and 8 throw. A null entry inside the table is
    // returned as it is.
    if (id < 0 || id >= static_cast<int>(table.size())) {
        throw engine::Error("No " + std::string(kind) + " skin with index " + std::to_string(id));
    }
    return table[static_cast<std::size_t>(id)];
}

}  // namespace

SkinCollector* SkinCollector::Instance() {
    return _instance.get();
}

engine::Material* SkinCollector::GetColor(int id) {
    SkinCollector* collector = Instance();
    return collector != nullptr ? Pick(collector->Skins, id, "raft") : nullptr;
}

engine::Material* SkinCollector::GetColorUnit(int id) {
    SkinCollector* collector = Instance();
    return collector != nullptr ? Pick(collector->SkinsUnit, id, "unit") : nullptr;
}

engine::Material* SkinCollector::GetDefaultSkin() {
    SkinCollector* collector = Instance();
    return collector != nullptr ? collector->DefaultSkins : nullptr;
}

engine::Material* SkinCollector::GetDefaultSkinUnit() {
    SkinCollector* collector = Instance();
    return collector != nullptr ? collector->DefaultSkinUnit : nullptr;
}

int SkinCollector::RandomSkinRange(int minInclusive, int maxExclusive) {
    SkinCollector* collector = Instance();
    return collector != nullptr ? collector->_random.Range(minInclusive, maxExclusive) : minInclusive;
}

void SkinCollector::Awake() {
    _instance = this;
    constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15ull;
    // Multiplying keeps seed and frame apart: in a plain sum, seed 1 at frame 0 would equal seed 0
    // at frame 1. Unsigned overflow simply wraps.
    _random.Seed(engine().config().seed * Mix + static_cast<std::uint64_t>(time().frameCount) + 1u);
}

void SkinCollector::OnDestroy() {
    // A newer collector may have taken _instance before this one is destroyed; clearing it then
    // would cut off the newer one's look-ups.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

void SkinCollector::Fields(engine::Fields<SkinCollector>& f) {
    f.Field("Skins", &SkinCollector::Skins);
    f.Field("DefaultSkins", &SkinCollector::DefaultSkins);
    f.Field("SkinsUnit", &SkinCollector::SkinsUnit);
    f.Field("DefaultSkinUnit", &SkinCollector::DefaultSkinUnit);
}

}  // namespace Kesto::Skins
