// Board dump.
#include "app/common/board_dump.h"

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/object.h"
#include "foundation/stage_loader.h"

// Turns a board at one moment into a JSON object whose keys keep the order in which they are
// added. Running values (moves, score, what is left of each goal) come from the board, while the
// goals as the level set them come from the StageLoader singleton, which must already exist. One
// walk over the cells then fills five parallel grids and a separate list of box positions.
nlohmann::ordered_json DumpBoard(const itemGrid& board, int level, unsigned long long seed) {
  using json = nlohmann::ordered_json;
  const StageLoader* loader = StageLoader::instance;
  const int rows = board.height(), cols = board.width();
  json out;
  out["level"] = level;
  out["rows"] = rows;
  out["columns"] = cols;
  out["moveLeft"] = board.moveLeft;
  out["score"] = board.score;
  out["state"] = Name(board.state);
  out["targetLeft"] = json::array({board.target1Left, board.target2Left, board.target3Left,
                                   board.target4Left});
  json targets = json::array();
  const TARGET_TYPE types[] = {loader->target1Type, loader->target2Type, loader->target3Type,
                               loader->target4Type};
  const int amounts[] = {loader->target1Amount, loader->target2Amount, loader->target3Amount,
                         loader->target4Amount};
  const int colors[] = {loader->target1Color, loader->target2Color, loader->target3Color,
                        loader->target4Color};
  // All four slots are written, even unused ones, so targets[k] pairs with targetLeft[k].
  for (int k = 0; k < 4; ++k)
    targets.push_back({{"type", Name(types[k])}, {"amount", amounts[k]}, {"color", colors[k]}});
  out["targets"] = targets;

  json tiles = json::array(), items = json::array(), next = json::array(), waffles = json::array(),
       locks = json::array(), boxes = json::array();
  for (int i = 0; i < rows; ++i) {
    json t = json::array(), it = json::array(), nx = json::array(), w = json::array(),
         l = json::array();
    for (int j = 0; j < cols; ++j) {
      const Node* n = board.GetNode(i, j);
      // A missing node and a node without a piece both end up as 0 in items and next.
      const Item* piece = n ? n->item.get() : nullptr;
      t.push_back(n && n->tile ? static_cast<int>(n->tile->type) : 0);
      it.push_back(piece ? static_cast<int>(piece->type) : 0);
      nx.push_back(piece ? static_cast<int>(piece->next) : 0);
      w.push_back(n && n->waffle ? static_cast<int>(n->waffle->type) : 0);
      l.push_back(n && n->cage ? static_cast<int>(n->cage->type) : 0);
      // Boxes are found by name among the node's child objects, skipping those already destroyed.
      // A box at row 2, column 5 adds [2, 5].
      if (n)
        for (auto& child : n->gameObject()->children())
          if (child->name == "Box" && !child->destroyed()) boxes.push_back({i, j});
    }
    tiles.push_back(t);
    items.push_back(it);
    next.push_back(nx);
    waffles.push_back(w);
    locks.push_back(l);
  }
  out["tiles"] = tiles;
  out["items"] = items;
  out["next"] = next;
  out["waffles"] = waffles;
  out["locks"] = locks;
  out["boxes"] = boxes;
  out["seed"] = seed;
  return out;
}
