// Gravity and refill: every piece is first given its final cell (straight falls, new pieces
// from the top, diagonal slides around cells nothing can fall into), then animated there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "board/tile.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

// A board holds at most 32 x 32 cells; owing more than that of one collectible can never all
// be on the board at once, and a level file asking for millions must not allocate them.
constexpr int kMaxOwedPerSlot = 32 * 32;

float DropTime() {
  static const ConfigurationValues defaults;
  return Configuration::instance ? Configuration::instance->dropTime : defaults.dropTime;
}

// Makes `target` the piece's cell. The piece keeps its place on screen; Drop animates it.
void MoveToCell(Item& piece, Node& target) {
  Node* old = piece.node;
  target.item = &piece;
  piece.node = &target;
  piece.i = target.i;
  piece.j = target.j;
  if (old && old != &target && old->item == &piece) old->item.reset();
  piece.gameObject()->SetParent(target.gameObject(), /*keepWorld=*/true);
}

bool EmptyAndPassable(const Node* n) {
  return n && !n->item && n->CanGoThrough();
}
bool HoldsMovable(const Node* n) {
  return n && n->item && n->item->Movable();
}

// The cell at (i, j) of a board `columns` wide, read from its list of cells directly: a pass
// over the board changes neither the level's size nor the cells, and most of a turn's search
// walks down columns of pieces.
inline Node* CellAt(Node* const* cells, size_t count, int columns, int i, int j) {
  const size_t k = static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(columns);
  return k < count ? cells[k] : nullptr;
}

// A piece with no fall to start: one falling already, one off the board, or one at its
// cell's place with no slide to make. Most pieces of a board are, after every turn.
[[gnu::always_inline]] inline bool AtRest(Item& piece) {
  if (piece.dropping || !piece.board || !piece.node) return true;
  if (piece.dropPath.size() >= 2) return false;
  const engine::Vector3 target = piece.board->NodeLocalPosition(piece.node->i, piece.node->j);
  const engine::Vector3 current = piece.gameObject()->localPosition;
  return std::fabs(current.x - target.x) < 0.1f && std::fabs(current.y - target.y) < 0.1f;
}

// The source search looks up three ways from every empty cell it passes; on a board with a
// tall empty region that is exponential unless each cell is answered once. The board does
// not change during one search, so the answers can be shared.
using SourceMemo = std::unordered_map<const Node*, Node*>;

Node* SourceOf(Node* cell, SourceMemo& memo) {
  if (auto it = memo.find(cell); it != memo.end()) return it->second;
  Node* found = nullptr;
  Node* up = cell->TopNeighbor();
  Node* upLeft = cell->TopLeftNeighbor();
  Node* upRight = cell->TopRightNeighbor();
  // A piece straight above is never a source here: straight falls were settled before.
  if (EmptyAndPassable(up)) found = SourceOf(up, memo);
  if (!found && upLeft) {
    if (EmptyAndPassable(upLeft))
      found = SourceOf(upLeft, memo);
    else if (HoldsMovable(upLeft))
      found = upLeft;
  }
  if (!found && upRight) {
    if (EmptyAndPassable(upRight))
      found = SourceOf(upRight, memo);
    else if (HoldsMovable(upRight))
      found = upRight;
  }
  memo.emplace(cell, found);
  return found;
}

int CountOnBoard(const itemGrid& grid, bool (*fits)(const Item&, int), int color) {
  int count = 0;
  for (Item* piece : grid.GetListItems())
    if (piece && fits(*piece, color)) ++count;
  return count;
}

}  // namespace

// ---------------------------------------------------------------- cell assignment

void itemGrid::Drop() {
  // Pieces fall, slide and are created only into an empty cell that can hold one; a turn's
  // second pass finds the board full, and then only the pieces still out of place move.
  const size_t cells = std::min(nodes.size(), static_cast<size_t>(std::max(0, width() * height())));
  bool anyEmpty = false;
  for (size_t k = 0; k < cells && !anyEmpty; ++k)
    anyEmpty = nodes[k] && !nodes[k]->item && nodes[k]->CanStoreItem();
  if (anyEmpty) {
    SetDropTargets();
    GenerateNewItems(true, engine::Vector3::zero());
    Move();
  }
  DropItems();
  dropTime = 0;
}

