// What the board's news does on the screens: the top and goal displays follow it and its
// popups open and close.
#include "flow/board_screens.h"

#include "board/item_grid.h"
#include "engine/engine.h"
#include "flow/popup.h"
#include "flow/ui_top.h"

void BoardScreens::MovesTaken(int count) {
  if (grid && grid->UITop) grid->UITop->DecreaseMoves(count);
}

void BoardScreens::ScoreChanged(int score) {
  if (!grid || !grid->UITop) return;
  grid->UITop->UpdateProgressBar(score);
  grid->UITop->UpdateScoreAmount(score);
}

engine::Vector3 BoardScreens::MovesPosition() {
  return grid && grid->UITop ? grid->UITop->MovesWorldPosition() : engine::Vector3{};
}

void BoardScreens::GoalCounted(int slot) {
  if (grid && grid->UITarget) grid->UITarget->UpdateTargetAmount(slot);
}

void BoardScreens::OpenPopup(PopupOpener& opener) {
  opener.OpenPopup();
}

bool BoardScreens::IsPopupOpen(const std::string& openName) {
  engine::Object* open = engine::E().Find(openName);
  return open && !open->destroyed();
}

void BoardScreens::ClosePopup(const std::string& openName) {
  ::ClosePopup(openName);
}
