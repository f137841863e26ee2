// One seed and one set of taps give one game: the window's frame loop (with SDL's software
// renderer and no display) and the headless driver that jumps over idle frames must leave the
// same board after every tap.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/common/board_dump.h"
#include "app/common/game_setup.h"
#include "app/common/scripted_taps.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/platform.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"
#include "tests/engine/sdl_test_video.h"

namespace {

using Taps = std::vector<std::pair<int, int>>;

struct Scene {
  const char* name;
  const char* file;  // below tests/
  uint64_t seed;
  Taps taps;
};

// What each tap left: whether it was taken, then the whole board.
std::string After(const SimTap& tap, const itemGrid& board, uint64_t seed) {
  auto dump = DumpBoard(board, StageLoader::instance->Stage, seed);
  return std::to_string(tap.row) + "," + std::to_string(tap.col) + (tap.accepted ? " taken " : " refused ") +
         dump.dump();
}

GameOptions Options(const Scene& scene) {
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/" + scene.file;
  options.seed = scene.seed;
  options.persistProgress = false;
  return options;
}

std::vector<std::string> PlayHeadless(const Scene& scene) {
  engine::Engine eng;
  auto err = SetUpGame(eng, Options(scene));
  EXPECT_FALSE(err) << *err;
  SimDriver driver(eng, /*recordEvents=*/false);
  eng.Step();
  std::vector<std::string> after;
  for (auto [row, col] : scene.taps) after.push_back(After(driver.Tap(row, col), *FindBoard(), scene.seed));
  CoreData::persist = true;
  return after;
}

std::vector<std::string> PlayInWindow(const Scene& scene) {
  std::vector<std::string> after;
  std::string error;
  auto platform = engine::sdl::Platform::Create("test", 540, 960, &error);
  EXPECT_TRUE(platform) << error;
  if (!platform) return after;
  engine::Engine eng;
  platform->UpdateScreenSize(eng);
  auto err = SetUpGame(eng, Options(scene));
  EXPECT_FALSE(err) << *err;
  ScriptedTaps script(eng, scene.taps);
  script.onTapDone = [&](const SimTap& tap) { after.push_back(After(tap, *FindBoard(), scene.seed)); };
  engine::sdl::RunOptions run;
  run.frames = 60 * 60 * 5;  // a bound; the script ends the run long before
  run.afterFrame = [&] { script.AfterFrame(); };
  run.until = [&] { return script.done(); };
  platform->Run(eng, run);
  EXPECT_TRUE(script.done()) << scene.name << ": the window did not play every tap";
  CoreData::persist = true;
  return after;
}

class SdlWindowAndHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GetLogSink().toStderr = false;
    if (std::string why = sdl_test::UseHeadlessVideo(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(SdlWindowAndHeadless, PlayTheSameGameTapForTap) {
  const Scene scenes[] = {
      // A chain of about twenty specials set off by one tap, then plain groups, a refused tap
      // outside the playfield and taps on whatever the refill brought.
      {"chain", "fixtures/levels/chain_999.json", 1,
       {{7, 5}, {2, 2}, {0, 0}, {6, 1}, {7, 1}, {8, 3}, {9, 1}, {10, 4}, {6, 9}, {3, 4}}},
      // A rainbow sweeping the whole board column by column, then play on the new board.
      {"rainbow", "fixtures/levels/rainbow_9x9.json", 3,
       {{4, 4}, {0, 0}, {8, 8}, {5, 2}, {2, 6}, {7, 1}, {4, 4}}},
  };
  for (const Scene& scene : scenes) {
    std::vector<std::string> headless = PlayHeadless(scene);
    std::vector<std::string> window = PlayInWindow(scene);
    ASSERT_EQ(headless.size(), scene.taps.size()) << scene.name;
    ASSERT_EQ(window.size(), headless.size()) << scene.name;
    int taken = 0;
    for (size_t k = 0; k < headless.size(); ++k) {
      EXPECT_EQ(window[k], headless[k]) << scene.name << ", after tap " << k;
      taken += headless[k].find(" taken ") != std::string::npos;
    }
    EXPECT_GE(taken, 4) << scene.name << ": the scene should mostly play";
  }
}

}  // namespace