void itemGrid::SetDropTargets() {
  const int rows = height(), columns = width();
  Node* const* cells = nodes.data();
  const size_t count = nodes.size();
  auto at = [cells, count, columns](int i, int j) { return CellAt(cells, count, columns, i, j); };
  for (int j = 0; j < columns; ++j)
    for (int i = rows - 1; i >= 0; --i) {
      Node* node = at(i, j);
      Item* piece = node ? node->item.get() : nullptr;
      if (!piece || !piece->Movable()) continue;
      // The cell below, as the cell itself names it (a cell is normally where it says).
      Node* target = node->grid == this && node->i == i && node->j == j
                         ? (i + 1 < rows ? at(i + 1, j) : nullptr)
                         : node->BottomNeighbor();
      if (!target || !target->CanGoThrough()) continue;
      if (!target->item) {
        // Pass through cells that cannot hold a piece to the lowest free one below.
        for (int r = i + 2; r < rows; ++r) {
          Node* below = at(r, j);
          if (!below) continue;
          const Item* held = below->item.get();
          if (!held && below->CanStoreItem()) target = below;
          if (!below->CanGoThrough() || (held && !held->Movable())) break;
        }
      }
      if (!target->item && target->CanStoreItem()) MoveToCell(*piece, *target);
    }
}

void itemGrid::GenerateNewItems(bool IsDrop, engine::Vector3 pos) {
  StageLoader* level = StageLoader::instance;
  if (!level) return;
  engine::Random& random = engine::E().random;
  const int rows = height(), columns = width();
  bool marshmallowCreated = false;
  for (int j = 0; j < columns; ++j) {
    int lowest = -1;
    for (int i = rows - 1; i >= 0; --i) {
      Node* node = GetNode(i, j);
      if (!node || node->item || !node->CanGenerateNewItem()) continue;

      std::optional<std::vector<ITEM_TYPE>> owed;
      bool collectibleHere = false;
      if (i == 0) {
        owed = CheckGenerateCollectible();
        const auto& markers = level->collectibleGenerateMarkers;
        collectibleHere =
            owed && !owed->empty() &&
            (markers.empty() || std::find(markers.begin(), markers.end(), j) != markers.end());
      }
      const bool marshmallowAllowed = CheckGenerateMarshmallow();

      // pos is a world position (the former top of a column); the stacked starts are
      // positions on the board.
      engine::Vector3 start;
      if (!(pos == engine::Vector3::zero())) {
        start = pos + engine::Vector3(0, NodeSize(), 0);
      } else {
        int skip = 0;
        for (int r = 0; r < rows; ++r) {
          Node* top = GetNode(r, j);
          if (!top || !top->tile || top->tile->type != TILE_TYPE::PASS_THROUGH) break;
          ++skip;
        }
        lowest = std::max(lowest, i);
        // Stacks the new pieces of a column above its first real row, in their final order.
        start = node->gameObject()->TransformPoint(
            NodeLocalPosition(i, j) +
            engine::Vector3(0, NodeSize() * static_cast<float>(lowest - skip + 1), 0));
      }

      ITEM_TYPE type = ITEM_TYPE::ITEM_RAMDOM;
      if (collectibleHere && random.Range(0, 2) == 1) {
        type = (*owed)[static_cast<size_t>(random.Range(0, static_cast<int>(owed->size())))];
      } else if (marshmallowAllowed && random.Range(0, 2) == 1 && !marshmallowCreated) {
        type = ITEM_TYPE::BREAKABLE;
        marshmallowCreated = true;
      }
      node->GenerateItem(type);

      if (node->item && IsDrop) node->item->gameObject()->SetPosition(start);
    }
  }
}

