// The same seed and the same taps give the same game whether every frame is stepped (as in
// the window) or idle frames are jumped over (as headless).
#include <gtest/gtest.h>

#include <string>

#include "app/common/board_dump.h"
#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

std::string Play(bool everyFrame, uint64_t seed) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/../assets/Levels/999.json";
  options.seed = seed;
  options.persistProgress = false;
  engine::Engine eng;
  auto err = SetUpGame(eng, options);
  EXPECT_FALSE(err) << *err;
  SimDriver driver(eng, /*recordEvents=*/true);
  driver.stepEveryFrame = everyFrame;
  eng.Step();
  // A fixed script of taps over the middle of the board; some hit groups, some do not.
  const int taps[][2] = {{6, 1}, {7, 1}, {8, 3}, {9, 1}, {10, 4}, {6, 9}, {7, 8}, {9, 9}};
  std::string log;
  for (auto& t : taps) {
    SimTap r = driver.Tap(t[0], t[1]);
    log += std::to_string(r.accepted);
  }
  driver.Settle(2.0);
  itemGrid* board = FindBoard();
  auto dump = DumpBoard(*board, StageLoader::instance->Stage, seed);
  dump["events"] = driver.EventsJson();
  dump["time"] = driver.time();
  CoreData::persist = true;  // what SetUpGame changed for this play
  return log + dump.dump();
}

TEST(ReplayEquivalence, SteppingEveryFrameAndJumpingPlayTheSameGame) {
  for (uint64_t seed : {1u, 42u}) {
    std::string stepped = Play(true, seed);
    std::string jumped = Play(false, seed);
    EXPECT_EQ(stepped, jumped) << "seed " << seed;
    EXPECT_NE(stepped.substr(0, 8).find('1'), std::string::npos) << "some taps were taken";
  }
}

// How long the player waits between taps changes nothing the board draws: the hints that
// run while idle take no numbers from the board's generator.
TEST(ReplayEquivalence, IdleTimeBetweenTapsDoesNotChangeTheRefills) {
  engine::GetLogSink().toStderr = false;
  auto play = [](double idle) {
    GameOptions options;
    options.levelFile = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";
    options.seed = 11;
    options.persistProgress = false;
    engine::Engine eng;
    EXPECT_FALSE(SetUpGame(eng, options));
    SimDriver driver(eng, /*recordEvents=*/false);
    eng.Step();
    std::string taken;
    for (auto [row, col] : {std::pair{8, 0}, {7, 4}, {8, 8}, {6, 2}}) {
      driver.Settle(idle);  // the hint shows, shakes and looks again meanwhile
      taken += driver.Tap(row, col).accepted ? "1" : "0";
    }
    itemGrid* board = FindBoard();
    std::string out = taken + " " + std::to_string(board->moveLeft) + " " +
                      DumpBoard(*board, 999, options.seed)["items"].dump();
    CoreData::persist = true;
    return out;
  };
  const std::string quick = play(0.5), slow = play(8.0);
  EXPECT_EQ(quick, slow);
  EXPECT_EQ(quick.substr(0, 7), "1111 23") << "every tap was taken, two of them on groups";
}

}  // namespace
