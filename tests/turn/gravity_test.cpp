// Gravity and refill: straight falls through cells that cannot hold a piece, diagonal slides
// under pieces that cannot move, new pieces stacked above the board, what may be created.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

// Checks how pieces are handed to empty cells and how they then travel there. Most tests call Drop
// or GenerateNewItems directly on a small board. Drop gives pieces their new cells at once, so
// ownership is checked right after the call; the movement follows over later frames, and Landed
// tells when it is over. AtItsCell then compares the object's position with its cell's, within
// 0.01, and is false for a null piece or one without a node. Tests of random creation repeat over
// fixed seeds and count results, so that a rule cannot pass merely because nothing was created.
bool AtItsCell(const turnfix::Turn& t, const Item* piece) {
  return piece && piece->node &&
         engine::NearlyEqual(piece->gameObject()->localPosition,
                             t.grid->NodeLocalPosition(piece->node->i, piece->node->j), 0.01f);
}

// This is also true before anything has started to fall, so it means a finished fall only after
// Drop has been called.
bool Landed(const turnfix::Turn& t) {
  return t.grid->droppingItems == 0;
}

TEST(TurnGravity, APieceFallsThroughAPassThroughCellIntoTheEmptyOneBelow) {
  turnfix::Turn t(turnfix::Level({"BG", "~O", ".P"}));
  engine::Ref<Item> blue = t.ItemAt(0, 0);
  t.grid->Drop();
  // The piece already belongs to its new cell here, although no frame has run and its object has
  // yet to move.
  EXPECT_EQ(t.ItemAt(2, 0), blue.get());
  EXPECT_EQ(t.ItemAt(1, 0), nullptr);  // the pass-through cell holds nothing
  // The object is moved under the new cell together with the assignment, not on landing.
  EXPECT_EQ(blue->gameObject()->parent(), t.At(2, 0)->gameObject());
  ASSERT_NE(t.ItemAt(0, 0), nullptr);  // a new piece at the top
  ASSERT_TRUE(t.RunUntil([&] { return Landed(t); }));
  EXPECT_TRUE(AtItsCell(t, blue.get()));
  EXPECT_TRUE(AtItsCell(t, t.ItemAt(0, 0)));
}

// Blue at (0,0) cannot pass the '#' below it, so (2,0) has no supply from its own column. Its only
// diagonal neighbour above is (1,1), whose orange piece slides in.
TEST(TurnGravity, ANoneCellStopsTheFallAndTheCellBelowIsFilledFromTheSide) {
  turnfix::Turn t(turnfix::Level({"BG", "#O", ".P"}));
  Item* blue = t.ItemAt(0, 0);
  Item* orange = t.ItemAt(1, 1);
  t.grid->Drop();
  EXPECT_EQ(t.ItemAt(0, 0), blue);
  EXPECT_EQ(t.ItemAt(2, 0), orange);
}

struct SlideCase {
  const char* name;
  std::vector<std::string> rows;
  // The cell whose piece is expected to end up in (2,1).
  std::pair<int, int> source;
};
void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << c.name;
}

// The empty cell (2,1) lies under a locked piece, so nothing can fall into it straight.
const SlideCase kSlides[] = {
    {"FromUpLeftFirst", {"GOB", "BYR", "G.O"}, {1, 0}},
    {"FromUpRightWhenUpLeftCannotMove", {"GOB", "1YR", "G.O"}, {1, 2}},
    {"FromUpRightWhenUpLeftIsNoCell", {"#OB", "#YR", "G.O"}, {1, 2}},
};

class TurnSlide : public ::testing::TestWithParam<SlideCase> {};

