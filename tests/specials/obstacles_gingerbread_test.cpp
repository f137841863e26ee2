// Gingerbread rising from the bottom row: when a chance places one, where, and what stops it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render.h"
#include "tests/turn/turn_fixture.h"

namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// Red gingerbread owed, at most two on the board, rising in column 1.
fixture::LevelSpec GingerLevel(const std::vector<std::string>& rows, const Props& extra = {},
                               const std::vector<std::pair<std::pair<int, int>, std::string>>&
                                   named = {}) {
  fixture::LevelSpec s = turnfix::Level(rows);
  s.properties["target_1"] = "11,2";
  s.properties["target_2"] = "2,500,6";
  s.properties["rocket"] = "1,1,1,1,1,1";
  s.properties["rocket_weight"] = "0,0,0,0,1,0";
  s.properties["rocket_max"] = "2";
  s.properties["rocket_maker"] = "1";
  // Applied after the defaults, so a case replaces a key by naming it again: {"rocket_max", "1"}
  // overrides the "2" set above.
  for (const auto& [k, v] : extra) s.properties[k] = v;
  // Cells are (row, column) into a row-major list: {1, 1} on a board three wide is entry 1 * 3 + 1
  // = 4.
  for (const auto& [cell, name] : named)
    s.items[static_cast<size_t>(cell.first * s.width + cell.second)] = name;
  return s;
}

const std::vector<std::string> kNoGroups = {"BGO", "YRP", "GOB"};  // (2, 1) is orange

