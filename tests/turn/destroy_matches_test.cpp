// The turn routine's marking of large untapped groups, the realisation of a mark, and the
// destruction of single pieces: chocolate layers, collectibles, locks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

struct MarkCase {
  const char* name;
  std::vector<std::string> rows;
  std::pair<int, int> marked;  // (-1, -1): nothing is marked
  ITEM_TYPE next;
};

const MarkCase kMarks[] = {
    {"SixWithItsRightNeighbourMarksAColumnBreaker",
     {"BBB", "BBB", "GOG"},
     {0, 0},
     ITEM_TYPE::BlueBox_COLUMN},
    {"SixGoingDownFirstMarksARowBreaker", {"BGOG", "BBBB", "GOGB"}, {0, 0}, ITEM_TYPE::BlueBox_ROW},
    {"TenWithItsRightNeighbourMarksTheThirdPiece",
     {"BBBBB", "BBBBB", "GOGOG"},
     {0, 2},
     ITEM_TYPE::ITEM_COLORCONE},
    {"TenGoingDownFirstMarksTheFirstPiece",
     {"BGOGO", "BBBBB", "BBBBG"},
     {0, 0},
     ITEM_TYPE::ITEM_COLORCONE},
    {"TwelveInAnLMarksTheThirdPiece",
     {"BBBB", "BGOB", "BOGB", "BBBB"},
     {0, 2},
     ITEM_TYPE::ITEM_COLORCONE},
    {"FiveIsNotMarked", {"BBB", "BBG", "GOG"}, {-1, -1}, ITEM_TYPE::NONE},
    {"SevenIsNotMarked", {"BBBB", "BBBG", "GOGO"}, {-1, -1}, ITEM_TYPE::NONE},
    {"NineIsNotMarked", {"BBB", "BBB", "BBB"}, {-1, -1}, ITEM_TYPE::NONE},
};

class TurnGroupMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TurnGroupMarks, TheTurnRoutineMarksExactlyOnePiece) {
  const MarkCase& c = GetParam();
  turnfix::Turn t(turnfix::Level(c.rows));
  // Every run marks at its start, tapped or not; this one has no tapped group.
  t.grid->FindMatches();
  for (int i = 0; i < t.grid->height(); ++i)
    for (int j = 0; j < t.grid->width(); ++j) {
      const bool marked = std::make_pair(i, j) == c.marked;
      EXPECT_EQ(t.ItemAt(i, j)->next, marked ? c.next : ITEM_TYPE::NONE)
          << "cell " << i << "," << j;
    }
  // Later runs find the mark and leave the group alone.
  t.grid->FindMatches();
  if (c.marked.first >= 0) {
    EXPECT_EQ(t.ItemAt(c.marked.first, c.marked.second)->next, c.next);
  }
  // A mark has no look of its own and destroys nothing.
  t.RunFor(1.0);
  EXPECT_EQ(t.grid->score, 0);
  EXPECT_EQ(t.grid->moveLeft, 20);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnGroupMarks, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnGroupMarksRealised, AMarkedSixTappedElsewhereLeavesTwoSpecials) {
  turnfix::Turn t(turnfix::Level({"GOG", "BBB", "BBB"}));
  t.grid->FindMatches();
  ASSERT_EQ(t.ItemAt(1, 0)->next, ITEM_TYPE::BlueBox_COLUMN);
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));

  ASSERT_TRUE(t.TapAndSettle(2, 2));
  // The marked piece became its breaker and then fell into the emptied cell below it.
  EXPECT_EQ(t.TypeAt(2, 0), ITEM_TYPE::BlueBox_COLUMN);
  EXPECT_EQ(t.TypeAt(2, 2), ITEM_TYPE::BlueBox_BOMB);
  EXPECT_EQ(t.grid->moveLeft, 19);
  EXPECT_EQ(t.Requests("ColRowBreakerAudio"), 1);
  EXPECT_EQ(t.Requests("BombBreakerAudio"), 1);
}

struct ChocolateCase {
  char layers;
  ITEM_TYPE left;
};

class TurnChocolate : public ::testing::TestWithParam<ChocolateCase> {};

