// Taps: the board's per-frame touch handling, the piece's own update that resolves a pending
// tap, and the tap operations that fire a special or mark the special a group will leave.
#include <algorithm>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "engine/ui/event_system.h"
#include "foundation/configuration.h"

namespace {

// The piece under the pointer, through the main camera; nullptr when nothing is hit.
Item* ItemUnderPointer() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return nullptr;
  engine::Vector3 world = camera->ScreenToWorldPoint(engine::E().input.mousePosition());
  engine::BoxCollider2D* hit = engine::OverlapPoint(world);
  return hit ? hit->gameObject()->GetComponent<Item>() : nullptr;
}

void SetSortingOrder(Item& piece, int order) {
  if (auto* sprite = piece.gameObject()->GetComponent<engine::SpriteRenderer>())
    sprite->sortingOrder = order;
}

// Whether the pointer is over the board's cells, pieces or not.
bool PointerOnBoard(itemGrid& board) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera || board.height() < 1 || board.width() < 1) return false;
  const engine::Vector3 world = camera->ScreenToWorldPoint(engine::E().input.mousePosition());
  const engine::Vector3 local = board.gameObject()->InverseTransformPoint(world);
  const float half = itemGrid::NodeSize() * 0.5f;
  const engine::Vector3 a = board.NodeLocalPosition(0, 0), b = board.NodeLocalPosition(board.height() - 1, board.width() - 1);
  return local.x >= std::min(a.x, b.x) - half && local.x <= std::max(a.x, b.x) + half &&
         local.y >= std::min(a.y, b.y) - half && local.y <= std::max(a.y, b.y) + half;
}

// The show's own words ("Level Complete!") dim the board and take the press; a press there
// is still a press on the board for the hurry.
bool PressReachesBoard() {
  engine::Engine& eng = engine::E();
  if (!eng.input.PointerDown()) return false;
  if (!eng.input.pressConsumed()) return true;
  if (!eng.hasEventSystem()) return false;
  for (const engine::Object* o = eng.eventSystem().pressedObject(); o; o = o->parent())
    if (o->name == "CompletedPopup(Clone)") return true;
  const engine::Object* hit = eng.eventSystem().pressedObject();
  return hit && hit->name == "PopupBackground" && eng.Find("CompletedPopup(Clone)");
}

}  // namespace

bool itemGrid::TakesPress() const {
  const bool isclick = Configuration::isclick;  // UISettings::isclick: no settings popup open
  const bool swallowed = Configuration::instance && Configuration::instance->touchIsSwallowed;
  return isclick && state == GAME_STATE::WAITING_USER_SWAP && !lockSwap && moveLeft >= 1 && !swallowed;
}

void itemGrid::Update() {
  // The end-of-level show takes no move, but a press on the board hurries it.
  if (showRunning && Configuration::isclick && engine::E().fastForward == 0 && PressReachesBoard() &&
      PointerOnBoard(*this))
    HurryShow();
  if (!TakesPress()) return;

  const engine::Input& input = engine::E().input;
  if (booster != BOOSTER_TYPE::NONE) {
    // An armed booster takes the press; the release means nothing to it.
    if (input.GetMouseButtonDown(0))
      if (Item* item = ItemUnderPointer()) DestroyBoosterItems(item);
    return;
  }

  if (input.GetMouseButtonDown(0)) {
    if (Item* item = ItemUnderPointer()) {
      // The board is about to change under the hint: stop it now rather than let it shake on
      // pieces that fall away.
      HideHint();
      item->drag = true;
      item->SetUpdating(true);
      generatingGingerbread = false;
      engine::TweenSpec shake;
      shake.kind = engine::TweenSpec::Kind::ShakeRotation;
      shake.to = {0, 0, 50};
      shake.duration = 0.2f;
      shake.ease = engine::Ease::OutBack;
      shake.name = "HintAnimation";
      engine::E().tweens.Start(item->gameObject(), std::move(shake));
      // The piece resolves its tap in its own update; headless stepping must not skip it.
      engine::E().RequestNextFrame();
    }
  } else if (input.GetMouseButtonUp(0)) {
    if (Item* item = ItemUnderPointer()) item->drag = false;
  }
}

void Item::Update() {
  if (drag) getNeighbor();
  if (!drag) SetUpdating(false);
}

void Item::getNeighbor() {
  // There is no exchange of two pieces: the tapped piece is its own partner.
  swapItem = this;
  if (board) {
    board->touchedItem = this;
    board->swappedItem = this;
  }
  OnStartSwap();
  OnCompleteSwap();
  drag = false;
  swapItem.reset();
}

void Item::OnStartSwap() {
  SetSortingOrder(*this, 1);
  PlayCue(SOUND_CUE::SwapAudio);
  if (!board) return;
  board->lockSwap = true;
  board->dropTime = 1;
}

void Item::OnCompleteSwap() {
  SetSortingOrder(*this, 0);
  Item* partner = swapItem ? swapItem.get() : this;

  auto groupSize = [](Item* piece) {
    if (!piece->node) return 0;
    auto group = piece->node->FindMatches(FIND_DIRECTION::NONE, TapRules::kSmallestGroup);
    return group ? static_cast<int>(group->size()) : 0;
  };
  const int n1 = groupSize(this);
  const int n2 = partner == this ? n1 : groupSize(partner);

  // Written for a pair, as the activation routines are.
  if (TapRules::Fires(type, partner->type)) {
    RainbowDestroy(this, partner);
    TwoColRowBreakerDestroy(this, partner);
    TwoBombBreakerDestroy(this, partner);
    TwoXBreakerDestory(this, partner);
    ColRowBreakerAndBombBreakerDestroy(this, partner);
    ColRowBreakerAndXBreakerDestroy(this, partner);
    BombBreakerAndXBreakerDestroy(this, partner);
    simpleColumnBreaderDestroy(this, partner);
    simpleRowBreakerDestroy(this, partner);
  } else {
    // The tapped position minus the partner's is the zero vector, so a group of five
    // always leaves a column breaker.
    const engine::Vector3 offset = gameObject()->position() - partner->gameObject()->position();
    if (n1 == 5)
      next = GetColRowBreaker(type, offset);
    else if (n2 == 5)
      partner->next = GetColRowBreaker(partner->type, offset);
    else if (n1 >= 7)
      next = GetXBreaker(type);
    else if (n2 >= 7)
      partner->next = GetXBreaker(partner->type);
    else if (n1 == 6)
      next = GetBombBreaker(type);
    else if (n2 == 6)
      partner->next = GetBombBreaker(partner->type);

    // The routine's first step runs inside this call, while swapItem still names the
    // tapped piece: that is how it finds the tapped group.
    if (board) board->FindMatches();
  }
  drag = false;
  swapItem.reset();
}

void itemGrid::FindMatches() {
  StartCoroutine(DestroyMatches());
}
