// The same-colour group search of one cell and the board-wide list of groups. The order in
// which members are listed matters: the marking of large groups reads it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"

namespace {

// One search: the members found so far, and which cells they are in, so that a board that is
// one big group still costs one step per member rather than a scan of the list per step.
struct Search {
  int color;
  MatchMap& counted;
  std::vector<bool>& seen;  // by board order
  // The board's cells, looked up directly: the search is the hottest loop of headless play.
  Node* const* cells = nullptr;
  size_t cellCount = 0;
  int width = 0, height = 0;

  Node* At(int i, int j) const {
    if (i < 0 || j < 0 || i >= height || j >= width) return nullptr;
    const size_t k = static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(width);
    return k < cellCount ? cells[k] : nullptr;
  }

  bool Seen(int order) const {
    return order >= 0 && static_cast<size_t>(order) < seen.size() &&
           seen[static_cast<size_t>(order)];
  }
  void Add(int order, Item* piece) {
    if (order < 0) return;
    if (static_cast<size_t>(order) >= seen.size()) seen.resize(static_cast<size_t>(order) + 1);
    seen[static_cast<size_t>(order)] = true;
    counted.emplace_back(order, piece);
  }
  void Clear() {
    counted.clear();
    std::fill(seen.begin(), seen.end(), false);
  }
};

Search StartSearch(const Node& from, int color, MatchMap& counted) {
  // Searches never nest, so one buffer per thread serves them all without allocating.
  static thread_local std::vector<bool> seenBuffer;
  seenBuffer.assign(from.grid ? from.grid->nodes.size() : 0, false);
  Search s{color, counted, seenBuffer};
  if (from.grid) {
    s.cells = from.grid->nodes.data();
    s.cellCount = from.grid->nodes.size();
    s.width = from.grid->width();
    s.height = from.grid->height();
  }
  for (auto& [order, piece] : counted)
    if (order >= 0) {
      if (static_cast<size_t>(order) >= s.seen.size())
        s.seen.resize(static_cast<size_t>(order) + 1);
      s.seen[static_cast<size_t>(order)] = true;
    }
  return s;
}

// Whether a kind can be in a group, from a table made once from the kind rules.
const std::array<bool, 128> kMatchableKinds = [] {
  std::array<bool, 128> t{};
  for (size_t k = 0; k < t.size(); ++k) t[k] = ItemKind::Matchable(static_cast<ITEM_TYPE>(k));
  return t;
}();

inline bool MatchableKind(ITEM_TYPE type) {
  const auto k = static_cast<size_t>(static_cast<int>(type));
  return k < kMatchableKinds.size() ? kMatchableKinds[k] : ItemKind::Matchable(type);
}

// The piece in a cell that a group search may take, whatever its colour. A piece being
// destroyed neither joins a group nor lets the search pass through it.
[[gnu::always_inline]] inline Item* SearchablePiece(const Node* cell) {
  Item* piece = cell ? cell->item.get() : nullptr;
  return piece && !piece->destroying && MatchableKind(piece->type) && piece->node ? piece : nullptr;
}

// Depth first, in the order the game lists a group's members.
void Extend(Node* cell, Search& s, FIND_DIRECTION direction) {
  Item* piece = SearchablePiece(cell);
  if (!piece || piece->color != s.color) return;
  // The piece's board order (row x columns + column).
  const int order = piece->node->i * s.width + piece->node->j;
  if (s.Seen(order)) return;
  s.Add(order, piece);

  const int i = cell->i, j = cell->j;
  switch (direction) {
    case FIND_DIRECTION::ROW:
      Extend(s.At(i, j - 1), s, FIND_DIRECTION::ROW);
      Extend(s.At(i, j + 1), s, FIND_DIRECTION::ROW);
      Extend(s.At(i - 1, j), s, FIND_DIRECTION::COLUMN);
      Extend(s.At(i + 1, j), s, FIND_DIRECTION::COLUMN);
      break;
    case FIND_DIRECTION::COLUMN:
      Extend(s.At(i - 1, j), s, FIND_DIRECTION::COLUMN);
      Extend(s.At(i + 1, j), s, FIND_DIRECTION::COLUMN);
      Extend(s.At(i, j - 1), s, FIND_DIRECTION::ROW);
      Extend(s.At(i, j + 1), s, FIND_DIRECTION::ROW);
      break;
    case FIND_DIRECTION::NONE:
      break;
  }
}

// Whether a search from the cell could list more than its own piece: a neighbour holds a
// different piece of the same colour that a search may take. Most cells of a shuffled board
// have none, and their search would list just the one piece.
bool CouldGrow(const Node& cell) {
  Item* piece = SearchablePiece(&cell);
  if (!piece || !cell.grid) return false;
  const std::vector<Node*>& nodes = cell.grid->nodes;
  const int w = cell.grid->width(), h = cell.grid->height();
  const int order = piece->node->i * w + piece->node->j;
  if (order < 0 || static_cast<size_t>(order) >= nodes.size()) return true;  // search it all
  const int i = cell.i, j = cell.j;
  const int next[4][2] = {{i, j - 1}, {i, j + 1}, {i - 1, j}, {i + 1, j}};
  for (const auto& [ni, nj] : next) {
    if (ni < 0 || nj < 0 || ni >= h || nj >= w) continue;
    const size_t k = static_cast<size_t>(nj) + static_cast<size_t>(ni) * static_cast<size_t>(w);
    Item* p = k < nodes.size() ? SearchablePiece(nodes[k]) : nullptr;
    if (p && p->color == piece->color && p->node->i * w + p->node->j != order) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<Item*>> Node::FindMatches(FIND_DIRECTION direction, int matches) {
  if (!item || !item->Matchable()) return std::nullopt;
  const size_t needed = matches > 0 ? static_cast<size_t>(matches) : 0;

  static thread_local MatchMap countedNodes;  // reused: searches never nest
  countedNodes.clear();
  Search search = StartSearch(*this, item->color, countedNodes);
  if (direction != FIND_DIRECTION::COLUMN) {
    Extend(this, search, FIND_DIRECTION::ROW);
    if (countedNodes.size() < needed) search.Clear();
  }
  // After a kept row pass this stops at once (the start piece is already counted), so a
  // group keeps the order of the row pass.
  if (direction != FIND_DIRECTION::ROW) {
    Extend(this, search, FIND_DIRECTION::COLUMN);
    if (countedNodes.size() < needed) search.Clear();
  }

  std::vector<Item*> group;
  group.reserve(countedNodes.size());
  for (auto& [order, piece] : countedNodes) group.push_back(piece);
  return group;
}

MatchMap& Node::FindMoreMatches(int color, MatchMap& countedNodes, FIND_DIRECTION direction) {
  Search search = StartSearch(*this, color, countedNodes);
  Extend(this, search, direction);
  return countedNodes;
}

namespace {

// The board as a group search sees it, read once for a board-wide list of groups: the search
// from every cell then walks plain arrays instead of asking each cell about its piece again.
// It lists exactly what Node::FindMatches lists, in the same order.
// One is kept per thread and read again for each list, so its buffers are allocated once.
class BoardSearch {
 public:
  void Read(const itemGrid& grid) {
    const std::vector<Node*>& nodes = grid.nodes;
    const int w = grid.width(), h = grid.height();
    agrees_ = true;
    ownCells_ = true;
    // Which cells neighbour which only changes with the cells themselves: the same cells in
    // the same places as last time keep the neighbours found then.
    bool sameCells = w == cellsWidth_ && h == cellsHeight_ && nodes == cellNodes_;
    for (size_t k = 0; sameCells && k < nodes.size(); ++k)
      if (nodes[k] && (nodes[k]->i != cellPlaces_[k].first || nodes[k]->j != cellPlaces_[k].second))
        sameCells = false;
    keptNeighbours_ = sameCells;
    if (!sameCells) ReadNeighbours(nodes, w, h);
    size_t orders = nodes.size();
    for (size_t k = 0; k < nodes.size(); ++k) {
      Cell& c = cells_[k];
      c.piece = nullptr;
      c.listed = nullptr;
      c.color = 0;
      c.order = -1;
      const Node* node = nodes[k];
      if (!node) continue;
      Item* held = node->item.get();
      if (held && MatchableKind(held->type)) {
        c.listed = held;
        // A matchable piece in a cell of another board: that board's search is not this one.
        if (node->grid != &grid && static_cast<int>(k) < w * h) ownCells_ = false;
      }
      // What SearchablePiece gives, from what was read just above.
      c.piece = c.listed && !held->destroying && held->node ? held : nullptr;
      if (c.piece) {
        c.color = c.piece->color;
        c.order = c.piece->node->i * w + c.piece->node->j;
        if (c.order >= 0) orders = std::max(orders, static_cast<size_t>(c.order) + 1);
        if (c.piece->node != node || c.order != static_cast<int>(k)) agrees_ = false;
      }
    }
    seen_.assign(orders, 0);
    stamp_ = 0;
  }
  // Every piece read is in the cell it names, at that cell's board order: a search from any
  // member of a group then lists the same pieces.
  bool agrees() const { return agrees_; }
  // No cell of the board's own range holds a matchable piece while belonging to another board.
  bool ownCells() const { return ownCells_; }
  // The matchable piece of cell k as read, whether a search may take it or not.
  Item* listed(size_t k) const { return k < cells_.size() ? cells_[k].listed : nullptr; }

  // The list of groups is asked for again and again of a board that has not changed (after
  // a turn, by the next tap): what was read is kept with the list made from it, and a read
  // that finds every cell as it was gives that list again. Everything a list depends on is
  // in what is read: the cells, their places and neighbours, and each cell's piece, its
  // colour, its board order and whether a search may take it.
  const std::vector<itemGrid::MatchGroup>* Remembered(const itemGrid* grid,
                                                      FIND_DIRECTION direction,
                                                      int matches) const {
    if (!remembered_ || !keptNeighbours_ || grid != rememberedGrid_ ||
        direction != rememberedDirection_ || matches != rememberedMatches_ ||
        cells_.size() != rememberedCells_.size())
      return nullptr;
    for (size_t k = 0; k < cells_.size(); ++k) {
      const Cell& a = cells_[k];
      const Cell& b = rememberedCells_[k];
      if (a.piece != b.piece || a.listed != b.listed || a.color != b.color || a.order != b.order)
        return nullptr;
    }
    return &rememberedGroups_;
  }
  void Remember(const itemGrid* grid, FIND_DIRECTION direction, int matches,
                const std::vector<itemGrid::MatchGroup>& groups) {
    remembered_ = true;
    rememberedGrid_ = grid;
    rememberedDirection_ = direction;
    rememberedMatches_ = matches;
    rememberedCells_ = cells_;
    rememberedGroups_ = groups;
  }
  void Forget() { remembered_ = false; }

  // The cells the last Group call listed, in listing order.
  const std::vector<int>& groupCells() const { return countedCells_; }

  // CouldGrow of cell k, from what was read.
  bool CouldGrow(size_t k) const {
    const Cell& c = cells_[k];
    if (!c.piece) return false;
    if (c.order < 0 || static_cast<size_t>(c.order) >= cells_.size()) return true;
    for (int n : c.next) {
      if (n < 0) continue;
      const Cell& o = cells_[static_cast<size_t>(n)];
      if (o.piece && o.color == c.color && o.order != c.order) return true;
    }
    return false;
  }

  // Node::FindMatches of cell k, whose piece is matchable, into `group`.
  void Group(size_t k, FIND_DIRECTION direction, size_t needed, std::vector<Item*>& group) {
    counted_.clear();
    countedCells_.clear();
    ++stamp_;
    color_ = nodeColor_;
    if (direction != FIND_DIRECTION::COLUMN) {
      Extend(static_cast<int>(k), FIND_DIRECTION::ROW);
      if (counted_.size() < needed) Clear();
    }
    if (direction != FIND_DIRECTION::ROW) {
      Extend(static_cast<int>(k), FIND_DIRECTION::COLUMN);
      if (counted_.size() < needed) Clear();
    }
    group.assign(counted_.begin(), counted_.end());
  }
  int nodeColor_ = 0;  // the colour of the start cell's piece, searchable or not

 private:
  enum { kLeft, kRight, kUp, kDown };
  struct Cell {
    Item* piece = nullptr;  // what a search may take here, nullptr for nothing
    // The cell's matchable piece, searchable or not (one being destroyed is listed, as an
    // empty listing).
    Item* listed = nullptr;
    int color = 0;
    int order = -1;  // the piece's board order
    int next[4] = {-1, -1, -1, -1};
  };

  void ReadNeighbours(const std::vector<Node*>& nodes, int w, int h) {
    cells_.assign(nodes.size(), Cell{});
    cellPlaces_.assign(nodes.size(), {0, 0});
    for (size_t k = 0; k < nodes.size(); ++k) {
      const Node* node = nodes[k];
      if (!node) continue;
      const int i = node->i, j = node->j;
      cellPlaces_[k] = {i, j};
      const int at[4][2] = {{i, j - 1}, {i, j + 1}, {i - 1, j}, {i + 1, j}};
      for (int d = 0; d < 4; ++d) {
        const int ni = at[d][0], nj = at[d][1];
        if (ni < 0 || nj < 0 || ni >= h || nj >= w) continue;
        const size_t nk =
            static_cast<size_t>(nj) + static_cast<size_t>(ni) * static_cast<size_t>(w);
        if (nk < nodes.size() && nodes[nk]) cells_[k].next[d] = static_cast<int>(nk);
      }
    }
    cellNodes_ = nodes;
    cellsWidth_ = w;
    cellsHeight_ = h;
  }

  void Clear() {
    counted_.clear();
    countedCells_.clear();
    ++stamp_;
  }
  void Extend(int k, FIND_DIRECTION direction) {
    if (k < 0) return;
    const Cell& c = cells_[static_cast<size_t>(k)];
    if (!c.piece || c.color != color_) return;
    if (c.order >= 0) {
      uint32_t& mark = seen_[static_cast<size_t>(c.order)];
      if (mark == stamp_) return;
      mark = stamp_;
      counted_.push_back(c.piece);
      countedCells_.push_back(k);
    }
    if (direction == FIND_DIRECTION::ROW) {
      Extend(c.next[kLeft], FIND_DIRECTION::ROW);
      Extend(c.next[kRight], FIND_DIRECTION::ROW);
      Extend(c.next[kUp], FIND_DIRECTION::COLUMN);
      Extend(c.next[kDown], FIND_DIRECTION::COLUMN);
    } else {
      Extend(c.next[kUp], FIND_DIRECTION::COLUMN);
      Extend(c.next[kDown], FIND_DIRECTION::COLUMN);
      Extend(c.next[kLeft], FIND_DIRECTION::ROW);
      Extend(c.next[kRight], FIND_DIRECTION::ROW);
    }
  }

  std::vector<Cell> cells_;
  // The cells (and their places) the neighbours in cells_ were found for.
  std::vector<Node*> cellNodes_;
  std::vector<std::pair<int, int>> cellPlaces_;
  int cellsWidth_ = -1, cellsHeight_ = -1;
  std::vector<uint32_t> seen_;  // by board order: stamp_ when counted in this search
  uint32_t stamp_ = 0;
  int color_ = 0;
  bool agrees_ = true;
  bool ownCells_ = true;
  bool keptNeighbours_ = false;  // the last read found the cells of the read before it
  bool remembered_ = false;
  const itemGrid* rememberedGrid_ = nullptr;
  FIND_DIRECTION rememberedDirection_ = FIND_DIRECTION::NONE;
  int rememberedMatches_ = 0;
  std::vector<Cell> rememberedCells_;
  std::vector<itemGrid::MatchGroup> rememberedGroups_;
  std::vector<Item*> counted_;
  std::vector<int> countedCells_;
};

}  // namespace

std::vector<std::vector<Item*>> itemGrid::GetMatches(FIND_DIRECTION direction, int matches) {
  // Every qualifying group is listed once per member, first from its first cell in board
  // order; the turn routine relies on both.
  std::vector<std::vector<Item*>> combines;
  const size_t needed = matches > 0 ? static_cast<size_t>(matches) : 0;
  thread_local BoardSearch boardSearch;
  BoardSearch* search = nullptr;
  const int h = height(), w = width();
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column) {
      const size_t k = static_cast<size_t>(column + row * w);
      Node* node = k < nodes.size() ? nodes[k] : nullptr;
      if (!node || !node->item || !node->item->Matchable()) continue;
      if (node->grid != this) {  // a cell of another board searches that board
        if (needed >= 2 && !CouldGrow(*node)) continue;
        auto group = node->FindMatches(direction, matches);
        if (group && group->size() >= needed) combines.push_back(std::move(*group));
        continue;
      }
      if (!search) {
        search = &boardSearch;
        search->Read(*this);
      }
      // A piece alone lists nothing when groups of two or more are asked for.
      if (needed >= 2 && !search->CouldGrow(k)) continue;
      std::vector<Item*> group;
      search->nodeColor_ = node->item->color;
      search->Group(k, direction, needed, group);
      if (group.size() >= needed) combines.push_back(std::move(group));
    }
  return combines;
}

std::vector<itemGrid::MatchGroup> itemGrid::GetMatchGroups(FIND_DIRECTION direction, int matches) {
  std::vector<MatchGroup> groups;
  const size_t needed = matches > 0 ? static_cast<size_t>(matches) : 0;
  const int h = height(), w = width();
  const size_t cells = static_cast<size_t>(std::max(0, w * h));
  thread_local BoardSearch boardSearch;
  boardSearch.Read(*this);
  if (!boardSearch.ownCells() || !boardSearch.agrees()) {
    boardSearch.Forget();
    for (auto& listing : GetMatches(direction, matches)) groups.push_back({std::move(listing), 1});
    return groups;
  }
  if (const std::vector<MatchGroup>* same = boardSearch.Remembered(this, direction, matches))
    return *same;
  // Which group each cell's listing belongs to: the cells of one group all list its pieces.
  thread_local std::vector<int> groupOfCell;
  groupOfCell.assign(cells, -1);
  for (size_t k = 0; k < cells; ++k) {
    Item* piece = boardSearch.listed(k);
    if (!piece) continue;
    if (const int g = groupOfCell[k]; g >= 0) {
      ++groups[static_cast<size_t>(g)].listings;
      continue;
    }
    if (needed >= 2 && !boardSearch.CouldGrow(k)) continue;
    std::vector<Item*> group;
    boardSearch.nodeColor_ = piece->color;
    boardSearch.Group(k, direction, needed, group);
    if (group.size() < needed) continue;
    // An empty listing (the cell's piece is out of the search) belongs to no group.
    for (int cell : boardSearch.groupCells())
      if (static_cast<size_t>(cell) != k)
        groupOfCell[static_cast<size_t>(cell)] = static_cast<int>(groups.size());
    groups.push_back({std::move(group), 1});
  }
  boardSearch.Remember(this, direction, matches, groups);
  return groups;
}

std::vector<int> itemGrid::GroupSizes(std::vector<int>* groupOf) const {
  // One pass over the board instead of a search from every cell: each piece joins the group
  // of its left and upper neighbours of its colour. Cells are told apart by their place; on a
  // board at rest that is the place of the piece the search keys on.
  const int h = height(), w = width();
  const size_t cells = static_cast<size_t>(std::max(0, w * h));
  // Each cell's colour, read once, and the cell its group is kept under (kNoPiece where no
  // search may take a piece).
  constexpr int kNoPiece = -1;
  struct Cell {
    int color = 0;
    int parent = kNoPiece;
  };
  // Kept per thread: asked for before every tap the bot makes.
  thread_local std::vector<Cell> board;
  thread_local std::vector<int> count;
  board.assign(cells, Cell{});
  count.assign(cells, 0);
  Cell* const at = board.data();
  auto root = [at](int k) {
    while (at[k].parent != k) {
      at[k].parent = at[at[k].parent].parent;  // halves the path as it goes
      k = at[k].parent;
    }
    return k;
  };
  auto join = [&](int a, int b) {
    const int ra = root(a), rb = root(b);
    if (ra != rb) at[std::max(ra, rb)].parent = std::min(ra, rb);
  };
  const size_t read = std::min(cells, nodes.size());
  const size_t width = static_cast<size_t>(w);
  for (size_t k = 0; k < read; ++k) {
    const Item* piece = SearchablePiece(nodes[k]);
    if (!piece) continue;
    const int here = static_cast<int>(k);
    at[k] = {piece->color, here};
    if (k % width > 0 && at[k - 1].parent != kNoPiece && at[k - 1].color == piece->color)
      join(here, here - 1);
    if (k >= width && at[k - width].parent != kNoPiece && at[k - width].color == piece->color)
      join(here, static_cast<int>(k - width));
  }
  for (size_t k = 0; k < cells; ++k)
    if (at[k].parent != kNoPiece) ++count[static_cast<size_t>(root(static_cast<int>(k)))];
  std::vector<int> result(cells, 0);
  for (size_t k = 0; k < cells; ++k)
    if (at[k].parent != kNoPiece) result[k] = count[static_cast<size_t>(root(static_cast<int>(k)))];
  if (groupOf) {
    groupOf->assign(cells, -1);
    for (size_t k = 0; k < cells; ++k)
      if (at[k].parent != kNoPiece) (*groupOf)[k] = root(static_cast<int>(k));
  }
  return result;
}
