// The collectible path search over a level's cell layers: no board objects, no rendering.
#include "foundation/collectible_paths.h"

#include <algorithm>

namespace {

class Paths {
 public:
  explicit Paths(const StageData& level) : level_(level), w_(level.column), h_(level.row) {}

  std::vector<BoardCell> DeadEnds() {
    const size_t n = static_cast<size_t>(w_ * h_);
    if (w_ <= 0 || h_ <= 0 || level_.tileLayerData.size() != n) return {};
    std::vector<char> exit(n, 0), reached(n, 0);
    for (int col : level_.collectibleCollectColumnMarkers)
      if (Holds(h_ - 1, col)) exit[Order(h_ - 1, col)] = 1;
    for (int order : level_.collectibleCollectNodeMarkers)
      if (order >= 0 && order < w_ * h_ && Holds(order / w_, order % w_)) exit[order] = 1;

    std::vector<BoardCell> todo;
    for (int i = 0; i < h_; ++i)
      for (int j = 0; j < w_; ++j)
        if (Holds(i, j) && ItemKind::IsCollectible(ItemAt(i, j))) todo.push_back({i, j});
    if (DropsCollectibles())
      for (int j = 0; j < w_; ++j) {
        const auto& makers = level_.collectibleGenerateMarkers;
        const bool maker =
            makers.empty() || std::find(makers.begin(), makers.end(), j) != makers.end();
        if (maker && Holds(0, j)) todo.push_back({0, j});
      }

    std::vector<BoardCell> deadEnds;
    while (!todo.empty()) {
      const BoardCell c = todo.back();
      todo.pop_back();
      if (reached[Order(c.row, c.col)]) continue;
      reached[Order(c.row, c.col)] = 1;
      const std::vector<BoardCell> next = NextRests(c);
      // Every move goes at least one row down, so every path ends in a cell it cannot leave;
      // an exit is out of reach from somewhere exactly when such an end is not an exit.
      if (next.empty() && !exit[Order(c.row, c.col)]) deadEnds.push_back(c);
      todo.insert(todo.end(), next.begin(), next.end());
    }
    std::sort(deadEnds.begin(), deadEnds.end(), [&](const BoardCell& a, const BoardCell& b) {
      return Order(a.row, a.col) < Order(b.row, b.col);
    });
    return deadEnds;
  }

 private:
  size_t Order(int i, int j) const { return static_cast<size_t>(i * w_ + j); }
  bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < h_ && j < w_; }
  TILE_TYPE Tile(int i, int j) const {
    return Inside(i, j) ? level_.tileLayerData[Order(i, j)] : TILE_TYPE::NONE;
  }
  bool Holds(int i, int j) const {
    const TILE_TYPE t = Tile(i, j);
    return t == TILE_TYPE::LIGHT_TILE || t == TILE_TYPE::DARD_TILE;
  }
  bool Passable(int i, int j) const { return Inside(i, j) && Tile(i, j) != TILE_TYPE::NONE; }
  template <class T>
  static T At(const std::vector<T>& layer, size_t k) {
    return k < layer.size() ? layer[k] : T{};
  }
  ITEM_TYPE ItemAt(int i, int j) const { return At(level_.itemLayerData, Order(i, j)); }

  // A piece that does not fall while it stands: a kind the kinds table holds still
  // (chocolate, rock candy), anything locked.
  bool StandsStill(int i, int j) const {
    if (!Holds(i, j)) return false;
    return !ItemKind::MovableAsLaidOut(ItemAt(i, j)) ||
           At(level_.lockLayerData, Order(i, j)) == LOCK_TYPE::LOCK_1;
  }

  // Whether pieces always reach the cell straight from above (falling, or new ones from the
  // top). Only a cell that can go without them takes a piece sliding in diagonally.
  bool FedFromAbove(int i, int j) const {
    for (int r = i - 1;; --r) {
      if (r < 0) return true;  // the top row: new pieces are made there
      if (!Passable(r, j)) return false;
      if (Holds(r, j)) return !StandsStill(r, j);
    }
  }

  // The cells a collectible in cell c can move down to and stop in: a straight fall or a
  // diagonal slide, through pass-through cells, into the next cell that holds pieces.
  std::vector<BoardCell> NextRests(BoardCell c) const {
    std::vector<BoardCell> rests, through{c};
    std::vector<char> seen(static_cast<size_t>(w_ * h_), 0);
    while (!through.empty()) {
      const BoardCell p = through.back();
      through.pop_back();
      for (int dj : {0, -1, 1}) {
        const int i = p.row + 1, j = p.col + dj;
        if (!Passable(i, j) || seen[Order(i, j)]) continue;
        if (dj != 0 && FedFromAbove(i, j)) continue;
        seen[Order(i, j)] = 1;
        (Holds(i, j) ? rests : through).push_back({i, j});
      }
    }
    return rests;
  }

  bool DropsCollectibles() const {
    const TARGET_TYPE goals[] = {level_.target1Type, level_.target2Type, level_.target3Type,
                                 level_.target4Type};
    return level_.collectibleMaxOnBoard > 0 &&
           std::find(std::begin(goals), std::end(goals), TARGET_TYPE::COLLECTIBLE) !=
               std::end(goals);
  }

  const StageData& level_;
  const int w_, h_;
};

}  // namespace

std::vector<BoardCell> CollectibleDeadEnds(const StageData& level) {
  return Paths(level).DeadEnds();
}
