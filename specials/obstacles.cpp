// Obstacles, floor layers and locks as far as the turn needs them today. Hits on floor layers,
// locks and neighbouring obstacles are still to come.
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"

// ---------------------------------------------------------------- floor layers and locks

void Node::WaffleExplode() {}  // filled by the specials work

void Node::CageExplode() {
  // Breaking the lock is filled by the specials work; meanwhile the piece under it must not
  // stay out of every group for good.
  if (item) item->StartCoroutine(item->ResetDestroying());
}

// ---------------------------------------------------------------- board-wide

void itemGrid::DestroyNeighborItems(Item*) {}  // filled by the specials work

bool itemGrid::GenerateGingerbread() {
  return false;
}  // filled by the specials work
