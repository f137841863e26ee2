// Fuzz target: the scripted session reader (Session::Run, what `coral-sim play SCRIPT` reads),
// run headless on a small level from a fresh data folder. A script is refused line by line
// (exit 2 with "SCRIPT:LINE: reason") or runs to its end; nothing else may come of it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/common/cli.h"
#include "app/common/session.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "fuzz/fuzz_support.h"

namespace {

// A script that waits longer in all than the play target's bound, or starts the game over
// and over, costs seconds and finds nothing a shorter one would not: such inputs are left out.
bool TooLong(const std::string& text) {
  constexpr double kMaxWaitSeconds = 600;
  constexpr int kMaxRestarts = 3;
  double waited = 0;
  int restarts = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command, argument;
    words >> command >> argument;
    if (command == "wait") waited += std::max(0.0, std::strtod(argument.c_str(), nullptr));
    if (command == "restart") ++restarts;
  }
  return !(waited <= kMaxWaitSeconds) || restarts > kMaxRestarts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  const std::string text = fuzz::TextInput(data, size);
  if (TooLong(text)) return -1;
  fuzz::ClearScratch();
  GameOptions options;
  options.dataDir = fuzz::ScratchDir();
  options.levelFile = std::string(CORAL_SOURCE_DIR) + "/tests/fixtures/levels/small_3x3.json";
  PicturelessHost host("no pictures while fuzzing");
  std::ostringstream out, err;
  std::istringstream script(text);
  Session session(options, host, out);
  const int status = session.Run(script, "fuzz.txt", err);
  if (status == 1) {
    std::fprintf(stderr, "session_fuzz: internal error: %s\n", err.str().c_str());
    std::abort();
  }
  if (status == 2 && err.str().rfind("fuzz.txt:", 0) != 0) {
    std::fprintf(stderr, "session_fuzz: refusal without its line: %s\n", err.str().c_str());
    std::abort();
  }
  return 0;
}
