// Building a board from a level: geometry, object names, layers, masks, locks and boxes.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "engine/render.h"

namespace {

using fixture::Board;
using fixture::Filled;

// Cells are 0.96 apart and the grid is centred on x 0, y -1, with row 0 at the top. For 4x2 the
// first x is -1.5 * 0.96 = -1.44 and the first y is -1 + 0.5 * 0.96 = -0.52. The 1x1 case gives
// the centre itself.
TEST(BoardGeometry, FirstAndLastCellPositions) {
  struct Case {
    int w, h;
    engine::Vector3 first, last;
  } cases[] = {
      {1, 1, {0, -1, 0}, {0, -1, 0}},
      {9, 9, {-3.84f, 2.84f, 0}, {3.84f, -4.84f, 0}},
      {4, 2, {-1.44f, -0.52f, 0}, {1.44f, -1.48f, 0}},
  };
  for (const Case& c : cases) {
    Board b(Filled(c.w, c.h));
    EXPECT_TRUE(engine::NearlyEqual(b.grid->NodeLocalPosition(0, 0), c.first)) << c.w << "x" << c.h;
    EXPECT_TRUE(engine::NearlyEqual(b.grid->NodeLocalPosition(c.h - 1, c.w - 1), c.last))
        << c.w << "x" << c.h;
    // A piece sits at its cell position relative to the board object.
    Node* last = b.At(c.h - 1, c.w - 1);
    EXPECT_TRUE(engine::NearlyEqual(last->tile->gameObject()->localPosition, c.last));
  }
}

// Row and column each need their own bounds: in a grid 3 wide, (0, 3) would give index 0 * 3 + 3 =
// 3, which is the real cell (1, 0), so a check on the index alone would return the wrong node.
TEST(BoardGeometry, GetNodeOutsideTheGridIsNone) {
  Board b(Filled(3, 2));
  EXPECT_EQ(b.grid->GetNode(-1, 0), nullptr);
  EXPECT_EQ(b.grid->GetNode(0, -1), nullptr);
  EXPECT_EQ(b.grid->GetNode(2, 0), nullptr);
  EXPECT_EQ(b.grid->GetNode(0, 3), nullptr);
  ASSERT_NE(b.grid->GetNode(1, 2), nullptr);
  // Order runs along the rows: 1 * 3 + 2 = 5, the last of the six nodes.
  EXPECT_EQ(b.grid->GetNode(1, 2)->OrderOnBoard(), 5);
  EXPECT_EQ(b.grid->nodes.size(), 6u);
}

TEST(BoardConstruction, ObjectsAreNamedAndLayeredPerCell) {
  auto spec = Filled(9, 2);
  spec.items.assign(18, "redbox");
  spec.waffles.assign(18, "");
  // In a grid 9 wide, index 11 is row 1, column 2 (1 * 9 + 2). The layer is sized to 18 first so
  // that this index exists.
  spec.waffles[11] = "waffle_2";
  spec.locks.assign(18, "");
  spec.locks[11] = "Lock";
  Board b(spec);
  Node* n = b.At(1, 2);
  EXPECT_EQ(n->gameObject()->name, "Node 11");
  EXPECT_EQ(n->gameObject()->parent(), b.grid->gameObject());
  for (const char* child : {"Tile", "Waffle", "Item", "Mask", "Lock"})
    EXPECT_EQ(b.CountChildren(1, 2, child), 1) << child;
  EXPECT_EQ(n->waffle->type, WAFFLE_TYPE::WAFFLE_2);
  EXPECT_EQ(n->cage->type, LOCK_TYPE::LOCK_1);
  EXPECT_EQ(n->item->type, ITEM_TYPE::REDBOX);
  EXPECT_EQ(n->item->color, 5);
  EXPECT_EQ(n->item->node, n);
  EXPECT_EQ(n->item->board, b.grid);
  EXPECT_FALSE(n->item->Movable());  // locked
  EXPECT_EQ(b.CountChildren(0, 0, "Waffle"), 0);
  EXPECT_EQ(b.CountChildren(0, 0, "Lock"), 0);
}

// A play no one watches builds the same board, drawing the same random numbers, without the
// masks, outline pieces and pictures that only the eye needs; pieces are hit as before.
TEST(BoardConstruction, AnUnwatchedBoardIsTheSameWithoutMasksOutlineOrPictures) {
  auto spec = Filled(4, 3);
  // Random pieces make the build draw from the generator, which gives the comparison of the next
  // number its meaning.
  spec.items.assign(12, "random_item");
  spec.tiles[5] = "N";  // a hole: its neighbours get outline pieces
  // What a board is made of, cell by cell (one engine exists at a time).
  struct Cell {
    ITEM_TYPE type;
    TILE_TYPE floor;
    int tiles, items, masks, outline;
    bool floorPicture, piecePicture;
    engine::Vector3 collider;
  };
  // Plain values are copied out because the Board, with its engine and nodes, is gone when build
  // returns.
  struct Built {
    std::vector<Cell> cells;
    uint32_t nextRandom;
  };
  auto build = [&](bool watch) {
    // The flag goes through the hook because the constructor also steps the engine: once it
    // returns, the board is already built. Both builds use seed 7.
    Board b(spec, 7, [watch] { engine::E().watched = watch; });
    Built out;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        Node* n = b.At(i, j);
        const engine::Object* tile = n->tile->gameObject();
        const engine::Object* piece = n->item ? n->item->gameObject() : nullptr;
        const auto* collider = piece ? piece->GetComponent<engine::BoxCollider2D>() : nullptr;
        // Outline pieces are counted as children of the tile object. A missing collider is
        // recorded as a zero size, so cells without a piece still compare equal.
        out.cells.push_back({b.TypeAt(i, j), n->tile->type, b.CountChildren(i, j, "Tile"),
                             b.CountChildren(i, j, "Item"), b.CountChildren(i, j, "Mask"),
                             static_cast<int>(tile->children().size()),
                             tile->GetComponent<engine::SpriteRenderer>() != nullptr,
                             piece && piece->GetComponent<engine::SpriteRenderer>(),
                             collider ? collider->size : engine::Vector3{}});
      }
    // Taken after the build: an extra or missing draw in one of the two builds would show up here
    // as a different number.
    out.nextRandom = b.eng.random.NextU32();
    return out;
  };
  const Built watched = build(true), unwatched = build(false);
  int outline = 0;
  for (size_t k = 0; k < watched.cells.size(); ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const Cell &seen = watched.cells[k], &unseen = unwatched.cells[k];
    EXPECT_EQ(unseen.type, seen.type);
    EXPECT_EQ(unseen.floor, seen.floor);
    EXPECT_EQ(unseen.tiles, seen.tiles);
    EXPECT_EQ(unseen.items, seen.items);
    EXPECT_EQ(seen.masks, seen.floor == TILE_TYPE::NONE ? 0 : 1);
    EXPECT_EQ(unseen.masks, 0);
    outline += seen.outline;
    EXPECT_EQ(unseen.outline, 0);
    EXPECT_TRUE(seen.floorPicture);
    EXPECT_FALSE(unseen.floorPicture);
    EXPECT_EQ(seen.piecePicture, seen.items == 1);
    EXPECT_FALSE(unseen.piecePicture);
    EXPECT_TRUE(engine::NearlyEqual(unseen.collider, seen.collider));
  }
  // Keeps the zero checks on the unwatched board from passing merely because the level has no
  // outline to leave out.
  EXPECT_GT(outline, 0);
  EXPECT_EQ(unwatched.nextRandom, watched.nextRandom);
}

