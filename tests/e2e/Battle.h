#pragma once

#include <string>

namespace e2e {

// The sandbox's player ship grown to two rafts and eight soldiers (health 80, damage 16); an
// enemy of six rafts and its three soldiers (health 30) spawned just ahead of it. The player
// steers into it for 0.4 s, then lets go so that the winner does not sail off over the debris;
// the two meet, fight, and the weaker enemy sinks. A dump before the enemy comes, then one every
// tenth of a second for 25 s: 251 in all.
inline std::string BattleScript() {
    std::string s = "frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n";
    for (int i = 0; i < 8; ++i) {
        s += "spawn prefabs/units/soldier 0 0\n";
    }
    s += "frames 3\ndump\n";
    s += "spawn prefabs/ships/enemy 1 2.6\n";
    for (const char* at : {"1 4.65", "3.05 4.65", "-1.05 4.65", "3.05 2.6", "-1.05 2.6"}) {
        s += std::string("spawn prefabs/rafts/raft ") + at + "\n";
    }
    s += "stick 0 1\n";
    for (int i = 0; i < 250; ++i) {
        if (i == 4) {
            s += "stick 0 0\n";
        }
        s += "frames 6\ndump\n";
    }
    return s;
}

inline constexpr int BattleDumps = 251;

}  // namespace e2e
