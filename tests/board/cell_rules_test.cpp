// Cell capabilities, piece creation and tile borders.
#include <gtest/gtest.h>

#include <set>

#include "board_fixture.h"

namespace {

using fixture::Board;
using fixture::Filled;

// Each test describes a board in a spec, builds a Board from it and checks the cells, pieces or
// border objects that come out. The spec's lists are flat and run row by row, and Filled takes
// columns before rows, while At takes the row first. Edits to a spec therefore come before the
// Board that is built from it. The border tests read a tile's child objects through Borders and
// compare their names with the shape of the neighbouring cells.
TEST(BoardCells, CanGenerateNewItemLooksUpTheColumn) {
  // column 0: light cells; column 1: a none cell in row 1; column 2: pass-through in row 1;
  // column 3: chocolate in row 0; column 4: rock candy; column 5: a locked piece.
  auto spec = Filled(6, 3);
  // The index is row * 6 + column, so 7 is row 1, column 1, and the next line's 8 is row 1, column
  // 2.
  spec.tiles[1 * 6 + 1] = "N";
  spec.tiles[1 * 6 + 2] = "P";
  // One entry for each of the 6 x 3 cells. Indexes 3 to 5 below fall in row 0, so each blocker
  // sits at the top of its column.
  spec.items.assign(18, "");
  spec.items[3] = "toymine_2";
  spec.items[4] = "red_lego_box";
  spec.items[5] = "bluebox";
  spec.locks.assign(18, "");
  spec.locks[5] = "Lock";
  Board b(spec);
  EXPECT_TRUE(b.At(0, 0)->CanGenerateNewItem());
  EXPECT_TRUE(b.At(2, 0)->CanGenerateNewItem());
  EXPECT_FALSE(b.At(1, 1)->CanGenerateNewItem()) << "cannot store a piece";
  EXPECT_FALSE(b.At(2, 1)->CanGenerateNewItem()) << "below a none cell";
  // The lookup passes through row 1 and reaches the open cell in row 0, whereas the none cell in
  // column 1 ends it.
  EXPECT_TRUE(b.At(2, 2)->CanGenerateNewItem()) << "below a pass-through cell";
  EXPECT_FALSE(b.At(1, 3)->CanGenerateNewItem()) << "below chocolate";
  EXPECT_FALSE(b.At(2, 4)->CanGenerateNewItem()) << "below rock candy";
  EXPECT_FALSE(b.At(1, 5)->CanGenerateNewItem()) << "below a locked piece";
  // The chocolate is in this very cell, yet the answer is true: only what lies above a cell can
  // block it, and row 0 has nothing above.
  EXPECT_TRUE(b.At(0, 3)->CanGenerateNewItem()) << "row 0 itself";
}

TEST(BoardCells, MovableKinds) {
  auto spec = Filled(3, 1);
  spec.items = {"toymine_1", "collectible_4", "yellowbox"};
  Board b(spec);
  EXPECT_FALSE(b.At(0, 0)->item->Movable());
  EXPECT_TRUE(b.At(0, 1)->item->Movable());
  EXPECT_TRUE(b.At(0, 2)->item->Movable());
}

TEST(BoardCells, RandomMarkersDrawFromThePlainPieceWeights) {
  auto spec = Filled(8, 8);
  spec.items.assign(64, "");
  for (int k = 0; k < 64; ++k) spec.items[static_cast<size_t>(k)] =
      k % 3 == 0 ? "generic_CollectableToy" : k % 3 == 1 ? "generic_lego_box" : "random_item";
  // The weights go by colour number, so the four zeros rule out kinds 1 to 4 and leave 5 and 6
  // equally likely.
  spec.properties["items"] = "0,0,0,0,1,1";   // red and yellow only
  // These weights favour the first two kinds, which the other list rules out, so a marker drawing
  // from them would fail the checks below.
  spec.properties["rocket"] = "1,1,0,0,0,0";  // gingerbread setting must not matter
  spec.properties["rocket_weight"] = "5,5,0,0,0,0";
  Board b(spec, 42);
  std::set<ITEM_TYPE> seen;
  for (int k = 0; k < 64; ++k) {
    ITEM_TYPE t = b.TypeAt(k / 8, k % 8);
    seen.insert(t);
    if (k % 3 == 0)
      EXPECT_TRUE(t == ITEM_TYPE::ROCKET_5 || t == ITEM_TYPE::ROCKET_6) << static_cast<int>(t);
    else if (k % 3 == 1)
      EXPECT_TRUE(t == ITEM_TYPE::ROCK_CANDY_5 || t == ITEM_TYPE::ROCK_CANDY_6);
    else
      EXPECT_TRUE(t == ITEM_TYPE::REDBOX || t == ITEM_TYPE::YELLOWBOX);
  }
  // Three marker kinds times two colours. The markers fill 22, 21 and 21 cells, which leaves ample
  // draws for both colours of each.
  EXPECT_EQ(seen.size(), 6u) << "both colours of each kind appear";
  // The level file's own entry is what the cell remembers.
  EXPECT_EQ(b.At(0, 2)->item->OriginCookieType(), ITEM_TYPE::ITEM_RAMDOM);
}

TEST(BoardCells, GenerateItemOfNoneOrMarkerlessKindLeavesTheCell) {
  auto spec = Filled(2, 1);
  spec.items = {"orangebox", ""};
  Board b(spec);
  // Comparing the object itself, not its type, would also reveal a piece replaced by another of
  // the same kind.
  Item* before = b.At(0, 0)->item.get();
  b.At(0, 0)->GenerateItem(ITEM_TYPE::NONE);
  b.At(0, 0)->GenerateItem(static_cast<ITEM_TYPE>(74));
  EXPECT_EQ(b.At(0, 0)->item.get(), before);
  // This cell started empty, so the piece found afterwards can only come from this call.
  b.At(0, 1)->GenerateItem(ITEM_TYPE::PURPLEBOX_Cross);
  ASSERT_TRUE(b.At(0, 1)->item);
  EXPECT_EQ(b.At(0, 1)->item->color, 4);
  EXPECT_EQ(b.At(0, 1)->item->gameObject()->name, "Item");
}

// Collects the names of all the tile's children, so a child that is not a border would break the
// exact comparisons. A set ignores order and hides two pieces of the same name.
std::set<std::string> Borders(const Board& b, int i, int j) {
  std::set<std::string> names;
  for (auto& ch : b.At(i, j)->tile->gameObject()->children()) names.insert(ch->name);
  return names;
}

TEST(BoardBorders, NamesFollowTheNeighbours) {
  {
    Board lone(Filled(1, 1));
    EXPECT_EQ(Borders(lone, 0, 0),
              (std::set<std::string>{"top_left_corner_right_corner", "bottom_left_corner_right_corner",
                                     "left_top_corner_bottom_corner", "right_top_corner_bottom_corner"}));
  }
  {
    Board row(Filled(3, 1));
    // The middle cell has neighbours left and right, so only its top and bottom are edged, and
    // both edges run straight on at either end.
    EXPECT_EQ(Borders(row, 0, 1), (std::set<std::string>{"top_top_top", "bottom_bottom_bottom"}));
    EXPECT_EQ(Borders(row, 0, 0), (std::set<std::string>{"top_left_corner_top", "bottom_left_corner_bottom",
                                                         "left_top_corner_bottom_corner"}));
  }
  {
    // An L: the inner corner gets a bevel.
    //  L N
    //  L L
    auto spec = Filled(2, 2);
    spec.tiles[1] = "N";
    Board l(spec);
    // The top is open because the none cell is above. Its left end is a bevel since the cell at
    // upper left is filled, and its right end a corner since nothing lies there. The left side has
    // a neighbour and gets no piece.
    EXPECT_EQ(Borders(l, 1, 1), (std::set<std::string>{"top_left_bevel_right_corner",
                                                       "bottom_bottom_right_corner",
                                                       "right_top_corner_bottom_corner"}));
  }
  {
    // Left neighbour outside the grid, top neighbour a pass-through cell.
    auto spec = Filled(2, 2);
    spec.tiles[0] = "P";
    Board p(spec);
    // The pass-through cell above counts as open, so the top is edged. The filled cell at upper
    // right turns that end into a bevel, and the grid's edge makes the left end a corner.
    auto names = Borders(p, 1, 0);
    ASSERT_TRUE(names.count("top_left_corner_right_bevel")) << *names.begin();
  }
}

TEST(BoardBorders, PiecesSitJustOutsideTheirSide) {
  Board lone(Filled(1, 1));
  Tile* tile = lone.At(0, 0)->tile.get();
  engine::Vector3 c = tile->gameObject()->position();
  auto* top = tile->gameObject()->FindChild("top_left_corner_right_corner");
  auto* left = tile->gameObject()->FindChild("left_top_corner_bottom_corner");
  ASSERT_TRUE(top && left);
  EXPECT_TRUE(engine::NearlyEqual(top->position(), c + engine::Vector3{0, 0.55f, 0}));
  EXPECT_TRUE(engine::NearlyEqual(left->position(), c + engine::Vector3{-0.55f, 0, 0}));
}

}  // namespace
