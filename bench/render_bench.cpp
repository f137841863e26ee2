// Drawing cost of scripted scenes, as the window draws them without a GPU: SDL's software
// renderer into a 540 x 960 picture, no window or display needed. Each run is a fresh game and
// a fresh texture cache, like a fresh window, stepped and drawn frame by frame; the counters
// give the frame times (game step plus drawing) after the first frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/common/game_setup.h"
#include "app/common/scripted_taps.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/scene_renderer.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Scene {
  const char* level;  // under tests/fixtures/levels, or a number for assets/Levels
  std::vector<std::pair<int, int>> taps;
  int frames;
  bool screen = true;  // false: the board alone, without the play screen's displays
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[k];
}

void BM_DrawScene(benchmark::State& state, Scene scene) {
  engine::GetLogSink().toStderr = false;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (target) SDL_FreeSurface(target);
    return;
  }
  GameOptions options;
  const std::string level = scene.level;
  if (!level.empty() && std::all_of(level.begin(), level.end(), ::isdigit))
    options.level = std::stoi(level);
  else
    options.levelFile = std::string(CORAL_ASSET_DIR) + "/../tests/fixtures/levels/" + level;
  options.persistProgress = false;
  options.dataDir = (std::filesystem::temp_directory_path() / "coral-rush-bench").string();

  std::vector<double> frameMs;
  for (auto _ : state) {
    engine::Engine eng;
    eng.screenWidth = kWidth;
    eng.screenHeight = kHeight;
    if (auto err = SetUpGame(eng, options)) {
      state.SkipWithError(err->c_str());
      break;
    }
    ScriptedTaps script(eng, scene.taps);
    if (!scene.screen) {
      eng.Step();  // builds the scene
      if (engine::Object* canvas = eng.Find("Canvas")) canvas->SetActive(false);
    }
    engine::sdl::SceneRenderer drawer(renderer);
    const auto draw = [&] {
      drawer.Draw(eng);
      SDL_RenderFlush(renderer);
    };
    for (int f = 0; f < scene.frames; ++f) {
      const auto start = std::chrono::steady_clock::now();
      eng.Step(draw);
      script.AfterFrame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (f > 0) frameMs.push_back(ms);  // the first frame rasterises everything
    }
  }
  state.counters["frameMsP50"] = Percentile(frameMs, 0.50);
  state.counters["frameMsP99"] = Percentile(frameMs, 0.99);
  state.counters["frameMsMax"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// A full 9 x 9 rainbow sweep, and the test level's chain of every kind of special.
BENCHMARK_CAPTURE(BM_DrawScene, RainbowSweep9x9, Scene{"rainbow_9x9.json", {{4, 4}}, 300})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
// The same sweep with the board alone: what the play screen's displays add to a frame.
BENCHMARK_CAPTURE(BM_DrawScene, RainbowSweep9x9BoardOnly, Scene{"rainbow_9x9.json", {{4, 4}}, 300, false})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DrawScene, SpecialsChain999, Scene{"999", {{2, 3}}, 300})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
// The longest chain of the test level: two taps, every special set off by the next.
BENCHMARK_CAPTURE(BM_DrawScene, LongChain999, Scene{"999", {{7, 5}, {2, 2}}, 600})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DrawScene, Idle999, Scene{"999", {}, 200})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
