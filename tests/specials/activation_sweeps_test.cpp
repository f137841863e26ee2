// The rainbow's sweeps: a tapped rainbow takes the board column by column, a same-colour sweep
// takes one colour piece by piece with the board refusing taps, and sweeps that overlap give
// the board back as the first one found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/turn/turn_fixture.h"

namespace {

bool Hit(const engine::Ref<Item>& piece) { return !piece || piece->destroying; }

// The level's goals popup gives the board back to the player by itself when it closes; wait
// for that, so that only the sweeps set the state afterwards.
void LetTheGoalsPopupClose(turnfix::Turn& t) {
  t.RunFor(2.0);
  ASSERT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
}

TEST(ActivationRainbowTap, SweepsTheBoardColumnByColumnAndSparesCollectibles) {
  turnfix::Turn t(turnfix::Level({"*GOGOGOG", "GOGOGOGT"}));
  const int w = 8;
  std::vector<std::vector<engine::Ref<Item>>> columns(w);
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < 2; ++i) columns[static_cast<size_t>(j)].emplace_back(t.ItemAt(i, j));
  engine::Ref<Item> collectible = t.ItemAt(1, 7);

  t.Tap(0, 0);
  t.eng.Step();
  t.eng.Step();
  EXPECT_EQ(t.grid->matching, 0);
  // Midway between two columns, every column before is going and none after.
  for (int c = 0; c < w; ++c) {
    t.RunFor(c == 0 ? 0.1 : 0.2);
    for (int j = 0; j < w; ++j)
      for (auto& piece : columns[static_cast<size_t>(j)]) {
        if (piece.get() == collectible.get()) continue;
        EXPECT_EQ(Hit(piece), j <= c) << "column " << j << " at step " << c;
      }
  }
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);  // the sweep leaves the state alone
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_TRUE(collectible);
  EXPECT_FALSE(collectible->destroying);
  for (auto& column : columns)
    for (auto& piece : column)
      if (piece.get() != collectible.get()) {
        EXPECT_FALSE(piece);
      }
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
}

// 12 blue pieces, one every 0.1 s after a 0.1 s start, in board order; no tap is taken.
TEST(ActivationSameColour, TakesOnePieceEveryTenthOfASecondInBoardOrderAndRefusesTaps) {
  turnfix::Turn t(turnfix::Level({"BGBOBGBO", "OBGBOBGB", "BOBGBOBG", "GGOOROPR"}));
  std::vector<engine::Ref<Item>> blues;
  for (Item* piece : t.grid->GetListItems())
    if (piece && piece->type == ITEM_TYPE::BlueBox) blues.emplace_back(piece);
  ASSERT_EQ(blues.size(), 12u);
  engine::Ref<Item> pairMember = t.ItemAt(3, 0);
  LetTheGoalsPopupClose(t);

  t.ItemAt(0, 1)->DestroyItemsSameColor(1);
  EXPECT_EQ(t.grid->state, GAME_STATE::DESTROYING_ITEMS);
  t.RunFor(0.05);
  for (auto& blue : blues) EXPECT_FALSE(Hit(blue));
  for (size_t k = 0; k < blues.size(); ++k) {
    t.RunFor(0.1);  // 0.15, 0.25, ...: the first k + 1 are going, in board order
    for (size_t n = 0; n < blues.size(); ++n) EXPECT_EQ(Hit(blues[n]), n <= k) << k << "," << n;
    if (k == 4) {
      t.Tap(3, 0);  // a green pair: refused while the sweep runs
      t.eng.Step();
      t.eng.Step();
    }
  }
  EXPECT_EQ(t.grid->state, GAME_STATE::DESTROYING_ITEMS);  // 1.25 s
  t.RunFor(0.1);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);  // 1.35 s
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  EXPECT_EQ(t.grid->moveLeft, 20);
  EXPECT_TRUE(pairMember);
  EXPECT_TRUE(t.grid->sameColorList.empty());
}

