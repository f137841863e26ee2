// The destruction of one piece: chocolate layers, collectibles, locks, the score multiplier,
// and the in-place conversions of a piece into another kind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

// Runs a single piece through destruction or through an in-place change of kind, on boards just
// large enough to hold it. A test builds a Turn from rows of characters, calls a method of the
// Item directly instead of tapping (the score multiplier test also taps), then steps the engine
// until the board's destroyingItems counter is back at zero or the piece is gone. What remains is
// read from the cell, the score and the scene. Pieces expected to disappear are held in an
// engine::Ref, which tests false once its object is gone.
struct ChocolateCase {
  char layers;
  ITEM_TYPE left;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const ChocolateCase& c, std::ostream* os) {
  *os << "layers " << int(c.layers);
}

class TurnChocolate : public ::testing::TestWithParam<ChocolateCase> {};

TEST_P(TurnChocolate, LosesOneLayerPerDestruction) {
  const ChocolateCase& c = GetParam();
  turnfix::Turn t(turnfix::Level({std::string(1, c.layers) + "G"}));
  // The multiplier has to be set by hand because no tap happens here; with dropTime at 0 the
  // destruction would add nothing to the score.
  t.grid->dropTime = 1;  // as a tap sets it
  t.ItemAt(0, 0)->Destroy(false);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  t.eng.Step();  // the old piece's object goes at the end of the frame
  EXPECT_EQ(t.TypeAt(0, 0), c.left);
  // After the last layer the cell is empty, so the position is checked only for the '3' and '2'
  // cases.
  if (Item* rest = t.ItemAt(0, 0)) {
    EXPECT_TRUE(
        engine::NearlyEqual(rest->gameObject()->localPosition, t.grid->NodeLocalPosition(0, 0)));
  }
  // A layer earns as much as a whole piece, whichever layer it is.
  EXPECT_EQ(t.grid->score, t.config().scoreItem);
  // The scene must agree with the board: a cell with a layer left has an "Item" child, and a
  // cleared cell keeps no orphan.
  EXPECT_EQ(t.At(0, 0)->gameObject()->FindChild("Item") != nullptr, c.left != ITEM_TYPE::NONE);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnChocolate,
                         ::testing::Values(ChocolateCase{'3', ITEM_TYPE::MINE_2_LAYER},
                                           ChocolateCase{'2', ITEM_TYPE::MINE_1_LAYER},
                                           ChocolateCase{'1', ITEM_TYPE::NONE}),
                         [](const auto& info) {
                           // The layer count is a digit character, so '3' gives the name
                           // "3Layers".
                           return std::string(1, info.param.layers) + "Layers";
                         });

TEST(TurnDestroy, ACollectibleGoesOnlyWhenForced) {
  turnfix::Turn t(turnfix::Level({"TG"}));
  engine::Ref<Item> toy = t.ItemAt(0, 0);
  toy->Destroy(false);
  // A refused call must leave both the flag and the counter untouched; a raised counter would have
  // no shrink to lower it again.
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
  // If the second call counted too, one finished shrink would leave the counter at 1 and the wait
  // below would not end in time.
  EXPECT_EQ(t.grid->destroyingItems, 1);
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  EXPECT_EQ(t.grid->score, t.config().scoreItem);
}

TEST(TurnDestroy, ALockedPieceStaysAndCanBeHitAgainLater) {
  turnfix::Turn t(turnfix::Level({"BG"}, {{0, 0}}));
  engine::Ref<Item> piece = t.ItemAt(0, 0);
  piece->Destroy(false);
  EXPECT_EQ(t.grid->destroyingItems, 0);
  // Waits slightly longer than a shrink lasts, so a destruction started in spite of the lock would
  // have shown its effect by now.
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
  // The end is noticed only on an engine step, hence the tolerance of 1.5 / 60 = 0.025 s.
  EXPECT_NEAR(engine::Time() - start, t.config().destroyTime, 1.5 / 60);
}

