// The bot's plays of fixed seeds, play by play, against the record made when they were first
// measured: a change meant to make the game faster must not change a single game. After a
// change that is meant to change the rules, write the record again with
// CORAL_WRITE_BOT_GOLDEN=1 and say why in the commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

nlohmann::json Plays(const std::string& level, BotPolicy policy, int plays) {
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/" + level;
  std::string error;
  // Two threads: the plays must not depend on how they are shared out.
  BotSummary s = RunBot(options, plays, 7, 2, &error, policy);
  EXPECT_EQ(error, "");
  nlohmann::json out = nlohmann::json::array();
  for (const BotPlay& p : s.results) out.push_back({p.won, p.score, p.movesLeft, p.star, p.taps});
  return out;
}

TEST(BotGolden, FixedSeedsPlayTheRecordedGamesWithBothPolicies) {
  engine::GetLogSink().toStderr = false;
  nlohmann::json now;
  now["999 random"] = Plays("../assets/Levels/999.json", BotPolicy::Random, 24);
  now["999 greedy"] = Plays("../assets/Levels/999.json", BotPolicy::Greedy, 24);
  now["bench_9x9 random"] = Plays("fixtures/levels/bench_9x9.json", BotPolicy::Random, 24);
  // A copy of an earlier level 50 of the map: the shipped level is free to change its moves and
  // stars when the levels are measured again, the record of the rules is not.
  now["level 50 greedy"] = Plays("app/fixtures/golden_level_50.json", BotPolicy::Greedy, 12);
  const std::string file = std::string(CORAL_TEST_DIR) + "/app/fixtures/bot_golden.json";
  if (const char* write = std::getenv("CORAL_WRITE_BOT_GOLDEN"); write && *write == '1') {
    std::string text = "{\n";
    for (auto it = now.begin(); it != now.end(); ++it)
      text += " \"" + it.key() + "\": " + it.value().dump() +
              (std::next(it) == now.end() ? "\n" : ",\n");
    ASSERT_TRUE(engine::files::WriteFileAtomic(file, text + "}\n"));
    GTEST_SKIP() << "wrote " << file;
  }
  const auto text = engine::files::ReadFile(file);
  ASSERT_TRUE(text) << file;
  const nlohmann::json recorded = nlohmann::json::parse(*text);
  for (auto& [name, plays] : recorded.items()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(now.contains(name));
    ASSERT_EQ(plays.size(), now[name].size());
    for (size_t k = 0; k < plays.size(); ++k)
      EXPECT_EQ(now[name][k], plays[k])
          << "play " << k << " as [won, score, movesLeft, star, taps]";
  }
}

}  // namespace
