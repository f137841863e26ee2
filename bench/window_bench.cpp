// The window as a player meets it: each run starts coral-rush under Xvfb (a virtual X display,
// no GPU) and reads the one line --stats prints. Start-up to the first presented frame, with the
// art cache empty and filled; resident memory in the play scene; frame CPU time (the drawing
// thread's own) and elapsed frame time of the scripted rainbow sweep and the 999 chain.
// Skipped where xvfb-run is not installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Folder(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("coral-rush-bench-" + name + "-" + std::to_string(::getpid()));
  return dir.string();
}

// One window run; the parsed stats line, or null with the reason in *error.
nlohmann::json RunWindow(const std::string& args, const std::string& cacheDir, std::string* error) {
  const std::string command = "XDG_CACHE_HOME=" + Quote(cacheDir) + " xvfb-run -a " +
                              Quote(CORAL_RUSH_PATH) + " --stats --data-dir " +
                              Quote(Folder("data")) + " " + args + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    *error = "could not start " + command;
    return nullptr;
  }
  std::string text;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  const int status = pclose(out);
  const size_t brace = text.rfind("{\"firstFrameMs\"");
  if (status != 0 || brace == std::string::npos) {
    *error = "the window run failed: " + command;
    return nullptr;
  }
  return nlohmann::json::parse(text.substr(brace), nullptr, false);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool HaveXvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

std::string Asset(const std::string& rel) {
  return std::string(CORAL_ASSET_DIR) + "/" + rel;
}

// Each run is a fresh process; the counters are the medians over the runs.
void BM_Window(benchmark::State& state, std::string args, bool warmArt,
               std::vector<std::string> keys) {
  if (!HaveXvfb()) {
    state.SkipWithError("xvfb-run is not installed (apt-get install xvfb)");
    return;
  }
  const std::string cache = Folder("art");
  std::string error;
  fs::remove_all(cache);
  if (warmArt && RunWindow(args, cache, &error).is_null()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::vector<double>> seen(keys.size());
  for (auto _ : state) {
    if (!warmArt) fs::remove_all(cache);
    const nlohmann::json stats = RunWindow(args, cache, &error);
    if (!stats.is_object()) {
      state.SkipWithError(error.c_str());
      break;
    }
    for (size_t k = 0; k < keys.size(); ++k)
      if (stats.contains(keys[k]) && stats[keys[k]].is_number())
        seen[k].push_back(stats[keys[k]].get<double>());
  }
  for (size_t k = 0; k < keys.size(); ++k) state.counters[keys[k]] = Median(seen[k]);
  fs::remove_all(cache);
  fs::remove_all(Folder("data"));
}

// Start-up: the title screen's first frame, the first time (every picture rasterised) and
// every time after (pictures read from the art cache).
BENCHMARK_CAPTURE(BM_Window, StartUpColdArtCache, std::string("--frames 1"), false,
                  std::vector<std::string>{"firstFrameMs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_Window, StartUpWarmArtCache, std::string("--frames 1"), true,
                  std::vector<std::string>{"firstFrameMs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
// Memory: the play scene of a level, five seconds in.
BENCHMARK_CAPTURE(BM_Window, PlaySceneMemory, std::string("--level 1 --frames 300"), true,
                  std::vector<std::string>{"residentMb", "peakResidentMb"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The heaviest scenes, as scripted taps in the window.
BENCHMARK_CAPTURE(BM_Window, RainbowSweep9x9,
                  "--level-file " + Asset("../tests/fixtures/levels/rainbow_9x9.json") +
                      " --tap 4,4 --frames 300",
                  true,
                  std::vector<std::string>{"frameCpuMsP50", "frameCpuMsP95", "frameCpuMsP99",
                                           "frameWallMsP99"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Window, Chain999,
                  "--level-file " + Asset("Levels/999.json") + " --tap 7,5 --tap 2,2 --frames 600",
                  true,
                  std::vector<std::string>{"frameCpuMsP50", "frameCpuMsP95", "frameCpuMsP99",
                                           "frameWallMsP99", "peakResidentMb"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
