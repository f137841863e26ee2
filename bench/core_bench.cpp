// The rules core alone: whole plays of the 9 x 9 bench board with random useful taps (beside
// the whole game's BM_BotPlay), and the cost of copying a game as a look-ahead bot would.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "rules/game.h"

namespace {

struct CoreLevel {
  StageData level;
  ConfigurationValues tunables;
};

// The level and tunables as the game loads them, taken out of a game set up once.
std::optional<CoreLevel> LoadCoreLevel(const char* name, std::string* error) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = std::string(CORAL_ASSET_DIR) + "/../tests/fixtures/levels/" + name;
  options.persistProgress = false;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, options)) {
    *error = *err;
    return std::nullopt;
  }
  if (!StageLoader::instance || !Configuration::instance) {
    *error = "no level or tunables";
    return std::nullopt;
  }
  return CoreLevel{static_cast<const StageData&>(*StageLoader::instance),
                   static_cast<const ConfigurationValues&>(*Configuration::instance)};
}

// Plays on until the game ends or stops, or `taps` more taps are given (-1: no limit): each
// tap a random one of the cells where a tap takes effect.
void PlayOn(rules::Game& g, rules::Pcg32& choose, int taps = -1) {
  while (taps != 0 && g.RunUntilReady()) {
    const std::vector<int> cells = g.UsefulTaps();
    if (cells.empty()) {  // the board recolours itself when it has no move
      g.AdvanceTo(g.now() + rules::kUnitsPerSecond);
      continue;
    }
    g.Tap(cells[static_cast<size_t>(choose.Range(0, static_cast<int>(cells.size())))]);
    if (taps > 0) --taps;
  }
}

void BM_CorePlay(benchmark::State& state, const char* level) {
  std::string error;
  const std::optional<CoreLevel> data = LoadCoreLevel(level, &error);
  if (!data) {
    state.SkipWithError(error.c_str());
    return;
  }
  uint64_t seed = 1;
  int wins = 0, plays = 0, stopped = 0;
  for (auto _ : state) {
    rules::Game g(data->level, data->tunables, seed, 0);
    rules::Pcg32 choose(seed * 2 + 1);
    ++seed;
    PlayOn(g, choose);
    wins += g.won();
    stopped += !g.stopped().empty();
    ++plays;
  }
  state.counters["plays/s"] = benchmark::Counter(plays, benchmark::Counter::kIsRate);
  state.counters["winRate"] = plays ? static_cast<double>(wins) / plays : 0;
  // Plays that reached what the core does not play yet (they end there, early).
  state.counters["stopped"] = stopped;
}
BENCHMARK_CAPTURE(BM_CorePlay, 9x9, "bench_9x9.json")->Unit(benchmark::kMicrosecond);

// A copy after 10 taps, taken both with the board waiting for a tap and mid-turn (the
// frame after the tap, its routines and timers running).
void BM_CoreCopy(benchmark::State& state, const char* level, bool midTurn) {
  std::string error;
  const std::optional<CoreLevel> data = LoadCoreLevel(level, &error);
  if (!data) {
    state.SkipWithError(error.c_str());
    return;
  }
  rules::Game g(data->level, data->tunables, 1, 0);
  rules::Pcg32 choose(3);
  PlayOn(g, choose, 10);
  if (midTurn) {
    PlayOn(g, choose, 1);
    g.AdvanceTo(g.now() + rules::kFrameUnits);
  } else if (!g.RunUntilReady()) {
    state.SkipWithError("the play ended before 10 taps");
    return;
  }
  for (auto _ : state) {
    rules::Game copy = g;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK_CAPTURE(BM_CoreCopy, 9x9, "bench_9x9.json", false);
BENCHMARK_CAPTURE(BM_CoreCopy, 9x9_midTurn, "bench_9x9.json", true);

}  // namespace
