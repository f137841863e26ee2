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

void BM_LoadLevel9x9(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  auto text = engine::files::ReadFile(kLevel);
  if (!text) {
    state.SkipWithError("level fixture missing");
    return;
  }
  engine::Engine eng;
  StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
  // Two texts in turn (the second with a trailing space), so every load parses rather than
  // reusing the last parse of the same text.
  const std::string texts[2] = {*text, *text + " "};
  int k = 0;
  for (auto _ : state) {
    auto err = loader->LoadLevelText(texts[k ^= 1], "bench_9x9.json");
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_LoadLevel9x9);

// The same text again, as every bot play of one level loads it.
void BM_LoadSameLevelAgain9x9(benchmark::State& state) {
  engine::GetLogSink().toStderr = false;
  auto text = engine::files::ReadFile(kLevel);
  if (!text) {
    state.SkipWithError("level fixture missing");
    return;
  }
  engine::Engine eng;
  StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
  for (auto _ : state) {
    auto err = loader->LoadLevelText(*text, "bench_9x9.json");
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_LoadSameLevelAgain9x9);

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
