// In-level and pre-level boosters: still to come.
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"

void itemGrid::BeginBooster() {}  // filled by the boosters work

void itemGrid::DestroyBoosterItems(Item*) {}  // filled by the boosters work