void itemGrid::Move() {
  const int rows = height(), columns = width();
  for (int i = rows - 1; i >= 0; --i)
    for (int j = 0; j < columns; ++j) {
      Node* node = GetNode(i, j);
      if (!node || node->item || !node->CanStoreItem()) continue;
      Node* source = node->GetSourceNode();
      if (!source || !source->item) continue;
      Item* piece = source->item.get();

      const engine::Vector3 firstPos = ColumnFirstItemPosition(0, source->j);
      // The slide runs from the source cell itself: a piece resting there leaves it
      // diagonally, and one still above it falls down its column to it first. (Without the
      // source as its first point a piece at rest would step sideways into the cell above
      // the path's start, which may be the very cell it slides around.)
      std::vector<engine::Vector3> path = node->GetMovePath();
      path.push_back(NodeLocalPosition(source->i, source->j));

      MoveToCell(*piece, *node);

      if (path.size() > 1) {
        std::reverse(path.begin(), path.end());
        piece->dropPath.clear();
        for (const engine::Vector3& p : path)
          piece->dropPath.push_back(gameObject()->TransformPoint(p));
      }
      // The pieces above the source fall into the gap, and new ones come in just above the
      // former top of that column.
      SetDropTargets();
      GenerateNewItems(true, firstPos);
    }
}

void itemGrid::DropItems() {
  const int rows = height(), columns = width();
  Node* const* cells = nodes.data();
  const size_t count = nodes.size();
  for (int j = 0; j < columns; ++j)
    for (int i = rows - 1; i >= 0; --i) {
      Node* node = CellAt(cells, count, columns, i, j);
      Item* piece = node ? node->item.get() : nullptr;
      // Most pieces of a board stay where they are; only the others are called on.
      if (piece && !AtRest(*piece)) piece->Drop();
    }
}

// ---------------------------------------------------------------- what may be created

std::optional<std::vector<ITEM_TYPE>> itemGrid::CheckGenerateCollectible() {
  const StageLoader* level = StageLoader::instance;
  if (!level || !HasCollectibleGoal()) return std::nullopt;
  if (CollectibleOnBoard(0) >= level->collectibleMaxOnBoard) return std::nullopt;

  const struct {
    TARGET_TYPE type;
    int color;
    int left;
  } slots[] = {{level->target1Type, level->target1Color, target1Left},
               {level->target2Type, level->target2Color, target2Left},
               {level->target3Type, level->target3Color, target3Left},
               {level->target4Type, level->target4Color, target4Left}};
  std::vector<ITEM_TYPE> owed;
  for (const auto& slot : slots) {
    if (slot.type != TARGET_TYPE::COLLECTIBLE) continue;
    const int onBoard = CollectibleOnBoard(slot.color);
    if (onBoard >= slot.left) continue;
    const int missing = std::min(slot.left - onBoard, kMaxOwedPerSlot);
    owed.insert(owed.end(), static_cast<size_t>(missing), ColorToCollectible(slot.color));
  }
  return owed;
}

bool itemGrid::CheckGenerateMarshmallow() {
  const StageLoader* level = StageLoader::instance;
  if (!level) return false;
  const TARGET_TYPE types[] = {level->target1Type, level->target2Type, level->target3Type,
                               level->target4Type};
  const int left[] = {target1Left, target2Left, target3Left, target4Left};
  bool any = false;
  int64_t sum = 0;  // four counters and a level's allowance may not fit an int together
  for (int k = 0; k < 4; ++k)
    if (types[k] == TARGET_TYPE::BREAKABLE) {
      any = true;
      sum += left[k];
    }
  if (!any) return false;
  return MarshmallowOnBoard() < sum + level->marshmallowMoreThanTarget;
}

int itemGrid::CollectibleOnBoard(int color) const {
  return CountOnBoard(
      *this,
      [](const Item& piece, int c) {
        return piece.IsCollectible() && (c == 0 || piece.color == c);
      },
      color);
}

