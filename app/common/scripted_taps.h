// Taps given on the command line, played into the running game through the same input path
// as a finger: each one waits until the board would take a press.
#pragma once

#include <utility>
#include <vector>

#include "engine/object.h"

class ScriptedTaps : public engine::Component {
 public:
  std::vector<std::pair<int, int>> taps;  // row, column, in order

  void Update() override;
  bool done() const { return next_ >= taps.size(); }

 private:
  size_t next_ = 0;
  int releaseIn_ = 0;  // frames until the release of the press just made
};
