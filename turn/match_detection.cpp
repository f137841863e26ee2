// The same-colour group search of one cell and the board-wide list of groups. The order in
// which members are listed matters: the marking of large groups reads it.
#include <algorithm>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"

namespace {

bool Contains(const MatchMap& map, int order) {
  return std::any_of(map.begin(), map.end(),
                     [order](const auto& entry) { return entry.first == order; });
}

}  // namespace

std::optional<std::vector<Item*>> Node::FindMatches(FIND_DIRECTION direction, int matches) {
  if (!item || !item->Matchable()) return std::nullopt;
  const int color = item->color;
  const size_t needed = matches > 0 ? static_cast<size_t>(matches) : 0;

  MatchMap countedNodes;
  if (direction != FIND_DIRECTION::COLUMN) {
    FindMoreMatches(color, countedNodes, FIND_DIRECTION::ROW);
    if (countedNodes.size() < needed) countedNodes.clear();
  }
  // After a kept row pass this stops at once (the start piece is already counted), so a
  // group keeps the order of the row pass.
  if (direction != FIND_DIRECTION::ROW) {
    FindMoreMatches(color, countedNodes, FIND_DIRECTION::COLUMN);
    if (countedNodes.size() < needed) countedNodes.clear();
  }

  std::vector<Item*> group;
  group.reserve(countedNodes.size());
  for (auto& [order, piece] : countedNodes) group.push_back(piece);
  return group;
}

MatchMap& Node::FindMoreMatches(int color, MatchMap& countedNodes, FIND_DIRECTION direction) {
  Item* piece = item.get();
  // A piece being destroyed neither joins a group nor lets the search pass through it.
  if (!piece || piece->destroying || piece->color != color || !piece->Matchable() || !piece->node)
    return countedNodes;
  const int order = piece->node->OrderOnBoard();
  if (Contains(countedNodes, order)) return countedNodes;
  countedNodes.emplace_back(order, piece);

  auto visit = [&](Node* neighbour, FIND_DIRECTION as) {
    if (neighbour) neighbour->FindMoreMatches(color, countedNodes, as);
  };
  switch (direction) {
    case FIND_DIRECTION::ROW:
      visit(LeftNeighbor(), FIND_DIRECTION::ROW);
      visit(RightNeighbor(), FIND_DIRECTION::ROW);
      visit(TopNeighbor(), FIND_DIRECTION::COLUMN);
      visit(BottomNeighbor(), FIND_DIRECTION::COLUMN);
      break;
    case FIND_DIRECTION::COLUMN:
      visit(TopNeighbor(), FIND_DIRECTION::COLUMN);
      visit(BottomNeighbor(), FIND_DIRECTION::COLUMN);
      visit(LeftNeighbor(), FIND_DIRECTION::ROW);
      visit(RightNeighbor(), FIND_DIRECTION::ROW);
      break;
    case FIND_DIRECTION::NONE:
      break;
  }
  return countedNodes;
}

std::vector<std::vector<Item*>> itemGrid::GetMatches(FIND_DIRECTION direction, int matches) {
  // Every qualifying group is listed once per member, first from its first cell in board
  // order; the turn routine relies on both.
  std::vector<std::vector<Item*>> combines;
  const size_t needed = matches > 0 ? static_cast<size_t>(matches) : 0;
  for (int row = 0; row < height(); ++row)
    for (int column = 0; column < width(); ++column) {
      Node* node = GetNode(row, column);
      if (!node) continue;
      auto group = node->FindMatches(direction, matches);
      if (group && group->size() >= needed) combines.push_back(std::move(*group));
    }
  return combines;
}
