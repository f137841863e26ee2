// The look-ahead player: it sees past the one-tap bait that greedy takes, its plays repeat for a
// seed on any number of threads, the replayed games it searches are the game itself, and its
// search keeps to its budget.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "app/common/lookahead.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"
#include "../board/board_fixture.h"

namespace {

// A level drawn as rows of pieces (B blue, R red, Y yellow, G green), written where the bot
// can read it.
std::string WriteLevel(const std::string& name, const std::vector<std::string>& rows,
                       const std::map<std::string, std::string>& properties) {
  const std::map<char, std::string> pieces = {
      {'B', "bluebox"}, {'R', "redbox"}, {'Y', "yellowbox"}, {'G', "greenbox"}};
  fixture::LevelSpec spec = fixture::Filled(static_cast<int>(rows[0].size()),
                                            static_cast<int>(rows.size()));
  for (const std::string& row : rows)
    for (char c : row) spec.items.push_back(pieces.at(c));
  spec.properties = properties;
  const std::string path = ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << fixture::ToJson(spec);
  return path;
}

// Six blue pieces in two moves, and only yellow ever falls in. Greedy takes the row of three
// blues (the most blue now) and is left with a pair: five. Clearing the red row first drops
// the blue row onto the two blue columns, one group of seven, cleared with the second move.
std::string BaitLevel() {
  // clang-format off
  return WriteLevel("lookahead_bait",
                    {"BBB",
                     "RRR",
                     "BYB",
                     "BYB"},
                    {{"moves", "2"},
                     {"target_1", "2,6,1"},
                     {"items", "0,0,0,0,0,1"},
                     {"items_weight", "0,0,0,0,0,10"}});
  // clang-format on
}

struct LogQuiet {
  LogQuiet() { engine::GetLogSink().toStderr = false; }
  ~LogQuiet() { CoreData::persist = true; }
};

TEST(Lookahead, SeesPastTheBaitThatGreedyTakes) {
  LogQuiet quiet;
  GameOptions options;
  options.levelFile = BaitLevel();
  std::string error;
  const BotSummary greedy = RunBot(options, 8, 5, 2, &error, BotPolicy::Greedy);
  ASSERT_EQ(error, "");
  EXPECT_EQ(greedy.wins, 0) << "the level no longer baits greedy; it shows nothing";
  // With 8 plays ahead the red row, fourth of the taps by its one-tap value, is just among
  // those tried.
  for (int budget : {8, kDefaultLookaheadBudget}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    const BotSummary ahead = RunBot(options, 8, 5, 2, &error, BotPolicy::Lookahead, budget);
    ASSERT_EQ(error, "");
    EXPECT_EQ(ahead.wins, 8);
    for (const BotPlay& p : ahead.results) EXPECT_EQ(p.taps, 2);
  }
}

TEST(Lookahead, SameSeedPlaysTheSameGamesOnOneThreadOrFour) {
  LogQuiet quiet;
  // The test level: obstacles, locks, collectibles and holes, so a replay that went astray
  // anywhere would show.
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/../assets/Levels/999.json";
  auto plays = [&](int threads) {
    std::string error;
    const BotSummary s = RunBot(options, 4, 11, threads, &error, BotPolicy::Lookahead, 4);
    EXPECT_EQ(error, "");
    std::vector<std::vector<int>> out;
    for (const BotPlay& p : s.results)
      out.push_back({p.won, p.score, p.movesLeft, p.star, p.taps});
    return out;
  };
  const auto one = plays(1);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(plays(4), one);
  EXPECT_EQ(plays(1), one);
  std::set<std::vector<int>> distinct(one.begin(), one.end());
  EXPECT_GT(distinct.size(), 1u) << "the plays' seeds make no difference";
}

// The search plays replayed games only; they must be the game a player who made those taps
// sees, turn for turn, with obstacles, specials and falls (the test level).
TEST(Lookahead, ReplayedGameIsTheGamePlayedOn) {
  LogQuiet quiet;
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/../assets/Levels/999.json";
  for (uint64_t seed : {3u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string error;
    auto ahead = MakeReplayAhead(options, seed, &error);
    ASSERT_TRUE(ahead) << error;

    GameOptions own = options;
    own.seed = seed;
    own.persistProgress = false;
    own.tutorial = false;
    std::vector<AheadTap> line;
    std::vector<std::tuple<int, int, std::set<std::pair<int, int>>>> played;  // score, moves, taps
    {
      engine::Engine eng;
      ASSERT_FALSE(SetUpGame(eng, own));
      SimDriver driver(eng, /*recordEvents=*/false);
      for (int turn = 0; turn < 8; ++turn) {
        if (!driver.RunUntilReady() || driver.LevelEnded()) break;
        itemGrid& board = *driver.board();
        const auto cells = UsefulTaps(board);
        if (cells.empty()) break;
        played.emplace_back(board.score, board.moveLeft,
                            std::set<std::pair<int, int>>(cells.begin(), cells.end()));
        // Away from the greedy first choice, so the line is not the one the search favours.
        const auto [i, j] = cells[(cells.size() * 2) / 3];
        line.push_back({i, j});
        driver.Tap(i, j);
      }
    }
    ASSERT_GE(played.size(), 4u);
    for (size_t t = 0; t < played.size(); ++t) {
      SCOPED_TRACE("after " + std::to_string(t) + " taps");
      const std::vector<AheadTap> prefix(line.begin(), line.begin() + static_cast<long>(t));
      const AheadPosition at = ahead->At(prefix);
      ASSERT_EQ(ahead->fault, "");
      ASSERT_FALSE(at.ended);
      const auto& [score, moves, taps] = played[t];
      EXPECT_EQ(at.score, score);
      EXPECT_EQ(at.movesLeft, moves);
      for (const AheadTap& c : at.choices)
        EXPECT_TRUE(taps.count({c.row, c.col})) << c.row << "," << c.col;
    }
  }
}

// A PlayAhead whose outcomes are set by the tap: the tap in column `winner` wins, every other
// loses with the goals half met. The search sees only what Try reports.
class ScriptedAhead : public PlayAhead {
 public:
  explicit ScriptedAhead(int winner) : winner_(winner) {}
  AheadPosition At(const std::vector<AheadTap>&) override { return {}; }
  AheadOutcome Try(const std::vector<AheadTap>&, AheadTap first, uint64_t, int) override {
    ++tries;
    AheadOutcome o;
    o.won = first.col == winner_;
    o.movesLeft = o.won ? 3 : 0;
    o.goalsLeft = o.won ? 0.0 : 0.5;
    o.taps = 1;
    return o;
  }
  int tries = 0;

 private:
  int winner_;
};

TEST(Lookahead, SearchFindsTheWinningTapWithinItsBudget) {
  struct Case {
    int choices, budget, winner;
    int picked;  // -1: the winner
  };
  const Case cases[] = {
      {1, 24, 0, -1},   // one tap: nothing to try
      {2, 2, 1, -1},    // the smallest budget still compares two taps
      {6, 24, 5, -1},   // the worst-looking of a few
      {30, 24, 7, -1},  // the eighth best-looking is still tried with 24 plays
      {30, 5, 7, 0},    // with 5 only the two best-looking are: the first stays
      {30, 100, 19, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.choices) + " taps, budget " + std::to_string(c.budget));
    AheadPosition at;
    at.levelMoves = 10;
    for (int k = 0; k < c.choices; ++k) at.choices.push_back({0, k});
    ScriptedAhead ahead(c.winner);
    LookaheadSettings settings;
    settings.budget = c.budget;
    const AheadTap pick = ChooseAhead(ahead, {}, at, settings, 1, 0);
    EXPECT_EQ(pick.col, c.picked < 0 ? c.winner : c.picked);
    EXPECT_LE(ahead.tries, c.budget);
    if (c.choices > 1) {
      EXPECT_GE(ahead.tries, 2);
    } else {
      EXPECT_EQ(ahead.tries, 0);
    }
  }
}

TEST(Lookahead, AWinOutweighsAnyLossAndMovesLeftCount) {
  auto value = [](bool won, int movesLeft, double goalsLeft) {
    AheadOutcome o;
    o.won = won;
    o.movesLeft = movesLeft;
    o.goalsLeft = goalsLeft;
    return AheadValue(o, 20);
  };
  EXPECT_GT(value(true, 0, 0), value(false, 19, 0.01));
  EXPECT_GT(value(true, 5, 0), value(true, 4, 0));
  EXPECT_GT(value(false, 0, 0.2), value(false, 0, 0.6));
}

}  // namespace
