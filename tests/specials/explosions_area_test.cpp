// Explosions of tapped specials: which cells each area takes, edges of the board, chains from
// special to special, what an area spares, and a rainbow caught in an area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

// Two colours in a checkerboard, so no piece belongs to a group and only explosions destroy.
std::vector<std::string> Checkerboard(int w, int h) {
  std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), 'G'));
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      if ((i + j) % 2) rows[static_cast<size_t>(i)][static_cast<size_t>(j)] = 'O';
  return rows;
}

std::vector<std::string> With(std::vector<std::string> rows,
                              const std::vector<std::tuple<int, int, char>>& cells) {
  for (auto [i, j, c] : cells) rows[static_cast<size_t>(i)][static_cast<size_t>(j)] = c;
  return rows;
}

// Every cell's first piece, to tell afterwards which of them went.
struct Pieces {
  explicit Pieces(const turnfix::Turn& t) : w(t.grid->width()), h(t.grid->height()) {
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        refs.emplace_back(t.ItemAt(i, j));
        had.push_back(t.ItemAt(i, j) != nullptr);
      }
  }
  // '#' for a cell whose piece went, '.' for one that stayed, '-' for one that had none.
  std::vector<std::string> Gone() const {
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j)
        if (const size_t k = static_cast<size_t>(i * w + j); !had[k])
          rows[static_cast<size_t>(i)][static_cast<size_t>(j)] = '-';
        else if (!refs[k])
          rows[static_cast<size_t>(i)][static_cast<size_t>(j)] = '#';
    return rows;
  }
  int w, h;
  std::vector<engine::Ref<Item>> refs;
  std::vector<bool> had;
};

struct AreaCase {
  const char* name;
  std::vector<std::string> rows;
  int i, j;                           // the tapped special
  std::vector<std::string> gone;      // '#': the piece there is destroyed
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const AreaCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> XMask9() {
  std::vector<std::string> m(9, std::string(9, '.'));
  for (int r = 0; r < 9; ++r) {
    m[static_cast<size_t>(r)][static_cast<size_t>(r)] = '#';
    m[static_cast<size_t>(r)][static_cast<size_t>(8 - r)] = '#';
  }
  return m;
}

const AreaCase kAreas[] = {
    {"ColumnBreakerTakesItsColumn", With(Checkerboard(5, 5), {{2, 2, 'c'}}), 2, 2,
     {"..#..", "..#..", "..#..", "..#..", "..#.."}},
    {"RowBreakerTakesItsRow", With(Checkerboard(5, 5), {{2, 2, 'r'}}), 2, 2,
     {".....", ".....", "#####", ".....", "....."}},
    {"BombTakesItsSquare", With(Checkerboard(5, 5), {{2, 2, 'b'}}), 2, 2,
     {".....", ".###.", ".###.", ".###.", "....."}},
    {"BombInACornerTakesTheFourCellsThatExist", With(Checkerboard(5, 5), {{0, 0, 'b'}}), 0, 0,
     {"##...", "##...", ".....", ".....", "....."}},
    {"BombNextToAMissingCellTakesTheRest", With(Checkerboard(3, 3), {{0, 1, '#'}, {1, 1, 'b'}}),
     1, 1, {"#-#", "###", "###"}},
    {"XBreakerInTheMiddleOfNineByNineTakesSeventeen", With(Checkerboard(9, 9), {{4, 4, 'x'}}), 4,
     4, XMask9()},
    {"XBreakerInACornerTakesOneDiagonal", With(Checkerboard(5, 5), {{0, 0, 'x'}}), 0, 0,
     {"#....", ".#...", "..#..", "...#.", "....#"}},
    {"ColumnBreakerAtTheEdgeTakesOnlyItsColumn", With(Checkerboard(4, 3), {{0, 3, 'c'}}), 0, 3,
     {"...#", "...#", "...#"}},
    // The bomb in the column goes off in turn.
    {"ColumnSetsOffABomb", With(Checkerboard(5, 5), {{0, 0, 'c'}, {2, 0, 'b'}}), 0, 0,
     {"#....", "##...", "##...", "##...", "#...."}},
    // Row, then the column breaker in it, then the X breaker in that column.
    {"RowSetsOffAColumnThatSetsOffAnX",
     With(Checkerboard(5, 5), {{0, 0, 'r'}, {0, 4, 'c'}, {4, 4, 'x'}}), 0, 0,
     {"#####", ".#..#", "..#.#", "...##", "....#"}},
    // The collectible stays where the column passed.
    {"ColumnSparesACollectible", With(Checkerboard(3, 3), {{0, 1, 'c'}, {2, 1, 'T'}}), 0, 1,
     {".#.", ".#.", "..."}},
};

class ExplosionArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ExplosionArea, DestroysExactlyItsCellsWithoutUsingAMove) {
  const AreaCase& c = GetParam();
  turnfix::Turn t(turnfix::Level(c.rows));
  Pieces before(t);
  ASSERT_TRUE(t.TapAndSettle(c.i, c.j));
  EXPECT_EQ(before.Gone(), c.gone);
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
}

