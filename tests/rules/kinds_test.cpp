// The kinds table against the game's own tables: for every ITEM_TYPE value, what counts it
// for a goal, what its destruction does around it and what it leaves behind. Built on the
// rules alone.
#include "rules/kinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

using K = ITEM_TYPE;
using T = TARGET_TYPE;

// One family of kinds as the game describes it, spelled out independently of the table.
struct FamilyCase {
  const char* word;
  std::set<int> values;
  T goal;
  bool goalByColor;
  bool countedAtExit;
  bool hurtsNeighbours;    // its destruction hits the obstacles beside it
  NEIGHBOUR_HIT hitBy;     // what destruction beside it breaks it
  bool breaksFloor;        // its destruction breaks the floor layer under it
  SOUND_CUE madeSound;     // when a piece turns into it
  SOUND_CUE explodeSound;  // an obstacle's own sound when it goes
};

std::set<int> Range(int lo, int hi, int stride = 1) {
  std::set<int> out;
  for (int v = lo; v <= hi; v += stride) out.insert(v);
  return out;
}

const SOUND_CUE kNoSound = SOUND_CUE::NONE;

// clang-format off
const FamilyCase kFamilies[] = {
    {"none",        {0},              T::NONE, false, false, true, NEIGHBOUR_HIT::NONE, false, kNoSound, kNoSound},
    {"marker",      {1, 28, 41},      T::NONE, false, false, true, NEIGHBOUR_HIT::NONE, false, kNoSound, kNoSound},
    {"cookie",      Range(3, 23, 4),  T::ITEM, true, false, true, NEIGHBOUR_HIT::NONE, true, kNoSound, kNoSound},
    {"column",      Range(4, 24, 4),  T::COLUMN_ROW_BREAKER, false, false, true, NEIGHBOUR_HIT::NONE, true, SOUND_CUE::ColRowBreakerAudio, kNoSound},
    {"row",         Range(5, 25, 4),  T::COLUMN_ROW_BREAKER, false, false, true, NEIGHBOUR_HIT::NONE, true, SOUND_CUE::ColRowBreakerAudio, kNoSound},
    {"bomb",        Range(6, 26, 4),  T::BOMB_BREAKER, false, false, true, NEIGHBOUR_HIT::NONE, true, SOUND_CUE::BombBreakerAudio, kNoSound},
    {"X",           Range(48, 53),    T::X_BREAKER, false, false, true, NEIGHBOUR_HIT::NONE, true, SOUND_CUE::BombBreakerAudio, kNoSound},
    {"rainbow",     {2},              T::COLORCONE, false, false, true, NEIGHBOUR_HIT::NONE, true, SOUND_CUE::RainbowAudio, kNoSound},
    {"marshmallow", {27},             T::BREAKABLE, false, false, false, NEIGHBOUR_HIT::ANY, false, kNoSound, SOUND_CUE::MarshmallowExplodeAudio},
    {"gingerbread", Range(29, 34),    T::ROCKET, false, false, false, NEIGHBOUR_HIT::NONE, false, kNoSound, SOUND_CUE::GingerbreadExplodeAudio},
    {"chocolate",   Range(35, 40),    T::TOYMINE, false, false, false, NEIGHBOUR_HIT::ANY, false, kNoSound, SOUND_CUE::ChocolateExplodeAudio},
    {"rock candy",  Range(42, 47),    T::ROCK_CANDY, false, false, false, NEIGHBOUR_HIT::SAME_COLOR, false, kNoSound, SOUND_CUE::RockCandyExplodeAudio},
    {"collectible", Range(54, 73),    T::COLLECTIBLE, true, true, false, NEIGHBOUR_HIT::NONE, false, kNoSound, SOUND_CUE::CollectibleExplodeAudio},
};
// clang-format on

