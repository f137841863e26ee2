// A board without a move: the no-moves popup, the slide off screen, recolouring, the slide
// back; a board that can never hold a pair ends the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../goals/play_fixture.h"
#include "flow/sfx_manager.h"
#include "foundation/configuration.h"

namespace {

using play::Play;

// Follows a board with no possible tap from Hint() through the popup, the slide out, the
// recolouring and the slide back, reading state, swap lock, board position and requested sounds at
// set moments of simulated time. Other boards test the limits: pieces that must not be recoloured,
// a layout no recolouring can help, a lone special that counts as a move, and a popup that is
// already open. Sounds are counted by name, which reveals a second round that the final state
// would hide.
int Requests(const SFXManager& sfx, const std::string& op) {
  int n = 0;
  for (const auto& r : sfx.requests()) n += r.name == op;
  return n;
}

// One screen width in world units for the fixture's screen and the default camera.
float ScreenWidth(const engine::Engine& eng) {
  // Converting before the division keeps the fraction of the aspect ratio: a screen of 1000 by
  // 2000 gives 0.5 * 8 * 2 = 8 units.
  return static_cast<float>(eng.screenWidth) / static_cast<float>(eng.screenHeight) * 8.0f * 2.0f;
}

// Blue and green only, placed so that no two neighbours match.
fixture::LevelSpec Checkerboard() {
  // Equal colours touch only at the corners here, and a diagonal makes no pair.
  auto spec = fixture::Filled(2, 2);
  spec.items = {"bluebox", "greenbox", "greenbox", "bluebox"};
  // One entry per colour, in the order of the colour numbers: the test that sets just the fifth
  // gets red, colour 5.
  spec.properties["items"] = "1,1,0,0,0,0";
  spec.properties["moves"] = "12";
  spec.properties["target_1"] = "2,10,1";
  spec.properties["target_2"] = "4,3";
  return spec;
}

TEST(HintsNoMoves, TheBoardSlidesAwayIsRecolouredAndComesBackWithMovesAndGoalsKept) {
  Play p(Checkerboard(), 5);
  // Created before Hint(), since the popup's sound is requested during that very call.
  SFXManager* sfx = p.eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  // Kept to compare identity later: recolouring has to change these pieces, not put new ones in
  // their cells.
  const std::vector<Item*> pieces = {p.ItemAt(0, 0), p.ItemAt(0, 1), p.ItemAt(1, 0),
                                     p.ItemAt(1, 1)};
  engine::Object* board = p.grid->gameObject();

  p.grid->Hint();
  EXPECT_EQ(p.grid->state, GAME_STATE::NO_MATCHES_REGENERATING);
  EXPECT_TRUE(p.grid->lockSwap);
  EXPECT_TRUE(p.IsOpen("NoMatchesdPopup(Clone)"));
  EXPECT_EQ(Requests(*sfx, "PopupNoMatchesAudio"), 1);

  p.Run(1.05f);
  EXPECT_FALSE(p.IsOpen("NoMatchesdPopup(Clone)"));
  EXPECT_NEAR(board->localPosition.x, 0, 1e-4f) << "still in place until the popup has gone";

  // The smallest x is gathered on each check of the condition, because by the time the wait ends
  // the board is already on its way back or home.
  float leftmost = 0;
  ASSERT_TRUE(p.RunUntil(
      [&] {
        leftmost = std::min(leftmost, board->localPosition.x);
        return p.grid->state == GAME_STATE::WAITING_USER_SWAP;
      },
      5));
  EXPECT_LE(leftmost, -ScreenWidth(p.eng) + 0.01f) << "one screen width to the left";
  EXPECT_GE(leftmost, -ScreenWidth(p.eng) * 1.2f);
  // Leaves time for the slide back to finish before position and lock are read.
  p.Run(1.0f);
  EXPECT_NEAR(board->localPosition.x, 0, 1e-3f);
  EXPECT_FALSE(p.grid->lockSwap);

  EXPECT_EQ(p.grid->moveLeft, 12);
  EXPECT_EQ(p.grid->target1Left, 10);
  EXPECT_EQ(p.grid->target2Left, 3);
  for (size_t k = 0; k < pieces.size(); ++k)
    EXPECT_EQ(p.ItemAt(static_cast<int>(k / 2), static_cast<int>(k % 2)), pieces[k])
        << "recoloured in place";
  // The running hint cycle may already have filled hintItems; clearing them makes the search below
  // start afresh.
  p.grid->HideHint();
  EXPECT_TRUE(p.grid->GetHintByColor()) << "the new board has a move";
}

TEST(HintsNoMoves, RecolouringTouchesOnlyMovablePlainPieces) {
  // Red is the only colour the level draws, so every recoloured piece turns red.
  auto spec = fixture::Filled(7, 1);
  // One piece of each kind, of which just the first two are both plain and unlocked.
  spec.items = {"bluebox",       "greenbox",  "blue_column", "toymine_2",
                "collectible_3", "yellowbox", "colorcone"};
  spec.locks = {"", "", "", "", "", "Lock", ""};
  spec.properties["items"] = "0,0,0,0,1,0";
  Play p(spec);
  p.grid->NoMoveRegenerate();
  const std::vector<ITEM_TYPE> expected = {ITEM_TYPE::REDBOX,         ITEM_TYPE::REDBOX,
                                           ITEM_TYPE::BlueBox_COLUMN, ITEM_TYPE::MINE_2_LAYER,
                                           ITEM_TYPE::COLLECTIBLE_3,  ITEM_TYPE::YELLOWBOX,
                                           ITEM_TYPE::ITEM_COLORCONE};
  // The breaker, the collectible and the locked yellow piece keep their colours 1, 3 and 6; the
  // layered piece and the rainbow have 0.
  const std::vector<int> colours = {5, 5, 1, 0, 3, 6, 0};
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(p.board.TypeAt(0, j), expected[static_cast<size_t>(j)]) << j;
    EXPECT_EQ(p.ItemAt(0, j)->color, colours[static_cast<size_t>(j)]) << j;
  }
}

