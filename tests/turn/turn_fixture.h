// A board ready to play headless: camera for the hit test, sound manager that records every
// request, the level popups, the board waiting for taps; taps on cells and clock helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/common/game_setup.h"
#include "engine/render.h"
#include "flow/popup.h"
#include "flow/sfx_manager.h"
#include "tests/board/board_fixture.h"

namespace turnfix {

// Rows of cell codes, top row first, one character per cell:
//   B G O P R Y  plain pieces (blue, green, orange, purple, red, yellow)
//   . empty light cell   # no cell   ~ pass-through cell
//   c r b x      blue column, row, bomb and X breakers   * rainbow
//   1..6         chocolate of that many layers            m marshmallow   T collectible 1
// `locked` lists cells (row, column) under a lock.
inline fixture::LevelSpec Level(const std::vector<std::string>& rows,
                                const std::vector<std::pair<int, int>>& locked = {}) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  fixture::LevelSpec s = fixture::Filled(w, h);
  s.items.assign(static_cast<size_t>(w * h), "");
  s.locks.assign(static_cast<size_t>(w * h), "");
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const size_t k = static_cast<size_t>(i * w + j);
      const char c = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
      std::string& item = s.items[k];
      static const std::map<char, const char*> kPieces = {
          {'B', "bluebox"},      {'G', "greenbox"},   {'O', "orangebox"},   {'P', "purplebox"},
          {'R', "redbox"},       {'Y', "yellowbox"},  {'c', "blue_column"}, {'r', "blue_row"},
          {'b', "blue_bomb"},    {'x', "blue_cross"}, {'*', "colorcone"},   {'m', "breakable"},
          {'T', "collectible_1"}};
      if (auto it = kPieces.find(c); it != kPieces.end()) item = it->second;
      if (c >= '1' && c <= '6') item = std::string("toymine_") + c;
      if (c == '#') s.tiles[k] = "N";
      if (c == '~') s.tiles[k] = "P";
    }
  for (auto [i, j] : locked) s.locks[static_cast<size_t>(i * w + j)] = "Lock";
  return s;
}

class Turn : public fixture::Board {
 public:
  explicit Turn(const fixture::LevelSpec& spec, uint64_t seed = 1) : Board(spec, seed) {
    sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
    camera = eng.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    RegisterScreenClasses();
    AttachLevelPopups(*grid);
    // Straight to play: no goals popup comes up to hold the board (or take its first taps).
    grid->targetPopup = nullptr;
    grid->state = GAME_STATE::WAITING_USER_SWAP;
    eng.Step();
  }

  const Configuration& config() const { return *Configuration::instance; }
  Item* ItemAt(int i, int j) const { return At(i, j) ? At(i, j)->item.get() : nullptr; }

  // Presses and releases on the cell's centre; both are seen on the next frames.
  void Tap(int i, int j) {
    engine::Vector3 world = grid->gameObject()->TransformPoint(grid->NodeLocalPosition(i, j));
    engine::Vector3 screen = camera->WorldToScreenPoint(world);
    eng.input.Push(engine::Input::EventType::Down, screen);
    eng.input.Push(engine::Input::EventType::Up, screen);
  }

  // Runs the clock, jumping over idle frames, until the condition holds or `seconds` pass.
  bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
    const int64_t limit = eng.clock.nowUnits + engine::SecondsToUnits(seconds);
    while (!done()) {
      if (eng.clock.nowUnits >= limit) return false;
      eng.StepToNextEvent(limit);
    }
    return true;
  }
  void RunFor(double seconds) {
    const int64_t limit = eng.clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng.clock.nowUnits < limit) eng.StepToNextEvent(limit);
  }
  // The turn is over: input is taken again and nothing is shrinking, falling or flying.
  bool Idle() const {
    return !grid->lockSwap && grid->destroyingItems == 0 && grid->droppingItems == 0 &&
           grid->flyingItems == 0;
  }
  bool TapAndSettle(int i, int j) {
    Tap(i, j);
    eng.Step();  // press: the piece resolves its tap in the same frame
    eng.Step();  // release
    return RunUntil([this] { return Idle(); });
  }

  int Requests(const std::string& operation) const {
    const auto& all = sfx->requests();
    return static_cast<int>(std::count_if(
        all.begin(), all.end(), [&](const SfxRequest& r) { return r.name == operation; }));
  }

  SFXManager* sfx = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace turnfix
