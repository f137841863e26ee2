// Scripted taps in the window.
#include "app/common/scripted_taps.h"

#include "board/item_grid.h"
#include "engine/engine.h"

ScriptedTaps::ScriptedTaps(engine::Engine& eng, std::vector<std::pair<int, int>> taps)
    : eng_(eng), driver_(eng, /*recordEvents=*/false), taps_(std::move(taps)) {}

void ScriptedTaps::AfterFrame() {
  if (waiting_) {
    if (eng_.input.HasPending()) return;
    if (!released_) {
      // The frame that took the release: the press has resolved by now.
      released_ = true;
      current_.accepted = driver_.board() && driver_.board()->lockSwap;
    }
    if (!driver_.ReadyForPress() && !driver_.LevelEnded()) return;
    waiting_ = false;
    if (onTapDone) onTapDone(current_);
  }
  if (next_ >= taps_.size() || driver_.LevelEnded() || !driver_.CanPress()) return;
  auto [row, col] = taps_[next_++];
  current_ = SimTap{row, col, false};
  if (!driver_.Press(row, col)) {
    if (onTapDone) onTapDone(current_);
    return;
  }
  waiting_ = true;
  released_ = false;
}
