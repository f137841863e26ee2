// coral-rush: the game in a window, played with mouse or touch.
#include <cstdio>
#include <exception>
#include <string>

#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/sdl_audio.h"
#include "flow/sfx_manager.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: coral-rush [--level N | --level-file PATH] [--data-dir DIR] [--config FILE]\n"
               "                  [--seed N] [--assets DIR] [--screenshot FILE --frames N] [--stats]\n");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    ParsedArgs args = ParseArgs(argc, argv, 1, {"--screenshot", "--frames"}, {"--stats"});
    if (!args.error.empty() || !args.positional.empty()) {
      std::fprintf(stderr, "coral-rush: %s\n",
                   args.error.empty() ? ("unexpected argument " + args.positional[0]).c_str()
                                      : args.error.c_str());
      Usage();
      return 2;
    }
    engine::sdl::RunOptions run;
    for (auto& [flag, value] : args.extra) {
      if (flag == "--screenshot") run.screenshot = value;
      if (flag == "--stats") run.stats = true;
      if (flag == "--frames") {
        auto n = ParseInteger(value, 1, 10000000);
        if (!n) {
          std::fprintf(stderr, "coral-rush: --frames needs a positive whole number\n");
          return 2;
        }
        run.frames = static_cast<int>(*n);
      }
    }
    if (!run.screenshot.empty() && run.frames == 0) run.frames = 30;

    std::string error;
    auto platform = engine::sdl::Platform::Create("Coral Rush", 540, 960, &error);
    if (!platform) {
      std::fprintf(stderr, "coral-rush: %s\n", error.c_str());
      return 1;
    }
    engine::sdl::MixerAudio audio;
    engine::SetAudioBackend(&audio);
    int code = 0;
    {
      engine::Engine eng;
      platform->UpdateScreenSize(eng);
      if (auto err = SetUpGame(eng, args.game)) {
        std::fprintf(stderr, "%s\n", err->c_str());
        engine::SetAudioBackend(nullptr);
        return 2;
      }
      if (SFXManager::instance)
        for (auto* clip : SFXManager::instance->AllClips()) audio.Preload(*clip);
      code = platform->Run(eng, run);
    }
    engine::SetAudioBackend(nullptr);
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "coral-rush: internal error: %s\n", e.what());
    return 1;
  }
}