// The lock on (1,1) keeps that piece in place, so (2,1) can be filled only from (1,0) or (1,2).
// Up-left is preferred; a chocolate or a missing cell there passes the choice to up-right.
TEST_P(TurnSlide, FillsTheCellUnderALockedPiece) {
  const SlideCase& c = GetParam();
  turnfix::Turn t(turnfix::Level(c.rows, {{1, 1}}));
  engine::Ref<Item> slider = t.ItemAt(c.source.first, c.source.second);
  Item* locked = t.ItemAt(1, 1);
  t.grid->Drop();
  EXPECT_EQ(t.ItemAt(2, 1), slider.get());
  EXPECT_EQ(t.ItemAt(1, 1), locked);
  ASSERT_TRUE(t.RunUntil([&] { return Landed(t); }));
  EXPECT_TRUE(AtItsCell(t, slider.get()));
  // The locked piece must neither change cell nor drift while its neighbour slides past.
  EXPECT_TRUE(AtItsCell(t, locked));
  // The gap the slide left was filled from above.
  EXPECT_NE(t.ItemAt(c.source.first, c.source.second), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnSlide, ::testing::ValuesIn(kSlides),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnGravity, ASlideStartsWithAStraightFallWhenThePieceIsStillAbove) {
  // The source cell's piece has only just been given it: it falls down its column first.
  turnfix::Turn t(turnfix::Level({"B#", ".O", ".."}, {{1, 1}}));
  // Blue falls to (2,0) and new pieces take the cells above it. The one given (1,0) is then passed
  // on to (2,1), the empty cell under the locked piece.
  t.grid->Drop();
  Item* slider = t.ItemAt(2, 1);
  ASSERT_NE(slider, nullptr);
  // The path bends at (1,0): straight down to this point, then diagonally to (2,1).
  const engine::Vector3 turn = t.grid->NodeLocalPosition(1, 0);
  // Frame by frame: the headless clock would otherwise jump straight to the landing.
  for (int frame = 0; frame < 60 && slider->gameObject()->position().y > turn.y + 0.2f; ++frame)
    t.eng.Step();
  // The loop stops shortly above the bend, where the piece must still have the x of column 0.
  // Cutting the corner would already have moved it sideways.
  EXPECT_NEAR(slider->gameObject()->position().x, turn.x, 1e-3) << "it left its column early";
  ASSERT_TRUE(t.RunUntil([&] { return Landed(t); }));
  // An empty cell is accepted in column 0; only a piece resting away from its cell fails.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AtItsCell(t, t.ItemAt(i, 0)) || !t.ItemAt(i, 0));
  EXPECT_TRUE(AtItsCell(t, t.ItemAt(2, 1)));
}

TEST(TurnGravity, ASlideOverTwoCellsLeavesTheSourceCellDiagonally) {
  // (2,1) and (1,1) are empty under a locked piece; the piece at (0,0) slides down into
  // (1,1) and on into (2,1). It must not first step sideways into the locked cell.
  turnfix::Turn t(turnfix::Level({"BO", "Y.", "G."}, {{0, 1}}));
  engine::Ref<Item> slider = t.ItemAt(0, 0);
  t.grid->Drop();
  ASSERT_EQ(t.ItemAt(2, 1), slider.get());
  // A single point would be a direct move to the target, with nothing to keep the piece out of the
  // locked cell.
  ASSERT_GE(slider->dropPath.size(), 2u);
  // The path holds world positions, so the cell's local position is converted before the
  // comparison.
  const engine::Vector3 source = t.grid->gameObject()->TransformPoint(t.grid->NodeLocalPosition(0, 0));
  EXPECT_TRUE(engine::NearlyEqual(slider->dropPath.front(), source, 0.01f)) << "the path starts at the source";
  const engine::Vector3 locked = t.grid->NodeLocalPosition(0, 1);
  const engine::Vector3 middle = t.grid->NodeLocalPosition(1, 1);
  // The frame limit keeps the loop finite if the piece never lands; the wait after the loop then
  // reports it.
  for (int frame = 0; frame < 120 && !Landed(t); ++frame) {
    t.eng.Step();
    const engine::Vector3 at = slider->gameObject()->localPosition;
    // Once the piece is within 0.05 of column 1's centre line it has to be at the height of (1,1)
    // or lower. Being higher there would mean that it went through (0,1).
    if (std::fabs(at.x - locked.x) < 0.05f) {
      EXPECT_LE(at.y, middle.y + 0.05f) << "frame " << frame << ": over the locked cell";
    }
  }
  ASSERT_TRUE(t.RunUntil([&] { return Landed(t); }));
  EXPECT_TRUE(AtItsCell(t, slider.get()));
}

// All three pieces start three cells above their own targets: the one for row 2 starts one cell
// above the top row, the one for row 0 three cells above it. Equal distances give equal fall
// times, so they land together after 3 * dropTime.
TEST(TurnGravity, NewPiecesOfAColumnArriveTogether) {
  turnfix::Turn t(turnfix::Level({".G", ".O", ".P"}));
  const float start = engine::Time();
  t.grid->Drop();
  ASSERT_EQ(t.grid->droppingItems, 3);
  // Stacked one cell apart above the board, in their final order.
  for (int i = 0; i < 3; ++i) {
    Item* piece = t.ItemAt(i, 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->gameObject()->position().y,
                t.grid->NodeLocalPosition(i, 0).y + 3 * itemGrid::NodeSize(), 1e-3);
  }
  ASSERT_TRUE(t.RunUntil([&] { return Landed(t); }));
  EXPECT_NEAR(engine::Time() - start, 3 * t.config().dropTime, 1.5 / 60);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AtItsCell(t, t.ItemAt(i, 0)));
  EXPECT_EQ(t.Requests("DropAudio"), 3);  // one per landing; the manager throttles them
}

