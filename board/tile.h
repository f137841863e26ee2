// Floor tile with its outline, breakable floor layer, and lock.
#pragma once

#include <string>

#include "engine/object.h"
#include "foundation/board_types.h"

class Node;

class Tile : public engine::Component {
 public:
  TILE_TYPE type = TILE_TYPE::NONE;
  Node* node = nullptr;
  float borderPosition = 0.55f;

  // Places the border pieces on every side that faces a cell that cannot be played.
  void SetBorder();
  // True when the cell exists and is a playable (light or dark) cell.
  static bool TileNode(const Node* check);

  // The border piece name of one side (for example "top_left_corner_right_corner").
  enum class Side { Top, Bottom, Left, Right };
  std::string BorderName(Side side) const;
};

class Waffle : public engine::Component {
 public:
  WAFFLE_TYPE type = WAFFLE_TYPE::NONE;
  Node* node = nullptr;
};

class Cage : public engine::Component {
 public:
  LOCK_TYPE type = LOCK_TYPE::NONE;
  Node* node = nullptr;
};
