// StageLoader: reads a level file (Tiled map JSON, older or current layout) into plain lists
// and numbers, and draws the random piece kinds for the whole game.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/random.h"
#include "foundation/board_types.h"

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

class StageLoader : public engine::Component, public StageData {
 public:
  // The first StageLoader created; a later one removes its own object.
  static inline thread_local StageLoader* instance = nullptr;

  int Stage = 0;  // current level number; 999 is the test level
  // Tile id (decimal text) -> image base name. Only ever grows: a load adds the ids it has
  // not seen, so every level file must share one tile numbering.
  std::map<std::string, std::string> names;
  // Why the last load was refused ("<file>: <fault>"); empty after a success.
  std::string lastError;

  ~StageLoader() override;
  void Awake() override;
  void OnDestroy() override;

  // Loads the resource "Levels/<Stage>" (Stage becomes 999 first when debug is set). A
  // missing resource logs "Can not load level data"; a broken one logs its fault. Either
  // way the previous level stays loaded.
  void LoadLevel(bool debug);
  // Loads a level from its text; fileName only labels the error. Returns lastError on refusal.
  std::optional<std::string> LoadLevelText(const std::string& text, const std::string& fileName);
  // Loads a level file from disk (--level-file, lint).
  std::optional<std::string> LoadLevelFile(const std::string& path);

  // Draws from the level's weights. An empty pool (no colour with a positive weight) gives
  // NONE (RandomColor: 0) without drawing.
  ITEM_TYPE RandomItems();
  int RandomColor();
  ITEM_TYPE RandomRockets();
  // The same draw from another generator (gingerbread keeps its own).
  ITEM_TYPE RandomRockets(engine::Random& random);

  // Empties the per-level lists and zeroes the goal and obstacle settings; names, moves, the
  // star thresholds, doll and targetlbl are left as they are.
  void Clear();

 private:
  friend class LevelParser;
  static TILE_TYPE DataToTileType(const std::string& imageName);
  static WAFFLE_TYPE DataToWaffleType(const std::string& imageName);
  static ITEM_TYPE DataToItemType(const std::string& imageName);
  static LOCK_TYPE DataToLockType(const std::string& imageName);
  static TARGET_TYPE DataToTargetType(int value);
};
