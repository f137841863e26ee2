// Piece rules that need the board: movability under a lock, the level's original kind.
#include "board/item.h"

#include "board/node.h"
#include "board/tile.h"
#include "foundation/stage_loader.h"

bool Item::Movable() const {
  if (!ItemKind::MovableKind(type)) return false;
  return !(node && node->cage && node->cage->type == LOCK_TYPE::LOCK_1);
}

ITEM_TYPE Item::OriginCookieType() const {
  const StageLoader* loader = StageLoader::instance;
  if (!loader || !node) return ITEM_TYPE::NONE;
  size_t order = static_cast<size_t>(node->i * loader->column + node->j);
  if (order >= loader->itemLayerData.size()) return ITEM_TYPE::NONE;
  return loader->itemLayerData[order];
}