TEST(BoardConstruction, PassThroughAndNoneCellsHoldNothing) {
  auto spec = Filled(3, 3);
  spec.tiles[1] = "P";
  spec.tiles[4] = "N";
  // The level asks for a piece in every cell, so cells 1 and 4 stay empty because of their floor
  // and not because of a gap in the items layer.
  spec.items.assign(9, "bluebox");
  Board b(spec);
  for (int order : {1, 4}) {
    Node* n = b.grid->nodes[static_cast<size_t>(order)];
    EXPECT_EQ(n->item.get(), nullptr);
    EXPECT_EQ(b.CountChildren(n->i, n->j, "Mask"), 0);
    ASSERT_TRUE(n->tile);
    EXPECT_EQ(n->tile->gameObject()->GetComponent<engine::SpriteRenderer>()->picture,
              "art/" + Configuration::NoneTilePrefab() + ".svg");
    EXPECT_TRUE(n->tile->gameObject()->children().empty()) << "no border of its own";
  }
  EXPECT_EQ(b.grid->nodes[1]->tile->type, TILE_TYPE::PASS_THROUGH);
  EXPECT_EQ(b.grid->nodes[4]->tile->type, TILE_TYPE::NONE);
  EXPECT_EQ(b.TypeAt(2, 1), ITEM_TYPE::BlueBox);
}

