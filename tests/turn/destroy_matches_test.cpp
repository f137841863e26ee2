// The turn routine's marking of large untapped groups, and the realisation of a mark.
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
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const MarkCase& c, std::ostream* os) {
  *os << c.name;
}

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

}  // namespace
