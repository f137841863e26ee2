// A cell of the board and the layered things it holds: floor tile, breakable floor layer,
// piece and lock.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/item_grid.h"
#include "board/tile.h"
#include "engine/math.h"
#include "engine/object.h"
#include "foundation/board_types.h"

class itemGrid;
class Item;
class Tile;
class Waffle;
class Cage;

// Members of a group during a search, in the order they were reached (board order, piece).
using MatchMap = std::vector<std::pair<int, Item*>>;

class Node : public engine::Component {
 public:
  itemGrid* grid = nullptr;
  engine::Ref<Tile> tile;
  engine::Ref<Waffle> waffle;
  engine::Ref<Item> item;
  engine::Ref<Cage> cage;
  engine::Ref<engine::Object> ovenActive;
  int i = 0;  // row, 0 = top
  int j = 0;  // column, 0 = left
  int numRows = 0;

  // Asked for on every step of gravity and the group search: defined here to be inlined.
  Node* TopNeighbor() const { return grid->GetNode(i - 1, j); }
  Node* BottomNeighbor() const { return grid->GetNode(i + 1, j); }
  Node* LeftNeighbor() const { return grid->GetNode(i, j - 1); }
  Node* RightNeighbor() const { return grid->GetNode(i, j + 1); }
  Node* TopLeftNeighbor() const { return grid->GetNode(i - 1, j - 1); }
  Node* TopRightNeighbor() const { return grid->GetNode(i - 1, j + 1); }
  Node* BottomLeftNeighbor() const { return grid->GetNode(i + 1, j - 1); }
  Node* BottomRightNeighbor() const { return grid->GetNode(i + 1, j + 1); }

  int OrderOnBoard() const;
  bool CanStoreItem() const {
    const Tile* t = tile.get();
    return t && (t->type == TILE_TYPE::LIGHT_TILE || t->type == TILE_TYPE::DARD_TILE);
  }
  bool CanGoThrough() const {
    const Tile* t = tile.get();
    return t && t->type != TILE_TYPE::NONE;
  }
  bool CanGenerateNewItem() const;

  // Creates a piece of the kind in this cell (random markers are drawn here); NONE and
  // unknown kinds leave the cell as it was.
  void GenerateItem(ITEM_TYPE type);

  // --- group search (turn/match_detection.cpp) ---
  // The group of this cell's piece when it has at least `matches` members, an empty list when
  // smaller, nothing when the cell is empty or its piece cannot match.
  std::optional<std::vector<Item*>> FindMatches(FIND_DIRECTION direction, int matches);
  MatchMap& FindMoreMatches(int color, MatchMap& countedNodes, FIND_DIRECTION direction);

  // --- gravity (turn/gravity.cpp) ---
  Node* GetSourceNode();
  std::vector<engine::Vector3> GetMovePath();

  // --- hits on the floor layer and the lock (specials/) ---
  void WaffleExplode();
  void CageExplode();

  // --- the marker of a cell chosen for an oven swap (specials/boosters.cpp) ---
  void AddOvenBoosterActive();
  void RemoveOvenBoosterActive();

 private:
  Item* InstantiateItem(ITEM_TYPE type);
};
