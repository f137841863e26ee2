// The bot's choice of taps: the cells it finds in one pass over the board are exactly those
// whose tap the game itself would take as a group of two or more, or a special.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"

namespace {

std::set<std::pair<int, int>> TapsTheGameTakes(itemGrid& board) {
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < board.height(); ++i)
    for (int j = 0; j < board.width(); ++j) {
      Node* n = board.GetNode(i, j);
      Item* piece = n ? n->item.get() : nullptr;
      if (!piece || piece->destroying) continue;
      auto group = n->FindMatches(FIND_DIRECTION::NONE, 2);
      if (piece->type == ITEM_TYPE::ITEM_COLORCONE || Item::IsBreaker(piece->type) ||
          (group && group->size() >= 2))
        cells.emplace(i, j);
    }
  return cells;
}

TEST(BotTaps, OnePassFindsTheCellsThatTheGroupSearchOfEveryCellFinds) {
  engine::GetLogSink().toStderr = false;
  // The test level has every obstacle, lock, hole and special; the others are plain boards.
  for (const std::string level : {"/../assets/Levels/999.json", "/fixtures/levels/bench_9x9.json",
                                  "/fixtures/levels/rainbow_9x9.json"}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      GameOptions options;
      options.levelFile = std::string(CORAL_TEST_DIR) + level;
      options.persistProgress = false;
      options.seed = seed;
      engine::Engine eng;
      ASSERT_FALSE(SetUpGame(eng, options));
      SimDriver driver(eng, /*recordEvents=*/false);
      // Through several turns, so falls, specials and obstacles have changed the board.
      for (int turn = 0; turn < 6; ++turn) {
        if (!driver.RunUntilReady() || driver.LevelEnded()) break;
        itemGrid* board = driver.board();
        ASSERT_NE(board, nullptr);
        const auto found = UsefulTaps(*board);
        const std::set<std::pair<int, int>> asSet(found.begin(), found.end());
        EXPECT_EQ(asSet.size(), found.size()) << "a cell listed twice";
        ASSERT_EQ(asSet, TapsTheGameTakes(*board)) << "turn " << turn;
        if (found.empty()) break;
        const auto [i, j] = found[found.size() / 2];
        driver.Tap(i, j);
      }
    }
  }
  CoreData::persist = true;
}

// The greedy bot on the orange level (18 orange pieces to clear, four colours): every cell of a
// group is worth the same, the group as the game itself finds it, and a tap on orange beats
// any group of another colour too small to make an X breaker.
TEST(BotTaps, GreedyValuesAGroupAsOneAndPutsTheGoalColourFirst) {
  engine::GetLogSink().toStderr = false;
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameOptions options;
    options.levelFile = std::string(CORAL_TEST_DIR) + "/../assets/Levels/3.json";
    options.persistProgress = false;
    options.seed = seed;
    engine::Engine eng;
    ASSERT_FALSE(SetUpGame(eng, options));
    SimDriver driver(eng, /*recordEvents=*/false);
    for (int turn = 0; turn < 4; ++turn) {
      if (!driver.RunUntilReady() || driver.LevelEnded()) break;
      itemGrid* board = driver.board();
      ASSERT_NE(board, nullptr);
      const std::vector<int> sizes = board->GroupSizes();
      int best = -1, bestColour = 0, biggestOther = 0;
      bool orangeGroup = false;
      for (const auto& [i, j] : UsefulTaps(*board)) {
        Node* n = board->GetNode(i, j);
        const int value = GreedyValue(*board, sizes, i, j);
        auto group = n->FindMatches(FIND_DIRECTION::NONE, 2);
        if (group && group->size() >= 2) {
          for (Item* member : *group)
            EXPECT_EQ(GreedyValue(*board, sizes, member->node->i, member->node->j), value)
                << "cell " << i << "," << j;
          if (n->item->color == 3) {
            orangeGroup = true;
          } else {
            biggestOther = std::max(biggestOther, static_cast<int>(group->size()));
          }
        }
        if (value > best) {
          best = value;
          bestColour = n->item->color;
        }
      }
      if (orangeGroup && biggestOther < 7) {
        EXPECT_EQ(bestColour, 3) << "turn " << turn;
      }
      const auto cells = UsefulTaps(*board);
      if (cells.empty()) break;
      driver.Tap(cells.front().first, cells.front().second);
    }
  }
  CoreData::persist = true;
}

}  // namespace
