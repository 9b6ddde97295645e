#pragma once

// The geometry every stage shares: the grid of placement nodes laid over the sea, the test for a
// node in the camera's view, and the view the stage recipes are sized for. The generator places
// by the first two; the recipe checks hold every recipe to the third (docs/balance.md).

#include <algorithm>

namespace Kesto::Balance::StageRules {

// Nodes are one raft tile (2 units) apart. A sea of GameArea S has S x S of them, at -S + 2 i for
// i = 0 .. S - 1 on both horizontal axes: from -S to S - 2, not centred on the origin.
inline constexpr int NodeSpacing = 2;

constexpr float NodeCoordinate(int gameArea, int index) {
    return static_cast<float>(-gameArea + NodeSpacing * index);
}

// A node is on screen when its viewport point lies inside the picture widened by a tenth on every
// side: -0.1 < x < 1.1 and -0.1 < y < 1.1, all strict. Enemy ships are placed only off screen.
inline constexpr float ViewportMargin = 0.1f;

constexpr bool IsOnViewport(float x, float y) {
    return -ViewportMargin < x && x < 1.0f + ViewportMargin && -ViewportMargin < y &&
           y < 1.0f + ViewportMargin;
}

// The boss producer picks again while its node is on screen, at most this many more times, and
// takes the last pick even when it is on screen.
inline constexpr int BossNodeRepicks = 10;

// The view a recipe is sized for: what the game camera (pitch 50 degrees, 40 degrees of vertical
// field on the phone's 1080 x 1920 picture, the island a little below the middle) sees when it
// frames an island whose camera sphere has a radius of 8 units: about ten rafts, the farthest 3
// units from the centre plus the 5 units of room kept round every raft, seen from 40 units away.
// The widened picture of the on-screen test covers a trapezoid on the sea; these bound it around
// the island's centre, in world units (+z ahead).
inline constexpr float DesignGroupRadius = 8.0f;
inline constexpr float ViewHalfWidth = 16.5f;  // to each side at the far edge (16.4 measured)
inline constexpr float ViewBehind = 14.0f;     // the near edge, towards the camera (13.9)
inline constexpr float ViewAhead = 42.0f;      // the far edge (41.9)

// The most nodes of a sea of side `gameArea` that can lie in the design view at once, wherever
// the island is: the nodes of an interval of length L, 2 apart, are at most L / 2 + 1.
constexpr int MaxNodesInView(int gameArea) {
    const int across = static_cast<int>(2.0f * ViewHalfWidth / static_cast<float>(NodeSpacing)) + 1;
    const int along = static_cast<int>((ViewBehind + ViewAhead) / static_cast<float>(NodeSpacing)) + 1;
    const int side = std::max(gameArea, 0);
    return std::min(side, across) * std::min(side, along);
}

}  // namespace Kesto::Balance::StageRules
