// What a destroyed piece scores: a tapped group pays once per piece however soon after the
// previous turn the tap comes, and the bonus play at the end of a level pays for every piece.
#include <gtest/gtest.h>

#include "play_fixture.h"

namespace {

using play::Play;

// Presses the cell in the very first frame the board takes a press again, as scripted taps
// and the bot do, then lets the turn settle.
void TapAsSoonAsTaken(Play& p, int i, int j) {
  ASSERT_TRUE(p.RunUntil(
      [&] { return p.grid->state == GAME_STATE::WAITING_USER_SWAP && !p.grid->lockSwap; }, 10));
  ASSERT_TRUE(p.TapAndSettle(i, j));
}

TEST(GoalsScoring, ATappedGroupScoresOncePerPieceEvenInTheFirstFrameItCanBeTapped) {
  auto spec = play::Row({"bluebox", "bluebox", "redbox", "redbox", "redbox", "greenbox"},
                        {"2,50,6"});
  spec.properties["items"] = "0,1,0,0,0,1";  // refills are green and yellow: the reds stay
  Play p(spec);
  const int perPiece = Configuration::instance->scoreItem;
  ASSERT_TRUE(p.TapAndSettle(0, 0));
  ASSERT_EQ(p.grid->score, 2 * perPiece);
  // The previous turn's run is still alive and raises the multiplier after this press.
  TapAsSoonAsTaken(p, 0, 3);
  EXPECT_EQ(p.grid->score, 5 * perPiece);
  EXPECT_EQ(p.grid->moveLeft, 18);
}

TEST(GoalsScoring, TheBonusPlayPaysForEveryPieceItTakes) {
  // Goals met with moves to spare: the bonus play turns moves into breakers and fires them,
  // dropping the board between explosions.
  auto spec = fixture::Filled(4, 4);
  spec.items = {"bluebox",  "greenbox",  "redbox",    "yellowbox",  //
                "redbox",   "yellowbox", "bluebox",   "greenbox",   //
                "bluebox",  "greenbox",  "redbox",    "yellowbox",  //
                "redbox",   "yellowbox", "bluebox",   "greenbox"};
  spec.properties["moves"] = "4";
  spec.properties["target_1"] = "2,0,1";
  Play p(spec);
  ASSERT_TRUE(p.grid->IsLevelCompleted());
  const int before = p.grid->score;
  p.grid->StartCoroutine(p.grid->PreWinAutoPlay());
  ASSERT_TRUE(p.RunUntil([&] { return p.IsOpen("WinPopup(Clone)"); }, 60));
  const int bonus = Configuration::instance->finishedScoreItem;
  ASSERT_GT(bonus, 0);
  // Four breakers at least clear their own cells and more; every piece pays the bonus worth.
  EXPECT_GE(p.grid->score - before, 4 * 4 * bonus);
  EXPECT_EQ((p.grid->score - before) % bonus, 0);
}

}  // namespace
