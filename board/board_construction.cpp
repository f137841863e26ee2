// Board geometry, grid access, and building the board from the loaded level.
#include <algorithm>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

// Turns the loaded level into a playable board: a grid of nodes, then the tiles, waffles, pieces,
// cages and collectible boxes that sit on them. Awake loads a level only when the loader's Stage
// is still 0; Start then copies the moves and goal amounts and runs GenerateBoard before the
// booster and the goal popup begin. The passes share the nodes vector, whose order matches the
// level's layer arrays, and read the level through StageLoader::instance.
void itemGrid::Awake() {
  if (StageLoader::instance && StageLoader::instance->Stage == 0)
    StageLoader::instance->LoadLevel(true);
}

void itemGrid::Start() {
  state = GAME_STATE::PREPARING_LEVEL;
  startedAtUnits = engine::E().clock.nowUnits;
  // The seed is derived from the engine's own, so the same game seed repeats this sequence, while
  // the XOR keeps the two seeds different.
  gingerbreadRandom.Seed(engine::E().random.seed() ^ 0x9e3779b97f4a7c15ull);
  const StageLoader* level = StageLoader::instance;
  // Without a loader the board stays in PREPARING_LEVEL with no nodes built; the passes below rely
  // on this check and use the instance unguarded.
  if (!level) return;
  moveLeft = level->moves;
  target1Left = level->target1Amount;
  target2Left = level->target2Amount;
  target3Left = level->target3Amount;
  target4Left = level->target4Amount;
  GenerateBoard();
  BeginBooster();
  StartCoroutine(StartTargetPopup());
}

// Row-major index: with a width of 9, row 2 and column 3 give 3 + 2 * 9 = 21. Layer data and node
// markers are looked up by the same number.
int itemGrid::NodeOrder(int i, int j) const { return j + i * width(); }

// Centres the columns on x = 0 and shifts the grid down by 1: a 9 x 9 board with a cell size of 1
// starts at (-4, 3).
engine::Vector3 itemGrid::CalculateFirstNodePosition() const {
  return {(width() - 1) * NodeSize() * -0.5f, (height() - 1) * NodeSize() * 0.5f - 1.0f, 0};
}


// Searches from row i towards higher rows, passing over missing nodes and empty cells; a column
// with no piece from there on gives zero.
engine::Vector3 itemGrid::ColumnFirstItemPosition(int i, int j) const {
  for (int row = i; row < height(); ++row) {
    Node* n = GetNode(row, j);
    if (n && n->item) return n->item->gameObject()->position();
  }
  return engine::Vector3::zero();
}

std::vector<Item*> itemGrid::GetListItems() const {
  std::vector<Item*> items;
  items.reserve(nodes.size());
  // Empty cells stay in the list as null, so an index here is still a NodeOrder.
  for (Node* n : nodes) items.push_back(n ? n->item.get() : nullptr);
  return items;
}

bool itemGrid::HasCollectibleGoal() const {
  const StageLoader* l = StageLoader::instance;
  return l->target1Type == TARGET_TYPE::COLLECTIBLE || l->target2Type == TARGET_TYPE::COLLECTIBLE ||
         l->target3Type == TARGET_TYPE::COLLECTIBLE || l->target4Type == TARGET_TYPE::COLLECTIBLE;
}

// Returns null when the template yields no object, and the layer passes then leave that cell's
// pointer alone.
engine::Object* itemGrid::CreateInCell(Node* node, const std::string& templatePath, const char* name,
                                       engine::Vector3 offset) {
  engine::Object* obj = engine::E().resources.Instantiate(templatePath, node->gameObject());
  if (!obj) return nullptr;
  obj->name = name;
  obj->localPosition = NodeLocalPosition(node->i, node->j) + offset;
  return obj;
}

// Every node must exist before the layer passes, which all walk the vector, and the border pass
// needs the tiles that the tile pass stores in the nodes.
void itemGrid::GenerateBoard() {
  const StageLoader* level = StageLoader::instance;
  const int w = width(), h = height();
  // 1. one cell per grid position
  nodes.clear();
  nodes.reserve(static_cast<size_t>(w * h));
  const std::string nodePrefab = Configuration::NodePrefab();
  // Rows outside, columns inside: this push order is what makes a node's place in the vector equal
  // its NodeOrder.
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      engine::Object* obj = engine::E().resources.Instantiate(nodePrefab, nullptr);
      // A missing template still gives a cell, with the Node added below, so no index is skipped.
      if (!obj) obj = engine::E().CreateObject("Node");
      obj->SetParent(gameObject(), /*keepWorld=*/false);
      obj->name = "Node " + std::to_string(NodeOrder(i, j));
      Node* node = obj->GetComponent<Node>();
      if (!node) node = obj->AddComponent<Node>();
      node->grid = this;
      node->i = i;
      node->j = j;
      node->numRows = h;
      nodes.push_back(node);
    }
  (void)level;
  GenerateTileLayer();
  GenerateTileBorder();
  GeneratebreakableLayer();
  GenerateItemLayer();
  GenerateCageLayer();
  GenerateCollectibleBoxByColumn();
  GenerateCollectibleBoxByNode();
}

