// The rules core against the whole game, play by play: on every shipped level and fixture it
// plays, both policies, the bot's seeds, the core given the bot's taps at the same times ends
// every turn with the same board, score, moves, goals and state. The levels it refuses are
// refused with the mechanic named.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/common/bot.h"
#include "app/common/core_check.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "rules/game.h"

namespace {

// The levels whose every mechanic the core plays from the start (it may still stop short
// at one it does not, say the first special a tap fires).
const char* const kPlayed[] = {
    "../assets/Levels/1.json",
    "../assets/Levels/2.json",
    "../assets/Levels/3.json",
    "../assets/Levels/4.json",
    "../assets/Levels/5.json",
    "../assets/Levels/6.json",
    "../assets/Levels/7.json",
    "../assets/Levels/8.json",
    "../assets/Levels/9.json",
    "../assets/Levels/10.json",
    "../assets/Levels/11.json",
    "../assets/Levels/12.json",
    "../assets/Levels/13.json",
    "../assets/Levels/21.json",
    "../assets/Levels/28.json",
    "../assets/Levels/31.json",
    "../assets/Levels/36.json",
    "../assets/Levels/38.json",
    "../assets/Levels/41.json",
    "../assets/Levels/51.json",
    "../assets/Levels/61.json",
    "../assets/Levels/71.json",
    "../assets/Levels/81.json",
    "../assets/Levels/91.json",
    "fixtures/levels/bench_5x5.json",
    "fixtures/levels/bench_9x9.json",
    "fixtures/levels/bench_12x12.json",
    "fixtures/levels/rainbow_9x9.json",
};

TEST(CoreCheck, TheCorePlaysTheBotsGamesTurnForTurnOnTheLevelsItPlays) {
  engine::GetLogSink().toStderr = false;
  int taps = 0, ended = 0;
  for (const char* level : kPlayed)
    for (BotPolicy policy : {BotPolicy::Random, BotPolicy::Greedy})
      for (int play = 0; play < 10; ++play) {
        GameOptions options;
        options.levelFile = std::string(CORAL_TEST_DIR) + "/" + level;
        const CoreCheckResult r = CheckCore(options, PlaySeed(7, play), policy);
        ASSERT_EQ(r.error, "") << level;
        ASSERT_TRUE(r.equal) << level << (policy == BotPolicy::Greedy ? " greedy" : " random")
                             << " play " << play << ": " << r.report;
        EXPECT_TRUE(r.ended || !r.stopped.empty()) << level << " play " << play;
        EXPECT_EQ(r.stopped.find("not played yet: ") == 0 || r.stopped.empty(), true) << r.stopped;
        taps += r.taps;
        ended += r.ended ? 1 : 0;
      }
  // The plays compared something: taps were given and some plays reached their end.
  EXPECT_GT(taps, 0);
  EXPECT_GT(ended, 0);
}

TEST(CoreCheck, EveryOtherShippedLevelAndFixtureIsRefusedWithItsMechanicsNamed) {
  engine::GetLogSink().toStderr = false;
  std::set<std::string> played;
  for (const char* level : kPlayed)
    played.insert(std::filesystem::path(std::string(CORAL_TEST_DIR) + "/" + level).lexically_normal());
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"/../assets/Levels", "/fixtures/levels"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(CORAL_TEST_DIR) + dir))
      if (e.path().extension() == ".json") files.push_back(e.path().lexically_normal());
  for (const auto& file : files) {
    engine::Engine eng;
    StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
    if (loader->LoadLevelFile(file.string())) continue;  // the loader refuses it first
    const std::string refusal =
        rules::Game::Refusal(static_cast<const StageData&>(*loader), ConfigurationValues{});
    EXPECT_EQ(refusal.empty(), played.count(file.string()) == 1)
        << file << (refusal.empty() ? ": the core plays it; list it above" : ": " + refusal);
  }
}

}  // namespace
