#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "game/Core/Raft.h"
#include "game/Units/Unit.h"
#include "game/Utility/Bag.h"

namespace Kesto::Balance {

// The recipe of one stage, a data asset under content/balance/stages/: how large the sea is, what
// it holds and how the boss comes. Only read by the game; the generator and its modules turn it
// into a sea.
class StageSetting {
public:
    int GameArea = 0;     // the sea spans -GameArea to GameArea on both horizontal axes
    int DebrisCount = 0;  // half the number of loose rafts
    int DebrisSize = 0;   // authored, read by nothing
    // Loose rafts, enemy ships, help for the player; the boss is grown from the first entry.
    Utility::Bag<Core::Raft> Debris;
    int DrowersCount = 0;  // floating units on the sea
    // Floating units, enemy and boss crews, help and revive units.
    Utility::Bag<Units::Unit> Drowers;
    int EnemesCount = 0;
    int EnemySize = 0;       // raft attempts of an enemy ship: EnemySize / 3 up to EnemySize - 1
    int EnemyInfluence = 0;  // crew of an enemy ship: EnemyInfluence / 2 up to EnemyInfluence - 1
    int Chests = 0;
    int Mines = 0;
    int BossSize = 0;       // raft attempts of the boss with the first Debris template; 0: no boss
    int BossInfluence = 0;  // the boss's crew is BossInfluence - 1 floating units
    std::vector<engine::PrefabRef> BossDebris;  // one more attempt each, in order, after BossSize
    int TimeBeforeBoss = 0;                     // seconds of game time from the stage's start

    static void Fields(engine::Fields<StageSetting>& f);
    // Rules of a recipe that the game relies on without looking: every template of the right kind,
    // no negative weight, a raft to grow the boss from, room on the sea for what is placed and a
    // free node out of the camera's view for the ships (game/Balance/StageRules.h).
    void Check(engine::CheckContext& check) const;

private:
    // The authoring step that brings the stored sums up to date. Loading already does it for every
    // bag, so the game never needs it.
    void Reoreder();
};

// One level: five stage recipes, possibly the same recipe in several slots.
class LevelSetting {
public:
    engine::AssetRef<StageSetting> Stage1;
    engine::AssetRef<StageSetting> Stage2;
    engine::AssetRef<StageSetting> Stage3;
    engine::AssetRef<StageSetting> Stage4;
    engine::AssetRef<StageSetting> Stage5;

    // The recipe for the generator's zero-based stage index: 1 to 4 give Stage2 to Stage5, every
    // other index (0, negative, 5 and above) gives Stage1.
    StageSetting* GetStage(int id) const;

    static void Fields(engine::Fields<LevelSetting>& f);
    // Every slot must name a stage that loads.
    void Check(engine::CheckContext& check) const;
};

}  // namespace Kesto::Balance
