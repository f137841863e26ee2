// Taps: which presses are taken, what a tap on a group, a lone piece or a special does to the
// moves, the score, the board and the input lock, and how the level ends on the last move.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

// Rows of a 5 x 3 board whose blue group of k fills the bottom row from the left, then the
// middle row; every other cell alternates green and orange so it belongs to no group.
std::vector<std::string> BlueGroupOf(int k) {
  std::vector<std::string> rows(3, std::string(5, ' '));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) rows[i][j] = (i + j) % 2 ? 'G' : 'O';
  for (int n = 0; n < k; ++n) rows[n < 5 ? 2 : 1][n < 5 ? n : n - 5] = 'B';
  return rows;
}

int CountOnBoard(const turnfix::Turn& t, bool (*kind)(ITEM_TYPE)) {
  int n = 0;
  for (Item* piece : t.grid->GetListItems())
    if (piece && kind(piece->type)) ++n;
  return n;
}

struct GroupTapCase {
  const char* name;
  int size;
  ITEM_TYPE left;  // what the tapped cell holds afterwards; NONE: no special anywhere
  const char* creationSound;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const GroupTapCase& c, std::ostream* os) {
  *os << c.name;
}

const GroupTapCase kGroupTaps[] = {
    {"PairLeavesNothing", 2, ITEM_TYPE::NONE, nullptr},
    {"FourLeavesNothing", 4, ITEM_TYPE::NONE, nullptr},
    {"FiveLeavesAColumnBreaker", 5, ITEM_TYPE::BlueBox_COLUMN, "ColRowBreakerAudio"},
    {"SixLeavesABomb", 6, ITEM_TYPE::BlueBox_BOMB, "BombBreakerAudio"},
    {"SevenLeavesAnXBreaker", 7, ITEM_TYPE::BlueBox_Cross, "BombBreakerAudio"},
    {"NineLeavesAnXBreaker", 9, ITEM_TYPE::BlueBox_Cross, "BombBreakerAudio"},
    // Large enough to be marked for a rainbow, but the tapped piece's own mark comes first.
    {"TenLeavesAnXBreakerAndNoRainbow", 10, ITEM_TYPE::BlueBox_Cross, "BombBreakerAudio"},
};

class TurnGroupTap : public ::testing::TestWithParam<GroupTapCase> {};

