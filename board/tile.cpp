// Floor tiles dress their outline with border pieces on every side that faces the outside.
#include "board/tile.h"

#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "foundation/configuration.h"

// Decides which sides of a floor tile face the outside and hangs a border piece on each. SetBorder
// tests the four straight neighbours with TileNode, which counts a missing cell, a cell without a
// tile and any type other than light or dark as outside. For an outside side, BorderName picks the
// picture from the cells at both ends. Neighbours' tile types are read on the spot, so they must
// be set before SetBorder runs.
bool Tile::TileNode(const Node* check) {
  return check && check->tile &&
         (check->tile->type == TILE_TYPE::LIGHT_TILE || check->tile->type == TILE_TYPE::DARD_TILE);
}

// A top-left board cell with floor only to its right gives "top_" + "left_corner_" + "top" for its
// top side. The fragments must match those the board templates are registered under.
std::string Tile::BorderName(Side side) const {
  const Node* n = node;
  // For each side: the name's first part, then the corner before and the corner after,
  // each decided by the diagonal and the straight neighbour at that end.
  struct End {
    const Node* diagonal;
    const Node* straight;
    const char* bevel;
    const char* straightName;
    const char* corner;
  };
  std::string first;
  End before{}, after{};
  switch (side) {
    case Side::Top:
      first = "top_";
      before = {n->TopLeftNeighbor(), n->LeftNeighbor(), "left_bevel_", "top_", "left_corner_"};
      after = {n->TopRightNeighbor(), n->RightNeighbor(), "right_bevel", "top", "right_corner"};
      break;
    case Side::Bottom:
      first = "bottom_";
      before = {n->BottomLeftNeighbor(), n->LeftNeighbor(), "left_bevel_", "bottom_", "left_corner_"};
      after = {n->BottomRightNeighbor(), n->RightNeighbor(), "right_bevel", "bottom", "right_corner"};
      break;
    case Side::Left:
      first = "left_";
      before = {n->TopLeftNeighbor(), n->TopNeighbor(), "top_bevel_", "left_", "top_corner_"};
      after = {n->BottomLeftNeighbor(), n->BottomNeighbor(), "bottom_bevel", "left", "bottom_corner"};
      break;
    case Side::Right:
      first = "right_";
      before = {n->TopRightNeighbor(), n->TopNeighbor(), "top_bevel_", "right_", "top_corner_"};
      after = {n->BottomRightNeighbor(), n->BottomNeighbor(), "bottom_bevel", "right", "bottom_corner"};
      break;
  }
  // The diagonal is tested first, so a bevel wins even when the straight neighbour is floor too;
  // the corner is left for an end with neither.
  auto pick = [](const End& e) {
    if (TileNode(e.diagonal)) return e.bevel;
    if (TileNode(e.straight)) return e.straightName;
    return e.corner;
  };
  return first + pick(before) + pick(after);
}

void Tile::SetBorder() {
  if (type == TILE_TYPE::NONE || type == TILE_TYPE::PASS_THROUGH) return;
  struct SideInfo {
    Side side;
    const Node* beyond;
    std::string folder;
    engine::Vector3 offset;
  };
  const SideInfo sides[] = {
      {Side::Top, node->TopNeighbor(), Configuration::TileBorderTop(), {0, borderPosition, 0}},
      {Side::Bottom, node->BottomNeighbor(), Configuration::TileBorderBottom(), {0, -borderPosition, 0}},
      {Side::Left, node->LeftNeighbor(), Configuration::TileBorderLeft(), {-borderPosition, 0, 0}},
      {Side::Right, node->RightNeighbor(), Configuration::TileBorderRight(), {borderPosition, 0, 0}},
  };
  for (const SideInfo& s : sides) {
    // Two adjoining floor tiles get no border between them, while a pass-through neighbour still
    // gets one.
    if (TileNode(s.beyond)) continue;
    std::string name = BorderName(s.side);
    engine::Object* border = engine::E().resources.Instantiate(s.folder + name, gameObject());
    if (!border) continue;
    border->name = name;
    border->SetPosition(gameObject()->position() + s.offset);
  }
}
