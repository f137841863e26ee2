// Explosions of special pieces, the activation of a tapped special, and the sweeps, as far as
// the turn needs them today: a tapped special is destroyed and starts its turn routine without
// costing a move. The explosions themselves are still to come.
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"

namespace {

bool BothColRowBreakers(const Item& a, const Item& b) {
  return (Item::IsColumnBreaker(a.type) || Item::IsRowBreaker(a.type)) &&
         (Item::IsColumnBreaker(b.type) || Item::IsRowBreaker(b.type));
}

// Stands in for the whole-board sweep: the sweep ends by starting a turn routine, so the
// board is refilled and input released.
engine::Routine StandInWholeBoardSweep(itemGrid* grid) {
  co_await engine::NextFrame();
  grid->FindMatches();
}

}  // namespace

// ---------------------------------------------------------------- explosions

void Item::CookieExplosion() {}           // filled by the specials work
void Item::BombBreakerExplosion() {}      // filled by the specials work
void Item::XBreakerExplosion() {}         // filled by the specials work
void Item::RainbowExplosion() {}          // filled by the specials work
void Item::ColumnBreakerExplosion() {}    // filled by the specials work
void Item::RowBreakerExplosion() {}       // filled by the specials work
void Item::DestroyItemsSameColor(int) {}  // filled by the specials work

// ---------------------------------------------------------------- a tapped special

void Item::RainbowDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || thisItem->IsCollectible() || otherItem->IsCollectible()) return;
  if (thisItem->type != ITEM_TYPE::ITEM_COLORCONE || otherItem->type != ITEM_TYPE::ITEM_COLORCONE)
    return;  // a rainbow with another kind: filled by the specials work
  if (board) board->DoubleRainbowDestroy();
  thisItem->Destroy(false);
  otherItem->Destroy(false);
}

void Item::TwoColRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !BothColRowBreakers(*thisItem, *otherItem)) return;
  // On a lone breaker the second write stands; its own routine below sets the effect.
  thisItem->effect = BREAKER_EFFECT::CROSS;
  otherItem->effect = BREAKER_EFFECT::NONE;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

void Item::TwoBombBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsBombBreaker(thisItem->type) || !IsBombBreaker(otherItem->type))
    return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

void Item::TwoXBreakerDestory(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsXBreaker(thisItem->type) || !IsXBreaker(otherItem->type))
    return;
  thisItem->Destroy(false);
  otherItem->Destroy(false);
  if (board) board->FindMatches();
}

// Combinations of two different kinds never act on one piece given twice.
void Item::ColRowBreakerAndBombBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || thisItem == otherItem) return;
  // filled by the specials work
}

void Item::ColRowBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || thisItem == otherItem) return;
  // filled by the specials work
}

void Item::BombBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || thisItem == otherItem) return;
  // filled by the specials work
}

void Item::simpleColumnBreaderDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsColumnBreaker(thisItem->type)) return;
  // Read when the destroy animation starts, after every routine of the tap has run.
  thisItem->effect = BREAKER_EFFECT::COLUMN_EFFECT;
  if (board) board->FindMatches();
}

void Item::simpleRowBreakerDestroy(Item* thisItem, Item* otherItem) {
  if (!thisItem || !otherItem || !IsRowBreaker(thisItem->type)) return;
  thisItem->effect = BREAKER_EFFECT::ROW_EFFECT;
  if (board) board->FindMatches();
}

// ---------------------------------------------------------------- floor layers and locks
// ---------------------------------------------------------------- board-wide

void itemGrid::DoubleRainbowDestroy() {
  // The sweep itself is filled by the specials work.
  StartCoroutine(StandInWholeBoardSweep(this));
}
