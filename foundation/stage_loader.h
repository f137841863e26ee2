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
#include "rules/level_data.h"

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
