// What the board tells the screens around it: the top display, the goal display, its popups
// and the booster bar. The screens (flow/) implement these; the board never includes them. A
// board without screens (a test, a tool) has no listener and plays on the same.
#pragma once

#include <string>

#include "engine/math.h"
#include "rules/board_types.h"

class PopupOpener;

class BoardListener {
 public:
  // The top display: moves taken, the new score, and where the moves show (world units).
  virtual void MovesTaken(int count) = 0;
  virtual void ScoreChanged(int score) = 0;
  virtual engine::Vector3 MovesPosition() = 0;
  // A flying piece reached goal slot 1 to 4.
  virtual void GoalCounted(int slot) = 0;
  // One of the board's popup openers; and the open popups by their names ("WinPopup(Clone)").
  virtual void OpenPopup(PopupOpener& opener) = 0;
  virtual bool IsPopupOpen(const std::string& openName) = 0;
  virtual void ClosePopup(const std::string& openName) = 0;

 protected:
  ~BoardListener() = default;
};

// The in-level booster bar of the scene, which hears when an armed booster took effect.
class BoosterListener {
 public:
  static inline thread_local BoosterListener* instance = nullptr;
  // Disarms the booster and takes one from its stock.
  virtual void BoosterComplete() = 0;
  virtual void ReportBoosterUsed(BOOSTER_TYPE booster) = 0;

 protected:
  ~BoosterListener() = default;
};
