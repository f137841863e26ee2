// Group search: which pieces form a group, in which order they are listed, and the board-wide
// list with one copy per member.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

struct GroupCase {
  const char* name;
  std::vector<std::string> rows;
  std::pair<int, int> from;
  std::optional<Cells> expected;  // nullopt: no list at all
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const GroupCase& c, std::ostream* os) {
  *os << c.name;
}

const GroupCase kGroups[] = {
    {"IsolatedPieceGivesAnEmptyList", {"BG", "GB"}, {0, 0}, Cells{}},
    {"EmptyCellGivesNoList", {".B", "BB"}, {0, 0}, std::nullopt},
    {"MarshmallowGivesNoList", {"mB", "BB"}, {0, 0}, std::nullopt},
    {"ChocolateGivesNoList", {"3B", "BB"}, {0, 0}, std::nullopt},
    {"RainbowGivesNoList", {"*B", "BB"}, {0, 0}, std::nullopt},
    {"LShapeListsFirstThenRightThenBelow", {"BB", "BG"}, {0, 0}, Cells{{0, 0}, {0, 1}, {1, 0}}},
    {"CornerContactDoesNotJoin", {"BBG", "GGB"}, {0, 0}, Cells{{0, 0}, {0, 1}}},
    {"BreakerJoinsPlainPiecesOfItsColour", {"Bc", "GG"}, {0, 0}, Cells{{0, 0}, {0, 1}}},
    {"RainbowDoesNotBridgeAGroup", {"B*B"}, {0, 0}, Cells{}},
    // Depth first: right before down, and a column step tries left before right.
    {"DepthFirstVisitOrder", {"GBB", "BBG"}, {0, 1}, Cells{{0, 1}, {0, 2}, {1, 1}, {1, 0}}},
    {"SearchFromTheMiddleOfALine", {"BBBB"}, {0, 2}, Cells{{0, 2}, {0, 1}, {0, 0}, {0, 3}}},
};

class TurnGroupSearch : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TurnGroupSearch, ListsTheGroupInSearchOrder) {
  const GroupCase& c = GetParam();
  turnfix::Turn t(turnfix::Level(c.rows));
  auto group = t.At(c.from.first, c.from.second)->FindMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_EQ(group.has_value(), c.expected.has_value());
  if (!group) return;
  std::vector<Item*> expected;
  for (auto [i, j] : *c.expected) expected.push_back(t.ItemAt(i, j));
  EXPECT_EQ(*group, expected);
}

