// The bot's choice of taps: which taps do something, and which does most for the goals.
// The simulator's sessions use them too, so they build wherever the game does (the bot's
// threads stay in bot.cpp).
#include <array>
#include <utility>
#include <vector>

#include "app/common/bot.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "foundation/stage_loader.h"

namespace {

// What the level still asks for, read once a turn.
struct GoalsLeft {
  std::array<int, 7> colour{};  // plain pieces still wanted, by colour 1..6
  std::array<bool, kTargetTypeCount> open{};  // by goal kind: some slot of it still wants pieces
  bool waffle = false, lock = false;
  bool gingerbread = false, collectible = false, breakers = false, rainbow = false;
  bool score = false;
  bool Open(TARGET_TYPE goal) const {
    const auto v = static_cast<size_t>(goal);
    return v < open.size() && open[v];
  }
};

GoalsLeft ReadGoals(const itemGrid& board) {
  GoalsLeft g;
  const StageLoader* level = StageLoader::instance;
  if (!level) return g;
  const TARGET_TYPE types[4] = {level->target1Type, level->target2Type, level->target3Type,
                                level->target4Type};
  const int colours[4] = {level->target1Color, level->target2Color, level->target3Color,
                          level->target4Color};
  const int left[4] = {board.target1Left, board.target2Left, board.target3Left, board.target4Left};
  for (int k = 0; k < 4; ++k) {
    if (left[k] <= 0) continue;
    if (const auto v = static_cast<size_t>(types[k]); v < g.open.size()) g.open[v] = true;
    switch (types[k]) {
      case TARGET_TYPE::ITEM:
        if (colours[k] >= 1 && colours[k] <= 6)
          g.colour[static_cast<size_t>(colours[k])] += left[k];
        break;
      case TARGET_TYPE::WAFFLE:
        g.waffle = true;
        break;
      case TARGET_TYPE::LOCK:
        g.lock = true;
        break;
      case TARGET_TYPE::ROCKET:
        g.gingerbread = true;
        break;
      case TARGET_TYPE::COLLECTIBLE:
        g.collectible = true;
        break;
      case TARGET_TYPE::COLUMN_ROW_BREAKER:
      case TARGET_TYPE::BOMB_BREAKER:
      case TARGET_TYPE::X_BREAKER:
        g.breakers = true;
        break;
      case TARGET_TYPE::COLORCONE:
        g.rainbow = true;
        break;
      case TARGET_TYPE::SCORE:
        g.score = true;
        break;
      default:
        break;
    }
  }
  return g;
}

Item* PieceAt(const itemGrid& board, int i, int j) {
  if (i < 0 || j < 0 || i >= board.height() || j >= board.width()) return nullptr;
  Node* n = board.GetNode(i, j);
  return n && n->item && !n->item->destroying ? n->item.get() : nullptr;
}

bool LockedAt(const itemGrid& board, int i, int j) {
  if (i < 0 || j < 0 || i >= board.height() || j >= board.width()) return false;
  Node* n = board.GetNode(i, j);
  return n && n->cage;
}

// Worth of an obstacle next to the group (a kind its neighbours hit, by the kinds table): only
// those a goal asks for count in full; the rest still open the board a little.
int ObstacleWorth(const itemGrid& board, const GoalsLeft& g, int i, int j) {
  int v = 0;
  if (LockedAt(board, i, j)) v += g.lock ? 6 : 1;
  Item* p = PieceAt(board, i, j);
  if (!p) return v;
  const KindTraits& kind = Traits(p->type);
  if (kind.hitBy != NEIGHBOUR_HIT::NONE) v += g.Open(kind.goal) ? 6 : 1;
  return v;
}

}  // namespace

int GreedyValue(itemGrid& board, const std::vector<int>& sizes, int row, int column) {
  std::vector<int> groupOf;
  board.GroupSizes(&groupOf);
  return GreedyValue(board, sizes, groupOf, row, column);
}

