// Loading and building a 9 x 9 level headless: what every simulated play starts with.
#include <benchmark/benchmark.h>

#include <string>

#include "app/common/game_setup.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"

namespace {

const std::string kLevel = std::string(CORAL_ASSET_DIR) + "/../tests/fixtures/levels/bench_9x9.json";

// Loading the level's text. A fresh text parses; the same text again, as every bot play of
// one level loads it, reuses the last parse. Two texts in turn (the second with a trailing
// space) make every load a fresh one.
void BM_LoadLevel(benchmark::State& state, bool sameText) {
  engine::GetLogSink().toStderr = false;
  auto text = engine::files::ReadFile(kLevel);
  if (!text) {
    state.SkipWithError("level fixture missing");
    return;
  }
  engine::Engine eng;
  StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
  const std::string texts[2] = {*text, *text + " "};
  int k = 0;
  for (auto _ : state) {
    if (!sameText) k ^= 1;
    auto err = loader->LoadLevelText(texts[k], "bench_9x9.json");
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK_CAPTURE(BM_LoadLevel, Fresh9x9, false);
BENCHMARK_CAPTURE(BM_LoadLevel, SameAgain9x9, true);

void BM_LoadAndBuild9x9(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = kLevel;
  options.dataDir = "/tmp/coral-bench-data";
  options.persistProgress = false;
  for (auto _ : state) {
    engine::Engine eng;
    if (auto err = SetUpGame(eng, options)) {
      state.SkipWithError(err->c_str());
      return;
    }
    eng.Step();
    benchmark::DoNotOptimize(FindBoard());
  }
}
BENCHMARK(BM_LoadAndBuild9x9)->Unit(benchmark::kMicrosecond);

}  // namespace
