// The look-ahead player and the replayed games it searches over.
#include "app/common/lookahead.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "foundation/stage_loader.h"

namespace {

// A safety net for a level that never ends, as in the other bot plays.
constexpr int kMaxTaps = 10000;
// Boards without a move in a row before a game is given up (the game regenerates them).
constexpr int kMaxRegenerations = 1000;

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The chance of the r-th play ahead at a decision: the same for every tap tried there, so
// that two taps are compared over the same pieces to come rather than over luck.
uint64_t ChanceSeed(uint64_t seed, int decision, int r) {
  return Mix(Mix(seed ^ 0xA11EADULL) + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(decision + 1) +
             static_cast<uint64_t>(r)) &
         0x1FFFFFFFFFFFFFULL;
}

// One headless game of the level, started from the seed, with nothing for the eye.
class Game {
 public:
  Game(const GameOptions& options, std::string* error) {
    engine::GetLogSink().toStderr = false;
    if (auto err = SetUpGame(eng_, options)) {
      *error = *err;
      return;
    }
    eng_.watched = false;
    driver_.emplace(eng_, /*recordEvents=*/false);
    driver_->onFrame = [this] {
      itemGrid* b = driver_->board();
      if (movesAtGoals_ < 0 && b && b->IsLevelCompleted()) movesAtGoals_ = b->moveLeft;
    };
  }

  bool ok() const { return driver_.has_value() && driver_->board(); }
  itemGrid& board() { return *driver_->board(); }
  engine::Engine& engine() { return eng_; }
  bool ended() const { return driver_->LevelEnded(); }
  bool goalsMet() const { return movesAtGoals_ >= 0; }
  int movesAtGoals() const { return movesAtGoals_; }

  // Runs until the board takes a tap that does something (the game regenerates a board
  // without one by itself) and lists those taps; false when the level has ended or the game
  // has stopped.
  bool ReadyForChoice(std::vector<std::pair<int, int>>* cells) {
    for (int k = 0; k < kMaxRegenerations; ++k) {
      if (!driver_->RunUntilReady() || driver_->LevelEnded()) return false;
      *cells = UsefulTaps(board());
      if (!cells->empty()) return true;
      driver_->Settle(1.0);
    }
    return false;
  }

  void Tap(AheadTap t) { driver_->Tap(t.row, t.col); }
  // From now on a turn is not watched past the frame at which the goals are met or the end
  // popup is on its way: the win show and the popup's entrance change nothing a play ahead
  // reports.
  void StopAtTheEnd() {
    driver_->stopWhen = [this] {
      return movesAtGoals_ >= 0 || board().state == GAME_STATE::OPENING_POPUP;
    };
  }
  bool overAtTheEnd() { return goalsMet() || board().state == GAME_STATE::OPENING_POPUP; }

  // Plays the line; false (with the fault) when a tap of it would do nothing here, which
  // means this game went another way than the one the line was chosen on.
  bool Replay(const std::vector<AheadTap>& line, std::string* fault) {
    std::vector<std::pair<int, int>> cells;
    for (const AheadTap& t : line) {
      if (!ReadyForChoice(&cells) ||
          std::find(cells.begin(), cells.end(), std::make_pair(t.row, t.col)) == cells.end()) {
        *fault = "the replayed game went another way than the game it replays (tap " +
                 std::to_string(t.row) + "," + std::to_string(t.col) + ")";
        return false;
      }
      Tap(t);
    }
    return true;
  }

  // The share of the goals' amounts still wanted.
  double GoalsLeft() {
    const StageLoader* level = StageLoader::instance;
    itemGrid& b = board();
    if (!level) return 1.0;
    const int amount[4] = {level->target1Amount, level->target2Amount, level->target3Amount,
                           level->target4Amount};
    const int left[4] = {b.target1Left, b.target2Left, b.target3Left, b.target4Left};
    double wanted = 0, still = 0;
    for (int k = 0; k < 4; ++k) {
      if (amount[k] <= 0) continue;
      wanted += amount[k];
      still += std::clamp(left[k], 0, amount[k]);
    }
    return wanted > 0 ? still / wanted : 0.0;
  }