TEST(HintsNoMoves, ABoardThatCanNeverHoldAPairEndsTheLevelInsteadOfFreezing) {
  // No two neighbouring cells can both hold movable plain pieces.
  auto spec = fixture::Filled(3, 1);
  spec.items = {"bluebox", "toymine_1", "greenbox"};
  spec.properties["target_1"] = "2,10,1";
  Play p(spec);
  SFXManager* sfx = p.eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  p.grid->Hint();
  ASSERT_TRUE(p.RunUntil([&] { return p.IsOpen("LosePopup(Clone)"); }, 10));
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);
  EXPECT_FALSE(p.grid->lockSwap);
  // Back at 0, so the check does not stay blocked after the level has ended.
  EXPECT_EQ(p.grid->checkHintCall, 0);
  EXPECT_EQ(Requests(*sfx, "PopupLoseAudio"), 1);
  p.Run(1.0f);
  EXPECT_NEAR(p.grid->gameObject()->localPosition.x, 0, 1e-3f) << "the board is back in view";
  // Long enough for another check to come round; a restarted cycle would request the popup sound
  // again.
  p.Run(10.0f);
  EXPECT_EQ(Requests(*sfx, "PopupNoMatchesAudio"), 1) << "no second round";
}

// A special fires on a tap of its own, so a board whose only move is one is not dead (the
// specials here match neither green neighbour).
TEST(HintsNoMoves, ALoneSpecialIsAMoveAndItsTapFires) {
  struct Case {
    const char* special;
  } cases[] = {{"blue_column"}, {"red_row"}, {"orange_bomb"}, {"yellow_cross"}, {"colorcone"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.special);
    auto spec = Checkerboard();
    spec.items = {c.special, "greenbox", "greenbox", "bluebox"};
    Play p(spec, 5);
    p.grid->Hint();
    p.Run(0.5f);
    EXPECT_EQ(p.grid->state, GAME_STATE::WAITING_USER_SWAP) << "no recolouring";
    EXPECT_FALSE(p.IsOpen("NoMatchesdPopup(Clone)"));
    // The breaker search gives nothing for a lone breaker, so Hint() must accept a single special
    // before it calls the board dead.
    ASSERT_EQ(p.grid->hintItems.size(), 1u);
    EXPECT_EQ(p.grid->hintItems[0].get(), p.ItemAt(0, 0)) << "the hint shows the special";

    Item* special = p.ItemAt(0, 0);
    // The reference turns false once the piece is destroyed, which a raw pointer could not tell.
    engine::Ref<Item> before(special);
    ASSERT_TRUE(p.TapAndSettle(0, 0));
    EXPECT_FALSE(before) << "the tapped special went";
    EXPECT_EQ(p.grid->moveLeft, 12) << "firing a special costs no move";
  }
}

// With the popup opened by hand, Hint() must back out fully: no lock, no state change, and the
// check counter released.
TEST(HintsNoMoves, AnOpenNoMovesPopupKeepsASecondCheckFromRegenerating) {
  Play p(Checkerboard());
  p.grid->noMatchesPopup->OpenPopup();
  p.grid->Hint();
  p.Run(3.0f);
  EXPECT_EQ(p.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_FALSE(p.grid->lockSwap);
  EXPECT_EQ(p.grid->checkHintCall, 0);
  EXPECT_NEAR(p.grid->gameObject()->localPosition.x, 0, 1e-4f);
  EXPECT_EQ(p.board.TypeAt(0, 0), ITEM_TYPE::BlueBox);
}

}  // namespace
