// The turn routine: destroy the tapped group, wait for the animations, refill, let a
// collectible leave, decide the end of the turn and re-arm; and the marking of large groups.
#include <algorithm>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "foundation/configuration.h"

namespace {

float Tunable(float ConfigurationValues::*member) {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->*member : defaults.*member;
}

int Tunable(int ConfigurationValues::*member) {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->*member : defaults.*member;
}

bool Contains(const std::vector<Item*>& combine, const Item* piece) {
  return std::find(combine.begin(), combine.end(), piece) != combine.end();
}

// The member in the top-most, then left-most cell.
Item* FirstInBoardOrder(const std::vector<Item*>& combine) {
  Item* first = nullptr;
  for (Item* member : combine)
    if (member->node && (!first || member->node->OrderOnBoard() < first->node->OrderOnBoard()))
      first = member;
  return first;
}

bool AnyMarked(const std::vector<Item*>& combine) {
  return std::any_of(combine.begin(), combine.end(),
                     [](const Item* member) { return member->next != ITEM_TYPE::NONE; });
}

}  // namespace

engine::Routine itemGrid::DestroyMatches() {
  ++matching;

  // Only the number of groups outlives this first step: the pieces themselves may be gone
  // by the time the routine resumes.
  size_t combineCount = 0;
  {
    // A group is listed once per member. Its first listing decides everything: the marking
    // finds the group marked (or its colour without breakers) every later time, and the
    // tapped group's pieces are all being destroyed after its first pass. A piece under a
    // lock keeps the flag its lock cleared: it stays on the board and scores later as any
    // other piece.
    std::vector<MatchGroup> groups = GetMatchGroups(FIND_DIRECTION::NONE, TapRules::kSmallestGroup);
    bool moveTaken = false;
    for (const MatchGroup& group : groups) {
      const std::vector<Item*>& combine = group.members;
      combineCount += group.listings;
      if (combine.size() == 6)
        SetColRowBreakerCombine(combine);
      else if (combine.size() >= 10)
        SetRainbowCombine(combine);
      // Only the tapped piece carries a swap partner, and only during its tap; the move is
      // paid once.
      for (Item* member : combine) {
        if (!member->swapItem || !Contains(combine, member->swapItem.get())) continue;
        if (!moveTaken) {
          moveTaken = true;
          --moveLeft;
          if (listener) listener->MovesTaken(1);
        }
        for (Item* piece : combine) {
          piece->tappedGroup = true;
          piece->Destroy(false);
        }
      }
    }
  }

  while (destroyingItems > 0) co_await engine::Wait(0.1f);
  co_await engine::EndOfFrame();

  Drop();

  while (droppingItems > 0) co_await engine::Wait(0.1f);
  co_await engine::EndOfFrame();

  CollectCollectible();
  ++dropTime;

  while (flyingItems > 0) co_await engine::Wait(0.1f);
  co_await engine::EndOfFrame();

  // Another run is alive: it carries on and makes the end-of-turn decision.
  if (matching >= 2) {
    --matching;
    co_return;
  }

  // The settings popup opened during this turn: the turn's outcome waits for the player to
  // come back rather than open a win or lose popup behind it, and is not lost meanwhile.
  while (!Configuration::isclick) co_await engine::Wait(0.1f);

  if (state == GAME_STATE::WAITING_USER_SWAP) {
    const bool goalsMet =
        target1Left == 0 && target2Left == 0 && target3Left == 0 && target4Left == 0;
    if (moveLeft < 1) {
      if (moveLeft == 0 && goalsMet) {
        SaveLevelInfo();
        state = GAME_STATE::OPENING_POPUP;
        OpenBoardPopup(winPopup);
        PlayCue(SOUND_CUE::PopupWinAudio);
      } else if (moveLeft == 0) {
        state = GAME_STATE::OPENING_POPUP;
        OpenBoardPopup(losePopup);
        PlayCue(SOUND_CUE::PopupLoseAudio);
      }
    } else if (goalsMet) {
      StartCoroutine(PreWinAutoPlay());
    } else {
      co_await engine::Wait(Tunable(&ConfigurationValues::swapTime));
      co_await engine::Wait(0.2f);
      StartCoroutine(DestroyMatches());
      if (GenerateGingerbread()) {
        co_await engine::Wait(0.2f);
        StartCoroutine(DestroyMatches());
      }
      ReadyForMove();
    }
  }

  --matching;
  if (dropTime >= Tunable(&ConfigurationValues::encouragingPopup) &&
      state == GAME_STATE::WAITING_USER_SWAP && !showingInspiringPopup && combineCount >= 4)
    ShowInspiringPopup();
  lockSwap = false;
}

namespace {

// Which neighbour of p the walk over the group meets first: its right neighbour, the one
// below it, or neither. Both markings decide by this.
enum class FirstNeighbour { Right, Below, None };

FirstNeighbour FirstNeighbourInGroup(const std::vector<Item*>& combine, const Item& p) {
  Node* right = p.node->RightNeighbor();
  Node* bottom = p.node->BottomNeighbor();
  for (Item* member : combine) {
    if (right && member->node == right) return FirstNeighbour::Right;
    if (bottom && member->node == bottom) return FirstNeighbour::Below;
  }
  return FirstNeighbour::None;
}

}  // namespace

void itemGrid::SetColRowBreakerCombine(const std::vector<Item*>& combine) {
  if (AnyMarked(combine)) return;
  Item* p = FirstInBoardOrder(combine);
  if (!p) return;
  switch (FirstNeighbourInGroup(combine, *p)) {
    case FirstNeighbour::Right: p->next = Item::GetColumnBreaker(p->type); break;
    case FirstNeighbour::Below: p->next = Item::GetRowBreaker(p->type); break;
    case FirstNeighbour::None: break;
  }
}

void itemGrid::SetRainbowCombine(const std::vector<Item*>& combine) {
  if (AnyMarked(combine)) return;
  Item* p = FirstInBoardOrder(combine);
  if (!p) return;
  switch (FirstNeighbourInGroup(combine, *p)) {
    case FirstNeighbour::Right:
      // With the right neighbour in the group, the search order puts the rainbow on the
      // third member rather than on p.
      if (combine.size() > 2) combine[2]->next = ITEM_TYPE::ITEM_COLORCONE;
      break;
    case FirstNeighbour::Below: p->next = ITEM_TYPE::ITEM_COLORCONE; break;
    case FirstNeighbour::None: break;
  }
}