// Two cells are empty, so each new piece starts two cells above its target: the one for row 3 at
// the height of row 1, the one for row 2 at row 0. Starting above the whole board would make the
// fall longer.
TEST(TurnGravity, NewPiecesStartAboveTheFirstRealRowUnderPassThroughCells) {
  turnfix::Turn t(turnfix::Level({"~", "~", ".", "."}));
  t.grid->Drop();
  ASSERT_EQ(t.ItemAt(0, 0), nullptr);
  ASSERT_EQ(t.ItemAt(1, 0), nullptr);
  for (int i = 2; i < 4; ++i)
    EXPECT_NEAR(t.ItemAt(i, 0)->gameObject()->position().y,
                t.grid->NodeLocalPosition(i, 0).y + 2 * itemGrid::NodeSize(), 1e-3);
}

TEST(TurnGravity, APieceAlreadyInPlaceIsNotAnimated) {
  turnfix::Turn t(turnfix::Level({"BG", "GB"}));
  // The count is taken before Drop, so tweens already running for other reasons do not disturb the
  // comparison.
  const size_t tweens = t.eng.tweens.Count();
  t.grid->Drop();
  EXPECT_EQ(t.grid->droppingItems, 0);
  EXPECT_EQ(t.eng.tweens.Count(), tweens);
  // Gives a wrongly started fall time to land and ask for its sound.
  t.RunFor(0.5);
  EXPECT_EQ(t.Requests("DropAudio"), 0);
  EXPECT_EQ(t.grid->dropTime, 0);
}

TEST(TurnGravity, AtMostOneMarshmallowPerRefill) {
  int callsWithOne = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    fixture::LevelSpec level = turnfix::Level({".....", ".....", ".....", "....."});
    level.properties["target_1"] = "3,50";  // marshmallows owed
    turnfix::Turn t(level, seed);
    // Fills all 20 empty cells in one call, which makes a second marshmallow likely to show if the
    // limit did not hold.
    t.grid->GenerateNewItems(true, engine::Vector3::zero());
    const int marshmallows = t.grid->MarshmallowOnBoard();
    EXPECT_LE(marshmallows, 1) << "seed " << seed;
    // Counts the seeds that produced one. Without this the upper limit alone would also pass if
    // marshmallows were never created.
    callsWithOne += marshmallows == 1;
    EXPECT_EQ(t.grid->GetListItems().size(), 20u);
  }
  EXPECT_GT(callsWithOne, 0);
}

// The level sets no target, so both the check and a full refill must leave marshmallows out.
TEST(TurnGravity, NoMarshmallowWithoutAMarshmallowGoal) {
  turnfix::Turn t(turnfix::Level({".....", "....."}));
  EXPECT_FALSE(t.grid->CheckGenerateMarshmallow());
  t.grid->GenerateNewItems(true, engine::Vector3::zero());
  EXPECT_EQ(t.grid->MarshmallowOnBoard(), 0);
}

// An absent list and an empty one are different answers: nullopt when there is no collectible goal
// or the board already holds the maximum, an empty list when the goal's remaining pieces are all
// on the board.
struct OwedCase {
  const char* name;
  const char* goal;
  const char* maxOnBoard;
  std::optional<std::vector<ITEM_TYPE>> owed;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const OwedCase& c, std::ostream* os) {
  *os << c.name;
}

