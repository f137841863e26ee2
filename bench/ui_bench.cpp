// Drawing cost of a screen canvas over the world, as the window draws it without a GPU: the
// sample popup (panel, labels, slider, list, button over a dimmed screen) drawn frame after
// frame by SDL's software renderer into a 540 x 960 picture. One iteration is one frame; the
// counters show that steady frames neither re-render text nor lay labels out again.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/sdl/scene_renderer.h"
#include "tests/engine/ui_sample_screen.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

// scrolling: the list moves every frame, as while it glides.
void BM_DrawPopup(benchmark::State& state, bool scrolling) {
  engine::GetLogSink().toStderr = false;
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (target) SDL_FreeSurface(target);
    return;
  }
  {
    engine::Engine eng;
    eng.screenWidth = kWidth;
    eng.screenHeight = kHeight;
    eng.resources.SetAssetDir(std::string(CORAL_ASSET_DIR) + "/../tests/engine/fixtures");
    eng.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    engine::ScrollView* scroll = ui_test::BuildSampleScreen(eng);
    engine::sdl::SceneRenderer drawer(renderer);
    const auto draw = [&] {
      drawer.Draw(eng);
      SDL_RenderFlush(renderer);
    };
    eng.Step(draw);  // the first frame rasterises and renders everything
    const uint64_t renders = drawer.texts().renders(), layouts = drawer.ui().labelLayouts();
    int frame = 0;
    for (auto _ : state) {
      if (scrolling) scroll->SetNormalizedPosition({0, 0.5f + 0.5f * std::sin(frame * 0.05f), 0});
      eng.Step(draw);
      ++frame;
    }
    state.counters["textRenders"] = static_cast<double>(drawer.texts().renders() - renders);
    state.counters["labelLayouts"] = static_cast<double>(drawer.ui().labelLayouts() - layouts);
    state.counters["drawCalls"] = drawer.ui().drawnLastFrame();
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

BENCHMARK_CAPTURE(BM_DrawPopup, Steady, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawPopup, Scrolling, true)->Unit(benchmark::kMillisecond);

}  // namespace
