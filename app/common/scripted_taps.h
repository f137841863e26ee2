// Taps given on the command line, played into the running window through the same input path
// as a finger. After every frame the window asks whether the next tap goes in now; the answer
// is the one the headless driver gives, so the window and the simulator press on the same
// frames and play one game.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/common/sim_driver.h"

class ScriptedTaps {
 public:
  ScriptedTaps(engine::Engine& eng, std::vector<std::pair<int, int>> taps);

  // Called after each engine frame.
  void AfterFrame();
  // Every tap has gone in and the board is ready again (or the level has ended).
  bool done() const { return next_ >= taps_.size() && !waiting_; }

  // Called once per tap when the board is ready for the next press again (or the level has
  // ended), with the tap as the headless driver reports it: the moment the simulator's Tap
  // returns.
  std::function<void(const SimTap&)> onTapDone;

 private:
  engine::Engine& eng_;
  SimDriver driver_;
  std::vector<std::pair<int, int>> taps_;
  size_t next_ = 0;
  bool waiting_ = false;  // a tap went in and the board has not given the turn back yet
  bool released_ = false;
  SimTap current_;
};
