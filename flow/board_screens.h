// The screens' side of the board's listener: the top display, the goal display and the
// board's popups, as the board's fields name them.
#pragma once

#include <string>

#include "board/board_listener.h"
#include "engine/object.h"

class itemGrid;

class BoardScreens : public engine::Component, public BoardListener {
 public:
  itemGrid* grid = nullptr;  // the board this listens to; its object owns ours

  void MovesTaken(int count) override;
  void ScoreChanged(int score) override;
  engine::Vector3 MovesPosition() override;
  void GoalCounted(int slot) override;
  void OpenPopup(PopupOpener& opener) override;
  bool IsPopupOpen(const std::string& openName) override;
  void ClosePopup(const std::string& openName) override;
};