ITEM_TYPE itemGrid::ColorToCollectible(int color) {
  if (color < 1 || color > 20) return ITEM_TYPE::NONE;
  return static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::COLLECTIBLE_1) + color - 1);
}

int itemGrid::MarshmallowOnBoard() const {
  return CountOnBoard(
      *this, [](const Item& piece, int) { return piece.IsMarshmallow(); }, 0);
}

// ---------------------------------------------------------------- source and path of a slide

Node* Node::GetSourceNode() {
  SourceMemo memo;
  return SourceOf(this, memo);
}

std::vector<engine::Vector3> Node::GetMovePath() {
  // Follows the source search up the chain of empty cells; it stops below the source piece.
  SourceMemo memo;
  std::vector<engine::Vector3> path;
  Node* cell = this;
  while (cell) {
    path.push_back(grid->NodeLocalPosition(cell->i, cell->j));
    Node* up = cell->TopNeighbor();
    Node* upLeft = cell->TopLeftNeighbor();
    Node* upRight = cell->TopRightNeighbor();
    // The same order and tests as the source search; a movable piece up-left or up-right is
    // the source itself, where the path ends.
    if (EmptyAndPassable(up) && SourceOf(up, memo))
      cell = up;
    else if (EmptyAndPassable(upLeft) && SourceOf(upLeft, memo))
      cell = upLeft;
    else if (HoldsMovable(upLeft))
      break;
    else if (EmptyAndPassable(upRight) && SourceOf(upRight, memo))
      cell = upRight;
    else
      break;
  }
  return path;
}

// ---------------------------------------------------------------- the fall of one piece

namespace {

// The animated part of a piece's fall, kept apart so that the many pieces at rest pay only for
// the check that they are.
[[gnu::noinline]] void StartFall(Item& piece) {
  itemGrid* board = piece.board;
  const Node* node = piece.node;
  std::vector<engine::Vector3>& dropPath = piece.dropPath;
  const float perCell = DropTime();
  engine::Ref<Item> self(&piece);
  engine::TweenSpec fall;
  fall.ease = engine::Ease::Linear;
  // The piece does nothing as its fall begins, but the start stays a call-back: that makes
  // the frame the fall begins on one the clock steps to. Capturing nothing, it is kept
  // without an allocation.
  fall.onStart = [] {};
  fall.onComplete = [self] {
    if (self) self->OnCompleteDrop();
  };

  if (dropPath.size() < 2) {
    // Cells sit at the board's origin, so the piece's place in its cell is its place on the
    // board.
    const engine::Vector3 target = board->NodeLocalPosition(node->i, node->j);
    const engine::Vector3 current = piece.gameObject()->localPosition;
    ++board->droppingItems;
    fall.kind = engine::TweenSpec::Kind::MoveLocal;
    fall.to = target;
    fall.duration = (current.y - target.y) / itemGrid::NodeSize() * perCell;
  } else {
    ++board->droppingItems;
    const engine::Vector3 current = piece.gameObject()->position();
    // Fall straight down the column to where the slide begins. Bounded: a piece is never
    // more than a board's height above its path.
    for (int guard = 0; guard < 4096 && current.y - dropPath.front().y > 0.1f; ++guard)
      dropPath.insert(dropPath.begin(),
                      dropPath.front() + engine::Vector3(0, itemGrid::NodeSize(), 0));
    fall.kind = engine::TweenSpec::Kind::Path;
    fall.path = dropPath;
    fall.duration = (current.y - dropPath.back().y) / itemGrid::NodeSize() * perCell;
  }
  engine::E().tweens.Start(piece.gameObject(), std::move(fall));
}

}  // namespace

void Item::Drop() {
  if (AtRest(*this)) return;
  dropping = true;
  StartFall(*this);
}

void Item::OnCompleteDrop() {
  if (!dropping) return;
  PlayCue(SOUND_CUE::DropAudio);
  dropPath.clear();
  if (board) --board->droppingItems;
  dropping = false;
}
