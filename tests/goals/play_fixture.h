// A play board for goal and hint tests: the board fixture plus the level's displays and
// popups, waiting for taps, with helpers that run the clock.
#pragma once

#include <functional>
#include <string>

#include "../board/board_fixture.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "flow/popup.h"
#include "flow/ui_top.h"

namespace play {

class Play {
 public:
  explicit Play(const fixture::LevelSpec& spec, uint64_t seed = 1)
      : board(spec, seed), eng(board.eng) {
    grid = board.grid;
    AttachLevelDisplay(*grid);
    AttachLevelPopups(*grid);
    grid->state = GAME_STATE::WAITING_USER_SWAP;
  }

  float Now() const { return eng.clock.time(); }
  // Steps whole frames for `seconds` of game time.
  void Run(float seconds) {
    const int64_t end = eng.clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng.clock.nowUnits < end) eng.Step();
  }
  // Steps frames until `done` holds (true) or `limit` seconds have passed (false).
  bool RunUntil(const std::function<bool()>& done, float limit) {
    const int64_t end = eng.clock.nowUnits + engine::SecondsToUnits(limit);
    while (!done()) {
      if (eng.clock.nowUnits >= end) return false;
      eng.Step();
    }
    return true;
  }
  bool IsOpen(const std::string& name) const {
    engine::Object* o = eng.Find(name);
    return o && !o->destroyed();
  }
  Item* ItemAt(int i, int j) const {
    Node* n = board.At(i, j);
    return n ? n->item.get() : nullptr;
  }

  fixture::Board board;
  engine::Engine& eng;
  itemGrid* grid = nullptr;
};

// A level of one row holding the given pieces, with the given goal slots ("kind,amount[,colour]").
inline fixture::LevelSpec Row(const std::vector<std::string>& items,
                              const std::vector<std::string>& targets = {}) {
  auto spec = fixture::Filled(static_cast<int>(std::max<size_t>(items.size(), 1)), 1);
  spec.items = items;
  for (size_t k = 0; k < 4; ++k)
    spec.properties["target_" + std::to_string(k + 1)] = k < targets.size() ? targets[k] : "0,0";
  return spec;
}

}  // namespace play
