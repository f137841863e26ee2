// Obstacles beside a destroyed piece, floor layers, locks and collectible exits, played through
// taps on small boards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/tile.h"
#include "engine/render.h"
#include "tests/turn/turn_fixture.h"

namespace {

using Cell = std::pair<int, int>;

// A board from cell codes with some cells given by their level image name (for kinds the
// codes have no letter for) and level properties on top of the fixture's.
fixture::LevelSpec LevelOf(const std::vector<std::string>& rows,
                        const std::vector<std::pair<Cell, std::string>>& named = {},
                        const std::vector<std::pair<std::string, std::string>>& props = {},
                        const std::vector<Cell>& locked = {}) {
  fixture::LevelSpec s = turnfix::Level(rows, locked);
  for (const auto& [cell, name] : named)
    s.items[static_cast<size_t>(cell.first * s.width + cell.second)] = name;
  for (const auto& [key, value] : props) s.properties[key] = value;
  return s;
}

// A second goal the taps here never finish, so no board ends its level mid-test.
const std::pair<std::string, std::string> kOpenGoal{"target_2", "2,500,6"};

TEST(ObstacleMarshmallow, APlainPieceHitsItsMarshmallowsButAMarshmallowSparesItsNeighbour) {
  turnfix::Turn t(LevelOf({"mmBBm", "GYRYG"}, {}, {{"target_1", "3,5"}, kOpenGoal}));
  engine::Ref<Item> farOne = t.ItemAt(0, 0), nextToBlue = t.ItemAt(0, 1), rightOne = t.ItemAt(0, 4);
  ASSERT_TRUE(t.TapAndSettle(0, 2));
  EXPECT_FALSE(nextToBlue);
  EXPECT_FALSE(rightOne);
  ASSERT_TRUE(farOne) << "a marshmallow going hit the marshmallow beside it";
  EXPECT_EQ(t.ItemAt(0, 0), farOne.get());
  EXPECT_EQ(t.grid->target1Left, 3);
  EXPECT_GE(t.Requests("MarshmallowExplodeAudio"), 1);
}

struct CandyCase {
  const char* name;
  const char* candy;  // level image name of the rock candy beside the blue pair
  bool hit;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const CandyCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleRockCandy : public ::testing::TestWithParam<CandyCase> {};

TEST_P(ObstacleRockCandy, OnlyItsOwnColourHitsIt) {
  const CandyCase& c = GetParam();
  turnfix::Turn t(
      LevelOf({".BB", "OGO"}, {{{0, 0}, c.candy}}, {{"target_1", "13,3"}, kOpenGoal}));
  engine::Ref<Item> candy = t.ItemAt(0, 0);
  ASSERT_TRUE(candy && candy->IsRockCandy());
  ASSERT_TRUE(t.TapAndSettle(0, 2));
  EXPECT_EQ(!candy, c.hit);
  EXPECT_EQ(t.grid->target1Left, c.hit ? 2 : 3);
  EXPECT_EQ(t.Requests("RockCandyExplodeAudio") > 0, c.hit);
}

INSTANTIATE_TEST_SUITE_P(Obstacle, ObstacleRockCandy,
                         ::testing::Values(CandyCase{"SameColour", "blue_lego_box", true},
                                           CandyCase{"OtherColour", "red_lego_box", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChocolateCase {
  const char* name;
  std::vector<std::string> rows;  // the chocolate sits at (0, 1)
  std::vector<Cell> taps;
  ITEM_TYPE left;  // NONE: no chocolate left
  int counted;
};
void PrintTo(const ChocolateCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleChocolate : public ::testing::TestWithParam<ChocolateCase> {};

TEST_P(ObstacleChocolate, LosesOneLayerPerHitAndCountsEach) {
  const ChocolateCase& c = GetParam();
  turnfix::Turn t(LevelOf(c.rows, {}, {{"target_1", "12,6"}, kOpenGoal}));
  for (auto [i, j] : c.taps) ASSERT_TRUE(t.TapAndSettle(i, j)) << "tap on " << i << "," << j;
  if (c.left == ITEM_TYPE::NONE) {
    // Its cell is an ordinary one again and the refill fills it.
    EXPECT_FALSE(ItemKind::IsChocolate(t.TypeAt(0, 1)));
  } else {
    EXPECT_EQ(t.TypeAt(0, 1), c.left);
  }
  EXPECT_EQ(t.grid->target1Left, 6 - c.counted);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacle, ObstacleChocolate,
    ::testing::Values(
        // Left, right and bottom neighbours go one tap at a time.
        ChocolateCase{"ThreeHitsClearThreeLayers", {"B3O", "BYO", "RYG"},
                      {{0, 0}, {0, 2}, {1, 1}}, ITEM_TYPE::NONE, 3},
        // Two neighbours of one group go together: the second hit finds it already going.
        ChocolateCase{"TwoNeighboursAtOnceTakeOneLayer", {"B3G", "BBG", "YRY"}, {{1, 0}},
                      ITEM_TYPE::MINE_2_LAYER, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObstacleChocolatePreWin, NeighboursGoingDuringThePreWinPlaySpareIt) {
  turnfix::Turn t(LevelOf({"B3", "GY"}));
  t.grid->state = GAME_STATE::PRE_WIN_AUTO_PLAYING;
  t.grid->dropTime = 1;
  t.ItemAt(0, 0)->Destroy(false);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  EXPECT_EQ(t.TypeAt(0, 1), ITEM_TYPE::MINE_3_LAYER);
}

TEST(ObstacleLock, ALockedPieceInTheGroupLosesItsLockStaysAndFallsLater) {
  turnfix::Turn t(LevelOf({"BG", "BY"}, {}, {{"target_1", "9,1"}, kOpenGoal}, {{0, 0}}));
  engine::Ref<Item> locked = t.ItemAt(0, 0);
  ASSERT_TRUE(t.At(0, 0)->cage);
  t.Tap(1, 0);
  t.eng.Step();
  t.eng.Step();
  // The lock took the hit: it is gone and counted, the piece is still in its cell.
  EXPECT_FALSE(t.At(0, 0)->cage);
  EXPECT_EQ(t.CountChildren(0, 0, "Lock"), 0);
  EXPECT_EQ(t.grid->target1Left, 0);
  EXPECT_EQ(t.Requests("CageExplodeAudio"), 1);
  ASSERT_TRUE(locked);
  EXPECT_EQ(t.ItemAt(0, 0), locked.get());
  // Free now, it falls into the cell its partner left.
  ASSERT_TRUE(t.RunUntil([&] { return locked && t.ItemAt(1, 0) == locked.get(); }, 10));
  EXPECT_FALSE(locked->destroying);
  EXPECT_TRUE(locked->Movable());
}

// The tap's group scores once per piece; a piece whose lock took that hit was not destroyed by
// it and scores a later hit by the multiplier of its own moment, as any other piece.
TEST(ObstacleLock, AFreedPieceHitLaterScoresAsAnyOtherPiece) {
  turnfix::Turn t(LevelOf({"BG", "BY"}, {}, {{"target_1", "9,1"}, kOpenGoal}, {{0, 0}}));
  engine::Ref<Item> locked = t.ItemAt(0, 0);
  ASSERT_TRUE(t.TapAndSettle(1, 0));
  // The turn counts its pass just after the falls end; from then on it only waits.
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->dropTime == 1; }));
  ASSERT_TRUE(locked);
  EXPECT_FALSE(locked->tappedGroup);
  const int before = t.grid->score;
  t.grid->dropTime = 3;  // as while two turn runs overlap
  locked->Destroy(false);
  ASSERT_TRUE(t.RunUntil([&] { return !locked; }));
  EXPECT_EQ(t.grid->score - before, 3 * t.config().scoreItem);
}

struct WaffleCase {
  const char* name;
  std::vector<std::string> rows;  // tapped at (0, 1); the floor layer is at `at`
  Cell at;
  int layers;
  WAFFLE_TYPE left;
  int counted;
};
void PrintTo(const WaffleCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleWaffle : public ::testing::TestWithParam<WaffleCase> {};

TEST_P(ObstacleWaffle, APieceGoingOnItTakesOneLayer) {
  const WaffleCase& c = GetParam();
  fixture::LevelSpec s = LevelOf(c.rows, {}, {{"target_1", "4,9"}, kOpenGoal});
  s.waffles.assign(s.items.size(), "");
  s.waffles[static_cast<size_t>(c.at.first * s.width + c.at.second)] =
      "waffle_" + std::to_string(c.layers);
  turnfix::Turn t(s);
  ASSERT_TRUE(t.TapAndSettle(0, 1));
  Node* cell = t.At(c.at.first, c.at.second);
  EXPECT_EQ(cell->waffle ? cell->waffle->type : WAFFLE_TYPE::NONE, c.left);
  EXPECT_EQ(t.grid->target1Left, 9 - c.counted);
  EXPECT_EQ(t.Requests("WaffleExplodeAudio") > 0, c.counted > 0);
  t.eng.Step();  // a removed layer's object goes at the end of the frame
  EXPECT_EQ(t.CountChildren(c.at.first, c.at.second, "Waffle"), c.left == WAFFLE_TYPE::NONE ? 0 : 1);
  if (cell->waffle) {
    // It looks like a layer of what is left.
    engine::Object* shown = t.eng.resources.Instantiate(
        Configuration::WaffleTemplate(static_cast<int>(c.left)));
    ASSERT_TRUE(shown);
    EXPECT_EQ(cell->waffle->gameObject()->GetComponent<engine::SpriteRenderer>()->picture,
              shown->GetComponent<engine::SpriteRenderer>()->picture);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacle, ObstacleWaffle,
    ::testing::Values(
        WaffleCase{"LastLayerGoes", {"BB", "GY"}, {0, 0}, 1, WAFFLE_TYPE::NONE, 1},
        WaffleCase{"TwoLeaveOne", {"BB", "GY"}, {0, 0}, 2, WAFFLE_TYPE::WAFFLE_1, 1},
        WaffleCase{"ThreeLeaveTwo", {"BB", "GY"}, {0, 0}, 3, WAFFLE_TYPE::WAFFLE_2, 1},
        WaffleCase{"ABreakerGoingOnItCounts", {"cB", "GY"}, {0, 0}, 3, WAFFLE_TYPE::WAFFLE_2, 1},
        // The blue above it knocks the marshmallow out; an obstacle going does not break floors.
        WaffleCase{"AMarshmallowGoingOnItDoesNot", {"BB", "mY"}, {1, 0}, 3,
                   WAFFLE_TYPE::WAFFLE_3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
  const char* name;
  const char* exitColumns;
  bool leaves;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleCollectible : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ObstacleCollectible, OneReachingAnExitLeavesAndCounts) {
  const ExitCase& c = GetParam();
  turnfix::Turn t(LevelOf({"TG", "BY", "BG"}, {},
                       {{"target_1", "5,1,1"}, kOpenGoal, {"collectible_signs", c.exitColumns}}));
  engine::Ref<Item> toy = t.ItemAt(0, 0);
  ASSERT_TRUE(t.TapAndSettle(2, 0));
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_EQ(!toy, c.leaves);
  EXPECT_EQ(t.grid->target1Left, c.leaves ? 0 : 1);
  if (toy) {
    EXPECT_EQ(t.ItemAt(2, 0), toy.get()) << "it falls to the bottom and waits there";
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacle, ObstacleCollectible,
                         ::testing::Values(ExitCase{"AtAnExit", "0", true},
                                           ExitCase{"ElsewhereItStays", "1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