INSTANTIATE_TEST_SUITE_P(Explosion, ExplosionArea, ::testing::ValuesIn(kAreas),
                         [](const auto& info) { return std::string(info.param.name); });

// Two turn routines start for a tapped line breaker; the line is still cleared once: a
// second clear would take the refilled pieces too and score them.
struct LineCase {
  const char* name;
  char code;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class ExplosionLineOnce : public ::testing::TestWithParam<LineCase> {};

TEST_P(ExplosionLineOnce, ClearsItsLineOnceAndScoresEachPieceOnce) {
  turnfix::Turn t(turnfix::Level(With(Checkerboard(5, 5), {{2, 2, GetParam().code}})));
  ASSERT_TRUE(t.TapAndSettle(2, 2));
  EXPECT_EQ(t.grid->score, 5 * t.config().scoreItem);
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_EQ(t.Requests("ColRowBreakerExplodeAudio"), 1);
  EXPECT_TRUE(t.Idle());
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_NE(t.ItemAt(i, j), nullptr) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(Explosion, ExplosionLineOnce,
                         ::testing::Values(LineCase{"Column", 'c'}, LineCase{"Row", 'r'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExplosionLock, ALockedPieceInTheColumnStaysAndTheOthersGo) {
  turnfix::Turn t(turnfix::Level(With(Checkerboard(3, 3), {{0, 1, 'c'}}), {{1, 1}}));
  Pieces before(t);
  ASSERT_TRUE(t.TapAndSettle(0, 1));
  EXPECT_EQ(before.Gone(), (std::vector<std::string>{".#.", "...", ".#."}));
}

TEST(ExplosionSound, EachKindPlaysItsOwnSound) {
  turnfix::Turn t(turnfix::Level(With(Checkerboard(5, 5), {{0, 0, 'c'}, {2, 0, 'b'}})));
  ASSERT_TRUE(t.TapAndSettle(0, 0));
  EXPECT_EQ(t.Requests("ColRowBreakerExplodeAudio"), 1);
  EXPECT_EQ(t.Requests("BombExplodeAudio"), 1);
  EXPECT_GE(t.Requests("CookieCrushAudio"), 1);
}

// A rainbow in the row takes every piece of the level's one colour with it, one after the
// other, while the board refuses taps; then the board is given back.
TEST(ExplosionRainbowCaught, StartsASameColourSweepAndGivesTheBoardBack) {
  fixture::LevelSpec level =
      turnfix::Level({"r*GOG", "OGRGO", "GRGOR", "OGOGO"});
  level.properties["items"] = "0,0,0,0,1,0";  // red only: the sweep's colour is known
  turnfix::Turn t(level);
  std::vector<engine::Ref<Item>> reds;
  for (Item* piece : t.grid->GetListItems())
    if (piece && piece->type == ITEM_TYPE::REDBOX) reds.emplace_back(piece);
  ASSERT_EQ(reds.size(), 3u);
  engine::Ref<Item> rainbow = t.ItemAt(0, 1);
  t.RunFor(2.0);  // the goals popup closes and gives the board back by itself
  ASSERT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);

  t.Tap(0, 0);
  t.eng.Step();
  t.eng.Step();
  t.RunFor(0.05);
  EXPECT_EQ(t.grid->state, GAME_STATE::DESTROYING_ITEMS);
  EXPECT_FALSE(rainbow && !rainbow->destroying);
  // The reds go one every 0.1 s, after a 0.1 s start.
  t.RunFor(0.1);
  int going = 0;
  for (auto& red : reds) going += !red || red->destroying;
  EXPECT_EQ(going, 1);
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  for (auto& red : reds) EXPECT_FALSE(red);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_TRUE(t.grid->sameColorList.empty());
  EXPECT_EQ(t.grid->moveLeft, 20);
}

// Two rainbows in one row: two sweeps over the same pieces, each piece taken once, and the
// board given back when both are over.
TEST(ExplosionRainbowCaught, TwoRainbowsStartTwoSweepsThatTakeEachPieceOnce) {
  fixture::LevelSpec level = turnfix::Level({"r**OG", "OGRGO", "GRGOR", "OGOGO"});
  level.properties["items"] = "0,0,0,0,1,0";
  turnfix::Turn t(level);
  std::vector<engine::Ref<Item>> reds;
  for (Item* piece : t.grid->GetListItems())
    if (piece && piece->type == ITEM_TYPE::REDBOX) reds.emplace_back(piece);
  t.RunFor(2.0);
  ASSERT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);

  t.Tap(0, 0);
  t.eng.Step();
  t.eng.Step();
  t.RunFor(0.05);
  EXPECT_EQ(t.grid->sameColorList.size(), 2 * reds.size());
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  for (auto& red : reds) EXPECT_FALSE(red);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_TRUE(t.grid->sameColorList.empty());
  t.Tap(3, 0);
  t.eng.Step();
  EXPECT_TRUE(t.grid->lockSwap) << "the board refuses taps after the sweeps";
}

// A locked rainbow in the row sweeps its colour like any other caught rainbow, and the hit
// that would destroy it breaks its lock instead: it stays, unlocked. The bonus play at the
// end of a level treats a locked rainbow the same way.
TEST(ExplosionRainbowCaught, ALockedRainbowSweepsAndLosesItsLock) {
  fixture::LevelSpec level = turnfix::Level({"r*GOG", "OGRGO", "GRGOR"}, {{0, 1}});
  level.properties["items"] = "0,0,0,0,1,0";
  turnfix::Turn t(level);
  engine::Ref<Item> rainbow = t.ItemAt(0, 1);
  engine::Ref<Item> red = t.ItemAt(1, 2);
  ASSERT_TRUE(t.TapAndSettle(0, 0));
  EXPECT_TRUE(rainbow) << "the lock took the hit";
  EXPECT_FALSE(red) << "the rainbow's sweep took the red";
  EXPECT_FALSE(t.At(0, 1)->cage);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
}

// The order of an area is the order its pieces are set off in.
struct QueryCase {
  const char* name;
  std::vector<std::pair<int, int>> (*query)(const turnfix::Turn&);
  std::vector<std::pair<int, int>> cells;  // (row, column) of each entry
};
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::pair<int, int>> Cells(const std::vector<Item*>& items) {
  std::vector<std::pair<int, int>> cells;
  for (Item* piece : items)
    cells.emplace_back(piece ? piece->node->i : -1, piece ? piece->node->j : -1);
  return cells;
}

const QueryCase kQueries[] = {
    {"AroundRowsThenColumns",
     [](const turnfix::Turn& t) { return Cells(t.grid->ItemAround(t.At(1, 1))); },
     {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
    {"AroundAnEdgeLeavesOutCellsOffTheBoard",
     [](const turnfix::Turn& t) { return Cells(t.grid->ItemAround(t.At(0, 3))); },
     {{0, 2}, {0, 3}, {1, 2}, {1, 3}}},
    {"CrossTopToBottomLeftBeforeRight",
     [](const turnfix::Turn& t) { return Cells(t.grid->XCrossItems(t.At(1, 1))); },
     {{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}, {3, 3}}},
    {"ColumnTopToBottom", [](const turnfix::Turn& t) { return Cells(t.grid->ColumnItems(2)); },
     {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
    {"RowLeftToRight", [](const turnfix::Turn& t) { return Cells(t.grid->RowItems(3)); },
     {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    {"ColumnOffTheBoardIsEmpty", [](const turnfix::Turn& t) { return Cells(t.grid->ColumnItems(4)); },
     {}},
    {"RowOffTheBoardIsEmpty", [](const turnfix::Turn& t) { return Cells(t.grid->RowItems(-1)); },
     {}},
};

class ExplosionAreaQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(ExplosionAreaQuery, ListsItsCellsInOrder) {
  turnfix::Turn t(turnfix::Level(Checkerboard(4, 4)));
  EXPECT_EQ(GetParam().query(t), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Explosion, ExplosionAreaQuery, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExplosionAreaQuery, EmptyCellsGiveEmptyEntriesExceptOnTheDiagonals) {
  turnfix::Turn t(turnfix::Level({"G.O", "OGO", "G.O"}));
  EXPECT_EQ(Cells(t.grid->ColumnItems(1)),
            (std::vector<std::pair<int, int>>{{-1, -1}, {1, 1}, {-1, -1}}));
  EXPECT_EQ(t.grid->ItemAround(t.At(1, 1)).size(), 9u);
  EXPECT_EQ(Cells(t.grid->XCrossItems(t.At(0, 1))),
            (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}}));
}

}  // namespace