TEST_P(TurnGroupTap, DestroysTheGroupForOneMoveAndLeavesItsSpecialInTheTappedCell) {
  const GroupTapCase& c = GetParam();
  turnfix::Turn t(turnfix::Level(BlueGroupOf(c.size)));
  // The last piece of the bottom row, never the group's first member.
  const int tappedColumn = std::min(c.size, 5) - 1;
  std::vector<engine::Ref<Item>> group;
  for (Item* piece : t.grid->GetListItems())
    if (piece && piece->type == ITEM_TYPE::BlueBox) group.emplace_back(piece);

  ASSERT_TRUE(t.TapAndSettle(2, tappedColumn));

  for (auto& piece : group) EXPECT_FALSE(piece) << "a member of the tapped group survived";
  EXPECT_EQ(t.grid->moveLeft, 19);
  EXPECT_EQ(t.grid->score, c.size * t.config().scoreItem);
  auto special = [](ITEM_TYPE k) { return Item::IsBreaker(k) || k == ITEM_TYPE::ITEM_COLORCONE; };
  if (c.left == ITEM_TYPE::NONE) {
    EXPECT_EQ(CountOnBoard(t, +special), 0);
  } else {
    EXPECT_EQ(t.TypeAt(2, tappedColumn), c.left);
    EXPECT_EQ(CountOnBoard(t, +special), 1);
    EXPECT_EQ(t.Requests(c.creationSound), 1);
  }
  EXPECT_EQ(t.Requests("SwapAudio"), 1);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnGroupTap, ::testing::ValuesIn(kGroupTaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnLoneTap, AnIsolatedPieceCostsNoMoveButHoldsInputUntilTheTurnEnds) {
  turnfix::Turn t(turnfix::Level({"BGB", "GBG"}));
  engine::Ref<Item> lone = t.ItemAt(0, 0);
  const float pressedAt = engine::Time();
  t.Tap(0, 0);
  t.eng.Step();
  EXPECT_EQ(t.Requests("SwapAudio"), 1);
  EXPECT_TRUE(t.grid->lockSwap);

  // A press in the middle of the turn is ignored entirely: no shake, no sound.
  t.RunFor(0.2);
  Item* other = t.ItemAt(0, 2);
  t.Tap(0, 2);
  t.eng.Step();
  EXPECT_FALSE(other->drag);
  EXPECT_FALSE(t.eng.tweens.IsTweening(other->gameObject(), "HintAnimation"));
  EXPECT_EQ(t.Requests("SwapAudio"), 1);

  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  const ConfigurationValues& config = t.config();
  EXPECT_GE(engine::Time() - pressedAt, config.swapTime + 0.2f);
  EXPECT_TRUE(lone);
  EXPECT_EQ(t.ItemAt(0, 0), lone.get());
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_EQ(t.grid->score, 0);

  // Released: the next press is taken.
  t.Tap(0, 2);
  t.eng.Step();
  EXPECT_EQ(t.Requests("SwapAudio"), 2);
}

TEST(TurnLoneTap, APressDuringAGroupTurnDoesNothing) {
  turnfix::Turn t(turnfix::Level({"BBG", "GOO"}));
  engine::Ref<Item> orange = t.ItemAt(1, 1);
  t.Tap(0, 0);
  t.eng.Step();
  t.RunFor(0.1);
  t.Tap(1, 1);
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_EQ(t.grid->moveLeft, 19);
  EXPECT_EQ(t.Requests("SwapAudio"), 1);
  EXPECT_TRUE(orange);
}

TEST(TurnLoneTap, AShakeMarksTheTakenPress) {
  turnfix::Turn t(turnfix::Level({"BGB", "GBG"}));
  Item* piece = t.ItemAt(0, 1);
  t.Tap(0, 1);
  t.eng.Step();
  EXPECT_TRUE(t.eng.tweens.IsTweening(piece->gameObject(), "HintAnimation"));
  EXPECT_FALSE(t.grid->generatingGingerbread);
}

struct IgnoredPressCase {
  const char* name;
  std::function<void(turnfix::Turn&)> arrange;
  // The board says it takes no press (what the headless driver waits on); an armed booster
  // takes the press itself.
  bool held = true;
};
void PrintTo(const IgnoredPressCase& c, std::ostream* os) {
  *os << c.name;
}

const IgnoredPressCase kIgnoredPresses[] = {
    {"WhileInputIsLocked", [](turnfix::Turn& t) { t.grid->lockSwap = true; }},
    {"WhileAPopupIsOpen", [](turnfix::Turn& t) { t.grid->state = GAME_STATE::OPENING_POPUP; }},
    {"WhilePreparing", [](turnfix::Turn& t) { t.grid->state = GAME_STATE::PREPARING_LEVEL; }},
    {"WithNoMovesLeft", [](turnfix::Turn& t) { t.grid->moveLeft = 0; }},
    {"WhileTheTutorialHoldsTheTouch",
     [](turnfix::Turn&) { Configuration::instance->touchIsSwallowed = true; }},
    {"WhileTheSettingsPopupIsOpen", [](turnfix::Turn&) { Configuration::isclick = false; }},
    // The armed booster takes the press instead of the piece; the oven's first press only
    // chooses the piece.
    {"WhileABoosterIsArmed",
     [](turnfix::Turn& t) { t.grid->booster = BOOSTER_TYPE::OVEN_BREAKER; }, false},
};

class TurnIgnoredPress : public ::testing::TestWithParam<IgnoredPressCase> {};

TEST_P(TurnIgnoredPress, LeavesTheBoardAlone) {
  turnfix::Turn t(turnfix::Level({"BBG", "GOO"}));
  EXPECT_TRUE(t.grid->TakesPress());
  GetParam().arrange(t);
  EXPECT_EQ(t.grid->TakesPress(), !GetParam().held);
  const int moves = t.grid->moveLeft;
  Item* piece = t.ItemAt(0, 0);
  t.Tap(0, 0);
  t.eng.Step();
  EXPECT_FALSE(piece->drag);
  EXPECT_FALSE(t.eng.tweens.IsTweening(piece->gameObject(), "HintAnimation"));
  t.RunFor(1.0);
  EXPECT_EQ(t.Requests("SwapAudio"), 0);
  EXPECT_EQ(t.grid->moveLeft, moves);
  EXPECT_EQ(t.ItemAt(0, 0), piece);
  EXPECT_FALSE(piece->destroying);
  Configuration::isclick = true;  // the thread's other tests start with no settings popup
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnIgnoredPress, ::testing::ValuesIn(kIgnoredPresses),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpecialTapCase {
  const char* name;
  char code;
  BREAKER_EFFECT effect;  // what the explosion will read when the shrink starts
  int routines;           // turn routines the tap starts
  int destroyed;          // pieces its explosion takes on the 3 x 2 board, itself included
  bool neighbourStays;    // the blue piece to its right is outside its area
};
void PrintTo(const SpecialTapCase& c, std::ostream* os) {
  *os << c.name;
}

const SpecialTapCase kSpecialTaps[] = {
    {"ColumnBreakerFiresAsAColumn", 'c', BREAKER_EFFECT::COLUMN_EFFECT, 2, 2, true},
    {"RowBreakerFiresAsARow", 'r', BREAKER_EFFECT::ROW_EFFECT, 2, 3, false},
    {"BombFiresByItsKind", 'b', BREAKER_EFFECT::NORMAL, 1, 4, false},
    {"XBreakerFiresByItsKind", 'x', BREAKER_EFFECT::NORMAL, 1, 2, true},
};

class TurnSpecialTap : public ::testing::TestWithParam<SpecialTapCase> {};

TEST_P(TurnSpecialTap, FiresAloneWithoutUsingAMove) {
  const SpecialTapCase& c = GetParam();
  // The breaker is blue and touches two blue pieces: it still goes alone.
  turnfix::Turn t(turnfix::Level({std::string(1, c.code) + "BB", "GOG"}));
  engine::Ref<Item> special = t.ItemAt(0, 0);
  engine::Ref<Item> neighbour = t.ItemAt(0, 1);
  t.Tap(0, 0);
  t.eng.Step();
  ASSERT_TRUE(special);
  EXPECT_TRUE(special->destroying);
  EXPECT_EQ(special->effect, c.effect);
  EXPECT_EQ(t.grid->matching, c.routines);

  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_FALSE(special);
  EXPECT_EQ(static_cast<bool>(neighbour), c.neighbourStays);
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_EQ(t.grid->score, c.destroyed * t.config().scoreItem);
  EXPECT_EQ(t.Requests("SwapAudio"), 1);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnSpecialTap, ::testing::ValuesIn(kSpecialTaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnSpecialTap, ARainbowGoesWithoutUsingAMoveAndReleasesInput) {
  turnfix::Turn t(turnfix::Level({"*BB", "GOG"}));
  engine::Ref<Item> rainbow = t.ItemAt(0, 0);
  t.Tap(0, 0);
  t.eng.Step();
  EXPECT_TRUE(rainbow->destroying);
  EXPECT_EQ(t.grid->matching, 0);  // the sweep, not the tap, starts the turn routine
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle() && !rainbow; }));
  EXPECT_EQ(t.grid->moveLeft, 20);
}

