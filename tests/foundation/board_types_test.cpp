// The piece-kind rules over every ITEM_TYPE value, checked against a table written out from
// the game's kind tables, plus the enumeration names used in board dumps.
#include "foundation/board_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using K = ITEM_TYPE;

// Rule letters: c IsCookie, m IsMarshmallow, g IsGingerbread, h IsChocolate, r IsRockCandy,
// o IsCollectible, d Destroyable, a Matchable, v MovableKind, C IsColumnBreaker,
// R IsRowBreaker, B IsBombBreaker, X IsXBreaker, K IsBreaker.
struct KindRow {
  // The raw number of the kind. Rows must run from 0 to 73 in order with no gaps, because the
  // table test below reads row v for value v.
  int value;
  const char* name;
  // Each letter is a rule that must answer true, and each letter left out is a rule that must
  // answer false, so the string fixes all fourteen answers. "davCK" for value 4 means destroyable,
  // matchable, movable, a column breaker and a breaker, and also not a cookie.
  const char* rules;
  // The relatives of the kind within its colour. Every member of a colour expects the same five,
  // so BlueBox_ROW (5) leads back to BlueBox and also across to BlueBox_Cross (48), which is
  // numbered far from the other blue kinds. A kind outside the six box colours expects NONE in all
  // five.
  K cookie, column, row, bomb, x;  // GetCookie .. GetXBreaker
  // Runs 1 to 6 for boxes, rockets and rock candies, and 1 to 20 for collectibles. It is 0 where
  // the kind has no number of its own, such as the mines and the random placeholders.
  int colour;                      // ColorIndex
};