INSTANTIATE_TEST_SUITE_P(Turn, TurnGroupSearch, ::testing::ValuesIn(kGroups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnGroupSearchDirections, RowAndColumnFindTheSameSet) {
  turnfix::Turn t(turnfix::Level({"BBG", "GBB", "GBG"}));
  Node* start = t.At(1, 1);
  auto none = start->FindMatches(FIND_DIRECTION::NONE, 2);
  auto row = start->FindMatches(FIND_DIRECTION::ROW, 2);
  auto column = start->FindMatches(FIND_DIRECTION::COLUMN, 2);
  ASSERT_TRUE(none && row && column);
  auto sorted = [](std::vector<Item*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(none->size(), 5u);
  EXPECT_EQ(sorted(*row), sorted(*none));
  EXPECT_EQ(sorted(*column), sorted(*none));
  EXPECT_EQ(*row, *none);  // NONE keeps the order of its row pass
}

TEST(TurnGroupSearchDirections, TooFewMembersGiveAnEmptyList) {
  turnfix::Turn t(turnfix::Level({"BBG"}));
  auto group = t.At(0, 0)->FindMatches(FIND_DIRECTION::NONE, 3);
  ASSERT_TRUE(group.has_value());
  EXPECT_TRUE(group->empty());
}

TEST(TurnGroupSearchDestroying, APieceBeingDestroyedSplitsTheGroup) {
  turnfix::Turn t(turnfix::Level({"BBBBB"}));
  t.ItemAt(0, 2)->destroying = true;
  auto left = t.At(0, 0)->FindMatches(FIND_DIRECTION::NONE, 2);
  auto right = t.At(0, 4)->FindMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(*left, (std::vector<Item*>{t.ItemAt(0, 0), t.ItemAt(0, 1)}));
  EXPECT_EQ(*right, (std::vector<Item*>{t.ItemAt(0, 4), t.ItemAt(0, 3)}));
  EXPECT_TRUE(t.At(0, 2)->FindMatches(FIND_DIRECTION::NONE, 2)->empty());
}

TEST(TurnGetMatches, AGroupIsListedOncePerMemberFirstFromItsFirstCell) {
  turnfix::Turn t(turnfix::Level({"GBB", "OBG", "GOR"}));
  auto combines = t.grid->GetMatches(FIND_DIRECTION::NONE, 2);
  ASSERT_EQ(combines.size(), 3u);
  for (const auto& combine : combines) EXPECT_EQ(combine.size(), 3u);
  EXPECT_EQ(combines[0], (std::vector<Item*>{t.ItemAt(0, 1), t.ItemAt(0, 2), t.ItemAt(1, 1)}));
}

TEST(TurnGetMatches, ABoardWithoutGroupsGivesNone) {
  turnfix::Turn t(turnfix::Level({"BGB", "GBG"}));
  EXPECT_TRUE(t.grid->GetMatches(FIND_DIRECTION::NONE, 2).empty());
}

// Boards with holes, empty and pass-through cells, specials, obstacles and pieces being
// destroyed.
struct ListCase {
  const char* name;
  std::vector<std::string> rows;
  Cells destroying;
};
const ListCase kListCases[] = {
    {"mixed", {"BBGGO", "B#GOO", "YBB*O", "cBBmG"}, {}},
    {"ring round a piece going", {"BBBB", "BGGB", "BBBB"}, {{1, 1}, {0, 2}}},
    {"breakers and lines", {"RRGx", "RGGG", "xRRR"}, {}},
    {"gaps", {"OO~OO", "O.O.O", "OOOOO"}, {{2, 2}}},
    {"chequer", {"BGB", "GBG"}, {}},
};

// Runs the check on a fresh board of every case, for every direction and group size.
template <class Check>
void ForEveryListCase(Check check) {
  for (const ListCase& c : kListCases)
    for (FIND_DIRECTION direction :
         {FIND_DIRECTION::NONE, FIND_DIRECTION::ROW, FIND_DIRECTION::COLUMN})
      for (int matches : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(std::string(c.name) + " direction " +
                     std::to_string(static_cast<int>(direction)) + " matches " +
                     std::to_string(matches));
        turnfix::Turn t(turnfix::Level(c.rows));
        for (auto [i, j] : c.destroying) t.ItemAt(i, j)->destroying = true;
        check(t, direction, matches);
      }
}

// The board-wide list is what the search from each cell finds, cell by cell in board order,
// kept when big enough.
TEST(TurnGetMatches, ListsWhatTheSearchFromEachCellFinds) {
  ForEveryListCase([](turnfix::Turn& t, FIND_DIRECTION direction, int matches) {
    std::vector<std::vector<Item*>> expected;
    for (int i = 0; i < t.grid->height(); ++i)
      for (int j = 0; j < t.grid->width(); ++j) {
        Node* node = t.grid->GetNode(i, j);
        auto group = node ? node->FindMatches(direction, matches) : std::nullopt;
        if (group && group->size() >= static_cast<size_t>(std::max(matches, 0)))
          expected.push_back(*group);
      }
    EXPECT_EQ(t.grid->GetMatches(direction, matches), expected);
  });
}

// The size and the members of every cell's group in one pass are what the search from that
// cell finds, on boards with holes, specials, obstacles and pieces being destroyed.
TEST(TurnGroupSizes, AreWhatTheSearchFromEachCellFinds) {
  const std::vector<std::string> extra[] = {
      {"BBBBB", "GGGGB", "BBBGB", "BGBBB"},  // one colour winding round another
      {"B", "B", "G", "B"},                  // a single column
  };
  std::vector<ListCase> cases(std::begin(kListCases), std::end(kListCases));
  for (const auto& rows : extra) cases.push_back({"extra", rows, {}});
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    turnfix::Turn t(turnfix::Level(c.rows));
    for (auto [i, j] : c.destroying) t.ItemAt(i, j)->destroying = true;
    const int w = t.grid->width();
    std::vector<int> expected;
    std::vector<std::set<int>> expectedMembers;  // per cell, the cells of its group
    for (int i = 0; i < t.grid->height(); ++i)
      for (int j = 0; j < w; ++j) {
        Node* node = t.grid->GetNode(i, j);
        auto group = node ? node->FindMatches(FIND_DIRECTION::NONE, 0) : std::nullopt;
        expected.push_back(group ? static_cast<int>(group->size()) : 0);
        std::set<int> cells;
        if (group)
          for (Item* piece : *group) cells.insert(piece->node->i * w + piece->node->j);
        expectedMembers.push_back(cells);
      }
    EXPECT_EQ(t.grid->GroupSizes(), expected);
    std::vector<int> groupOf;
    EXPECT_EQ(t.grid->GroupSizes(&groupOf), expected);
    ASSERT_EQ(groupOf.size(), expected.size());
    for (size_t k = 0; k < groupOf.size(); ++k) {
      std::set<int> same;
      for (size_t q = 0; groupOf[k] >= 0 && q < groupOf.size(); ++q)
        if (groupOf[q] == groupOf[k]) same.insert(static_cast<int>(q));
      EXPECT_EQ(same, expectedMembers[k]) << "cell " << k;
    }
  }
}

// The board-wide list after the board's cells change between two lists (a cell taken out,
// then put back): each list is still what the search from each cell finds then.
TEST(TurnGetMatches, FollowsTheCellsWhenTheyChangeBetweenLists) {
  turnfix::Turn t(turnfix::Level({"BBB", "BGB", "BBB"}));
  auto perCell = [&] {
    std::vector<std::vector<Item*>> expected;
    for (int i = 0; i < t.grid->height(); ++i)
      for (int j = 0; j < t.grid->width(); ++j) {
        Node* node = t.grid->GetNode(i, j);
        auto group = node ? node->FindMatches(FIND_DIRECTION::NONE, 2) : std::nullopt;
        if (group && group->size() >= 2) expected.push_back(*group);
      }
    return expected;
  };
  // The top middle cell: without it the blue ring is still one group, reached the long way.
  const size_t k = 1;
  Node* cell = t.grid->nodes[k];
  ASSERT_NE(cell, nullptr);
  t.grid->nodes[k] = nullptr;
  const auto holed = t.grid->GetMatches(FIND_DIRECTION::NONE, 2);
  EXPECT_EQ(holed, perCell());
  t.grid->nodes[k] = cell;
  const auto whole = t.grid->GetMatches(FIND_DIRECTION::NONE, 2);
  EXPECT_EQ(whole, perCell());
  EXPECT_NE(whole, holed);
  t.grid->nodes[k] = nullptr;
  EXPECT_EQ(t.grid->GetMatches(FIND_DIRECTION::NONE, 2), holed);
}

// Each group once, as GetMatches lists it first, with the number of times GetMatches lists
// it; an empty listing (from a piece out of the search) is a group of its own.
std::vector<itemGrid::MatchGroup> GroupsOfListings(
    const std::vector<std::vector<Item*>>& listings) {
  auto sorted = [](std::vector<Item*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<itemGrid::MatchGroup> groups;
  for (const auto& listing : listings) {
    auto same = std::find_if(groups.begin(), groups.end(), [&](const itemGrid::MatchGroup& g) {
      return !listing.empty() && sorted(g.members) == sorted(listing);
    });
    if (same != groups.end())
      ++same->listings;
    else
      groups.push_back({listing, 1});
  }
  return groups;
}

void ExpectGroups(const std::vector<itemGrid::MatchGroup>& got,
                  const std::vector<itemGrid::MatchGroup>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t g = 0; g < got.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    EXPECT_EQ(got[g].members, expected[g].members);
    EXPECT_EQ(got[g].listings, expected[g].listings);
  }
}

TEST(TurnGetMatchGroups, GivesEachListedGroupOnceWithItsFirstListingAndCount) {
  ForEveryListCase([](turnfix::Turn& t, FIND_DIRECTION direction, int matches) {
    ExpectGroups(t.grid->GetMatchGroups(direction, matches),
                 GroupsOfListings(t.grid->GetMatches(direction, matches)));
  });
}

// The list is asked for again after the board changes in one way or another: the second list
// is made from the board as it is then, not as it was for the first.
TEST(TurnGetMatchGroups, FollowsTheBoardWhenItChangesBetweenLists) {
  struct Case {
    const char* name;
    std::function<void(turnfix::Turn&)> change;
    FIND_DIRECTION direction = FIND_DIRECTION::NONE;
    int matches = 2;
  };
  auto trade = [](turnfix::Turn& t, int i1, int j1, int i2, int j2) {
    Node* a = t.At(i1, j1);
    Node* b = t.At(i2, j2);
    Item* p = a->item.get();
    Item* q = b->item.get();
    a->item = q;
    b->item = p;
    p->node = b, p->i = i2, p->j = j2;
    q->node = a, q->i = i1, q->j = j1;
  };
  const Case cases[] = {
      {"a piece changes colour",
       [](turnfix::Turn& t) { t.ItemAt(0, 2)->color = t.ItemAt(0, 1)->color; }},
      {"a piece starts going", [](turnfix::Turn& t) { t.ItemAt(1, 1)->destroying = true; }},
      {"a piece leaves its cell", [](turnfix::Turn& t) { t.At(0, 1)->item = nullptr; }},
      {"a piece turns into a marshmallow",
       [](turnfix::Turn& t) { t.ItemAt(1, 0)->type = ITEM_TYPE::BREAKABLE; }},
      {"two pieces trade cells", [trade](turnfix::Turn& t) { trade(t, 0, 1, 2, 0); }},
      {"a cell is taken out", [](turnfix::Turn& t) { t.grid->nodes[1] = nullptr; }},
      {"nothing changes but the size asked for", [](turnfix::Turn&) {}, FIND_DIRECTION::NONE, 3},
      {"nothing changes but the direction asked for", [](turnfix::Turn&) {},
       FIND_DIRECTION::ROW, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    turnfix::Turn t(turnfix::Level({"BBGG", "BBGO", "OOGG"}));
    Node* const taken = t.grid->nodes[1];
    const auto before = t.grid->GetMatchGroups(FIND_DIRECTION::NONE, 2);
    ExpectGroups(before, GroupsOfListings(t.grid->GetMatches(FIND_DIRECTION::NONE, 2)));
    c.change(t);
    const auto expected = GroupsOfListings(t.grid->GetMatches(c.direction, c.matches));
    ExpectGroups(t.grid->GetMatchGroups(c.direction, c.matches), expected);
    // Each change makes a different list: a list kept from before would show.
    bool differs = expected.size() != before.size();
    for (size_t g = 0; !differs && g < expected.size(); ++g)
      differs = expected[g].members != before[g].members ||
                expected[g].listings != before[g].listings;
    EXPECT_TRUE(differs);
    // The same board asked twice gives the same list.
    ExpectGroups(t.grid->GetMatchGroups(c.direction, c.matches), expected);
    t.grid->nodes[1] = taken;
  }
}

// A piece that names another cell than the one holding it, or a cell that is not the board's
// own: searches from different members need not agree, so every listing stays as GetMatches
// gives it.
TEST(TurnGetMatchGroups, PiecesAndCellsThatDisagreeKeepEveryListing) {
  struct Case {
    const char* name;
    std::function<void(turnfix::Turn&)> disagree, restore;
  };
  const Case cases[] = {
      {"a piece names the cell below its own",
       [](turnfix::Turn& t) { t.ItemAt(0, 1)->node = t.At(1, 1); },
       [](turnfix::Turn& t) { t.ItemAt(0, 1)->node = t.At(0, 1); }},
      {"a cell belongs to no board", [](turnfix::Turn& t) { t.At(0, 1)->grid = nullptr; },
       [](turnfix::Turn& t) { t.At(0, 1)->grid = t.grid; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    turnfix::Turn t(turnfix::Level({"BBB", "GOR"}));
    c.disagree(t);
    const auto listings = t.grid->GetMatches(FIND_DIRECTION::NONE, 2);
    const auto groups = t.grid->GetMatchGroups(FIND_DIRECTION::NONE, 2);
    c.restore(t);
    ASSERT_FALSE(listings.empty());
    ASSERT_EQ(groups.size(), listings.size());
    for (size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(groups[g].members, listings[g]);
      EXPECT_EQ(groups[g].listings, 1u);
    }
  }
}

}  // namespace
