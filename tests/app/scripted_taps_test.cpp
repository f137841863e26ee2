// The window's scripted taps wait for the board and then tap like a finger would.
#include <gtest/gtest.h>

#include <string>

#include "app/common/game_setup.h"
#include "app/common/scripted_taps.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"

namespace {

TEST(ScriptedTaps, EachTapWaitsForTheBoardAndIsTakenOnce) {
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/../assets/Levels/999.json";
  options.persistProgress = false;
  engine::Engine eng;
  ASSERT_FALSE(SetUpGame(eng, options));
  auto* script = eng.CreateObject("ScriptedTaps")->AddComponent<ScriptedTaps>();
  // (6,1) and (7,1) hold plain pieces in groups of two; (0,0) is outside the playfield.
  script->taps = {{6, 1}, {0, 0}, {7, 1}};
  int frames = 0;
  // Every frame, as the window runs: the goals popup first holds the board for 1.7 s.
  while (!script->done() && frames < 60 * 60) {
    eng.Step();
    ++frames;
  }
  ASSERT_TRUE(script->done());
  EXPECT_GT(frames, 100) << "no tap before the goals popup has gone";
  for (int k = 0; k < 60 * 10; ++k) eng.Step();
  itemGrid* board = FindBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->moveLeft, 23) << "two group taps, one press on an empty cell";
  CoreData::persist = true;
}

}  // namespace