struct ChanceCase {
  const char* name;
  fixture::LevelSpec level;
  std::function<void(itemGrid&)> before;  // runs after the draw has been ruled out
  // True does not promise a new piece: under another gingerbread the chance returns true and the
  // orange stays, while an empty or outside cell gives false.
  bool placed;      // what the chance returns
  ITEM_TYPE bottom;  // the piece at (2, 1) afterwards
  bool drawn;       // the chance got as far as the draw
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const ChanceCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleGingerbread : public ::testing::TestWithParam<ChanceCase> {};

TEST_P(ObstacleGingerbread, AChanceAtTheMarkerColumn) {
  const ChanceCase& c = GetParam();
  turnfix::Turn t(c.level);
  t.grid->skipGingerbreadCount = 2;  // two skipped already: the draw cannot skip a third
  if (c.before) c.before(*t.grid);
  EXPECT_EQ(t.grid->GenerateGingerbread(), c.placed);
  EXPECT_EQ(t.TypeAt(2, 1), c.bottom);
  // The 2 set above doubles as a marker: a chance refused before the draw leaves it alone, and one
  // that reaches the draw resets it to 0.
  EXPECT_EQ(t.grid->skipGingerbreadCount, c.drawn ? 0 : 2);
  // Checked in this direction only, because NotTwiceBetweenTaps sets the flag itself and so ends
  // with it true without a draw.
  if (c.drawn) {
    EXPECT_TRUE(t.grid->generatingGingerbread) << "the chance is used up";
  }
  if (c.bottom == ITEM_TYPE::ROCKET_5) {
    Item* piece = t.ItemAt(2, 1);
    EXPECT_EQ(piece->color, 5);
    EXPECT_EQ(t.Requests("GingerbreadAudio"), 1);
    // A fresh copy of the template gives the picture to compare with, so the placed piece must
    // look like its kind as well as have its type.
    engine::Object* look = t.eng.resources.Instantiate(Configuration::Rocket5());
    ASSERT_TRUE(look);
    EXPECT_EQ(piece->gameObject()->GetComponent<engine::SpriteRenderer>()->picture,
              look->GetComponent<engine::SpriteRenderer>()->picture);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacle, ObstacleGingerbread,
    ::testing::Values(
        ChanceCase{"PlacedOnTheBottomRow", GingerLevel(kNoGroups), nullptr, true,
                   ITEM_TYPE::ROCKET_5, true},
        ChanceCase{"NotWithoutAGingerbreadGoal", GingerLevel(kNoGroups, {{"target_1", "2,9,1"}}),
                   nullptr, false, ITEM_TYPE::ORANGEBOX, false},
        ChanceCase{"NotOnceTheGoalIsMet", GingerLevel(kNoGroups),
                   [](itemGrid& g) { g.target1Left = 0; }, false, ITEM_TYPE::ORANGEBOX, false},
        ChanceCase{"NotWithTheMostOnTheBoard",
                   GingerLevel(kNoGroups, {{"rocket_max", "1"}}, {{{0, 0}, "blue_CollectableToy"}}),
                   nullptr, false, ITEM_TYPE::ORANGEBOX, false},
        ChanceCase{"NotTwiceBetweenTaps", GingerLevel(kNoGroups),
                   [](itemGrid& g) { g.generatingGingerbread = true; }, false,
                   ITEM_TYPE::ORANGEBOX, false},
        ChanceCase{"AnEmptyBottomCellUsesTheChanceUp", GingerLevel({"BGO", "YRP", "G.B"}),
                   nullptr, false, ITEM_TYPE::NONE, true},
        ChanceCase{"AMarkerOutsideTheBoardUsesTheChanceUp",
                   GingerLevel(kNoGroups, {{"rocket_maker", "7"}}), nullptr, false,
                   ITEM_TYPE::ORANGEBOX, true},
        // The chance is taken, but no gingerbread goes straight under another.
        ChanceCase{"NotUnderAGingerbread",
                   GingerLevel(kNoGroups, {}, {{{1, 1}, "blue_CollectableToy"}}), nullptr, true,
                   ITEM_TYPE::ORANGEBOX, true},
        ChanceCase{"NotUnderAGingerbreadAcrossAPassThroughCell",
                   GingerLevel({"BGO", "Y~P", "GOB"}, {}, {{{0, 1}, "blue_CollectableToy"}}),
                   nullptr, true, ITEM_TYPE::ORANGEBOX, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObstacleGingerbreadDraw, NeverThreeChancesInARowGoByAndSomeDo) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    // With a cap of 100 on a board of nine cells, the most-on-the-board rule cannot refuse a
    // chance, which leaves the draw as the reason for a miss.
    turnfix::Turn t(GingerLevel(kNoGroups, {{"rocket_max", "100"}}), seed);
    int missedInARow = 0, missed = 0;
    for (int chance = 0; chance < 60; ++chance) {
      // Without this the flag left by the previous chance would refuse the next ones, and they
      // would be counted as misses of the draw.
      t.grid->generatingGingerbread = false;  // as a tap clears it
      if (t.grid->GenerateGingerbread()) {
        missedInARow = 0;
      } else {
        ++missed;
        // The count goes up before it is compared: a first and second miss give 1 and 2 and pass,
        // a third gives 3 and stops the test.
        ASSERT_LT(++missedInARow, 3) << "seed " << seed << ", chance " << chance;
      }
    }
    // Guards the other side: a draw that placed one at every chance would pass the limit above.
    EXPECT_GT(missed, 0) << "seed " << seed;
  }
}

TEST(ObstacleGingerbreadTurn, OneRisesInTheMarkerColumnAfterATapAndNoMoreUntilTheNext) {
  // The blue pair in column 0 is the only group, so the tap takes nothing from marker column 2,
  // where the yellow at (2, 2) gives way to the gingerbread.
  turnfix::Turn t(GingerLevel({"BGO", "BRP", "GOY"}, {{"rocket_maker", "2"}}));
  auto gingerbread = [&] { return t.grid->GingerbreadOnBoard().size(); };
  ASSERT_TRUE(t.TapAndSettle(0, 0));
  ASSERT_TRUE(t.RunUntil([&] { return gingerbread() > 0; }, 10));
  EXPECT_EQ(t.TypeAt(2, 2), ITEM_TYPE::ROCKET_5);
  // Time for several more passes of the turn. The cap is two and the goal is still open with one
  // on the board, so a second one would appear here if the used-up chance did not hold it back.
  t.RunFor(5 * (t.config().swapTime + 0.5));
  EXPECT_EQ(gingerbread(), 1u);
  EXPECT_TRUE(t.grid->generatingGingerbread);
}

}  // namespace
