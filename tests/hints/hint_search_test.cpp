// The three hint searches and the colour shuffle: which boards give a hint and which pieces
// it points at.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../goals/play_fixture.h"

namespace {

using play::Play;

enum class Search { Rainbow, Breaker, Color };

// Pieces and locks are listed row by row, and a lock applies to the piece at the same index. A
// board order counts the same way: on a board 3 wide, order 4 is the middle cell of the second
// row.
struct SearchCase {
  const char* what;
  Search search;
  int width, height;
  std::vector<std::string> items, locks;
  std::vector<int> hinted;  // board orders of the hinted pieces, in hint order; empty: none
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.what;
}

// Keeps the order of the hint list, since the cases check which piece comes first. A piece that is
// gone becomes -1, which no case expects, so it shows up as a mismatch instead of a null access.
std::vector<int> HintedOrders(const itemGrid& g) {
  std::vector<int> orders;
  for (const auto& h : g.hintItems) orders.push_back(h ? h->node->OrderOnBoard() : -1);
  return orders;
}

class HintsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HintsSearch, FindsExactlyTheHintedPieces) {
  const SearchCase& c = GetParam();
  auto spec = fixture::Filled(c.width, c.height);
  spec.items = c.items;
  spec.locks = c.locks;
  // The fixture holds hint checks off during the level's start and steps no frame after allowing
  // them again, so the search called below is what fills the hint list.
  Play p(spec);
  bool found = false;
  switch (c.search) {
    case Search::Rainbow:
      // The rainbow at order 4 has neighbours 1, 3, 5 and 7. With 1, 3 and 7 locked and chocolate
      // at 5 there is no hint; freeing 7 is enough for one, and it names the rainbow alone, not
      // the neighbour.
      found = p.grid->GetHintByRainbowItem();
      break;
    case Search::Breaker:
      // For a red piece, a column breaker and a bomb in a row, the breaker at 1 is met first but
      // its neighbour 2 leads the list, giving 2, 1. A lone breaker does not end the search, and a
      // locked neighbour does not count as a partner.
      found = p.grid->GetHintByBreaker();
      break;
    case Search::Color:
      // Unlike a breaker pair, a colour pair may have one locked piece. The free one is then
      // listed first: with 0 locked the hint is 1, 0. With both locked there is none, and two
      // rainbows do not match by colour.
      found = p.grid->GetHintByColor();
      break;
  }
  // The answer and the list are checked apart, so a search that reports nothing but leaves pieces
  // in the list fails too.
  EXPECT_EQ(found, !c.hinted.empty());
  EXPECT_EQ(HintedOrders(*p.grid), c.hinted);
}

// Declared ahead of the table that uses it to mark locked cells.
const std::string L = "Lock";

