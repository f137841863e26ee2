// Piece rules that need the level: the kind the level file placed in the cell.
#include "board/item.h"

#include "board/node.h"
#include "board/tile.h"
#include "foundation/stage_loader.h"

ITEM_TYPE Item::OriginCookieType() const {
  const StageLoader* loader = StageLoader::instance;
  if (!loader || !node) return ITEM_TYPE::NONE;
  size_t order = static_cast<size_t>(node->i * loader->column + node->j);
  if (order >= loader->itemLayerData.size()) return ITEM_TYPE::NONE;
  return loader->itemLayerData[order];
}