template <class T>
static T LayerAt(const std::vector<T>& layer, int order) {
  // A layer shorter than the grid reads as the type's zero value instead of running past its end.
  return order >= 0 && static_cast<size_t>(order) < layer.size() ? layer[static_cast<size_t>(order)]
                                                                 : T{};
}

void itemGrid::GenerateTileLayer() {
  const StageLoader* level = StageLoader::instance;
  const std::string light = Configuration::LightTilePrefab(), dark = Configuration::DarkTilePrefab(),
                    none = Configuration::NoneTilePrefab();
  for (Node* node : nodes) {
    TILE_TYPE type = LayerAt(level->tileLayerData, NodeOrder(node->i, node->j));
    // Any type other than light or dark takes the none template, so such cells get a Tile
    // component too.
    const std::string& path = type == TILE_TYPE::LIGHT_TILE  ? light
                              : type == TILE_TYPE::DARD_TILE ? dark
                                                             : none;
    engine::Object* obj = CreateInCell(node, path, "Tile");
    if (!obj) continue;
    Tile* tile = obj->GetComponent<Tile>();
    if (!tile) tile = obj->AddComponent<Tile>();
    tile->type = type;
    tile->node = node;
    node->tile = tile;
  }
}

void itemGrid::GenerateTileBorder() {
  if (!engine::E().watched) return;  // the outline is only ever looked at
  for (Node* node : nodes)
    if (node->tile) node->tile->SetBorder();
}

void itemGrid::GeneratebreakableLayer() {
  const StageLoader* level = StageLoader::instance;
  for (Node* node : nodes) {
    WAFFLE_TYPE type = LayerAt(level->breakableLayerData, NodeOrder(node->i, node->j));
    int layers = static_cast<int>(type);
    // The enum's number is the layer count: 2 picks the two-layer template, while 0, also what a
    // short layer array gives, makes no waffle.
    if (layers < 1 || layers > 3) continue;
    engine::Object* obj = CreateInCell(node, Configuration::WaffleTemplate(layers), "Waffle");
    if (!obj) continue;
    Waffle* waffle = obj->GetComponent<Waffle>();
    if (!waffle) waffle = obj->AddComponent<Waffle>();
    waffle->type = type;
    waffle->node = node;
    node->waffle = waffle;
  }
}

void itemGrid::GenerateItemLayer() {
  const StageLoader* level = StageLoader::instance;
  for (Node* node : nodes) {
    if (!node->CanStoreItem()) continue;
    node->GenerateItem(LayerAt(level->itemLayerData, NodeOrder(node->i, node->j)));
    // The mask hides pieces coming in above the board from the eye only.
    if (engine::E().watched) CreateInCell(node, Configuration::Mask(), "Mask");
  }
}

void itemGrid::GenerateCageLayer() {
  const StageLoader* level = StageLoader::instance;
  for (Node* node : nodes) {
    if (LayerAt(level->lockLayerData, NodeOrder(node->i, node->j)) != LOCK_TYPE::LOCK_1) continue;
    engine::Object* obj = CreateInCell(node, Configuration::Lock1(), "Lock");
    if (!obj) continue;
    Cage* cage = obj->GetComponent<Cage>();
    if (!cage) cage = obj->AddComponent<Cage>();
    cage->type = LOCK_TYPE::LOCK_1;
    cage->node = node;
    node->cage = cage;
  }
}

void itemGrid::GenerateCollectibleBoxByColumn() {
  if (!HasCollectibleGoal()) return;
  for (int column : StageLoader::instance->collectibleCollectColumnMarkers) {
    // Markers are column numbers, and the box hangs 0.76 below the centre of that column's last
    // row.
    Node* node = GetNode(height() - 1, column);
    if (node && node->CanStoreItem())
      CreateInCell(node, Configuration::CollectibleBox(), "Box", {0, -0.76f, 0});
  }
}

void itemGrid::GenerateCollectibleBoxByNode() {
  if (!HasCollectibleGoal()) return;
  const auto& markers = StageLoader::instance->collectibleCollectNodeMarkers;
  // Walking nodes rather than markers gives one box for a repeated marker and none for a marker
  // outside the grid.
  for (Node* node : nodes) {
    int order = NodeOrder(node->i, node->j);
    if (std::find(markers.begin(), markers.end(), order) != markers.end())
      CreateInCell(node, Configuration::CollectibleBox(), "Box", {0, -0.76f, 0});
  }
}