struct LastMoveCase {
  const char* name;
  const char* goal;  // target_1: type, amount, colour
  const char* popup;
  const char* sound;
};
void PrintTo(const LastMoveCase& c, std::ostream* os) {
  *os << c.name;
}

const LastMoveCase kLastMoves[] = {
    {"GoalsLeftOpensTheLosePopup", "2,10,1", "LosePopup(Clone)", "PopupLoseAudio"},
    {"GoalsMetOpensTheWinPopup", "2,2,1", "WinPopup(Clone)", "PopupWinAudio"},
};

class TurnLastMove : public ::testing::TestWithParam<LastMoveCase> {};

TEST_P(TurnLastMove, EndsTheLevelOnceAndStopsTheTurns) {
  const LastMoveCase& c = GetParam();
  fixture::LevelSpec level = turnfix::Level({"BBG", "GOO"});
  level.properties["moves"] = "1";
  level.properties["target_1"] = c.goal;
  turnfix::Turn t(level);
  ASSERT_TRUE(t.TapAndSettle(0, 0));
  EXPECT_EQ(t.grid->moveLeft, 0);
  EXPECT_EQ(t.grid->state, GAME_STATE::OPENING_POPUP);
  EXPECT_NE(t.eng.Find(c.popup), nullptr);
  t.RunFor(3.0);
  EXPECT_EQ(t.Requests(c.sound), 1);
  EXPECT_EQ(t.grid->matching, 0);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnLastMove, ::testing::ValuesIn(kLastMoves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
