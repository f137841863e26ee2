// Counting destroyed pieces, floor layers, locks and collectibles against the goal slots, the
// flying piece each counted unit sends, and score goals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "board/tile.h"
#include "engine/render.h"
#include "play_fixture.h"

namespace {

using play::Play;

// Drives the board's collecting calls directly and checks two results of each: the number left in
// the goal slots and the "Flying ..." objects sent towards them. Most checks read both straight
// after the call, before a frame is stepped, so arrivals cannot blur them. Targets are written as
// kind, amount and, where the kind needs it, colour, so "2,5,1" asks for five blue pieces. Flying
// pieces are counted by name among the engine's root objects, leaving out those already destroyed.
// Score goals are checked separately, because they follow the score and not the pieces.
int FlyingPieces(const engine::Engine& eng) {
  int n = 0;
  for (auto& root : eng.roots()) n += root->name.rfind("Flying ", 0) == 0 && !root->destroyed();
  return n;
}

// Returns the four counters in slot order, so one comparison also proves that the slots not meant
// to change stayed put.
std::array<int, 4> Left(const itemGrid& g) {
  return {g.target1Left, g.target2Left, g.target3Left, g.target4Left};
}

// ---------------------------------------------------------------- the slot rule

struct SlotCase {
  // Doubles as the test's name once cleaned up below, so two cases must not become equal after
  // their punctuation and spaces turn into underscores.
  const char* what;
  // One entry per slot, from slot 1 on. Slots left out are expected to read 0.
  std::vector<std::string> targets;
  std::vector<std::string> collected;  // one cell each, counted left to right
  std::array<int, 4> left;
  // One flight per counted unit, so this is lower than the number of collected pieces when some
  // fit no open slot.
  int flights;
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as SlotCase.
void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << c.what;
}

class GoalsSlotRule : public ::testing::TestWithParam<SlotCase> {};

// Collects the row's pieces from left to right and looks at the totals at the end. For the
// chocolate case, "12,3" goes 3, 2, 1, 0 over the first three pieces; the fourth finds no open
// slot, so there are three flights, not four.
TEST_P(GoalsSlotRule, EachUnitLowersTheFirstOpenSlotThatFits) {
  const SlotCase& c = GetParam();
  Play p(play::Row(c.collected, c.targets));
  for (int j = 0; j < static_cast<int>(c.collected.size()); ++j) {
    Item* piece = p.ItemAt(0, j);
    // Stops on a misspelt or empty cell before a null piece reaches CollectItem.
    ASSERT_NE(piece, nullptr) << c.collected[static_cast<size_t>(j)];
    p.grid->CollectItem(piece);
  }
  EXPECT_EQ(Left(*p.grid), c.left);
  EXPECT_EQ(FlyingPieces(p.eng), c.flights);
}

// In the orange case four breakers or specials pass without effect and the plain orangebox takes
// the slot from 5 to 4. In the last-but-one case the column and the row both count for "6,2",
// which is why five pieces empty four slots.
INSTANTIATE_TEST_SUITE_P(
    Goals, GoalsSlotRule,
    ::testing::Values(
        SlotCase{"two slots of one colour fill in order",
                 {"2,2,1", "2,3,1"},
                 {"bluebox", "bluebox", "bluebox"},
                 {0, 2, 0, 0},
                 3},
        SlotCase{"an item slot takes only plain pieces of its colour",
                 {"2,5,3"},
                 {"bluebox", "orange_column", "orange_bomb", "orange_cross", "orangebox"},
                 {4, 0, 0, 0},
                 1},
        SlotCase{"chocolate counts every layer it loses",
                 {"12,3"},
                 {"toymine_3", "toymine_2", "toymine_1", "toymine_1"},
                 {0, 0, 0, 0},
                 3},
        SlotCase{"a kind with no slot counts for nothing",
                 {"2,4,1"},
                 {"breakable", "greenbox", "colorcone", "collectible_3"},
                 {4, 0, 0, 0},
                 0},
        SlotCase{"a slot already at 0 passes the unit on",
                 {"2,0,1", "2,2,1"},
                 {"bluebox"},
                 {0, 1, 0, 0},
                 1},
        SlotCase{"a score slot is never lowered by pieces",
                 {"1,100", "2,1,1"},
                 {"bluebox", "bluebox"},
                 {100, 0, 0, 0},
                 1},
        SlotCase{"each special kind has its own slot",
                 {"6,2", "7,1", "8,1", "10,1"},
                 {"blue_column", "red_row", "green_bomb", "yellow_cross", "colorcone"},
                 {0, 0, 0, 0},
                 5},
        SlotCase{"gingerbread, marshmallow and rock candy",
                 {"11,1", "3,1", "13,1"},
                 {"red_CollectableToy", "breakable", "blue_lego_box"},
                 {0, 0, 0, 0},
                 3}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so
      // a copy of the description is rewritten to fit.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---------------------------------------------------------------- the flying piece

struct FlyingCase {
  std::string piece;
  // A single slot of the kind under test, with one unit open, so the piece is sure to count.
  std::string target;
  std::string name;
  // The part between "art/Prefabs/" and ".svg". It belongs to the slot's kind and may differ from
  // the piece: toymine_4 flies as toymine_1.
  std::string picture;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const FlyingCase& c, std::ostream* os) {
  *os << c.name;
}

class GoalsFlyingPiece : public ::testing::TestWithParam<FlyingCase> {};

TEST_P(GoalsFlyingPiece, StartsAtThePieceWithTheSlotKindsPictureAboveEverything) {
  const FlyingCase& c = GetParam();
  Play p(play::Row({c.piece}, {c.target}));
  Item* piece = p.ItemAt(0, 0);
  ASSERT_NE(piece, nullptr);
  p.grid->CollectItem(piece);
  engine::Object* flying = p.eng.Find(c.name);
  ASSERT_NE(flying, nullptr) << c.name;
  // Being a root keeps the board's own transform out of the flight, and FlyingPieces relies on it
  // because it looks at roots alone.
  EXPECT_EQ(flying->parent(), nullptr);
  // Holds because no frame has run since CollectItem; after a step the piece may already have
  // moved.
  EXPECT_TRUE(engine::NearlyEqual(flying->position(), piece->gameObject()->position()));
  auto* sprite = flying->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->picture, "art/Prefabs/" + c.picture + ".svg");
  EXPECT_GE(sprite->sortingLayer, 20) << "drawn over the board and the displays";
}

INSTANTIATE_TEST_SUITE_P(
    Goals, GoalsFlyingPiece,
    ::testing::Values(
        FlyingCase{"purplebox", "2,1,4", "Flying Cookie", "items/purplebox"},
        FlyingCase{"red_CollectableToy", "11,1", "Flying Gingerbread",
                   "Collectable Items/rocket_generic"},
        FlyingCase{"breakable", "3,1", "Flying Marshmallow", "Collectable Items/breakable"},
        FlyingCase{"toymine_4", "12,1", "Flying Chocolate", "Collectable Items/toymine_1"},
        FlyingCase{"green_row", "6,1", "Flying Column Row Breaker",
                   "Collectable Items/column_row_breaker"},
        FlyingCase{"red_bomb", "7,1", "Flying Bomb Breaker", "Collectable Items/generic_bomb"},
        FlyingCase{"blue_cross", "8,1", "Flying X Breaker", "Collectable Items/generic_cross"},
        FlyingCase{"colorcone", "10,1", "Flying Rainbow", "items/colorcone"},
        FlyingCase{"yellow_lego_box", "13,1", "Flying Rock Candy",
                   "Collectable Items/lego_box_generic"}));

TEST(GoalsFloorAndLocks, BrokenLayersAndLocksFlySmallerToTheirSlots) {
  auto spec = play::Row({"bluebox", "greenbox"}, {"4,2", "9,1"});
  spec.waffles = {"waffle_2", ""};
  spec.locks = {"", "Lock"};
  Play p(spec);
  Node* floorCell = p.board.At(0, 0);
  Node* lockedCell = p.board.At(0, 1);
  // Both cells must really carry their floor and lock, since the pointers are dereferenced further
  // down.
  ASSERT_TRUE(floorCell->waffle);
  ASSERT_TRUE(lockedCell->cage);

  p.grid->CollectWaffle(floorCell->waffle.get());
  p.grid->CollectCage(lockedCell->cage.get());
  // A second call on the same cage finds its slot at 0. It must neither take the count below 0 nor
  // send another piece, so the total below stays at two flights.
  p.grid->CollectCage(lockedCell->cage.get());  // the lock slot is done: nothing more

  // The outer parentheses keep the commas inside the braces from being read as extra macro
  // arguments.
  EXPECT_EQ(Left(*p.grid), (std::array<int, 4>{1, 0, 0, 0}));
  engine::Object* waffle = p.eng.Find("Flying Waffle");
  engine::Object* cage = p.eng.Find("Flying Cage");
  ASSERT_NE(waffle, nullptr);
  ASSERT_NE(cage, nullptr);
  EXPECT_EQ(FlyingPieces(p.eng), 2);
  EXPECT_TRUE(engine::NearlyEqual(waffle->localScale, {0.75f, 0.75f, 0}));
  EXPECT_TRUE(engine::NearlyEqual(cage->position(), lockedCell->cage->gameObject()->position()));
  EXPECT_EQ(cage->GetComponent<engine::SpriteRenderer>()->picture,
            "art/Prefabs/Collectable Items/Locked.svg");
}

TEST(GoalsFloorAndLocks, NothingFliesWithoutAFloorOrLockSlot) {
  auto spec = play::Row({"bluebox"}, {"2,3,1"});
  spec.waffles = {"waffle_1"};
  spec.locks = {"Lock"};
  Play p(spec);
  p.grid->CollectWaffle(p.board.At(0, 0)->waffle.get());
  p.grid->CollectCage(p.board.At(0, 0)->cage.get());
  // A null floor is accepted and counts for nothing.
  p.grid->CollectWaffle(nullptr);
  EXPECT_EQ(FlyingPieces(p.eng), 0);
  EXPECT_EQ(p.grid->target1Left, 3);
}

// ---------------------------------------------------------------- collectibles at exits

// Bottom row, column 0 is an exit column; cell 5 (row 1, column 2) is an exit cell.
fixture::LevelSpec ExitBoard(const std::vector<std::string>& targets) {
  auto spec = fixture::Filled(3, 3);
  // Listed row by row, three to a row, so a cell's index is row * 3 + column and cell 5 is 1 * 3 +
  // 2.
  spec.items = {"bluebox",       "greenbox",      "redbox",         //
                "yellowbox",     "purplebox",     "collectible_4",  //
                "collectible_4", "collectible_7", "collectible_9"};
  // Names columns 0 and 2, so collectible_9 in the bottom right corner stands at an exit too,
  // while collectible_7 between them does not.
  spec.properties["collectible_signs"] = "0,2";
  spec.properties["collectible_node"] = "5";
  // Writes all four slots, with "0,0" for those the caller leaves out, so no target from the
  // filled level can stay in play.
  for (size_t k = 0; k < 4; ++k)
    spec.properties["target_" + std::to_string(k + 1)] = k < targets.size() ? targets[k] : "0,0";
  return spec;
}

TEST(GoalsCollectibleExit, OneCollectibleLeavesPerCallInBoardOrder) {
  Play p(ExitBoard({"5,2,4", "5,1,7"}));
  // Both pieces are fetched before any call, because the cells they stand in empty once they are
  // collected.
  Item* exitCell = p.ItemAt(1, 2);
  Item* exitColumn = p.ItemAt(2, 0);

  // Each call takes at most one collectible and returns whether it did, so the caller has to
  // repeat it until it answers false.
  EXPECT_TRUE(p.grid->CollectCollectible());
  EXPECT_EQ(p.grid->target1Left, 1);
  EXPECT_TRUE(exitCell->destroying) << "the exit cell comes first in board order";
  EXPECT_FALSE(exitColumn->destroying);
  EXPECT_NE(p.eng.Find("Flying Collectible"), nullptr);

  EXPECT_TRUE(p.grid->CollectCollectible());
  EXPECT_EQ(p.grid->target1Left, 0);
  EXPECT_TRUE(exitColumn->destroying);

  // Collectible 7 is not at an exit; collectible 9 is, but no slot wants it.
  EXPECT_FALSE(p.grid->CollectCollectible());
  EXPECT_EQ(p.grid->target2Left, 1);
  // Gives the destroyed pieces time to leave the board; until then they are just marked as
  // destroying.
  p.Run(1.5f);
  EXPECT_EQ(p.board.TypeAt(2, 1), ITEM_TYPE::COLLECTIBLE_7);
  EXPECT_EQ(p.board.TypeAt(2, 2), ITEM_TYPE::COLLECTIBLE_9);
  EXPECT_EQ(p.board.TypeAt(1, 2), ITEM_TYPE::NONE) << "the collected piece has left the board";
}

// Uses the same board, with collectibles at the exits, but its one goal is for blue pieces, so
// standing at an exit is not enough.
TEST(GoalsCollectibleExit, WithoutACollectibleSlotNothingLeaves) {
  Play p(ExitBoard({"2,5,1"}));
  EXPECT_FALSE(p.grid->CollectCollectible());
  EXPECT_FALSE(p.ItemAt(1, 2)->destroying);
  EXPECT_EQ(FlyingPieces(p.eng), 0);
}

// ---------------------------------------------------------------- score goals

TEST(GoalsScoreGoal, CountsDownWithTheScoreAndCompletesTheLevel) {
  Play p(play::Row({"bluebox"}, {"1,50", "2,1,1"}));
  struct Step {
    int score;
    int left;
  };
  // Each score is a total, not an addition: 50 - 30 leaves 20, and a score of 80 leaves 0, not
  // -30.
  for (Step s : {Step{0, 50}, Step{30, 20}, Step{50, 0}, Step{80, 0}}) {
    p.grid->score = s.score;
    p.grid->UpdateScoreGoals();
    EXPECT_EQ(p.grid->target1Left, s.left) << "score " << s.score;
  }
  EXPECT_FALSE(p.grid->IsLevelCompleted()) << "the piece goal is still open";
  p.grid->CollectItem(p.ItemAt(0, 0));
  EXPECT_TRUE(p.grid->IsLevelCompleted());
}

// UpdateScoreGoals is not called here. CollectCollectible finds nothing to take and returns false,
// yet it must still bring the score slot up to date: 70 covers the 50 asked for.
TEST(GoalsScoreGoal, IsCurrentWhenTheTurnCollectsCollectibles) {
  Play p(play::Row({"bluebox"}, {"1,50"}));
  p.grid->score = 70;
  EXPECT_FALSE(p.grid->CollectCollectible());
  EXPECT_TRUE(p.grid->IsLevelCompleted());
}

}  // namespace
