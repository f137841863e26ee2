// The look-ahead player's costs on a shipped level of the middle of the map: a replayed game
// set up and brought to rest, a play ahead from early and late in the level, and whole plays
// at a few budgets and horizons (with the games each decision makes).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/common/bot.h"
#include "app/common/lookahead.h"
#include "engine/log.h"

namespace {

GameOptions Level50() {
  GameOptions options;
  options.levelFile = std::string(CORAL_ASSET_DIR) + "/Levels/50.json";
  return options;
}

// A line of `taps` greedy-looking taps (the first choice each time).
std::vector<AheadTap> Line(PlayAhead& ahead, int taps) {
  std::vector<AheadTap> line;
  for (int k = 0; k < taps; ++k) {
    const AheadPosition at = ahead.At(line);
    if (at.ended || at.choices.empty()) break;
    line.push_back(at.choices.front());
  }
  return line;
}

// The replayed games of level 50 from seed 1; null (the benchmark skipped) when they cannot
// be made.
std::unique_ptr<PlayAhead> Ahead(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  std::string error;
  auto ahead = MakeReplayAhead(Level50(), 1, &error);
  if (!ahead) state.SkipWithError(error.c_str());
  return ahead;
}

void BM_ReplayAheadAt(benchmark::State& state) {
  auto ahead = Ahead(state);
  if (!ahead) return;
  const std::vector<AheadTap> line = Line(*ahead, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ahead->At(line));
  state.counters["taps"] = static_cast<double>(line.size());
}
BENCHMARK(BM_ReplayAheadAt)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReplayAheadTryToTheEnd(benchmark::State& state) {
  auto ahead = Ahead(state);
  if (!ahead) return;
  const std::vector<AheadTap> line = Line(*ahead, static_cast<int>(state.range(0)));
  const AheadTap first = ahead->At(line).choices.front();
  uint64_t chance = 1;
  int taps = 0, wins = 0, tries = 0;
  for (auto _ : state) {
    const AheadOutcome o = ahead->Try(line, first, chance++, 0);
    taps += o.taps;
    wins += o.won;
    ++tries;
  }
  state.counters["tapsAhead"] = tries ? static_cast<double>(taps) / tries : 0;
  state.counters["winRate"] = tries ? static_cast<double>(wins) / tries : 0;
}
BENCHMARK(BM_ReplayAheadTryToTheEnd)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_LookaheadPlay(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  LookaheadSettings settings;
  settings.budget = static_cast<int>(state.range(0));
  settings.horizon = static_cast<int>(state.range(1));
  uint64_t seed = 1;
  long long games = 0, taps = 0;
  int wins = 0, plays = 0;
  for (auto _ : state) {
    std::string error;
    long long made = 0;
    const BotPlay p = PlayLookahead(Level50(), seed++, settings, &error, &made);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    games += made;
    taps += p.taps;
    wins += p.won;
    ++plays;
  }
  state.counters["gamesPerTap"] = taps ? static_cast<double>(games) / taps : 0;
  state.counters["tapsPerPlay"] = plays ? static_cast<double>(taps) / plays : 0;
  state.counters["winRate"] = plays ? static_cast<double>(wins) / plays : 0;
}
// budget, horizon: the default, then smaller and larger budgets, and plays ahead to the end.
BENCHMARK(BM_LookaheadPlay)
    ->Args({LookaheadSettings{}.budget, LookaheadSettings{}.horizon})
    ->Args({8, LookaheadSettings{}.horizon})
    ->Args({64, LookaheadSettings{}.horizon})
    ->Args({LookaheadSettings{}.budget, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace
