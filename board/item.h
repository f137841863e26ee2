// A piece on the board: its kind, colour, the kind it turns into, and its kind rules.
#pragma once

#include <vector>

#include "board/node.h"
#include "board/tile.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/board_types.h"

class itemGrid;
class Node;

class Item : public engine::Component {
 public:
  itemGrid* board = nullptr;
  Node* node = nullptr;
  int color = 0;
  ITEM_TYPE type = ITEM_TYPE::NONE;
  ITEM_TYPE next = ITEM_TYPE::NONE;
  BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
  bool drag = false;
  bool nextSound = true;
  bool destroying = false;
  bool dropping = false;
  // A member of the tapped group: it scores once, whatever another turn run has done to the
  // board's multiplier by the time its destruction completes.
  bool tappedGroup = false;
  engine::Ref<Item> swapItem;
  std::vector<engine::Vector3> dropPath;
  int i = 0;
  int j = 0;

  // --- tap (turn/tap_input.cpp) ---
  // A piece is updated only while a tap on it waits to be resolved.
  void Awake() override { SetUpdating(false); }
  void Update() override;  // resolves a pending tap
  void getNeighbor();
  void OnStartSwap();
  void OnCompleteSwap();

  // --- destruction and conversions (turn/destruction.cpp) ---
  void Destroy(bool forced = false);
  void OnStartDestroy();
  void OnCompleteDestroy();
  engine::Routine ResetDestroying();
  void ChangeToRainbow();
  void ChangeToBombBreaker();
  void ChangeSpriteAndType(int itemColor);
  void SetRandomNextType();
  // Turns the piece into the gingerbread `check` in place (specials/obstacles.cpp).
  void ChangeToGingerbread(ITEM_TYPE check);

  // --- falling (turn/gravity.cpp) ---
  void Drop();
  void OnCompleteDrop();

  // --- explosions, chosen by effect and type when destruction starts (specials/) ---
  void CookieExplosion();
  void GingerbreadExplosion();
  void MarshmallowExplosion();
  void ChocolateExplosion();
  void RockCandyExplosion();
  void CollectibleExplosion();
  // An obstacle's going: the sound and the burst its row of the kinds table names.
  void ObstacleBurst();
  void BombBreakerExplosion();
  void XBreakerExplosion();
  void RainbowExplosion();
  void ColumnBreakerExplosion();
  void RowBreakerExplosion();
  // Same-colour sweep started by a rainbow (specials/).
  void DestroyItemsSameColor(int color);
  // Areas an explosion destroys; -1 means the piece's own column or row (specials/).
  void BombBreakerDestroy();
  void XBreakerDestroy();
  void ColumnDestroy(int col = -1);
  void RowDestroy(int row = -1);

  // --- activation of a tapped special: called in this order, each acting only when the
  // two pieces fit it (specials/) ---
  void RainbowDestroy(Item* thisItem, Item* otherItem);
  void TwoColRowBreakerDestroy(Item* thisItem, Item* otherItem);
  void TwoBombBreakerDestroy(Item* thisItem, Item* otherItem);
  void TwoXBreakerDestory(Item* thisItem, Item* otherItem);
  void ColRowBreakerAndBombBreakerDestroy(Item* thisItem, Item* otherItem);
  void ColRowBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem);
  void BombBreakerAndXBreakerDestroy(Item* thisItem, Item* otherItem);
  void simpleColumnBreaderDestroy(Item* thisItem, Item* otherItem);
  void simpleRowBreakerDestroy(Item* thisItem, Item* otherItem);

  // Rules on the piece's own kind.
  bool IsCookie() const { return ItemKind::IsCookie(type); }
  bool IsMarshmallow() const { return ItemKind::IsMarshmallow(type); }
  bool IsGingerbread() const { return ItemKind::IsGingerbread(type); }
  bool IsChocolate() const { return ItemKind::IsChocolate(type); }
  bool IsRockCandy() const { return ItemKind::IsRockCandy(type); }
  bool IsCollectible() const { return ItemKind::IsCollectible(type); }
  bool Destroyable() const { return ItemKind::Destroyable(type); }
  bool Matchable() const { return ItemKind::Matchable(type); }
  // Not chocolate, not rock candy, and not under a lock.
  bool Movable() const {
    if (!ItemKind::MovableKind(type)) return false;
    const Cage* lock = node ? node->cage.get() : nullptr;
    return !(lock && lock->type == LOCK_TYPE::LOCK_1);
  }
  // The kind the level file placed in the cell this piece occupies now.
  ITEM_TYPE OriginCookieType() const;

  // Rules on a kind given as argument.
  static bool IsColumnBreaker(ITEM_TYPE check) { return ItemKind::IsColumnBreaker(check); }
  static bool IsRowBreaker(ITEM_TYPE check) { return ItemKind::IsRowBreaker(check); }
  static bool IsBombBreaker(ITEM_TYPE check) { return ItemKind::IsBombBreaker(check); }
  static bool IsXBreaker(ITEM_TYPE check) { return ItemKind::IsXBreaker(check); }
  static bool IsBreaker(ITEM_TYPE check) { return ItemKind::IsBreaker(check); }
  static ITEM_TYPE GetCookie(ITEM_TYPE check) { return ItemKind::GetCookie(check); }
  static ITEM_TYPE GetColumnBreaker(ITEM_TYPE check) { return ItemKind::GetColumnBreaker(check); }
  static ITEM_TYPE GetRowBreaker(ITEM_TYPE check) { return ItemKind::GetRowBreaker(check); }
  static ITEM_TYPE GetBombBreaker(ITEM_TYPE check) { return ItemKind::GetBombBreaker(check); }
  static ITEM_TYPE GetXBreaker(ITEM_TYPE check) { return ItemKind::GetXBreaker(check); }
  static ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, engine::Vector3 direction) {
    return ItemKind::GetColRowBreaker(check, direction);
  }
};
