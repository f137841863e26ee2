// Where collectibles can come to rest with no exit in reach, on tiny boards drawn as text.
#include "foundation/collectible_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One character a cell:  .  a cell with a plain piece   c  a collectible   -  a hole
//   :  a pass-through cell   e  an exit (a "collectible_node" cell) with a plain piece
//   x  a chocolate   k  a rock candy   L  a locked plain piece
StageData Board(const std::vector<std::string>& rows) {
  // The layers are flat lists filled row by row, so the cell at row i and column j sits at i *
  // column + j in each of them.
  StageData level;
  level.row = static_cast<int>(rows.size());
  // The width comes from the first row, so a drawing needs at least one row and all its rows must
  // be equally long.
  level.column = static_cast<int>(rows[0].size());
  for (int i = 0; i < level.row; ++i)
    for (int j = 0; j < level.column; ++j) {
      const char ch = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
      // Every character but the hole and the pass-through gets an ordinary tile, so exits and
      // blockers stand on normal floor.
      level.tileLayerData.push_back(ch == '-'   ? TILE_TYPE::NONE
                                    : ch == ':' ? TILE_TYPE::PASS_THROUGH
                                                : TILE_TYPE::LIGHT_TILE);
      // Holes and pass-through cells end up with no piece. An exit or locked cell holds a plain
      // box, so what sets it apart is the marker or the lock, not the piece.
      level.itemLayerData.push_back(ch == 'c'   ? ITEM_TYPE::COLLECTIBLE_1
                                    : ch == 'x' ? ITEM_TYPE::MINE_2_LAYER
                                    : ch == 'k' ? ITEM_TYPE::ROCK_CANDY_RANDOM
                                    : ch == '.' || ch == 'e' || ch == 'L' ? ITEM_TYPE::BlueBox
                                                                          : ITEM_TYPE::NONE);
      level.lockLayerData.push_back(ch == 'L' ? LOCK_TYPE::LOCK_1 : LOCK_TYPE::NONE);
      // An exit is stored by its flat index: in the board "c-", "-e" it is 1 * 2 + 1 = 3.
      if (ch == 'e') level.collectibleCollectNodeMarkers.push_back(i * level.column + j);
    }
  // The waffle layer is empty but still needs one entry for each cell, to keep the layers the same
  // size.
  level.breakableLayerData.assign(level.tileLayerData.size(), WAFFLE_TYPE::NONE);
  return level;
}

// Takes the level by value and returns the changed copy, so calls can be nested around Board and
// the caller's level stays as it was.
StageData WithExitColumns(StageData level, std::vector<int> columns) {
  level.collectibleCollectColumnMarkers = std::move(columns);
  return level;
}

// A level that asks for collectibles, so new ones drop in from the top row.
StageData Dropping(StageData level, std::vector<int> makers, int maxOnBoard = 3) {
  // The goal is what turns drop-ins on; the markers and the limit set below only shape them.
  level.target2Type = TARGET_TYPE::COLLECTIBLE;
  level.target2Amount = 2;
  level.target2Color = 1;
  level.collectibleGenerateMarkers = std::move(makers);
  level.collectibleMaxOnBoard = maxOnBoard;
  return level;
}

