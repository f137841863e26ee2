// The rules core against the whole game, play by play: on every shipped level and fixture,
// both policies, the bot's first seeds, the core given the bot's taps at the same times ends
// every turn with the same board, score, moves, goals, counters and state.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common/bot.h"
#include "app/common/core_check.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"

namespace {

TEST(CoreCheck, TheCorePlaysTheBotsGamesTurnForTurnOnEveryLevel) {
  engine::GetLogSink().toStderr = false;
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"/../assets/Levels", "/fixtures/levels"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(CORAL_TEST_DIR) + dir))
      if (e.path().extension() == ".json") files.push_back(e.path().lexically_normal());
  int taps = 0, ended = 0, played = 0;
  for (const auto& file : files) {
    {
      engine::Engine eng;
      StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
      if (loader->LoadLevelFile(file.string())) continue;  // the loader refuses it first
    }
    ++played;
    for (BotPolicy policy : {BotPolicy::Random, BotPolicy::Greedy})
      for (int play = 0; play < 4; ++play) {
        GameOptions options;
        options.levelFile = file.string();
        const CoreCheckResult r = CheckCore(options, PlaySeed(7, play), policy);
        ASSERT_EQ(r.error, "") << file;
        ASSERT_TRUE(r.equal) << file << (policy == BotPolicy::Greedy ? " greedy" : " random")
                             << " play " << play << ": " << r.report;
        // Where the core stops short of the end it says what it does not play yet.
        if (!r.ended) {
          EXPECT_EQ(r.stopped.rfind("not played yet: ", 0), 0u) << file << ": " << r.stopped;
        }
        taps += r.taps;
        ended += r.ended ? 1 : 0;
      }
  }
  // The plays compared something: levels were read, taps given, most plays ended.
  EXPECT_GT(played, 100);
  EXPECT_GT(taps, 0);
  EXPECT_GT(ended, played * 8 * 9 / 10);
}

// A play whose last turn meets the goals while a hint check waits for the board's lock: the
// pre-win play that follows takes the board, and the check must not look at it behind the
// play (it found no pair there, recoloured the board, started a second pre-win and took the
// moves down to -6). The play ends won with every move spent, in the game and the core alike.
TEST(CoreCheck, AHintCheckWaitingForTheLockLeavesThePreWinPlayAlone) {
  engine::GetLogSink().toStderr = false;
  struct EndWatcher : BotWatcher {
    bool BeforeTap(itemGrid&, int, int) override { return true; }
    void Ended(itemGrid& board) override {
      ended = true;
      moveLeft = board.moveLeft;
    }
    bool ended = false;
    int moveLeft = 0;
  };
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_5x5.json";
  const uint64_t seed = PlaySeed(7, 41);
  ASSERT_EQ(seed, 7326779565236169u) << "the play this case was found in";
  EndWatcher watcher;
  std::string error;
  const BotPlay play = PlayOnce(options, seed, &error, BotPolicy::Greedy, {}, &watcher);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(watcher.ended);
  EXPECT_TRUE(play.won);
  EXPECT_EQ(watcher.moveLeft, 0);

  const CoreCheckResult r = CheckCore(options, seed, BotPolicy::Greedy);
  EXPECT_TRUE(r.equal) << r.report;
  EXPECT_TRUE(r.ended) << r.stopped;
}

}  // namespace