// clang-format off
const KindRow kKinds[] = {
    {0, "NONE", "dav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {1, "ITEM_RAMDOM", "dav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {2, "ITEM_COLORCONE", "dv", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {3, "BlueBox", "cdav", K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB, K::BlueBox_Cross, 1},
    {4, "BlueBox_COLUMN", "davCK", K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB, K::BlueBox_Cross, 1},
    {5, "BlueBox_ROW", "davRK", K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB, K::BlueBox_Cross, 1},
    {6, "BlueBox_BOMB", "davBK", K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB, K::BlueBox_Cross, 1},
    {7, "GreenBox", "cdav", K::GreenBox, K::GreenBox_COLUMN, K::GreenBox_ROW, K::GreenBox_BOMB, K::GreenBox_Cross, 2},
    {8, "GreenBox_COLUMN", "davCK", K::GreenBox, K::GreenBox_COLUMN, K::GreenBox_ROW, K::GreenBox_BOMB, K::GreenBox_Cross, 2},
    {9, "GreenBox_ROW", "davRK", K::GreenBox, K::GreenBox_COLUMN, K::GreenBox_ROW, K::GreenBox_BOMB, K::GreenBox_Cross, 2},
    {10, "GreenBox_BOMB", "davBK", K::GreenBox, K::GreenBox_COLUMN, K::GreenBox_ROW, K::GreenBox_BOMB, K::GreenBox_Cross, 2},
    {11, "ORANGEBOX", "cdav", K::ORANGEBOX, K::ORANGEBOX_COLUMN, K::ORANGEBOX_ROW, K::ORANGEBOX_BOMB, K::ORANGEBOX_Cross, 3},
    {12, "ORANGEBOX_COLUMN", "davCK", K::ORANGEBOX, K::ORANGEBOX_COLUMN, K::ORANGEBOX_ROW, K::ORANGEBOX_BOMB, K::ORANGEBOX_Cross, 3},
    {13, "ORANGEBOX_ROW", "davRK", K::ORANGEBOX, K::ORANGEBOX_COLUMN, K::ORANGEBOX_ROW, K::ORANGEBOX_BOMB, K::ORANGEBOX_Cross, 3},
    {14, "ORANGEBOX_BOMB", "davBK", K::ORANGEBOX, K::ORANGEBOX_COLUMN, K::ORANGEBOX_ROW, K::ORANGEBOX_BOMB, K::ORANGEBOX_Cross, 3},
    {15, "PURPLEBOX", "cdav", K::PURPLEBOX, K::PURPLEBOX_COLUMN, K::PURPLEBOX_ROW, K::PURPLEBOX_BOMB, K::PURPLEBOX_Cross, 4},
    {16, "PURPLEBOX_COLUMN", "davCK", K::PURPLEBOX, K::PURPLEBOX_COLUMN, K::PURPLEBOX_ROW, K::PURPLEBOX_BOMB, K::PURPLEBOX_Cross, 4},
    {17, "PURPLEBOX_ROW", "davRK", K::PURPLEBOX, K::PURPLEBOX_COLUMN, K::PURPLEBOX_ROW, K::PURPLEBOX_BOMB, K::PURPLEBOX_Cross, 4},
    {18, "PURPLEBOX_BOMB", "davBK", K::PURPLEBOX, K::PURPLEBOX_COLUMN, K::PURPLEBOX_ROW, K::PURPLEBOX_BOMB, K::PURPLEBOX_Cross, 4},
    {19, "REDBOX", "cdav", K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB, K::REDBOX_Cross, 5},
    {20, "REDBOX_COLUMN", "davCK", K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB, K::REDBOX_Cross, 5},
    {21, "REDBOX_ROW", "davRK", K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB, K::REDBOX_Cross, 5},
    {22, "REDBOX_BOMB", "davBK", K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB, K::REDBOX_Cross, 5},
    {23, "YELLOWBOX", "cdav", K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB, K::YELLOWBOX_Cross, 6},
    {24, "YELLOWBOX_COLUMN", "davCK", K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB, K::YELLOWBOX_Cross, 6},
    {25, "YELLOWBOX_ROW", "davRK", K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB, K::YELLOWBOX_Cross, 6},
    {26, "YELLOWBOX_BOMB", "davBK", K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB, K::YELLOWBOX_Cross, 6},
    {27, "BREAKABLE", "mdv", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {28, "ROCKET_RANDOM", "dav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {29, "ROCKET_1", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 1},
    {30, "ROCKET_2", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 2},
    {31, "ROCKET_3", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 3},
    {32, "ROCKET_4", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 4},
    {33, "ROCKET_5", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 5},
    {34, "ROCKET_6", "gdav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 6},
    {35, "MINE_1_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {36, "MINE_2_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {37, "MINE_3_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {38, "MINE_4_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {39, "MINE_5_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {40, "MINE_6_LAYER", "hd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {41, "ROCK_CANDY_RANDOM", "dav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0},
    {42, "ROCK_CANDY_1", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 1},
    {43, "ROCK_CANDY_2", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 2},
    {44, "ROCK_CANDY_3", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 3},
    {45, "ROCK_CANDY_4", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 4},
    {46, "ROCK_CANDY_5", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 5},
    {47, "ROCK_CANDY_6", "rd", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 6},
    {48, "BlueBox_Cross", "davXK", K::BlueBox, K::BlueBox_COLUMN, K::BlueBox_ROW, K::BlueBox_BOMB, K::BlueBox_Cross, 1},
    {49, "GreenBox_Cross", "davXK", K::GreenBox, K::GreenBox_COLUMN, K::GreenBox_ROW, K::GreenBox_BOMB, K::GreenBox_Cross, 2},
    {50, "ORANGEBOX_Cross", "davXK", K::ORANGEBOX, K::ORANGEBOX_COLUMN, K::ORANGEBOX_ROW, K::ORANGEBOX_BOMB, K::ORANGEBOX_Cross, 3},
    {51, "PURPLEBOX_Cross", "davXK", K::PURPLEBOX, K::PURPLEBOX_COLUMN, K::PURPLEBOX_ROW, K::PURPLEBOX_BOMB, K::PURPLEBOX_Cross, 4},
    {52, "REDBOX_Cross", "davXK", K::REDBOX, K::REDBOX_COLUMN, K::REDBOX_ROW, K::REDBOX_BOMB, K::REDBOX_Cross, 5},
    {53, "YELLOWBOX_Cross", "davXK", K::YELLOWBOX, K::YELLOWBOX_COLUMN, K::YELLOWBOX_ROW, K::YELLOWBOX_BOMB, K::YELLOWBOX_Cross, 6},
    {54, "COLLECTIBLE_1", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 1},
    {55, "COLLECTIBLE_2", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 2},
    {56, "COLLECTIBLE_3", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 3},
    {57, "COLLECTIBLE_4", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 4},
    {58, "COLLECTIBLE_5", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 5},
    {59, "COLLECTIBLE_6", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 6},
    {60, "COLLECTIBLE_7", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 7},
    {61, "COLLECTIBLE_8", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 8},
    {62, "COLLECTIBLE_9", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 9},
    {63, "COLLECTIBLE_10", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 10},
    {64, "COLLECTIBLE_11", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 11},
    {65, "COLLECTIBLE_12", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 12},
    {66, "COLLECTIBLE_13", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 13},
    {67, "COLLECTIBLE_14", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 14},
    {68, "COLLECTIBLE_15", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 15},
    {69, "COLLECTIBLE_16", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 16},
    {70, "COLLECTIBLE_17", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 17},
    {71, "COLLECTIBLE_18", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 18},
    {72, "COLLECTIBLE_19", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 19},
    {73, "COLLECTIBLE_20", "ov", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 20},
};
// clang-format on

// What every rule answers for NONE, and so for any value outside 0..73.
const KindRow kNoneRow = {0, "NONE", "dav", K::NONE, K::NONE, K::NONE, K::NONE, K::NONE, 0};

// Checks one value against one row. The value is passed apart from the row so that numbers with no
// row of their own can be held against kNoneRow. The checks are EXPECT, not ASSERT, so one run
// reports every rule that disagrees for the value.
void ExpectRow(int value, const KindRow& e) {
  // The checks below fail with the same text whatever the value, so the trace says which one was
  // being tried. For a value out of range the name shown is that of the expected row, NONE.
  SCOPED_TRACE("ITEM_TYPE " + std::to_string(value) + " (" + e.name + ")");
  // The cast does no range check, so the rules themselves must cope with a number that matches no
  // enumerator.
  const K t = static_cast<K>(value);
  // The search is case sensitive, which keeps the paired letters apart: in "davRK", has('R') is
  // true for the row breaker while has('r') is false for rock candy.
  auto has = [&](char letter) { return std::string(e.rules).find(letter) != std::string::npos; };
  // True for the six plain boxes only; a box that has become a breaker, such as BlueBox_COLUMN, no
  // longer counts.
  EXPECT_EQ(ItemKind::IsCookie(t), has('c'));
  EXPECT_EQ(ItemKind::IsMarshmallow(t), has('m'));
  EXPECT_EQ(ItemKind::IsGingerbread(t), has('g'));
  EXPECT_EQ(ItemKind::IsChocolate(t), has('h'));
  EXPECT_EQ(ItemKind::IsRockCandy(t), has('r'));
  EXPECT_EQ(ItemKind::IsCollectible(t), has('o'));
  // In the table only the collectibles lack this letter. NONE and the random placeholders do have
  // it, so a true answer does not prove that a piece is there.
  EXPECT_EQ(ItemKind::Destroyable(t), has('d'));
  // A random placeholder can differ from the kinds it is named after: ROCK_CANDY_RANDOM is
  // matchable, ROCK_CANDY_1 to ROCK_CANDY_6 are not.
  EXPECT_EQ(ItemKind::Matchable(t), has('a'));
  // The mines and the six numbered rock candies are the kinds that must not move.
  EXPECT_EQ(ItemKind::MovableKind(t), has('v'));
  EXPECT_EQ(ItemKind::IsColumnBreaker(t), has('C'));
  EXPECT_EQ(ItemKind::IsRowBreaker(t), has('R'));
  EXPECT_EQ(ItemKind::IsBombBreaker(t), has('B'));
  EXPECT_EQ(ItemKind::IsXBreaker(t), has('X'));
  // K appears in the table exactly where one of C, R, B or X does, so this holds the general rule
  // in step with the four specific ones. A new breaker kind needs both letters.
  EXPECT_EQ(ItemKind::IsBreaker(t), has('K'));
  // These five lookups take any member of a colour, not just the plain box: REDBOX_BOMB (22) must
  // give REDBOX here and REDBOX_ROW from the row lookup.
  EXPECT_EQ(ItemKind::GetCookie(t), e.cookie);
  EXPECT_EQ(ItemKind::GetColumnBreaker(t), e.column);
  EXPECT_EQ(ItemKind::GetRowBreaker(t), e.row);
  EXPECT_EQ(ItemKind::GetBombBreaker(t), e.bomb);
  EXPECT_EQ(ItemKind::GetXBreaker(t), e.x);
  // A clearly horizontal direction asks for the row breaker, a vertical one for the column.
  EXPECT_EQ(ItemKind::GetColRowBreaker(t, {3, 0.5f, 0}), e.row);
  // The y is negative, so the choice has to rest on the size of the component and not on its sign.
  // For kinds with no breakers both directions expect NONE.
  EXPECT_EQ(ItemKind::GetColRowBreaker(t, {0, -1, 0}), e.column);
  EXPECT_EQ(ItemKind::ColorIndex(t), e.colour);
  // STREQ compares the characters; a plain EXPECT_EQ on two C strings would compare their
  // addresses.
  EXPECT_STREQ(Name(t), e.name);
}

// Walks the whole range in order, so that a kind added or renumbered without a matching row is
// noticed.
TEST(FoundationKinds, EveryValueFollowsTheKindTables) {
  // Values 0 to 73 make 74 rows. This has to stop the test, since with fewer rows the loop below
  // would read past the end of the table.
  ASSERT_EQ(std::size(kKinds), 74u);
  for (int v = 0; v < 74; ++v) {
    // Proves that the row found by position is the one written for this value. A missing or
    // swapped row stops here instead of showing up as a string of misleading rule failures.
    ASSERT_EQ(kKinds[v].value, v);
    ExpectRow(v, kKinds[v]);
  }
}

// Covers the nearest neighbours of the range, -1 and 74, as well as the extremes of int.
TEST(FoundationKinds, ValuesOutsideTheRangeActLikeNone) {
  // INT_MIN and INT_MAX would catch a rule that works out an offset or a table index from the
  // value before checking its range.
  for (int v : {-1, -54, 74, 75, 1000, INT_MIN, INT_MAX}) ExpectRow(v, kNoneRow);
}

// The row breaker is chosen only when the size of x is strictly greater than the size of y;
// everything else, the zero vector included, gives the column breaker.
TEST(FoundationKinds, ColRowBreakerPrefersTheColumnOnTies) {
  const struct {
    // Need not be a plain box: REDBOX_Cross is looked up by its colour and gives REDBOX_ROW.
    K check;
    engine::Vector3 direction;
    // For {-2, 1, 0}, 2 is greater than 1, so the row. For {1, -1, 0}, 1 is not greater than 1, so
    // the column. Rockets and rock candies have no breakers and give NONE either way.
    K expected;
  } cases[] = {
      {K::GreenBox, {1, -1, 0}, K::GreenBox_COLUMN},  // equal magnitudes
      {K::GreenBox, {-2, 1, 0}, K::GreenBox_ROW},
      {K::GreenBox, {0, 0, 0}, K::GreenBox_COLUMN},
      {K::GreenBox, {0, 0, 5}, K::GreenBox_COLUMN},  // z never counts
      {K::REDBOX_Cross, {-0.5f, 0.25f, 0}, K::REDBOX_ROW},
      {K::ROCKET_3, {5, 0, 0}, K::NONE},
      {K::ROCK_CANDY_5, {0, 5, 0}, K::NONE},
  };
  // The message leaves z out, so a failure of the {0, 0, 5} case prints the same direction as the
  // {0, 0, 0} case.
  for (const auto& c : cases)
    EXPECT_EQ(ItemKind::GetColRowBreaker(c.check, c.direction), c.expected)
        << Name(c.check) << " (" << c.direction.x << ", " << c.direction.y << ")";
}

// Pins the exact spelling, as a renamed or reordered enumerator would otherwise change the board
// dumps unnoticed.
TEST(FoundationKinds, StateAndGoalNamesMatchTheirEnumerators) {
  EXPECT_STREQ(Name(GAME_STATE::PREPARING_LEVEL), "PREPARING_LEVEL");
  EXPECT_STREQ(Name(GAME_STATE::WAITING_USER_SWAP), "WAITING_USER_SWAP");
  EXPECT_STREQ(Name(GAME_STATE::PRE_WIN_AUTO_PLAYING), "PRE_WIN_AUTO_PLAYING");
  EXPECT_STREQ(Name(GAME_STATE::OPENING_POPUP), "OPENING_POPUP");
  EXPECT_STREQ(Name(GAME_STATE::NO_MATCHES_REGENERATING), "NO_MATCHES_REGENERATING");
  EXPECT_STREQ(Name(GAME_STATE::DESTROYING_ITEMS), "DESTROYING_ITEMS");
  // A game state without a name reads "UNKNOWN", unlike a goal type, which falls back to "NONE".
  EXPECT_STREQ(Name(static_cast<GAME_STATE>(6)), "UNKNOWN");

  // The position in this list is the numeric value of the goal type, so SCORE is 1 and ROCK_CANDY
  // is 13. A new goal type goes at the end, and the loop bound and the first value out of range
  // below move with it.
  const char* goals[] = {"NONE",
                         "SCORE",
                         "ITEM",
                         "BREAKABLE",
                         "WAFFLE",
                         "COLLECTIBLE",
                         "COLUMN_ROW_BREAKER",
                         "BOMB_BREAKER",
                         "X_BREAKER",
                         "LOCK",
                         "COLORCONE",
                         "ROCKET",
                         "TOYMINE",
                         "ROCK_CANDY"};
  for (int v = 0; v < 14; ++v) EXPECT_STREQ(Name(static_cast<TARGET_TYPE>(v)), goals[v]);
  // The first value past the list and the first one below it both share the name of value 0, so
  // the name alone cannot tell an invalid goal type from no goal.
  EXPECT_STREQ(Name(static_cast<TARGET_TYPE>(14)), "NONE");
  EXPECT_STREQ(Name(static_cast<TARGET_TYPE>(-1)), "NONE");
}

}  // namespace
