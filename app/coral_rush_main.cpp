// coral-rush: the game in a window, played with mouse or touch.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/common/board_dump.h"
#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "app/common/scripted_taps.h"
#include "app/common/session.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/sdl/platform.h"
#include "engine/sdl/sdl_audio.h"
#include "foundation/stage_loader.h"
#include "flow/sfx_manager.h"

#ifdef __EMSCRIPTEN__
#include "engine/sdl/browser.h"
#endif

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: coral-rush [--level N | --level-file PATH] [--data-dir DIR] [--config FILE]\n"
               "                  [--remote-settings FILE] [--seed N] [--assets DIR]\n"
               "                  [--screenshot FILE --frames N] [--stats]\n"
               "                  [--tap ROW,COL]... [--script FILE] [--size WxH]\n");
}

// A scripted session in the window: every frame is stepped, drawn and presented, without
// waiting for real time.
class WindowHost : public SessionHost {
 public:
  explicit WindowHost(engine::sdl::Platform& platform) : platform_(platform) {}
  bool stepsEveryFrame() const override { return true; }
  void RunFrame(engine::Engine& eng) override { platform_.Frame(eng); }
  void ApplyScreenSize(engine::Engine& eng) override { platform_.UpdateScreenSize(eng); }
  bool Shot(engine::Engine& eng, const std::string& file, std::string* error) override {
    return platform_.Shot(eng, file, error);
  }

 private:
  engine::sdl::Platform& platform_;
};

}  // namespace

namespace {

int Main(int argc, char** argv) {
  try {
    ParsedArgs args;
    std::optional<std::string> refused =
        ParseArgs(argc, argv, 1, {"--screenshot", "--frames", "--tap", "--script", "--size"},
                  {"--stats"}, &args);
    if (!refused && !args.positional.empty()) refused = "unexpected argument " + args.positional[0];
    if (refused) {
      std::fprintf(stderr, "coral-rush: %s\n", refused->c_str());
      Usage();
      return 2;
    }
    engine::sdl::RunOptions run;
    std::vector<std::pair<int, int>> taps;
    std::string scriptFile;
    int width = 540, height = 960;
    for (auto& [flag, value] : args.extra) {
      if (flag == "--script") scriptFile = value;
      if (auto why = flag == "--size" ? ParseSize(value, &width, &height) : std::nullopt) {
        std::fprintf(stderr, "coral-rush: --size %s\n", why->c_str());
        return 2;
      }
      if (flag == "--tap") {
        size_t comma = value.find(',');
        auto r = comma == std::string::npos ? std::nullopt : ParseInteger(value.substr(0, comma), 0, 1000);
        auto c = comma == std::string::npos ? std::nullopt : ParseInteger(value.substr(comma + 1), 0, 1000);
        if (!r || !c) {
          std::fprintf(stderr, "coral-rush: --tap needs ROW,COL, got '%s'\n", value.c_str());
          return 2;
        }
        taps.emplace_back(static_cast<int>(*r), static_cast<int>(*c));
      }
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
    // Scripted taps replay what `coral-sim run` plays, which has no tutorial steps.
    if (!taps.empty()) args.game.tutorial = false;

    std::ifstream scriptStream;
    if (!scriptFile.empty()) {
      scriptStream.open(scriptFile);
      if (!scriptStream) {
        std::fprintf(stderr, "coral-rush: %s cannot be read\n", scriptFile.c_str());
        return 2;
      }
    }

    std::string error;
    auto platform = engine::sdl::Platform::Create("Coral Rush", width, height, &error);
    if (!platform) {
      std::fprintf(stderr, "coral-rush: %s\n", error.c_str());
      return 1;
    }
    // A script's first frame is not watched: its sound device opens before it starts.
    engine::sdl::MixerAudio audio(scriptFile.empty() ? engine::sdl::MixerAudio::When::Later
                                                     : engine::sdl::MixerAudio::When::Now);
    if (!scriptFile.empty()) {
      engine::SetAudioBackend(&audio);
      WindowHost host(*platform);
      int code = 0;
      {
        Session session(args.game, host, std::cout);
        code = session.Run(scriptStream, scriptFile, std::cerr);
      }
      engine::SetAudioBackend(nullptr);
      return code;
    }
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
      // The sound device is for after the first frame, and the effects are read one a frame
      // after that: decoding every compressed effect at once holds a slow phone's first touch
      // for a good part of a second. One played before its turn is read when it plays. Where
      // the music and effects are still on their way (a browser's first visit), sound starts
      // once they are there.
      std::vector<engine::AudioClip> toRead;
      bool firstFrameShown = false, soundStarted = false;
      auto startSound = [&audio, &toRead, &soundStarted] {
        if (soundStarted || engine::files::StillArriving()) return;
        soundStarted = true;
        audio.Open();
        if (SFXManager::instance)
          for (auto* clip : SFXManager::instance->AllClips()) toRead.push_back(*clip);
        std::reverse(toRead.begin(), toRead.end());  // read from the back, in the list's order
      };
      run.afterFirstFrame = [&firstFrameShown, &startSound] {
        firstFrameShown = true;
        startSound();
      };
      std::optional<ScriptedTaps> script;
      if (!taps.empty()) script.emplace(eng, taps);
      run.afterFrame = [&script, &audio, &toRead, &firstFrameShown, &soundStarted, &startSound] {
        if (script) script->AfterFrame();
        if (firstFrameShown && !soundStarted) startSound();
        if (!toRead.empty()) {
          audio.Preload(toRead.back());
          toRead.pop_back();
        }
      };
      // The board as the simulator prints it, so a window run can be compared with one.
      run.extraStats = [&args]() -> std::string {
        itemGrid* board = FindBoard();
        if (!board) return {};
        auto dump = DumpBoard(*board, StageLoader::instance ? StageLoader::instance->Stage : 0, args.game.seed);
        nlohmann::ordered_json more;
        for (const char* key : {"score", "moveLeft", "state", "items"}) more[key] = dump[key];
        const std::string text = more.dump();
        return text.substr(1, text.size() - 2);
      };
      // The back key on the title screen sends the game to the background, as on a phone.
      eng.moveTaskToBack = [&platform] { platform->SetMinimized(true); };
#ifdef __EMSCRIPTEN__
      // The page reads the game's state as a scripted session's `dump` prints it. Run does
      // not return in a browser, so what is declared here lives as long as the page.
      SimDriver observer(eng, /*recordEvents=*/false);
      engine::sdl::browser::SetDump([&eng, &observer, &args] {
        return DumpGame(eng, observer, eng.clock.time(), args.game.seed).dump();
      });
      engine::sdl::browser::SetCellPoint([&observer](int row, int col) -> std::string {
        auto at = observer.CellScreenPoint(row, col);
        return at ? nlohmann::json::array({at->x, at->y}).dump() : std::string("null");
      });
#endif
      code = platform->Run(eng, run);
    }
    engine::SetAudioBackend(nullptr);
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "coral-rush: internal error: %s\n", e.what());
    return 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  const int code = Main(argc, argv);
#ifdef __EMSCRIPTEN__
  // Reached only when the game did not start its loop (bad options or files): the page says
  // so instead of loading for ever.
  engine::sdl::browser::Ended(code);
#endif
  return code;
}