 private:
  // Effects, counting displays and flights are for the eye only.
  engine::EffectsOff effectsOff_;
  engine::Engine eng_;
  std::optional<SimDriver> driver_;
  int movesAtGoals_ = -1;
};

class ReplayAhead : public PlayAhead {
 public:
  ReplayAhead(const GameOptions& base, uint64_t seed) : options_(base) {
    options_.seed = seed;
    options_.persistProgress = false;
    options_.tutorial = false;
  }

  AheadPosition At(const std::vector<AheadTap>& line) override {
    AheadPosition at;
    at.ended = true;
    std::string error;
    Game game(options_, &error);
    if (!Started(game, error, line)) return at;
    at.tapsPlayed = static_cast<int>(line.size());
    if (StageLoader::instance) at.levelMoves = StageLoader::instance->moves;
    std::vector<std::pair<int, int>> cells;
    at.ended = static_cast<int>(line.size()) >= kMaxTaps || !game.ReadyForChoice(&cells);
    itemGrid& b = game.board();
    at.won = game.engine().Find("WinPopup(Clone)") != nullptr;
    at.score = b.score;
    at.star = b.star;
    at.movesLeft = at.won && game.goalsMet() ? game.movesAtGoals() : b.moveLeft;
    if (at.ended) return at;
    std::vector<int> groupOf;
    const std::vector<int> sizes = b.GroupSizes(&groupOf);
    std::vector<std::pair<int, AheadTap>> ranked;  // value, tap
    std::vector<int> seen;
    for (auto [i, j] : cells) {
      const size_t k = static_cast<size_t>(i * b.width() + j);
      if (sizes[k] >= TapRules::kSmallestGroup) {
        if (std::find(seen.begin(), seen.end(), groupOf[k]) != seen.end()) continue;
        seen.push_back(groupOf[k]);
      }
      ranked.emplace_back(GreedyValue(b, sizes, groupOf, i, j), AheadTap{i, j});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& c) { return a.first > c.first; });
    for (const auto& r : ranked) at.choices.push_back(r.second);
    return at;
  }

  AheadOutcome Try(const std::vector<AheadTap>& line, AheadTap first, uint64_t chance,
                   int horizon) override {
    AheadOutcome out;
    std::string error;
    Game game(options_, &error);
    if (!Started(game, error, line)) return out;
    std::vector<std::pair<int, int>> cells;
    if (game.ReadyForChoice(&cells)) {
      // From here on the pieces to come are the play's own guess, not the level's.
      game.engine().random.Seed(chance);
      game.board().gingerbreadRandom.Seed(chance ^ 0x9E3779B97F4A7C15ULL);
      engine::Random choose(chance ^ 0xB07B07B07ULL);
      game.StopAtTheEnd();
      game.Tap(first);
      out.taps = 1;
      while (!game.overAtTheEnd() && (horizon <= 0 || out.taps <= horizon) &&
             static_cast<int>(line.size()) + out.taps < kMaxTaps && game.ReadyForChoice(&cells)) {
        const size_t start = static_cast<size_t>(choose.Range(0, static_cast<int>(cells.size())));
        const auto [i, j] = cells[GreedyPick(game.board(), cells, start)];
        game.Tap({i, j});
        ++out.taps;
      }
    }
    out.won = game.goalsMet();
    out.movesLeft = out.won ? game.movesAtGoals() : game.board().moveLeft;
    out.goalsLeft = out.won ? 0.0 : game.GoalsLeft();
    return out;
  }

 private:
  // Counts the game and plays the line on it; false (with the fault) when the game could not
  // be set up or the line not played.
  bool Started(Game& game, const std::string& error, const std::vector<AheadTap>& line) {
    ++games;
    if (!game.ok()) {
      fault = error.empty() ? "the level has no board" : error;
      return false;
    }
    return game.Replay(line, &fault);
  }

