// A play board for goal and hint tests: the board fixture plus a camera, the level's
// displays and popups, past its goals popup and waiting for taps, with helpers that tap and
// run the clock.
#pragma once

#include <functional>
#include <string>

#include "../board/board_fixture.h"
#include "app/common/game_setup.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/render.h"
#include "flow/popup.h"
#include "flow/ui_top.h"

namespace play {

class Play {
 public:
  explicit Play(const fixture::LevelSpec& spec, uint64_t seed = 1)
      : board(spec, seed), eng(board.eng) {
    grid = board.grid;
    camera = eng.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    RegisterScreenClasses();
    AttachLevelDisplay(*grid);
    AttachLevelPopups(*grid);
    // Let the level's own start (the goals popup) play out without a hint check, so that each
    // test starts from a quiet board: nothing shaking, nothing being recoloured.
    Configuration::instance->showHint = false;
    RunUntil([this] { return grid->state == GAME_STATE::WAITING_USER_SWAP; }, 5);
    eng.Step();
    Configuration::instance->showHint = true;
    grid->checkHintCall = 0;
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
  // Open and not closing.
  bool IsOpen(const std::string& name) const { return FindOpenPopup(name) != nullptr; }
  Item* ItemAt(int i, int j) const {
    Node* n = board.At(i, j);
    return n ? n->item.get() : nullptr;
  }

  // Presses and releases on the cell's centre, then runs until the turn has settled: input
  // taken again, nothing shrinking, falling or flying.
  bool TapAndSettle(int i, int j, float limit = 30) {
    const engine::Vector3 world = grid->gameObject()->TransformPoint(grid->NodeLocalPosition(i, j));
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    eng.input.Push(engine::Input::EventType::Down, screen);
    eng.input.Push(engine::Input::EventType::Up, screen);
    eng.Step();
    eng.Step();
    return RunUntil(
        [this] {
          return !grid->lockSwap && grid->destroyingItems == 0 && grid->droppingItems == 0 &&
                 grid->flyingItems == 0;
        },
        limit);
  }

  fixture::Board board;
  engine::Engine& eng;
  itemGrid* grid = nullptr;
  engine::Camera* camera = nullptr;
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
