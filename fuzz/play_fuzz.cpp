// Fuzz target that plays: a level file and a few taps, run headless through the simulator's
// driver (the same start-up, input path and clock as `coral-sim run`). Simulated time is
// bounded by the driver's patience for each tap; a board that never again takes a press nor
// ends the level within it is a fault, as is any crash or sanitizer report on the way.
//
// Input: byte 0 holds the number of taps (its low three bits), then two bytes per tap (row and
// column, taken modulo the board's size), then the level file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"
#include "fuzz/fuzz_support.h"
#include "services/core_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputScope scope;
  if (size < 1) return -1;
  const size_t tapCount = data[0] & 7u;
  if (size < 1 + 2 * tapCount) return -1;
  std::vector<std::pair<int, int>> taps;
  for (size_t k = 0; k < tapCount; ++k) taps.emplace_back(data[1 + 2 * k], data[2 + 2 * k]);
  const std::string level(reinterpret_cast<const char*>(data + 1 + 2 * tapCount),
                          size - 1 - 2 * tapCount);
  {
    // Only levels the loader takes are worth a game; the loader has its own target.
    StageLoader check;
    if (check.LoadLevelText(level, "level.json")) return -1;
  }

  GameOptions options;
  options.levelFile = fuzz::WriteScratch("level.json", level);
  options.dataDir = fuzz::ScratchDir();
  options.persistProgress = false;
  options.seed = 1;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, options)) {
    std::fprintf(stderr, "play_fuzz: a level the loader took was refused: %s\n", err->c_str());
    std::abort();
  }
  SimDriver driver(eng, /*recordEvents=*/false);
  driver.Settle(0);
  eng.Step();
  itemGrid* board = FindBoard();
  if (!board) std::abort();
  const int rows = board->height(), columns = board->width();
  for (auto [r, c] : taps) {
    if (driver.LevelEnded()) break;
    if (!driver.RunUntilReady()) {
      std::fprintf(stderr, "play_fuzz: the board neither took a press nor ended the level\n");
      std::abort();
    }
    driver.Tap(r % rows, c % columns);
  }
  if (!driver.RunUntilReady()) {
    std::fprintf(stderr, "play_fuzz: the board neither took a press nor ended the level\n");
    std::abort();
  }
  return 0;
}