  GameOptions options_;
};

int CeilLog2(int n) {
  int r = 0;
  while ((1 << r) < n) ++r;
  return r;
}

}  // namespace

std::unique_ptr<PlayAhead> MakeReplayAhead(const GameOptions& options, uint64_t seed,
                                           std::string* error) {
  auto ahead = std::make_unique<ReplayAhead>(options, seed);
  ahead->At({});
  if (!ahead->fault.empty()) {
    if (error) *error = ahead->fault;
    return nullptr;
  }
  return ahead;
}

double AheadValue(const AheadOutcome& o, int levelMoves) {
  if (o.won) return 1.0 + static_cast<double>(o.movesLeft) / std::max(1, levelMoves);
  return 0.9 * (1.0 - std::clamp(o.goalsLeft, 0.0, 1.0));
}

AheadTap ChooseAhead(PlayAhead& ahead, const std::vector<AheadTap>& line, const AheadPosition& at,
                     const LookaheadSettings& settings, uint64_t seed, int decision) {
  const int n = static_cast<int>(at.choices.size());
  if (n <= 1) return n ? at.choices[0] : AheadTap{};
  const int budget = std::max(2, settings.budget);
  // As many of the best-looking taps as the halving rounds can each give a play at least.
  int k = 2;
  while (k < n && (k + 1) * CeilLog2(k + 1) <= budget) ++k;
  std::vector<int> alive(static_cast<size_t>(k));
  std::iota(alive.begin(), alive.end(), 0);
  std::vector<double> sum(static_cast<size_t>(k), 0.0);
  std::vector<int> count(static_cast<size_t>(k), 0);
  const int rounds = CeilLog2(k);
  int spent = 0;
  for (int round = 0; alive.size() > 1 && spent < budget; ++round) {
    const int roundsLeft = std::max(1, rounds - round);
    const int each = std::max(1, (budget - spent) / (static_cast<int>(alive.size()) * roundsLeft));
    for (int c : alive) {
      const size_t u = static_cast<size_t>(c);
      for (int r = 0; r < each; ++r) {
        const AheadOutcome o =
            ahead.Try(line, at.choices[u], ChanceSeed(seed, decision, count[u]), settings.horizon);
        if (!ahead.fault.empty()) return at.choices[0];  // the play stops on the fault
        sum[u] += AheadValue(o, at.levelMoves);
        ++count[u];
        ++spent;
      }
    }
    // The better mean first; among equals the better one-tap value (the earlier choice).
    std::stable_sort(alive.begin(), alive.end(), [&](int a, int b) {
      return sum[static_cast<size_t>(a)] * count[static_cast<size_t>(b)] >
             sum[static_cast<size_t>(b)] * count[static_cast<size_t>(a)];
    });
    alive.resize((alive.size() + 1) / 2);
  }
  return at.choices[static_cast<size_t>(alive[0])];
}

BotPlay PlayLookahead(const GameOptions& options, uint64_t seed, const LookaheadSettings& settings,
                      std::string* error, long long* games) {
  BotPlay play;
  std::unique_ptr<PlayAhead> ahead = MakeReplayAhead(options, seed, error);
  if (!ahead) return play;
  std::vector<AheadTap> line;
  for (int decision = 0;; ++decision) {
    const AheadPosition at = ahead->At(line);
    if (!ahead->fault.empty()) break;
    if (at.ended) {
      play.won = at.won;
      play.score = at.score;
      play.star = at.star;
      play.movesLeft = at.movesLeft;
      play.taps = at.tapsPlayed;
      break;
    }
    line.push_back(ChooseAhead(*ahead, line, at, settings, seed, decision));
    if (!ahead->fault.empty()) break;
  }
  if (!ahead->fault.empty() && error) *error = ahead->fault;
  if (games) *games = ahead->games;
  return play;
}