TEST(BoardConstruction, SortingOrderDrawsHigherRowsOverLowerOnes) {
  auto spec = Filled(1, 9);
  spec.items.assign(9, "greenbox");
  Board b(spec);
  auto order = [&](int i) {
    return b.At(i, 0)->item->gameObject()->GetComponent<engine::SpriteRenderer>()->sortingOrder;
  };
  // The order is the row count minus the row: 9 - 0 = 9 at the top and 9 - 8 = 1 at the bottom.
  EXPECT_EQ(order(0), 9);
  EXPECT_EQ(order(8), 1);
}

TEST(BoardConstruction, CollectionBoxes) {
  // The first number of a goal is its kind, 5 for collectibles, and the second its amount. The
  // last case has valid markers but its 5 stands in the amount, so no box may appear.
  struct Case {
    const char* name;
    std::string goal, columns, nodes;
    std::vector<std::pair<int, int>> boxes;
  } cases[] = {
      // bottom row is row 2; column 1's bottom cell is a none cell
      {"column markers", "5,3", "0,1,2", "", {{2, 0}, {2, 2}}},
      {"node marker on a none cell still boxes", "5,3", "", "7", {{2, 1}}},
      {"outside markers create nothing", "5,3", "-1,3,9", "-1,9,100", {}},
      {"no collectible goal, no boxes", "2,5,1", "0,2", "0", {}},
  };
  for (const Case& c : cases) {
    auto spec = Filled(3, 3);
    spec.tiles[7] = "N";
    spec.properties["target_1"] = c.goal;
    spec.properties["collectible_signs"] = c.columns;
    spec.properties["collectible_node"] = c.nodes;
    Board b(spec);
    std::vector<std::pair<int, int>> found;
    // Scanning row by row matters: the vectors are compared in order, and the expected lists are
    // written in this order.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (b.CountChildren(i, j, "Box")) {
          found.emplace_back(i, j);
          auto* box = b.At(i, j)->gameObject()->FindChild("Box");
          // The box's local position holds the whole cell position plus the drop: for (2, 0) y is
          // -1.96 - 0.76 = -2.72.
          EXPECT_TRUE(engine::NearlyEqual(box->localPosition,
                                          b.grid->NodeLocalPosition(i, j) + engine::Vector3{0, -0.76f, 0}));
        }
    EXPECT_EQ(found, c.boxes) << c.name;
  }
}

TEST(BoardConstruction, StartCopiesMovesAndGoals) {
  auto spec = Filled(2, 2);
  spec.properties["moves"] = "17";
  spec.properties["target_2"] = "4,12";
  Board b(spec);
  EXPECT_EQ(b.grid->moveLeft, 17);
  // This spec leaves target_1 alone, so 10 is the amount in the fixture's default "2,10,1".
  EXPECT_EQ(b.grid->target1Left, 10);
  EXPECT_EQ(b.grid->target2Left, 12);
  // Built, and the goals popup routine has taken over.
  EXPECT_EQ(b.grid->state, GAME_STATE::OPENING_POPUP);
}

}  // namespace