TEST(ActivationSameColour, EntriesThatWentBeforeTheirTurnAreSkippedWithoutWaiting) {
  turnfix::Turn t(turnfix::Level({"BGBOB", "OGOGO"}));
  engine::Ref<Item> first = t.ItemAt(0, 0), middle = t.ItemAt(0, 2), last = t.ItemAt(0, 4);
  t.ItemAt(1, 0)->DestroyItemsSameColor(1);
  middle->Destroy(false);
  t.RunFor(0.15);
  EXPECT_TRUE(Hit(first));
  EXPECT_FALSE(Hit(last));
  t.RunFor(0.1);  // the middle one is passed over: the last goes at 0.2 s
  EXPECT_TRUE(Hit(last));
  t.RunFor(0.1);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
}

// A second sweep finds the board already refusing taps; whichever of the two ends last, the
// board must take taps again afterwards.
struct OverlapCase {
  const char* name;
  int firstColour, secondColour;
  double secondAfter;  // seconds after the first began
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) {
  *os << c.name;
}

const OverlapCase kOverlaps[] = {
    {"SameFrame", 1, 2, 0.0},
    {"SecondDuringTheFirstsStart", 1, 2, 0.05},
    {"ShortFirstLongSecond", 3, 2, 0.15},
    {"LongFirstShortSecond", 2, 3, 0.15},
    {"SecondNearTheFirstsEnd", 2, 3, 0.55},
    {"SameColourTwice", 2, 2, 0.25},
};

class ActivationOverlappingSweeps : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ActivationOverlappingSweeps, GiveTheBoardBackTakingTaps) {
  const OverlapCase& c = GetParam();
  // Blue 1, green 6, orange 1; the rest red and purple in no group.
  turnfix::Turn t(turnfix::Level({"BGRGPG", "PGRGOR", "RPRPRP"}));
  LetTheGoalsPopupClose(t);
  std::vector<engine::Ref<Item>> swept;
  for (Item* piece : t.grid->GetListItems())
    if (piece && (piece->color == c.firstColour || piece->color == c.secondColour))
      swept.emplace_back(piece);

  t.ItemAt(2, 0)->DestroyItemsSameColor(c.firstColour);
  if (c.secondAfter > 0) t.RunFor(c.secondAfter);
  t.ItemAt(2, 0)->DestroyItemsSameColor(c.secondColour);
  EXPECT_EQ(t.grid->state, GAME_STATE::DESTROYING_ITEMS);

  t.RunFor(3);  // far more than both sweeps take
  ASSERT_TRUE(t.RunUntil([&] { return t.Idle(); }));
  for (auto& piece : swept) EXPECT_FALSE(piece);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_TRUE(t.grid->sameColorList.empty());

  t.Tap(2, 5);
  t.eng.Step();
  EXPECT_TRUE(t.grid->lockSwap) << "the board refuses taps after the sweeps";
}

INSTANTIATE_TEST_SUITE_P(Activation, ActivationOverlappingSweeps, ::testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.name); });

// A sweep started while the board is in another state gives that state back.
TEST(ActivationSameColour, GivesBackTheStateItFound) {
  turnfix::Turn t(turnfix::Level({"BGB", "OGO"}));
  LetTheGoalsPopupClose(t);
  t.grid->state = GAME_STATE::PRE_WIN_AUTO_PLAYING;
  t.ItemAt(1, 0)->DestroyItemsSameColor(1);
  EXPECT_EQ(t.grid->state, GAME_STATE::DESTROYING_ITEMS);
  t.RunFor(0.5);
  EXPECT_EQ(t.grid->state, GAME_STATE::PRE_WIN_AUTO_PLAYING);
}

TEST(ActivationSameColour, NoColourSweepsNothing) {
  turnfix::Turn t(turnfix::Level({"*mB", "OGO"}));
  engine::Ref<Item> marshmallow = t.ItemAt(0, 1);
  t.ItemAt(0, 2)->DestroyItemsSameColor(0);
  EXPECT_EQ(t.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_TRUE(t.grid->sameColorList.empty());
  EXPECT_FALSE(Hit(marshmallow));
}

}  // namespace
