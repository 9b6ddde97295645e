// What the player hears and feels through a whole encounter on the sandbox: the island takes a raft
// and eight soldiers, an enemy appears, the two fight and the enemy sinks (e2e::BattleScript).
// Every dump tells the haptics and clips since the dump before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/Battle.h"
#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;
using Strings = std::vector<std::string>;

Strings Names(const json& list) {
    return list.get<Strings>();
}

int Count(const std::vector<json>& dumps, std::size_t from, std::size_t to, const char* field,
          const std::string& name) {
    int n = 0;
    for (std::size_t i = from; i < to; ++i) {
        const Strings names = Names(dumps[i][field]);
        n += static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    return n;
}

// The index of the first dump whose `field` holds `name`, or the number of dumps.
std::size_t First(const std::vector<json>& dumps, const char* field, const std::string& name) {
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        const Strings names = Names(dumps[i][field]);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return i;
        }
    }
    return dumps.size();
}

class SoundRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir dir;
        static const e2e::Result result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed 1");
        _result = &result;
        _dumps = result.Dumps();
        // Haptics and sound switched off in an earlier run of the same player.
        static TempDir quiet;
        static const e2e::Result settings =
            Sim("pref Sound 1\npref Vibro 1\nquit\n", quiet, "--scene sandbox");
        static const e2e::Result muted = Sim(e2e::BattleScript(), quiet, "--scene sandbox --seed 1");
        _settings = &settings;
        _muted = &muted;
        _mutedDumps = muted.Dumps();
    }
    void SetUp() override {
        ASSERT_EQ(_result->status, 0) << _result->err;
        ASSERT_EQ(_dumps.size(), static_cast<std::size_t>(e2e::BattleDumps));
        for (const json& dump : _dumps) {
            ASSERT_TRUE(dump.contains("volume") && dump["haptics"].is_array() && dump["sounds"].is_array());
        }
        _over = 0;
        while (_over < _dumps.size() &&
               (_dumps[_over]["ships"].empty() || _dumps[_over]["ships"][0]["alive"] == true)) {
            ++_over;
        }
        ASSERT_LT(_over, _dumps.size()) << "the enemy never lost";
    }

    static inline const e2e::Result* _result = nullptr;
    static inline const e2e::Result* _settings = nullptr;
    static inline const e2e::Result* _muted = nullptr;
    static inline std::vector<json> _dumps;
    static inline std::vector<json> _mutedDumps;
    static inline std::size_t _over = 0;  // the first dump with the enemy beaten
};

TEST_F(SoundRunTest, TheJoiningRaftAndSoldiersAreHeardInTheOrderTheyCame) {
    const json& grown = _dumps[0];
    EXPECT_EQ(grown["volume"], 1.0);
    EXPECT_EQ(Names(grown["sounds"]),
              (Strings{"raft_join", "unit_join", "unit_join", "unit_join", "unit_join", "unit_join",
                       "unit_join", "unit_join", "unit_join"}));
    EXPECT_EQ(Names(grown["haptics"]), Strings(9, "RigidImpact"));
}

TEST_F(SoundRunTest, TheEnemyAppearsWithItsAlarmAndItsRaftsJoinItInSilence) {
    const json& appeared = _dumps[1];
    ASSERT_EQ(appeared["ships"].size(), 1u);
    EXPECT_EQ(appeared["ships"][0]["rafts"], 6);
    EXPECT_EQ(Names(appeared["haptics"]), (Strings{"Warning"}));
    const Strings sounds = Names(appeared["sounds"]);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "alarm"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "wake"), 1) << "the island is steered";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "raft_join"), 0) << "only the player's joins sound";
}

TEST_F(SoundRunTest, TheBattleIsFeltAtOnceAndItsDrumsAndHornComeWithTheAttack) {
    const std::size_t felt = First(_dumps, "haptics", "SoftImpact");
    const std::size_t drums = First(_dumps, "sounds", "battle");
    ASSERT_LT(felt, _over);
    ASSERT_LT(drums, _over);
    EXPECT_EQ(_dumps[felt]["player"]["battles"], 1);
    EXPECT_EQ(_dumps[felt - 1]["player"]["battles"], 0) << "felt in the dump where the battle began";
    const double delay = _dumps[drums]["time"].get<double>() - _dumps[felt]["time"].get<double>();
    EXPECT_GT(delay, 1.3 - 0.1 - 1e-6);
    EXPECT_LT(delay, 1.3 + 0.1 + 1e-6);
    EXPECT_EQ(Names(_dumps[drums]["sounds"]), (Strings{"battle", "horn"}));
    // One battle: one of each up to the enemy's defeat.
    for (const char* sound : {"battle", "horn", "alarm"}) {
        EXPECT_EQ(Count(_dumps, 0, _over, "sounds", sound), 1) << sound;
    }
    for (const char* haptic : {"SoftImpact", "Warning"}) {
        EXPECT_EQ(Count(_dumps, 0, _over, "haptics", haptic), 1) << haptic;
    }
    EXPECT_EQ(Count(_dumps, 0, _over, "haptics", "LightImpact"), 0);
}

// The settings change what is heard and felt, never what happens: the same run, with sound off
// (volume 0, the clips still start) and haptics off (nothing is felt).
TEST_F(SoundRunTest, WithSoundAndHapticsSwitchedOffNothingIsFeltAndTheVolumeIsZero) {
    ASSERT_EQ(_settings->status, 0) << _settings->err;
    ASSERT_EQ(_muted->status, 0) << _muted->err;
    ASSERT_EQ(_mutedDumps.size(), _dumps.size());
    for (std::size_t i = 0; i < _dumps.size(); ++i) {
        EXPECT_EQ(_mutedDumps[i]["volume"], 0.0) << "dump " << i;
        EXPECT_TRUE(_mutedDumps[i]["haptics"].empty()) << "dump " << i;
        EXPECT_EQ(_mutedDumps[i]["sounds"], _dumps[i]["sounds"]) << "dump " << i;
        EXPECT_EQ(_mutedDumps[i]["player"], _dumps[i]["player"]) << "dump " << i;
    }
}

}  // namespace