INSTANTIATE_TEST_SUITE_P(
    Hints, HintsSearch,
    ::testing::Values(
        SearchCase{"lone rainbow among empty cells",
                   Search::Rainbow,
                   3,
                   3,
                   {"", "", "", "", "colorcone", "", "", "", ""},
                   {},
                   {}},
        SearchCase{"rainbow among locked pieces and chocolate",
                   Search::Rainbow,
                   3,
                   3,
                   {"", "bluebox", "", "redbox", "colorcone", "toymine_2", "", "greenbox", ""},
                   {"", L, "", L, "", "", "", L, ""},
                   {}},
        SearchCase{"rainbow beside one movable piece",
                   Search::Rainbow,
                   3,
                   3,
                   {"", "bluebox", "", "redbox", "colorcone", "toymine_2", "", "greenbox", ""},
                   {"", L, "", L, "", "", "", "", ""},
                   {4}},
        SearchCase{"locked rainbow", Search::Rainbow, 2, 1, {"colorcone", "bluebox"}, {L, ""}, {}},
        SearchCase{"lone column breaker",
                   Search::Breaker,
                   3,
                   1,
                   {"blue_column", "redbox", "green_bomb"},
                   {},
                   {}},
        SearchCase{"two adjacent breakers, neighbour first",
                   Search::Breaker,
                   3,
                   1,
                   {"redbox", "blue_column", "green_bomb"},
                   {},
                   {2, 1}},
        SearchCase{"a lone breaker before an adjacent pair",
                   Search::Breaker,
                   3,
                   2,
                   {"blue_row", "redbox", "yellowbox", "greenbox", "red_cross", "purple_bomb"},
                   {},
                   {5, 4}},
        SearchCase{"breaker beside a locked breaker",
                   Search::Breaker,
                   2,
                   1,
                   {"blue_column", "red_row"},
                   {"", L},
                   {}},
        SearchCase{"same-colour pair side by side",
                   Search::Color,
                   3,
                   2,
                   {"bluebox", "redbox", "greenbox", "yellowbox", "redbox", "purplebox"},
                   {},
                   {1, 4}},
        SearchCase{"same-colour pair in a row",
                   Search::Color,
                   3,
                   1,
                   {"redbox", "greenbox", "greenbox"},
                   {},
                   {1, 2}},
        SearchCase{"pair with one locked piece",
                   Search::Color,
                   2,
                   1,
                   {"orangebox", "orangebox"},
                   {L, ""},
                   {1, 0}},
        SearchCase{"pair with both pieces locked",
                   Search::Color,
                   2,
                   1,
                   {"orangebox", "orangebox"},
                   {L, L},
                   {}},
        SearchCase{"no two neighbours share a colour",
                   Search::Color,
                   2,
                   2,
                   {"bluebox", "greenbox", "greenbox", "bluebox"},
                   {},
                   {}},
        SearchCase{"a rainbow pairs with nothing by colour",
                   Search::Color,
                   2,
                   1,
                   {"colorcone", "colorcone"},
                   {},
                   {}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "locked rainbow" becomes
      // locked_rainbow. Two descriptions that differ only in punctuation would end up with the
      // same name, which the framework rejects.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(HintsColorOrder, EitherOfTwoPairsMayBeHintedFirst) {
  Play p(play::Row({"bluebox", "bluebox", "yellowbox", "redbox", "redbox"}));
  std::set<int> firstHinted;
  // If each pair leads half the time, the chance that 40 searches miss one of them is 2 in 2^40.
  for (int k = 0; k < 40; ++k) {
    // Asserted because front() on an empty list is undefined. Each search must also renew the
    // list: if it only appended, front() would keep naming the first pair found.
    ASSERT_TRUE(p.grid->GetHintByColor());
    firstHinted.insert(p.grid->hintItems.front()->color);
  }
  // Blue is colour 1 and red is 5; a third value would mean the single yellow piece had been
  // hinted.
  EXPECT_EQ(firstHinted, (std::set<int>{1, 5}));
}

// The hint's order of colours is drawn from the cosmetic generator: it is repeatable, and
// the board's own draws (the refills) do not depend on how often the hint looked.
TEST(HintsShuffle, APermutationDrawnFromTheCosmeticGenerator) {
  // Every draw builds its own board with the same board seed, so the cosmetic seed is the one
  // thing that varies between draws.
  auto draw = [](uint64_t seed) {
    Play p(play::Row({"bluebox"}), 1);
    // Seeded after the fixture's start has played, so that nothing drawn during that start can
    // shift the order.
    p.eng.cosmetic.Seed(seed);
    // A copy of the board's generator at this point. Had the shuffle drawn from the original, the
    // two would be out of step and their next numbers would differ.
    engine::Random untouched = p.eng.random;
    std::vector<int> list = {1, 2, 3, 4, 5, 6};
    // The shuffle works in place and hands back the caller's own list, which the address
    // comparison confirms.
    std::vector<int>& same = p.grid->Shuffle(list);
    EXPECT_EQ(&same, &list);
    EXPECT_EQ(p.eng.random.NextU32(), untouched.NextU32()) << "the board's generator is left alone";
    return list;
  };
  std::vector<int> a = draw(3), b = draw(3);
  EXPECT_EQ(a, b) << "same seed, same order";
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  // Sorting undoes the shuffle, so a lost or doubled entry would show here.
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::set<std::vector<int>> orders;
  // Six entries have 720 orders, so ten seeds that all gave the same one would mean the seed has
  // no effect.
  for (uint64_t seed = 1; seed <= 10; ++seed) orders.insert(draw(seed));
  EXPECT_GT(orders.size(), 1u);

  Play p(play::Row({"bluebox"}));
  // The lists with nothing to swap. An empty one is the harder edge, as size() is unsigned and
  // size() - 1 would wrap round to a huge count.
  std::vector<int> empty, one = {4};
  EXPECT_TRUE(p.grid->Shuffle(empty).empty());
  EXPECT_EQ(p.grid->Shuffle(one), std::vector<int>{4});
}

}  // namespace
