// Cell neighbours, capabilities, and piece creation.
#include "board/node.h"

#include <array>
#include <string>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

// The template of every kind a piece can be (the kinds the board's templates are registered
// for), worked out once for the process and read by every thread: a refill asks for one per
// new piece.
const std::string* KnownItemTemplate(ITEM_TYPE type) {
  static const std::array<std::string, kItemTypeCount> paths = [] {
    std::array<std::string, kItemTypeCount> out;
    for (size_t k = 0; k < out.size(); ++k)
      out[k] = Configuration::ItemTemplate(static_cast<ITEM_TYPE>(k));
    return out;
  }();
  const int k = static_cast<int>(type);
  return k >= 0 && static_cast<size_t>(k) < paths.size() ? &paths[static_cast<size_t>(k)] : nullptr;
}

}  // namespace

int Node::OrderOnBoard() const { return i * StageLoader::instance->column + j; }

bool Node::CanGenerateNewItem() const {
  if (!CanStoreItem()) return false;
  for (int row = i - 1; row >= 0; --row) {
    Node* above = grid->GetNode(row, j);
    if (!above || !above->CanGoThrough()) return false;
    if (above->item && !above->item->Movable()) return false;
  }
  return true;
}

void Node::GenerateItem(ITEM_TYPE type) {
  StageLoader* loader = StageLoader::instance;
  switch (type) {
    case ITEM_TYPE::ITEM_RAMDOM:
      InstantiateItem(loader->RandomItems());
      return;
    case ITEM_TYPE::ROCKET_RANDOM: {
      // The colour comes from the plain-piece weights, not from the gingerbread weights.
      int c = ItemKind::ColorIndex(loader->RandomItems());
      if (c >= 1 && c <= 6) InstantiateItem(static_cast<ITEM_TYPE>(28 + c));
      return;
    }
    case ITEM_TYPE::ROCK_CANDY_RANDOM: {
      int c = ItemKind::ColorIndex(loader->RandomItems());
      if (c >= 1 && c <= 6) InstantiateItem(static_cast<ITEM_TYPE>(41 + c));
      return;
    }
    default:
      InstantiateItem(type);
  }
}

Item* Node::InstantiateItem(ITEM_TYPE type) {
  const std::string* known = KnownItemTemplate(type);
  const std::string other = known ? std::string() : Configuration::ItemTemplate(type);
  const std::string& path = known ? *known : other;
  if (path.empty()) return nullptr;
  engine::Object* obj = engine::E().resources.Instantiate(path, gameObject());
  if (!obj) return nullptr;
  obj->name = "Item";
  obj->localPosition = grid->NodeLocalPosition(i, j);
  Item* piece = obj->GetComponent<Item>();
  if (!piece) piece = obj->AddComponent<Item>();
  piece->node = this;
  piece->board = grid;
  piece->type = type;
  piece->color = ItemKind::ColorIndex(type);
  piece->i = i;
  piece->j = j;
  if (auto* sprite = obj->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = numRows - i;
  item = piece;
  return piece;
}