// Each case lists the cells where a collectible could stop for good, as row and column. An empty
// list means that none gets stuck.
TEST(CollectiblePaths, RestingCellsWithNoExitInReach) {
  struct Case {
    const char* what;
    StageData level;
    std::vector<BoardCell> deadEnds;
  } cases[] = {
      {"a column with an exit at its bottom", WithExitColumns(Board({"c", ".", "."}), {0}), {}},
      {"a column ending on a hole row, no slide out", Board({"c.", "..", "--"}), {{1, 0}}},
      {"an exit column off the board is no exit",
       WithExitColumns(Board({"c", "."}), {1, -1}),
       {{1, 0}}},
      {"a diagonal slide past a hole reaches an exit", Board({"c-", "-e"}), {}},
      {"the same slide without the exit", Board({"c-", "-."}), {{1, 1}}},
      {"a cell filled from above takes no slide, exit or not", Board({"c.", "-e"}), {{0, 0}}},
      {"an exit on the way down is reached", Board({"c", "e", "-"}), {}},
      {"an exit passed on the way to a dead end still leaves the dead end",
       Board({"c", "e", "."}),
       {{2, 0}}},
      {"falling through a pass-through cell", WithExitColumns(Board({"c", ":", "."}), {0}), {}},
      {"a pass-through cell over a hole holds nothing", Board({"c", ":", "-"}), {{0, 0}}},
      {"sliding through a pass-through cell under a hole", Board({"c--", "-:-", "--e"}), {}},
      // While a chocolate, rock candy or lock stands, the cell under it is fed from the side.
      {"a chocolate opens a slide into a column with no exit",
       WithExitColumns(Board({"cx", ".."}), {0}),
       {{1, 1}}},
      {"a rock candy does the same", WithExitColumns(Board({"ck", ".."}), {0}), {{1, 1}}},
      {"a lock does the same", WithExitColumns(Board({"cL", ".."}), {0}), {{1, 1}}},
      {"a collectible over a chocolate only waits",
       WithExitColumns(Board({"c", "x", "."}), {0}),
       {}},
      {"two collectibles slide into one dead end", Board({"c-c", "-.-"}), {{1, 1}}},
      {"dead ends come in board order", Board({"c.c", "...", "-.-"}), {{1, 0}, {1, 2}}},
  };
  // The vectors are compared element by element, so the order of the dead ends matters as well as
  // the cells.
  for (const Case& c : cases) EXPECT_EQ(CollectibleDeadEnds(c.level), c.deadEnds) << c.what;
}

TEST(CollectiblePaths, NewCollectiblesDropInOnlyWhenAGoalAsksForThem) {
  // Column 0 has an exit and column 1 has none, so anything that drops into column 1 must end at
  // {1, 1}.
  const StageData plain = WithExitColumns(Board({"..", ".."}), {0});
  EXPECT_EQ(CollectibleDeadEnds(plain), std::vector<BoardCell>{}) << "nothing drops in";
  EXPECT_EQ(CollectibleDeadEnds(Dropping(plain, {1})), (std::vector<BoardCell>{{1, 1}}));
  EXPECT_EQ(CollectibleDeadEnds(Dropping(plain, {0})), std::vector<BoardCell>{});
  // With both columns open only column 1 gives a dead end, since a piece in column 0 still leaves
  // through its exit.
  EXPECT_EQ(CollectibleDeadEnds(Dropping(plain, {})), (std::vector<BoardCell>{{1, 1}}))
      << "no drop-in columns means every column";
  EXPECT_EQ(CollectibleDeadEnds(Dropping(plain, {}, 0)), std::vector<BoardCell>{})
      << "none may be on the board at once";
  // Column 0 has no exit here, so a piece made there would be stuck at {1, 0}; the empty answer
  // shows that the hole made none.
  EXPECT_EQ(CollectibleDeadEnds(Dropping(WithExitColumns(Board({"-.", ".."}), {1}), {0})),
            std::vector<BoardCell>{})
      << "a hole in the top row makes none";
}

// Malformed input gives an empty list, the same result as a level without dead ends, so an empty
// answer alone does not prove a level sound.
TEST(CollectiblePaths, AnInconsistentLevelGivesNoAnswer) {
  StageData level = Board({"c", "."});
  // Leaves one tile for two cells. With its layers intact this board would report {1, 0}, so the
  // empty result comes from the mismatch.
  level.tileLayerData.pop_back();
  EXPECT_EQ(CollectibleDeadEnds(level), std::vector<BoardCell>{});
  EXPECT_EQ(CollectibleDeadEnds(StageData{}), std::vector<BoardCell>{});
}

}  // namespace