TEST(RulesKinds, EveryValueHasTheTraitsOfItsFamily) {
  std::set<int> covered;
  for (const FamilyCase& f : kFamilies) {
    for (int v : f.values) {
      SCOPED_TRACE(std::string(f.word) + " " + Name(static_cast<K>(v)));
      ASSERT_TRUE(covered.insert(v).second) << "value in two families of the test";
      const KindTraits& k = Traits(static_cast<K>(v));
      EXPECT_EQ(k.goal, f.goal);
      EXPECT_EQ(k.goalByColor, f.goalByColor);
      EXPECT_EQ(k.countedAtExit, f.countedAtExit);
      EXPECT_EQ(k.hurtsNeighbours, f.hurtsNeighbours);
      EXPECT_EQ(k.hitBy, f.hitBy);
      EXPECT_EQ(k.breaksFloor, f.breaksFloor);
      EXPECT_EQ(k.madeSound, f.madeSound);
      EXPECT_EQ(k.explodeSound, f.explodeSound);
      // Whatever a goal counts flies to it under a name of its own.
      EXPECT_EQ(k.flyingName != nullptr, f.goal != T::NONE);
    }
  }
  EXPECT_EQ(covered, Range(0, 73));
}

TEST(RulesKinds, ValuesOutsideTheTableAreNone) {
  for (int v : {-1, 74, 1000, INT_MIN, INT_MAX}) {
    const K t = static_cast<K>(v);
    EXPECT_EQ(&Traits(t), &Traits(K::NONE)) << v;
    EXPECT_EQ(KindRules::ColorIndex(t), 0) << v;
    EXPECT_EQ(KindRules::GetCookie(t), K::NONE) << v;
    EXPECT_EQ(KindRules::LeavesBehind(t), K::NONE) << v;
  }
}

