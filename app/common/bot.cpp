// The bot.
#include "app/common/bot.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/common/game_setup.h"
#include "app/common/lookahead.h"
#include "app/common/sim_driver.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "foundation/stage_loader.h"

// Seeds of the plays: spread out so that neighbouring plays share nothing.
uint64_t PlaySeed(uint64_t seed, int index) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return (z ^ (z >> 31)) & 0x1FFFFFFFFFFFFFULL;
}

BotPlay PlayOnce(const GameOptions& base, uint64_t seed, std::string* error, BotPolicy policy,
                 const LookaheadSettings& ahead, BotWatcher* watcher) {
  if (policy == BotPolicy::Lookahead) return PlayLookahead(base, seed, ahead, error);
  GameOptions options = base;
  options.seed = seed;
  options.persistProgress = false;
  options.tutorial = false;
  BotPlay play;
  engine::GetLogSink().toStderr = false;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, options)) {
    if (error) *error = *err;
    return play;
  }
  // Effects, counting displays and flights are for the eye only; the bot has none.
  engine::EffectsOff effectsOff;
  eng.watched = false;
  SimDriver driver(eng, /*recordEvents=*/false);
  // Moves left when the goals are met, before the win turns them into specials.
  int movesAtGoals = -1;
  driver.onFrame = [&] {
    itemGrid* b = driver.board();
    if (movesAtGoals < 0 && b && b->IsLevelCompleted()) movesAtGoals = b->moveLeft;
  };
  engine::Random choose(seed ^ 0xB07B07B07ULL);
  // A safety net for a level that never ends (a board the game cannot unlock).
  const int maxTaps = 10000;
  while (play.taps < maxTaps) {
    if (!driver.RunUntilReady() || driver.LevelEnded()) break;
    itemGrid* board = driver.board();
    auto cells = UsefulTaps(*board);
    if (cells.empty()) {
      if (watcher) watcher->Idle(*board);
      driver.Settle(1.0);  // the game regenerates a board without moves by itself
      continue;
    }
    size_t pick = static_cast<size_t>(choose.Range(0, static_cast<int>(cells.size())));
    // Greedy: among equals the one the seed points at (the first best after it).
    if (policy == BotPolicy::Greedy) pick = GreedyPick(*board, cells, pick);
    auto [i, j] = cells[pick];
    if (watcher && !watcher->BeforeTap(*board, i, j)) break;
    driver.Tap(i, j);
    ++play.taps;
  }
  if (itemGrid* board = driver.board()) {
    if (watcher && driver.LevelEnded()) watcher->Ended(*board);
    play.won = eng.Find("WinPopup(Clone)") != nullptr;
    play.score = board->score;
    play.movesLeft = play.won && movesAtGoals >= 0 ? movesAtGoals : board->moveLeft;
    play.star = board->star;
  }
  return play;
}

BotSummary RunBot(const GameOptions& options, int plays, uint64_t seed, int threads,
                  std::string* error, BotPolicy policy, const LookaheadSettings& ahead) {
  BotSummary s;
  std::vector<BotPlay> results(static_cast<size_t>(plays));
  std::atomic<int> next{0};
  std::mutex errorMutex;
  auto start = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (;;) {
      int k = next.fetch_add(1);
      if (k >= plays) return;
      std::string err;
      results[static_cast<size_t>(k)] =
          PlayOnce(options, PlaySeed(seed, k), &err, policy, ahead);
      if (!err.empty()) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (error && error->empty()) *error = err;
        next = plays;  // stop everyone
        return;
      }
    }
  };
  threads = std::max(1, std::min(threads, plays));
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  long long scoreSum = 0, movesOnWins = 0;
  for (const BotPlay& p : results) {
    ++s.plays;
    scoreSum += p.score;
    if (p.won) {
      ++s.wins;
      movesOnWins += p.movesLeft;
    }
    if (p.star >= 0 && p.star <= 3) ++s.stars[static_cast<size_t>(p.star)];
  }
  s.meanScore = s.plays ? static_cast<double>(scoreSum) / s.plays : 0;
  s.meanMovesLeftOnWin = s.wins ? static_cast<double>(movesOnWins) / s.wins : 0;
  s.playsPerSecond = seconds > 0 ? s.plays / seconds : 0;
  s.results = std::move(results);
  return s;
}