// The tap clears the four blues in rows 2 to 5 of column 0, and the two pieces above them fall
// four cells. The victim is destroyed during that fall, when dropTime is already 0, so the total
// stays at four pieces' worth instead of five.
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

// Returns a copy, so a picture read before a conversion can still be compared after the piece has
// changed.
std::string Picture(const Item* piece) {
  return piece->gameObject()->GetComponent<engine::SpriteRenderer>()->picture;
}

struct ConversionCase {
  const char* name;
  char piece;
  std::function<void(Item&)> convert;
  ITEM_TYPE type;  // afterwards
  int color;
  std::string templatePath;  // whose picture the piece shows; empty: unchanged
};
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name;
}

// Type and colour are listed separately because they can part: ChangeSpriteAndType(5) turns an
// orange piece into a REDBOX but leaves its colour at 3.
const ConversionCase kConversions[] = {
    {"PlainToRainbow", 'O', [](Item& p) { p.ChangeToRainbow(); }, ITEM_TYPE::ITEM_COLORCONE, 0,
     Configuration::ItemColorCone()},
    {"ChocolateToRainbow", '2', [](Item& p) { p.ChangeToRainbow(); }, ITEM_TYPE::ITEM_COLORCONE, 0,
     Configuration::ItemColorCone()},
    {"PlainToBomb", 'O', [](Item& p) { p.ChangeToBombBreaker(); }, ITEM_TYPE::ORANGEBOX_BOMB, 3,
     Configuration::Item3Bomb()},
    {"BreakerStaysABreaker", 'c', [](Item& p) { p.ChangeToBombBreaker(); },
     ITEM_TYPE::BlueBox_COLUMN, 1, ""},
    {"RecolourKeepsTheColourForTheCaller", 'O', [](Item& p) { p.ChangeSpriteAndType(5); },
     ITEM_TYPE::REDBOX, 3, Configuration::Item5()},
    {"RecolourOutOfRangeDoesNothing", 'O', [](Item& p) { p.ChangeSpriteAndType(7); },
     ITEM_TYPE::ORANGEBOX, 3, ""},
};

class TurnConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TurnConversion, ChangesKindAndPictureInPlace) {
  const ConversionCase& c = GetParam();
  turnfix::Turn t(turnfix::Level({std::string(1, c.piece) + "G"}));
  Item* piece = t.ItemAt(0, 0);
  const std::string before = Picture(piece);
  c.convert(*piece);
  EXPECT_EQ(piece->type, c.type);
  EXPECT_EQ(piece->color, c.color);
  // The conversion must alter the existing Item, not put a new one in the cell, or pointers held
  // elsewhere would go stale.
  EXPECT_EQ(t.ItemAt(0, 0), piece);
  EXPECT_EQ(Picture(piece), c.templatePath.empty() ? before : "art/" + c.templatePath + ".svg");
  // Removed objects leave at the end of a frame, so one step is needed before looking for a
  // leftover template holder.
  t.eng.Step();
  EXPECT_EQ(t.eng.Find("Template Holder"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnConversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnConversion, RandomNextTypeIsAColumnOrRowBreakerOfTheColour) {
  std::set<ITEM_TYPE> seen;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    turnfix::Turn t(turnfix::Level({"G3"}), seed);
    t.ItemAt(0, 0)->SetRandomNextType();
    t.ItemAt(0, 1)->SetRandomNextType();
    seen.insert(t.ItemAt(0, 0)->next);
    EXPECT_EQ(t.ItemAt(0, 1)->next, ITEM_TYPE::NONE);
  }
  // Comparing whole sets checks two things: no other type was chosen, and both breakers came up at
  // least once in the ten seeds.
  EXPECT_EQ(seen, (std::set<ITEM_TYPE>{ITEM_TYPE::GreenBox_COLUMN, ITEM_TYPE::GreenBox_ROW}));
}

}  // namespace