TEST(RulesKinds, ChocolateGoesOneLayerAtATime) {
  const struct {
    K destroyed;
    K left;
  } cases[] = {
      {K::MINE_6_LAYER, K::MINE_5_LAYER},
      {K::MINE_5_LAYER, K::MINE_4_LAYER},
      {K::MINE_4_LAYER, K::MINE_3_LAYER},
      {K::MINE_3_LAYER, K::MINE_2_LAYER},
      {K::MINE_2_LAYER, K::MINE_1_LAYER},
      {K::MINE_1_LAYER, K::NONE},
      // Nothing else leaves a piece by itself, not even the kinds numbered next to chocolate.
      {K::ROCKET_6, K::NONE},
      {K::ROCK_CANDY_RANDOM, K::NONE},
      {K::BlueBox, K::NONE},
      {K::ROCK_CANDY_1, K::NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KindRules::LeavesBehind(c.destroyed), c.left) << Name(c.destroyed);
}

TEST(RulesKinds, ConversionsKeepTheColourAcrossItsRow) {
  const struct {
    K check;
    K cookie, column, row, bomb, x;
    int color;
  } cases[] = {
      {K::BlueBox_Cross, K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB,
       K::BlueBox_Cross, 1},
      {K::REDBOX_COLUMN, K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB,
       K::REDBOX_Cross, 5},
      {K::YELLOWBOX_BOMB, K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB,
       K::YELLOWBOX_Cross, 6},
      // Coloured kinds outside the colour rows convert to nothing.
      {K::ROCKET_3, K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 3},
      {K::ROCK_CANDY_5, K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 5},
      {K::COLLECTIBLE_20, K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 20},
      {K::ITEM_COLORCONE, K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
      {K::MINE_4_LAYER, K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.check));
    EXPECT_EQ(KindRules::GetCookie(c.check), c.cookie);
    EXPECT_EQ(KindRules::GetColumnBreaker(c.check), c.column);
    EXPECT_EQ(KindRules::GetRowBreaker(c.check), c.row);
    EXPECT_EQ(KindRules::GetBombBreaker(c.check), c.bomb);
    EXPECT_EQ(KindRules::GetXBreaker(c.check), c.x);
    EXPECT_EQ(KindRules::ColorIndex(c.check), c.color);
  }
  // Ties go to the column breaker.
  EXPECT_EQ(KindRules::GetColRowBreaker(K::GreenBox, 1, -1), K::GreenBox_COLUMN);
  EXPECT_EQ(KindRules::GetColRowBreaker(K::GreenBox, -2, 1), K::GreenBox_ROW);
  EXPECT_EQ(KindRules::GetColRowBreaker(K::GreenBox, 0, 0), K::GreenBox_COLUMN);
}

// A kind the board can destroy but no group takes and no tap fires goes only when something
// hits it: a row like that without a neighbour hit (a new obstacle whose hit was forgotten)
// would go under explosions alone and could hold a level's goal for ever.
TEST(RulesKinds, EveryObstacleRowIsHitByItsNeighbours) {
  for (int r = 0; r < kinds_table::kRowCount; ++r) {
    const KindTraits& k = kinds_table::kRows[r];
    if (k.family == KIND_FAMILY::NONE || k.family == KIND_FAMILY::MARKER) continue;
    const K first = static_cast<K>(k.first);
    if (!k.destroyable || k.matchable || TapRules::Fires(first, first)) continue;
    EXPECT_NE(k.hitBy, NEIGHBOUR_HIT::NONE) << k.word << " is never hit by its neighbours";
    // And it is one: a piece whose going hurt the obstacles around it would set off a chain
    // of obstacles breaking each other.
    EXPECT_FALSE(k.hurtsNeighbours) << k.word;
  }
}

TEST(RulesKinds, NeighbourHitsRunInTheTableOrder) {
  std::vector<KIND_FAMILY> hit;
  for (int r = 0; r < kinds_table::kRowCount; ++r)
    if (kinds_table::kRows[r].hitBy != NEIGHBOUR_HIT::NONE) hit.push_back(kinds_table::kRows[r].family);
  const std::vector<KIND_FAMILY> expected = {KIND_FAMILY::MARSHMALLOW, KIND_FAMILY::CHOCOLATE,
                                             KIND_FAMILY::ROCK_CANDY};
  EXPECT_EQ(hit, expected);
}

TEST(RulesKinds, ADestroyedPieceBreaksTheObstaclesItsRowsSay) {
  const struct {
    K destroyed;
    int destroyedColor;
    K neighbour;
    int neighbourColor;
    bool breaks;
  } cases[] = {
      {K::BlueBox, 1, K::BREAKABLE, 0, true},
      {K::BlueBox, 1, K::MINE_4_LAYER, 0, true},
      {K::BlueBox, 1, K::ROCK_CANDY_1, 1, true},
      {K::BlueBox, 1, K::ROCK_CANDY_2, 2, false},
      {K::REDBOX_BOMB, 5, K::ROCK_CANDY_5, 5, true},
      {K::ITEM_COLORCONE, 0, K::BREAKABLE, 0, true},
      // Neither the plain pieces beside it nor collectibles and gingerbread take a hit.
      {K::BlueBox, 1, K::BlueBox, 1, false},
      {K::BlueBox, 1, K::COLLECTIBLE_1, 1, false},
      {K::BlueBox, 1, K::ROCKET_1, 1, false},
      // Obstacles, collectibles and gingerbread going hurt nothing.
      {K::BREAKABLE, 0, K::BREAKABLE, 0, false},
      {K::MINE_1_LAYER, 0, K::MINE_2_LAYER, 0, false},
      {K::ROCK_CANDY_3, 3, K::ROCK_CANDY_3, 3, false},
      {K::ROCKET_2, 2, K::BREAKABLE, 0, false},
      {K::COLLECTIBLE_4, 4, K::MINE_1_LAYER, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KindRules::BreaksNeighbour(c.destroyed, c.destroyedColor, c.neighbour, c.neighbourColor),
              c.breaks)
        << Name(c.destroyed) << " beside " << Name(c.neighbour);
}

TEST(RulesKinds, AMarkerInALayoutMovesAsThePieceItBecomes) {
  const struct {
    K kind;
    bool movable;
  } cases[] = {
      {K::ITEM_RAMDOM, true},
      {K::ROCKET_RANDOM, true},
      {K::ROCK_CANDY_RANDOM, false},
      {K::ROCK_CANDY_3, false},
      {K::MINE_1_LAYER, false},
      {K::MINE_6_LAYER, false},
      {K::BREAKABLE, true},
      {K::BlueBox, true},
      {K::COLLECTIBLE_9, true},
      {K::NONE, true},
  };
  for (const auto& c : cases) EXPECT_EQ(KindRules::MovableAsLaidOut(c.kind), c.movable) << Name(c.kind);
}

TEST(RulesKinds, AGoalOfAColourCountsThePieceOfThatColour) {
  const struct {
    T goal;
    int color;
    K piece;
  } cases[] = {
      {T::ITEM, 1, K::BlueBox},
      {T::ITEM, 3, K::ORANGEBOX},
      {T::ITEM, 6, K::YELLOWBOX},
      {T::ITEM, 0, K::NONE},
      {T::ITEM, 7, K::NONE},
      {T::ITEM, INT_MAX, K::NONE},
      {T::COLLECTIBLE, 1, K::COLLECTIBLE_1},
      {T::COLLECTIBLE, 20, K::COLLECTIBLE_20},
      {T::COLLECTIBLE, 21, K::NONE},
      {T::COLLECTIBLE, -1, K::NONE},
      // Goals that name no colour count no one piece of it.
      {T::ROCKET, 2, K::NONE},
      {T::ROCK_CANDY, 2, K::NONE},
      {T::COLUMN_ROW_BREAKER, 1, K::NONE},
      {T::SCORE, 1, K::NONE},
      {T::NONE, 1, K::NONE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KindRules::CountedPiece(c.goal, c.color), c.piece) << Name(c.goal) << " " << c.color;
}

TEST(RulesTaps, ATapFiresASpecialOrTakesAGroupOfTwo) {
  const struct {
    K tapped;
    int groupSize;  // as the board's search finds it from the tapped cell
    bool fires;     // on its own, as the board's tap makes it
    bool takesEffect;
  } cases[] = {
      {K::BlueBox, 0, false, false},
      {K::BlueBox, 1, false, false},
      {K::BlueBox, 2, false, true},
      {K::YELLOWBOX, 9, false, true},
      {K::ITEM_COLORCONE, 0, true, true},
      {K::GreenBox_COLUMN, 1, true, true},
      {K::REDBOX_ROW, 0, true, true},
      {K::PURPLEBOX_BOMB, 3, true, true},
      {K::YELLOWBOX_Cross, 1, true, true},
      // Obstacles, gingerbread and collectibles fire nothing.
      {K::BREAKABLE, 0, false, false},
      {K::MINE_3_LAYER, 0, false, false},
      {K::ROCK_CANDY_2, 1, false, false},
      {K::ROCKET_4, 1, false, false},
      {K::ROCKET_4, 2, false, true},
      {K::COLLECTIBLE_7, 0, false, false},
      {K::NONE, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.tapped)) + " in a group of " + std::to_string(c.groupSize));
    EXPECT_EQ(TapRules::Fires(c.tapped, c.tapped), c.fires);
    EXPECT_EQ(TapRules::TakesEffect(c.tapped, c.groupSize), c.takesEffect);
  }
  // A pair fires with a rainbow on either side, or with two breakers.
  EXPECT_TRUE(TapRules::Fires(K::BlueBox, K::ITEM_COLORCONE));
  EXPECT_TRUE(TapRules::Fires(K::BlueBox_BOMB, K::REDBOX_Cross));
  EXPECT_FALSE(TapRules::Fires(K::BlueBox_BOMB, K::BlueBox));
  EXPECT_FALSE(TapRules::Fires(K::BlueBox, K::GreenBox_ROW));
}

TEST(RulesKinds, SoundCuesAreNamedAfterTheirOperations) {
  EXPECT_STREQ(Name(SOUND_CUE::NONE), "NONE");
  EXPECT_STREQ(Name(SOUND_CUE::ButtonClickAudio), "ButtonClickAudio");
  EXPECT_STREQ(Name(SOUND_CUE::RockCandyExplodeAudio), "RockCandyExplodeAudio");
  EXPECT_STREQ(Name(SOUND_CUE::greatAudio), "greatAudio");
  EXPECT_STREQ(Name(static_cast<SOUND_CUE>(200)), "NONE");
}

}  // namespace
