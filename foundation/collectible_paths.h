// Where collectibles can travel on a level's board: from the cells they start in or drop into,
// down every fall and slide the board's gravity allows, to the cells they come to rest in.
#pragma once

#include <vector>

#include "foundation/stage_loader.h"

struct BoardCell {
  int row = 0;  // 0 = top
  int col = 0;  // 0 = left
  bool operator==(const BoardCell&) const = default;
};

// The cells, in board order, where a collectible can come to rest for good without any exit
// being reachable from there. Read from the layout alone, before any play:
// - Only holes (none cells) stop a collectible for ever. Chocolate loses its layers, and rock
//   candy and locks break (explosions reach any cell), so a collectible above them waits but
//   does not stay.
// - While such a piece stands, though, the cell under it cannot be filled from above, so
//   pieces next to it slide into that cell diagonally; those slides count as paths.
// - Collectibles start where the items layer puts them on cells that hold pieces, and new ones
//   drop into the top row (in the drop-in columns) when a goal asks for collectibles.
// - An exit is the bottom cell of a column in "collectible_signs" or a cell in
//   "collectible_node"; passing one on the way down counts as reaching it.
// A collectible that can rest where no exit is reachable is a level that may never be won.
std::vector<BoardCell> CollectibleDeadEnds(const StageData& level);
