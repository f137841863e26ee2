// The turn engine's costs: the board-wide group search, and whole bot plays of a 25-move
// level at three board sizes (how the cost grows with the board).
#include <benchmark/benchmark.h>

#include <string>

#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace {

// Times the board search and the bot by running the real game without drawing anything. One
// benchmark sets up a single game and repeats the search on its unchanged board; the other plays a
// whole new game per iteration. Both silence stderr logging first, so printing does not add to the
// times.
std::string Fixture(const char* name) {
  return std::string(CORAL_ASSET_DIR) + "/../tests/fixtures/levels/" + name;
}

void BM_GetMatchesFull9x9(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = Fixture("bench_9x9.json");
  options.persistProgress = false;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, options)) {
    state.SkipWithError(err->c_str());
    return;
  }
  // The first step builds the board, so it has to come before FindBoard; it stays outside the
  // timed loop.
  eng.Step();
  itemGrid* board = FindBoard();
  size_t groups = 0;
  for (auto _ : state) {
    auto matches = board->GetMatches(FIND_DIRECTION::NONE, 2);
    groups = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["groupEntries"] = static_cast<double>(groups);
}
BENCHMARK(BM_GetMatchesFull9x9);

void BM_BotPlay(benchmark::State& state, const char* level) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = Fixture(level);
  uint64_t seed = 1;
  int wins = 0, plays = 0;
  // Each iteration takes the next seed (1, 2, 3 and so on), so winRate averages over different
  // games, and a longer run covers more of them.
  for (auto _ : state) {
    std::string error;
    BotPlay p = PlayOnce(options, seed++, &error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    wins += p.won;
    ++plays;
  }
  state.counters["plays/s"] = benchmark::Counter(plays, benchmark::Counter::kIsRate);
  state.counters["winRate"] = plays ? static_cast<double>(wins) / plays : 0;
}
BENCHMARK_CAPTURE(BM_BotPlay, 5x5, "bench_5x5.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotPlay, 9x9, "bench_9x9.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotPlay, 12x12, "bench_12x12.json")->Unit(benchmark::kMillisecond);

}  // namespace
