// Whole turns tapped through the turn engine: what a level does when its last move or its
// goals are reached, and the counting of a tapped group against its goal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/configuration.h"
#include "engine/ui/label.h"
#include "play_fixture.h"

namespace {

using play::Play;

// Two rows: a blue pair top left to tap, nothing else that matches.
fixture::LevelSpec PairBoard(int moves, const std::string& target) {
  auto spec = fixture::Filled(3, 2);
  spec.items = {"bluebox", "bluebox", "redbox", "greenbox", "yellowbox", "purplebox"};
  spec.properties["moves"] = std::to_string(moves);
  spec.properties["target_1"] = target;
  return spec;
}

struct EndCase {
  const char* what;
  int moves;
  const char* target;
  const char* popup;
  bool autoPlay;  // the completed popup and the breakers of the moves left come first
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.what;
}

class GoalsTurnEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(GoalsTurnEnd, TheTurnThatSpendsTheMoveOrMeetsTheGoalsEndsTheLevel) {
  const EndCase& c = GetParam();
  Play p(PairBoard(c.moves, c.target));
  ASSERT_EQ(Configuration::instance->scoreItem, 10) << "the score goals below count on it";
  bool completedSeen = false;
  ASSERT_TRUE(p.TapAndSettle(0, 0));
  ASSERT_TRUE(p.RunUntil(
      [&] {
        completedSeen = completedSeen || p.IsOpen("CompletedPopup(Clone)");
        return p.IsOpen(c.popup);
      },
      60));
  EXPECT_EQ(completedSeen, c.autoPlay);
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);
  p.Run(5);
  EXPECT_FALSE(
      p.IsOpen(std::string(c.popup) == "WinPopup(Clone)" ? "LosePopup(Clone)" : "WinPopup(Clone)"));
}

INSTANTIATE_TEST_SUITE_P(
    Goals, GoalsTurnEnd,
    ::testing::Values(EndCase{"last move meets the goal", 1, "2,2,1", "WinPopup(Clone)", false},
                      EndCase{"last move misses the goal", 1, "2,3,1", "LosePopup(Clone)", false},
                      EndCase{"goal met with moves left", 3, "2,2,1", "WinPopup(Clone)", true},
                      EndCase{"score goal met by the pair", 1, "1,20", "WinPopup(Clone)", false},
                      EndCase{"score goal met with moves left", 4, "1,20", "WinPopup(Clone)", true},
                      EndCase{"score goal missed", 1, "1,30", "LosePopup(Clone)", false}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(GoalsTappedGroup, EachPieceOfTheGroupFliesToItsSlot) {
  auto spec = fixture::Filled(4, 2);
  spec.items = {"bluebox",  "bluebox",   "bluebox",   "redbox",
                "greenbox", "yellowbox", "purplebox", "greenbox"};
  spec.properties["target_1"] = "2,5,1";
  Play p(spec);
  ASSERT_TRUE(p.TapAndSettle(0, 1));
  EXPECT_EQ(p.grid->target1Left, 2);
  EXPECT_EQ(p.grid->UITarget->Count(1), 2) << "every flying piece has arrived";
  EXPECT_EQ(p.grid->UITop->moves, p.grid->moveLeft);
  p.Run(p.grid->UITop->duration + 0.05f);  // the score counts up on the display
  ASSERT_NE(p.grid->UITop->scoreText, nullptr);
  EXPECT_EQ(p.grid->UITop->scoreText->text, std::to_string(p.grid->score));
  EXPECT_EQ(p.grid->score, 3 * Configuration::instance->scoreItem);
}

}  // namespace
