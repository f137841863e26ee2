// Every level the map ships: it loads with no collectible dead end and stars in order, and
// the greedy bot wins it within a handful of seeded plays, so no level is left that only
// luck could win. The plays are few; scripts/levels/curve measures the levels properly.
#include <gtest/gtest.h>

#include <string>

#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/collectible_paths.h"
#include "foundation/stage_loader.h"

namespace {

constexpr int kLastLevel = 100;

std::string LevelFile(int n) {
  return std::string(CORAL_TEST_DIR) + "/../assets/Levels/" + std::to_string(n) + ".json";
}

GameOptions LevelOptions(int n) {
  GameOptions options;
  options.levelFile = LevelFile(n);
  options.persistProgress = false;
  return options;
}

TEST(ShippedLevels, EachLoadsWithStarsInOrderAndNoCollectibleDeadEnd) {
  engine::GetLogSink().toStderr = false;
  for (int n = 1; n <= kLastLevel; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    engine::Engine eng;
    StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
    auto err = loader->LoadLevelFile(LevelFile(n));
    ASSERT_FALSE(err) << *err;
    EXPECT_TRUE(CollectibleDeadEnds(*loader).empty());
    EXPECT_GT(loader->moves, 0);
    EXPECT_LT(loader->score_Star_1, loader->score_Star_2);
    EXPECT_LT(loader->score_Star_2, loader->score_Star_3);
  }
}

TEST(ShippedLevels, TheGreedyBotWinsEachWithinAFewSeededPlays) {
  for (int n = 1; n <= kLastLevel; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    std::string error;
    // The same plays as scripts/levels/level_tool.py's calibrate (GATE_PLAYS, GATE_SEED), which
    // gives a level moves enough for the greedy bot to win one of them.
    const BotSummary s = RunBot(LevelOptions(n), 20, 1, 2, &error, BotPolicy::Greedy);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GE(s.wins, 1);
    // One star is any win: the first threshold lies below every winning score.
    for (const BotPlay& p : s.results) {
      if (!p.won) continue;
      EXPECT_GE(p.star, 1) << "a win with score " << p.score;
    }
  }
}

TEST(GreedyBot, SameSeedSamePlaysAndItOutplaysRandomTaps) {
  // A colour goal among four colours: taps chosen for the goal colour must pay.
  const GameOptions options = LevelOptions(9);
  std::string error;
  const BotSummary a = RunBot(options, 40, 7, 2, &error, BotPolicy::Greedy);
  const BotSummary b = RunBot(options, 40, 7, 3, &error, BotPolicy::Greedy);
  const BotSummary r = RunBot(options, 40, 7, 2, &error, BotPolicy::Random);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(a.results.size(), b.results.size());
  for (size_t k = 0; k < a.results.size(); ++k) {
    EXPECT_EQ(a.results[k].score, b.results[k].score) << "play " << k;
    EXPECT_EQ(a.results[k].taps, b.results[k].taps) << "play " << k;
  }
  EXPECT_GT(a.wins, r.wins);
  EXPECT_GT(a.meanMovesLeftOnWin, r.meanMovesLeftOnWin);
}

}  // namespace