// The board holds one COLLECTIBLE_1. For "5,3,1" with a maximum of 5 that leaves 3 - 1 = 2 owed,
// while a maximum of 1 is already reached. For "5,2,7" the piece on the board is of another colour
// and is not subtracted, so both are owed.
const OwedCase kOwed[] = {
    {"NoCollectibleGoal", "2,10,1", "5", std::nullopt},
    {"EnoughAlreadyOnBoard", "5,3,1", "1", std::nullopt},
    {"TheRestOfTheGoal", "5,3,1", "5", std::vector<ITEM_TYPE>(2, ITEM_TYPE::COLLECTIBLE_1)},
    {"AllOfThatColourOnBoard", "5,1,1", "5", std::vector<ITEM_TYPE>{}},
    {"AnotherColour", "5,2,7", "5", std::vector<ITEM_TYPE>(2, ITEM_TYPE::COLLECTIBLE_7)},
};

class TurnCollectiblesOwed : public ::testing::TestWithParam<OwedCase> {};

TEST_P(TurnCollectiblesOwed, ListsWhatTheGoalsStillNeed) {
  const OwedCase& c = GetParam();
  fixture::LevelSpec level = turnfix::Level({"TG", "GO"});  // one collectible 1 on the board
  level.properties["target_1"] = c.goal;
  level.properties["collectible_max"] = c.maxOnBoard;
  turnfix::Turn t(level);
  // Comparing the optionals themselves keeps nullopt and an empty list apart.
  EXPECT_EQ(t.grid->CheckGenerateCollectible(), c.owed);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnCollectiblesOwed, ::testing::ValuesIn(kOwed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnCollectiblesOwed, AHugeGoalDoesNotAskForAHugeList) {
  fixture::LevelSpec level = turnfix::Level({"TG"});
  level.properties["target_1"] = "5,2000000000,1";
  level.properties["collectible_max"] = "5";
  turnfix::Turn t(level);
  auto owed = t.grid->CheckGenerateCollectible();
  ASSERT_TRUE(owed.has_value());
  EXPECT_FALSE(owed->empty());
  // With one piece on the board the goal still lacks 1,999,999,999. The list must stay within 1024
  // entries, so its size cannot simply follow the number in the level.
  EXPECT_LE(owed->size(), 32u * 32u);
}

// Only (0,1) may receive a collectible: column 1 is the marker column and row 0 the top row. The
// goal of 6 and the maximum of 6, with one on the board, leave room for more, so neither limit
// hides a misplaced one.
TEST(TurnCollectiblesOwed, NewCollectiblesComeOnlyInMarkerColumnsOfTheTopRow) {
  int created = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    fixture::LevelSpec level = turnfix::Level({"...", "...", "TGO"});
    level.properties["target_1"] = "5,6,1";
    level.properties["collectible_max"] = "6";
    level.properties["collectible_maker"] = "1";
    turnfix::Turn t(level, seed);
    t.grid->GenerateNewItems(true, engine::Vector3::zero());
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) {
        const bool toy = t.ItemAt(i, j)->IsCollectible();
        if (i != 0 || j != 1) {
          EXPECT_FALSE(toy) << "seed " << seed << " cell " << i << "," << j;
        }
        // At most one cell per seed is allowed, so twelve seeds can give at most 12, and the final
        // checks ask for something strictly between 0 and 12.
        created += toy;
      }
  }
  EXPECT_GT(created, 0);
  EXPECT_LT(created, 12);  // a coin toss per refill, not a certainty
}

// Goes through a real tap instead of calling Drop. The two blues in column 1 vanish, the orange
// from (0,1) falls to (2,1), and new pieces fill the two cells above it.
TEST(TurnGravity, ATurnRefillsTheCellsItEmptied) {
  turnfix::Turn t(turnfix::Level({"GOG", "OBO", "GBG"}));
  ASSERT_TRUE(t.TapAndSettle(2, 1));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      ASSERT_NE(t.ItemAt(i, j), nullptr) << i << "," << j;
      EXPECT_TRUE(AtItsCell(t, t.ItemAt(i, j)));
    }
  // The orange and green above fell two cells.
  EXPECT_EQ(t.TypeAt(2, 1), ITEM_TYPE::ORANGEBOX);
}

}  // namespace