int GreedyValue(itemGrid& board, const std::vector<int>& sizes, const std::vector<int>& groupOf,
                int row, int column) {
  const GoalsLeft g = ReadGoals(board);
  const int w = board.width(), h = board.height();
  Item* tapped = PieceAt(board, row, column);
  if (!tapped) return 0;
  // The cells the tap destroys: the group of the tapped piece as the board finds it, or the
  // special alone (its blast is the game's business; a breaker is worth about a line of
  // pieces).
  std::vector<int> members;
  const size_t tappedCell = static_cast<size_t>(row * w + column);
  const int size = sizes[tappedCell];
  if (size >= TapRules::kSmallestGroup) {
    const int group = groupOf[tappedCell];
    for (size_t k = 0; k < groupOf.size(); ++k)
      if (groupOf[k] == group) members.push_back(static_cast<int>(k));
  } else {
    members.push_back(row * w + column);
  }
  int value = 0;
  std::vector<char> counted(static_cast<size_t>(w * h), 0);
  for (int k : members) {
    const int i = k / w, j = k % w;
    Item* p = PieceAt(board, i, j);
    if (p && p->color >= 1 && p->color <= 6 && g.colour[static_cast<size_t>(p->color)] > 0)
      value += 10;
    Node* n = board.GetNode(i, j);
    if (n && n->waffle) value += g.waffle ? 8 : 1;
    if (LockedAt(board, i, j)) value += g.lock ? 8 : 1;
    // Clearing under a gingerbread or a collectible brings it nearer the bottom.
    for (int up = i - 1; up >= 0; --up) {
      Item* above = PieceAt(board, up, j);
      if (!above) continue;
      if ((g.gingerbread && ItemKind::IsGingerbread(above->type)) ||
          (g.collectible && ItemKind::IsCollectible(above->type)))
        value += 4 + i;  // lower is better: the exits are at the bottom
    }
    const int next[4][2] = {{i, j - 1}, {i, j + 1}, {i - 1, j}, {i + 1, j}};
    for (const auto& [ni, nj] : next) {
      if (ni < 0 || nj < 0 || ni >= h || nj >= w) continue;
      const size_t nk = static_cast<size_t>(ni * w + nj);
      if (counted[nk]) continue;
      counted[nk] = 1;
      value += ObstacleWorth(board, g, ni, nj);
    }
  }
  // Specials: making one (a group of five or more) pays later; firing one pays now.
  if (size >= 5) value += g.breakers || g.rainbow ? 30 : 6 + 2 * size;
  if (size < TapRules::kSmallestGroup) value += tapped->type == ITEM_TYPE::ITEM_COLORCONE ? 25 : 15;
  return value * 64 + std::min(size, 63);
}

// Cells whose tap does something: a group of two or more, or a special to fire. The groups
// come from one pass over the board: a search from every cell, as the game's tap makes, would
// cost as much as the rest of the bot's turn. The board is at rest when the bot chooses.
size_t GreedyPick(itemGrid& board, const std::vector<std::pair<int, int>>& cells, size_t start) {
  std::vector<int> groupOf;
  const std::vector<int> sizes = board.GroupSizes(&groupOf);
  int best = -1;
  size_t pick = start;
  for (size_t d = 0; d < cells.size(); ++d) {
    const size_t k = (start + d) % cells.size();
    const int v = GreedyValue(board, sizes, groupOf, cells[k].first, cells[k].second);
    if (v > best) best = v, pick = k;
  }
  return pick;
}

std::vector<std::pair<int, int>> UsefulTaps(itemGrid& board) {
  const int w = board.width(), h = board.height();
  const std::vector<int> sizes = board.GroupSizes();
  std::vector<std::pair<int, int>> cells;
  cells.reserve(sizes.size());
  // Cells in board order, straight from the board's list (what GetNode gives).
  const size_t count = board.nodes.size();
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const size_t k = static_cast<size_t>(i * w + j);
      Node* n = k < count ? board.nodes[k] : nullptr;
      Item* piece = n ? n->item.get() : nullptr;
      if (!piece || piece->destroying) continue;
      if (TapRules::TakesEffect(piece->type, sizes[k])) cells.emplace_back(i, j);
    }
  return cells;
}
