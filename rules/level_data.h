// What one level file holds, as plain data: the board's layers in board order, the moves,
// the goals, the star thresholds and the settings of the obstacles and collectibles.
#pragma once

#include <string>
#include <vector>

#include "rules/board_types.h"

// Everything one level file fills in. A load parses into a fresh copy and replaces these
// only when the whole file is valid, so a broken file never leaves a half-loaded level.
struct StageData {
  int column = 0;  // board width in cells
  int row = 0;     // board height in cells
  int moves = 0;
  // Cell layers in board order (row * column + col, rows from the top).
  std::vector<TILE_TYPE> tileLayerData;
  std::vector<WAFFLE_TYPE> breakableLayerData;
  std::vector<ITEM_TYPE> itemLayerData;
  std::vector<LOCK_TYPE> lockLayerData;
  // Plain piece kinds in play, their colour indexes and draw weights, in colour order.
  std::vector<ITEM_TYPE> usingItems;
  std::vector<int> usingColors;
  std::vector<int> itemWeight;
  // Gingerbread kinds that may appear, their weights, the bottom-row columns they appear in.
  std::vector<ITEM_TYPE> rocketToys;
  std::vector<int> rockettoysWeight;
  std::vector<int> rocketToysMarkers;
  int maxRockettoys = 0;
  TARGET_TYPE target1Type = TARGET_TYPE::NONE;
  TARGET_TYPE target2Type = TARGET_TYPE::NONE;
  TARGET_TYPE target3Type = TARGET_TYPE::NONE;
  TARGET_TYPE target4Type = TARGET_TYPE::NONE;
  int target1Amount = 0, target2Amount = 0, target3Amount = 0, target4Amount = 0;
  int target1Color = 0, target2Color = 0, target3Color = 0, target4Color = 0;
  int score_Star_1 = 0, score_Star_2 = 0, score_Star_3 = 0;
  std::string targetlbl;                             // goal caption; nothing reads it
  std::vector<int> collectibleCollectColumnMarkers;  // columns whose bottom cell collects
  std::vector<int> collectibleCollectNodeMarkers;    // further collecting cells (board order)
  std::vector<int> collectibleGenerateMarkers;       // top-row columns; empty = all
  int collectibleMaxOnBoard = 0;
  int marshmallowMoreThanTarget = 0;
  int doll = 0;  // picture number; kept, unused

  bool operator==(const StageData&) const = default;
};
