// What the player hears and feels: the player ship's event table on the real templates, the
// sounders, the stored "Vibro" and "Sound" settings, and the dump's records of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/MovementSystem.h"
#include "game/GameDump.h"
#include "game/Utility/Sounder.h"
#include "game/World/PlayerActionSoundVibration.h"
#include "game/World/VibroMaster.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::World::testing {
namespace {

using Strings = std::vector<std::string>;

// The fixture reads two records, the haptics played and the clips started, and each test compares
// them with what its actions should have left there. Volume and started clips are reached through
// static calls, so they would carry over from one test to the next; the constructor and destructor
// put them back, even for tests that end muted.
class SoundTest : public Kesto::testing::GameFixture {
protected:
    SoundTest() {
        engine::AudioListener::SetVolume(1.0f);
        Clear();
    }
    ~SoundTest() override {
        engine::AudioListener::SetVolume(1.0f);
        engine::AudioListener::ClearStarted();
    }

    engine::StandInHaptics& haptics() { return engine.platform().standIn()->haptics(); }
    void Clear() {
        haptics().ClearPlayed();
        engine::AudioListener::ClearStarted();
    }
    // Copies the record, earliest clip first, so it can be compared with a plain list or counted.
    static Strings Sounds() {
        Strings out;
        const auto& started = engine::AudioListener::started();
        for (std::size_t i = 0; i < started.size(); ++i) {
            out.push_back(started[i]);
        }
        return out;
    }
    // The player's template with its first frame behind it, the records emptied.
    Core::Ship& Player(float x = 0.0f, float z = 0.0f) {
        Core::Ship& ship = SpawnShip("prefabs/ships/player", x, z);
        // The frame must come before Clear, so that whatever the template does on its first frame
        // stays out of a test's expectations.
        Frames(1);
        Clear();
        return ship;
    }
    static PlayerActionSoundVibration& Feedback(Core::Ship& ship) {
        return ship.GetSystem<PlayerActionSoundVibration>();
    }
    // The child must exist in the template and carry an AudioSource; both lookups are dereferenced
    // unchecked.
    static engine::AudioSource& Loop(Core::Ship& ship, const char* child) {
        return *ship.transform().Find(child)->gameObject().GetComponent<engine::AudioSource>();
    }
};

// Each event of the player's ship, told straight to its feedback system: the haptic it plays at
// once and the clips that start.
TEST_F(SoundTest, EachShipEventHasItsHapticAndItsClip) {
    struct Case {
        const char* event;
        std::function<void(Core::Ship&)> happen;
        Strings haptics;
        Strings sounds;
    };
    const Case cases[] = {
        {"a raft joined",
         [](Core::Ship& s) { Feedback(s).ConnectRaftAction(*s.Rafts[0], *s.Rafts[0]); },
         {"RigidImpact"},
         {"raft_join"}},
        {"a soldier came aboard",
         [](Core::Ship& s) { Feedback(s).OnConnect(); },
         {"RigidImpact"},
         {"unit_join"}},
        {"a soldier found no room",
         [](Core::Ship& s) { Feedback(s).OnNotConnect(); },
         {"LightImpact"},
         {"horn"}},
        {"a battle started",
         [](Core::Ship& s) {
             // The ship's own battle system is passed for both parameters, so no enemy has to be
             // spawned.
             auto& battle = s.GetSystem<Battle::BattleSystem>();
             Feedback(s).BattleStart(battle, battle);
         },
         {"SoftImpact"},
         {}},  // the sound waits for the attack orders
    };
    for (const Case& c : cases) {
        Core::Ship& ship = Player();
        c.happen(ship);
        // Read with no frame run since the event, which is what proves that the haptic and the
        // clip come at once. It is also why the battle row expects no sound.
        EXPECT_EQ(haptics().played(), c.haptics) << c.event;
        EXPECT_EQ(Sounds(), c.sounds) << c.event;
        // Each row gets a fresh ship, so a battle sound still waiting on its delay cannot leak
        // into a later row.
        engine::Destroy(ship.gameObject());
        Frames(1);
    }
}

TEST_F(SoundTest, TheBattleDrumsAndHornComeWithTheAttackOrdersAndStopWithTheLastBattle) {
    Core::Ship& ship = Player();
    auto& battle = ship.GetSystem<Battle::BattleSystem>();
    engine::AudioSource& drums = Loop(ship, "BattleSound");
    auto* sounder = ship.GetComponent<Utility::Sounder>();
    ASSERT_FALSE(drums.enabled()) << "silent until a battle";

    Feedback(ship).BattleStart(battle, battle);
    // Stops 0.1 s short of the delay; the next 0.15 s ends 0.05 s past it, so the sounds are
    // pinned to that narrow window.
    Seconds(Battle::BattleSystem::c_timeToMove - 0.1);
    EXPECT_TRUE(Sounds().empty());
    Seconds(0.15);
    EXPECT_EQ(Sounds(), (Strings{"battle", "horn"})) << "the loop, then the horn over it";
    EXPECT_TRUE(drums.enabled());

    // Another battle still runs: nothing stops.
    battle.BattleList.push_back(battle.Handle());
    // BattleEnd decides by what is left in BattleList: with one entry the drums and horn go on,
    // with none both stop. The list therefore has to be changed before the call. BattleStart,
    // called directly here, is not relied on to fill it.
    Feedback(ship).BattleEnd(battle, nullptr);
    EXPECT_TRUE(drums.enabled());
    EXPECT_TRUE(sounder->audioSource->isPlaying());

    battle.BattleList.clear();
    Feedback(ship).BattleEnd(battle, nullptr);
    EXPECT_FALSE(drums.enabled());
    EXPECT_FALSE(sounder->audioSource->isPlaying()) << "the horn is cut off";
    // Covers everything since Player() emptied the records, so the one impact is the battle's
    // start and neither BattleEnd call added another.
    EXPECT_EQ(haptics().played(), (Strings{"SoftImpact"})) << "a battle's end is not felt";
}

TEST_F(SoundTest, TwoBattlesWithinTheDelaySwitchTheDrumsOnTwiceAndSoundTheHornTwice) {
    Core::Ship& ship = Player();
    auto& battle = ship.GetSystem<Battle::BattleSystem>();
    Feedback(ship).BattleStart(battle, battle);
    Seconds(0.5);
    Feedback(ship).BattleStart(battle, battle);
    // Counted from the second start, so both delays run out: the first 0.5 s before the second,
    // and the second 0.1 s before this wait ends.
    Seconds(Battle::BattleSystem::c_timeToMove + 0.1);
    EXPECT_EQ(haptics().played(), (Strings{"SoftImpact", "SoftImpact"}));
    // The second switch finds the loop already on and does not restart it.
    EXPECT_EQ(Sounds(), (Strings{"battle", "horn", "horn"}));
}

TEST_F(SoundTest, TheMovingLoopFollowsTheSteeringEveryPhysicsStep) {
    Core::Ship& ship = Player();
    engine::AudioSource& wake = Loop(ship, "MoveSound");
    struct Case {
        float length;  // of the joystick's direction
        bool sounds;
    };
    for (const Case c :
         {Case{0.11f, true}, Case{0.2f, true}, Case{0.09f, false}, Case{1.0f, true}, Case{0.0f, false}}) {
        // 0.6 and 0.8 make a unit vector, so the stick's length is exactly c.length: 0.2 gives
        // (0.12, 0.16). The rows 0.09 and 0.11 bracket the point where the loop switches.
        engine.input().SetJoystick({0.6f * c.length, 0.8f * c.length});
        // The loop is switched in the physics step, so a few frames are run to let one happen.
        Frames(3);
        EXPECT_EQ(wake.enabled(), c.sounds) << "direction of length " << c.length;
        EXPECT_EQ(wake.isPlaying(), c.sounds) << "direction of length " << c.length;
    }
    // Switched on again while on, the loop goes on; it starts anew after it was switched off.
    EXPECT_EQ(Sounds(), (Strings{"wake", "wake"}));
}

// Through the game: the template lists the feedback system ahead of the roster, so the roster
// finds it as its connect handler; a loose raft and loose soldiers touching the ship are heard.
TEST_F(SoundTest, RaftsAndSoldiersJoiningTheRealShipAreHeardAndFelt) {
    Player();
    SpawnRaft(2.1f, 0.0f);
    Frames(3);
    EXPECT_EQ(Sounds(), (Strings{"raft_join"}));
    EXPECT_EQ(haptics().played(), (Strings{"RigidImpact"}));
    // Without this the raft's own RigidImpact would make the soldiers' count nine instead of
    // eight.
    Clear();
    for (int i = 0; i < 9; ++i) {
        Spawn("prefabs/units/soldier", 0.0f, 0.0f);
    }
    Frames(3);
    // Two rafts of four slots: eight come aboard, the ninth finds no room.
    const Strings sounds = Sounds();
    // Counted rather than compared as a list, so it does not matter at which point the refused
    // soldier is handled.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "unit_join"), 8);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "horn"), 1);
    const Strings felt = haptics().played();
    EXPECT_EQ(std::count(felt.begin(), felt.end(), "RigidImpact"), 8);
    EXPECT_EQ(std::count(felt.begin(), felt.end(), "LightImpact"), 1);
}

TEST_F(SoundTest, AnEnemyAppearingWarnsAndSoundsItsAlarmTheBossItsSiren) {
    struct Case {
        const char* prefab;
        const char* clip;
    };
    for (const Case c : {Case{"prefabs/ships/enemy", "alarm"}, Case{"prefabs/ships/boss", "siren"}}) {
        // The enemy of the first row stays in the scene, so its warning and alarm must be emptied
        // before the boss appears.
        Clear();
        SpawnShip(c.prefab, 20.0f, 20.0f);
        Frames(1);
        EXPECT_EQ(haptics().played(), (Strings{"Warning"})) << c.prefab;
        EXPECT_EQ(Sounds(), (Strings{c.clip})) << c.prefab;
    }
}

// "Vibro": 0 or no key means haptics on, any other value off; a device without typed haptics
// plays its plain vibration instead.
TEST_F(SoundTest, TheVibroSettingAndTheDeviceDecideWhatIsFelt) {
    struct Case {
        const char* setting;  // null: no key
        int value;
        bool supported;
        Strings felt;
    };
    // The last row combines both conditions: with the setting off, a device without typed haptics
    // does not fall back to plain vibration either.
    const Case cases[] = {
        {nullptr, 0, true, {"Failure"}}, {"Vibro", 0, true, {"Failure"}},  {"Vibro", 1, true, {}},
        {"Vibro", 2, true, {}},          {nullptr, 0, false, {"Vibrate"}}, {"Vibro", 1, false, {}},
    };
    for (const Case& c : cases) {
        // Removes the previous row's key; otherwise a "no key" row would read the old value.
        engine.prefs().DeleteAll();
        if (c.setting != nullptr) {
            engine.prefs().SetInt(c.setting, c.value);
        }
        haptics().SetSupported(c.supported);
        haptics().ClearPlayed();
        VibroMaster::UseHaptic(HapticTypes::Failure);
        EXPECT_EQ(haptics().played(), c.felt)
            << (c.setting ? c.setting : "no key") << "=" << c.value << (c.supported ? "" : ", unsupported");
    }
}

TEST_F(SoundTest, WithVibroOffTheShipStillSoundsButIsNotFelt) {
    Core::Ship& ship = Player();
    // Set after the ship has spawned and run a frame, so the test also shows that a change takes
    // effect on a ship already in play.
    engine.prefs().SetInt("Vibro", 1);
    Feedback(ship).OnConnect();
    Feedback(ship).OnNotConnect();
    EXPECT_TRUE(haptics().played().empty());
    EXPECT_EQ(Sounds(), (Strings{"unit_join", "horn"}));
}

// "Sound" of exactly 1 mutes through the listener's volume; the sources play on, unheard.
TEST_F(SoundTest, TheSoundSettingSetsTheListenerVolume) {
    struct Case {
        const char* setting;
        int value;
        float volume;
    };
    for (const Case c :
         {Case{nullptr, 0, 1.0f}, Case{"Sound", 0, 1.0f}, Case{"Sound", 1, 0.0f}, Case{"Sound", 2, 1.0f}}) {
        engine.prefs().DeleteAll();
        if (c.setting != nullptr) {
            engine.prefs().SetInt(c.setting, c.value);
        }
        // Starts from the opposite volume, so a row passes only if the component really sets it: a
        // row expecting 1 begins at 0 and the muted row begins at 1.
        engine::AudioListener::SetVolume(c.volume == 0.0f ? 1.0f : 0.0f);  // the other way
        auto& object = engine.scene().CreateGameObject("SoundSetting");
        object.AddComponent<Utility::SoundSetting>();
        Frames(2);  // past the first physics step
        EXPECT_EQ(engine::AudioListener::volume(), c.volume) << "Sound=" << c.value;
        engine::Destroy(object);
    }
    // With no key the sound counts as on, so the first toggle stores 1 and mutes, and the second
    // stores 0 and restores the volume. The default of -1 in the reads tells a stored 0 from a
    // missing key.
    engine.prefs().DeleteAll();
    Utility::SoundSetting::SoundChange();
    EXPECT_EQ(engine.prefs().GetInt("Sound", -1), 1);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    Utility::SoundSetting::SoundChange();
    EXPECT_EQ(engine.prefs().GetInt("Sound", -1), 0);
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST_F(SoundTest, ASounderOverlapsItsClipsUnlessOnceAndIsSilentWhenSwitchedOff) {
    auto& object = engine.scene().CreateGameObject("Speaker");
    auto& source = object.AddComponent<engine::AudioSource>();
    auto& sounder = object.AddComponent<Utility::Sounder>();
    // Shot takes an index into this list: 0 is the horn, 1 the alarm, and 2 lies past the end.
    sounder.shot = {
        engine::AssetRef<engine::AudioClip>(engine.content().GetAsset<engine::AudioClip>("audio/horn")),
        engine::AssetRef<engine::AudioClip>(engine.content().GetAsset<engine::AudioClip>("audio/alarm"))};
    sounder.Shot(0);
    sounder.Shot(1);
    EXPECT_EQ(source.voices().size(), 2u) << "overlapping";

    // Clears the two overlapping voices first, since with once set a clip still playing would
    // block the next shot.
    sounder.Stop();
    sounder.once = true;
    sounder.Shot(0);
    sounder.Shot(1);
    EXPECT_EQ(source.voices().size(), 1u) << "once: the second is dropped while the first plays";
    Seconds(0.7);  // the horn is over
    sounder.Shot(1);
    EXPECT_EQ(source.voices().size(), 1u);

    // Switching the source off also ends the alarm still playing, so no voice is left after the
    // shot.
    source.SetEnabled(false);
    sounder.once = false;
    sounder.Shot(0);
    EXPECT_TRUE(source.voices().empty());
    // Six shots leave four starts: horn and alarm overlapping, the horn under once, then the alarm
    // after it. The alarm dropped by once and the horn on the disabled source are not recorded.
    EXPECT_EQ(Sounds(), (Strings{"horn", "alarm", "horn", "alarm"}));

    // The capture must exist before the bad shot to catch its error. The source is enabled again
    // so that the missing clip is what gets tested, not the disabled source.
    engine::LogCapture log;
    source.SetEnabled(true);
    sounder.Shot(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no clip 2"));
}

// The dump tells what was heard and felt since the previous dump; nothing grows while nobody dumps.
TEST_F(SoundTest, TheDumpListsWhatHappenedSinceThePreviousDumpAndTheRecordsStayBounded) {
    Core::Ship& ship = Player();
    Feedback(ship).OnConnect();
    Feedback(ship).ConnectRaftAction(*ship.Rafts[0], *ship.Rafts[0]);
    engine::AudioListener::SetVolume(0.0f);
    nlohmann::ordered_json first;
    DumpSoundAndHaptics(engine, first);
    EXPECT_EQ(first["volume"], 0.0);
    EXPECT_EQ(first["haptics"], nlohmann::ordered_json({"RigidImpact", "RigidImpact"}));
    EXPECT_EQ(first["sounds"], nlohmann::ordered_json({"unit_join", "raft_join"}));
    nlohmann::ordered_json second;
    // Dumping empties both records, so a second dump with nothing in between lists nothing.
    DumpSoundAndHaptics(engine, second);
    EXPECT_TRUE(second["haptics"].empty());
    EXPECT_TRUE(second["sounds"].empty());

    // The dumps left the record empty, so 40 starts beyond its capacity drop exactly 40. The
    // haptics have a capacity of their own, which this many events must also reach for the size
    // check below to hold.
    const std::size_t many = engine::AudioListener::StartedCapacity + 40;
    for (std::size_t i = 0; i < many; ++i) {
        Feedback(ship).OnNotConnect();
    }
    EXPECT_EQ(engine::AudioListener::started().size(), engine::AudioListener::StartedCapacity);
    EXPECT_EQ(engine::AudioListener::started().dropped(), 40u);
    EXPECT_EQ(haptics().record().size(), engine::StandInHaptics::PlayedCapacity);
    // One more event on full records pushes out the oldest entry: the size stays at capacity and
    // the newcomer is last.
    Feedback(ship).OnConnect();
    nlohmann::ordered_json third;
    DumpSoundAndHaptics(engine, third);
    EXPECT_EQ(third["sounds"].size(), engine::AudioListener::StartedCapacity);
    EXPECT_EQ(third["sounds"].back(), "unit_join") << "the latest are kept";
    EXPECT_EQ(third["haptics"].back(), "RigidImpact");
}

}  // namespace
}  // namespace Kesto::World::testing
