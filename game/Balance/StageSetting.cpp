#include "game/Balance/StageSetting.h"

#include <array>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/Balance/StageRules.h"

namespace Kesto::Balance {

void StageSetting::Fields(engine::Fields<StageSetting>& f) {
    f.Field("GameArea", &StageSetting::GameArea);
    f.Field("DebrisCount", &StageSetting::DebrisCount);
    f.Field("DebrisSize", &StageSetting::DebrisSize);
    f.Field("Debris", &StageSetting::Debris);
    f.Field("DrowersCount", &StageSetting::DrowersCount);
    f.Field("Drowers", &StageSetting::Drowers);
    f.Field("EnemesCount", &StageSetting::EnemesCount);
    f.Field("EnemySize", &StageSetting::EnemySize);
    f.Field("EnemyInfluence", &StageSetting::EnemyInfluence);
    f.Field("Chests", &StageSetting::Chests);
    f.Field("Mines", &StageSetting::Mines);
    f.Field("BossSize", &StageSetting::BossSize);
    f.Field("BossInfluence", &StageSetting::BossInfluence);
    f.Field("BossDebris", &StageSetting::BossDebris);
    f.Field("TimeBeforeBoss", &StageSetting::TimeBeforeBoss);
}

void StageSetting::Check(engine::CheckContext& check) const {
    Debris.Check(check, "/Debris", "raft");
    Drowers.Check(check, "/Drowers", "unit");
    for (std::size_t i = 0; i < BossDebris.size(); ++i) {
        Utility::Bag<Core::Raft>::CheckTemplate(check, fmt::format("/BossDebris/{}", i), BossDebris[i],
                                                "raft");
    }
    // Bags are picked from without a look at what comes back, so a bag that is drawn from must
    // hold something.
    if (Debris.Count() == 0) {
        if (BossSize > 0) {
            check.Error("/Debris", "the boss is grown from the first raft template here, and there is none");
        } else if (DebrisCount > 0 || EnemesCount > 0) {
            check.Error("/Debris", "loose rafts and enemy ships are drawn from here, and it is empty");
        }
    }
    if (Drowers.Count() == 0 && (DrowersCount > 0 || EnemesCount > 0 || BossInfluence > 1)) {
        check.Error("/Drowers", "floating units and crews are drawn from here, and it is empty");
    }
    // Every chest, barrel, floating unit and loose raft takes a node of its own out of the
    // GameArea x GameArea grid; the enemy ships and the boss take no node, but each is drawn from
    // the free ones, so at least one must be left.
    const std::int64_t placed = std::int64_t{Chests} + DrowersCount + Mines + std::int64_t{2} * DebrisCount;
    const std::int64_t nodes = std::int64_t{GameArea} * GameArea;
    if (GameArea <= 0 || placed >= nodes) {
        check.Error("/GameArea",
                    fmt::format("a sea of {0} x {0} nodes leaves no free node for {1} things placed "
                                "on it and the ships",
                                GameArea, placed));
        return;
    }
    // The enemy producer draws again, without end, while its node is in the camera's view: even
    // when everything placed took off-screen nodes, one must stay free out of the view.
    const std::int64_t inView = StageRules::MaxNodesInView(GameArea);
    if ((EnemesCount > 0 || BossSize > 0) && placed + inView >= nodes) {
        const std::int64_t room = nodes - inView - 1;
        check.Error("/GameArea",
                    fmt::format("a sea of {0} x {0} nodes may have {1} of them in the camera's view, so "
                                "{2} things placed on it may leave no free node off screen for the ships "
                                "({3})",
                                GameArea, inView, placed,
                                room >= 0 ? fmt::format("at most {} fit", room)
                                          : std::string("the sea must be larger than the view")));
    }
}

void StageSetting::Reoreder() {
    Drowers.Reorder();
    Debris.Reorder();
}

StageSetting* LevelSetting::GetStage(int id) const {
    switch (id) {
        case 1:
            return Stage2.get();
        case 2:
            return Stage3.get();
        case 3:
            return Stage4.get();
        case 4:
            return Stage5.get();
        default:
            return Stage1.get();
    }
}

void LevelSetting::Fields(engine::Fields<LevelSetting>& f) {
    f.Field("Stage1", &LevelSetting::Stage1);
    f.Field("Stage2", &LevelSetting::Stage2);
    f.Field("Stage3", &LevelSetting::Stage3);
    f.Field("Stage4", &LevelSetting::Stage4);
    f.Field("Stage5", &LevelSetting::Stage5);
}

void LevelSetting::Check(engine::CheckContext& check) const {
    const std::array<const engine::AssetRef<StageSetting>*, 5> slots{&Stage1, &Stage2, &Stage3, &Stage4,
                                                                     &Stage5};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!*slots[i]) {
            check.Error(fmt::format("/Stage{}", i + 1), "the slot holds no stage recipe");
        }
    }
}

}  // namespace Kesto::Balance
