// Scripted taps in the window.
#include "app/common/scripted_taps.h"

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "foundation/configuration.h"

void ScriptedTaps::Update() {
  if (done()) return;
  engine::Engine& eng = engine::E();
  if (releaseIn_ > 0) {
    --releaseIn_;
    return;
  }
  engine::Object* boardObj = eng.Find("Board");
  itemGrid* board = boardObj ? boardObj->GetComponent<itemGrid>() : nullptr;
  engine::Camera* cam = engine::Camera::main();
  if (!board || !cam) return;
  bool swallowed = Configuration::instance && Configuration::instance->touchIsSwallowed;
  if (board->state != GAME_STATE::WAITING_USER_SWAP || board->lockSwap || board->moveLeft < 1 ||
      swallowed)
    return;
  auto [row, col] = taps[next_++];
  engine::Vector3 world = boardObj->TransformPoint(board->NodeLocalPosition(row, col));
  engine::Vector3 screen = cam->WorldToScreenPoint(world);
  eng.input.Push(engine::Input::EventType::Down, screen);
  eng.input.Push(engine::Input::EventType::Up, screen);
  releaseIn_ = 2;  // give the press and the release their frames before looking again
}
