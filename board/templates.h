// The object templates of the board: every catalogue path of cells, tiles, borders, floor
// layers, pieces, locks, masks and boxes, each a small factory with its picture.
#pragma once

#include "engine/resources.h"

// Drawing layers of the play scene, back to front.
namespace layers {
constexpr int kBackground = -10;
constexpr int kTile = 0;
constexpr int kBorder = 1;
constexpr int kWaffle = 2;
constexpr int kBox = 3;
constexpr int kItem = 4;
constexpr int kLock = 5;
constexpr int kEffect = 6;
}  // namespace layers

void RegisterBoardTemplates(engine::Resources& resources);