TEST_P(TurnChocolate, LosesOneLayerPerDestruction) {
  const ChocolateCase& c = GetParam();
  turnfix::Turn t(turnfix::Level({std::string(1, c.layers) + "G"}));
  t.grid->dropTime = 1;  // as a tap sets it
  t.ItemAt(0, 0)->Destroy(false);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  t.eng.Step();  // the old piece's object goes at the end of the frame
  EXPECT_EQ(t.TypeAt(0, 0), c.left);
  if (Item* rest = t.ItemAt(0, 0)) {
    EXPECT_TRUE(
        engine::NearlyEqual(rest->gameObject()->localPosition, t.grid->NodeLocalPosition(0, 0)));
  }
  EXPECT_EQ(t.grid->score, t.config().scoreItem);
  EXPECT_EQ(t.At(0, 0)->gameObject()->FindChild("Item") != nullptr, c.left != ITEM_TYPE::NONE);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnChocolate,
                         ::testing::Values(ChocolateCase{'3', ITEM_TYPE::MINE_2_LAYER},
                                           ChocolateCase{'2', ITEM_TYPE::MINE_1_LAYER},
                                           ChocolateCase{'1', ITEM_TYPE::NONE}),
                         [](const auto& info) {
                           return std::string(1, info.param.layers) + "Layers";
                         });

TEST(TurnDestroy, ACollectibleGoesOnlyWhenForced) {
  turnfix::Turn t(turnfix::Level({"TG"}));
  engine::Ref<Item> toy = t.ItemAt(0, 0);
  toy->Destroy(false);
  EXPECT_FALSE(toy->destroying);
  EXPECT_EQ(t.grid->destroyingItems, 0);
  toy->Destroy(true);
  EXPECT_EQ(t.grid->destroyingItems, 1);
  ASSERT_TRUE(t.RunUntil([&] { return !toy; }));
  EXPECT_EQ(t.TypeAt(0, 0), ITEM_TYPE::NONE);
}

TEST(TurnDestroy, ASecondDestroyOfTheSamePieceCountsOnce) {
  turnfix::Turn t(turnfix::Level({"BG"}));
  t.grid->dropTime = 1;
  Item* piece = t.ItemAt(0, 0);
  piece->Destroy(false);
  piece->Destroy(false);
  EXPECT_EQ(t.grid->destroyingItems, 1);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  EXPECT_EQ(t.grid->score, t.config().scoreItem);
}

TEST(TurnDestroy, ALockedPieceStaysAndCanBeHitAgainLater) {
  turnfix::Turn t(turnfix::Level({"BG"}, {{0, 0}}));
  engine::Ref<Item> piece = t.ItemAt(0, 0);
  piece->Destroy(false);
  EXPECT_EQ(t.grid->destroyingItems, 0);
  t.RunFor(t.config().destroyTime + 0.05);
  ASSERT_TRUE(piece);
  EXPECT_EQ(t.ItemAt(0, 0), piece.get());
  EXPECT_FALSE(piece->destroying);
  EXPECT_EQ(t.grid->score, 0);
}

TEST(TurnDestroy, TheShrinkTakesDestroyTime) {
  turnfix::Turn t(turnfix::Level({"BG"}));
  engine::Ref<Item> piece = t.ItemAt(0, 0);
  const float start = engine::Time();
  piece->Destroy(false);
  ASSERT_TRUE(t.RunUntil([&] { return !piece; }));
  EXPECT_NEAR(engine::Time() - start, t.config().destroyTime, 1.5 / 60);
}

}  // namespace

namespace {

TEST(TurnScoreMultiplier, APieceThatFinishesWhilePiecesFallScoresNothing) {
  turnfix::Turn t(turnfix::Level({"GO", "OG", "BO", "BG", "BO", "BG"}));
  engine::Ref<Item> victim = t.ItemAt(5, 1);
  t.Tap(5, 0);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->droppingItems > 0; }));
  EXPECT_EQ(t.grid->dropTime, 0);
  victim->Destroy(false);  // ends long before the four-cell falls do
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_FALSE(victim);
  EXPECT_EQ(t.grid->score, 4 * t.config().scoreItem);
}

}  // namespace
