// Popups: the openers a play board gets, opening and closing by name, the goals popup at the
// start of a level with the five-moves popup, the praise popups, and the top line.
#include <gtest/gtest.h>

#include <string>

#include "app/common/game_setup.h"
#include "engine/render.h"
#include "engine/text.h"
#include "engine/ui/rect_transform.h"
#include "foundation/configuration.h"
#include "play_fixture.h"

namespace {

using play::Play;

// The member pointer lets one test body reach a different opener of the grid in each case. The
// open name serves both as the expected object name and as the key for finding and closing the
// popup, so it must match to the letter.
struct OpenerCase {
  PopupOpener* itemGrid::*field;
  const char* openName;
  bool dims;  // a popup that holds the player dims the screen; a word over the board does not
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const OpenerCase& c, std::ostream* os) {
  *os << c.openName;
}

class GoalsLevelPopups : public ::testing::TestWithParam<OpenerCase> {};

TEST_P(GoalsLevelPopups, EachOpenerOpensItsNamedPopupUnderTheCanvasAndClosesIt) {
  Play p(play::Row({"bluebox"}, {"2,1,1"}));
  // The member pointer is bound to this test's own grid. The assertion stops a null opener before
  // the call through it.
  PopupOpener* opener = p.grid->*GetParam().field;
  ASSERT_NE(opener, nullptr);

  // The popup is returned at once, so the checks down to the backdrop read it before a single
  // frame has run.
  engine::Object* popup = opener->OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->name, GetParam().openName);
  EXPECT_EQ(p.eng.Find(GetParam().openName), popup);
  ASSERT_NE(popup->parent(), nullptr);
  EXPECT_EQ(popup->parent()->name, "Canvas");
  EXPECT_EQ(popup->parent()->parent(), nullptr);
  EXPECT_NE(popup->GetComponent<Popup>(), nullptr);
  EXPECT_NE(popup->GetComponent<engine::RectTransform>(), nullptr) << "built from its screen template";
  engine::Object* backdrop = popup->GetComponent<Popup>()->m_background.get();
  if (GetParam().dims) {
    ASSERT_NE(backdrop, nullptr) << "it dims what is behind it";
    // With the backdrop at sibling 3 the popup must be at 4; a gap would let another object slip
    // in between.
    EXPECT_EQ(backdrop->SiblingIndex() + 1, popup->SiblingIndex()) << "directly behind the popup";
  } else {
    EXPECT_EQ(backdrop, nullptr) << "the board stays in view and takes taps";
  }

  p.Run(0.5f);
  EXPECT_TRUE(engine::NearlyEqual(popup->localScale, engine::Vector3::one())) << "grown in";
  // The raw pointer must not be read once the popup is destroyed, whereas this reference then
  // turns false and can still be asked.
  engine::Ref<engine::Object> open(popup);
  EXPECT_TRUE(ClosePopup(GetParam().openName));
  // One frame into the closing the object may still exist, but the lookup passes over a closing
  // popup. That is why the second close finds nothing.
  p.eng.Step();
  EXPECT_FALSE(p.IsOpen(GetParam().openName)) << "closing is not open";
  EXPECT_FALSE(ClosePopup(GetParam().openName)) << "nothing left to close";
  p.Run(0.6f);
  EXPECT_FALSE(open) << "gone once its closing has played";
}

// The first five openers dim the screen and the last four leave the board in view.
INSTANTIATE_TEST_SUITE_P(
    Goals, GoalsLevelPopups,
    ::testing::Values(OpenerCase{&itemGrid::targetPopup, "Target(Clone)", true},
                      OpenerCase{&itemGrid::completedPopup, "CompletedPopup(Clone)", true},
                      OpenerCase{&itemGrid::winPopup, "WinPopup(Clone)", true},
                      OpenerCase{&itemGrid::losePopup, "LosePopup(Clone)", true},
                      OpenerCase{&itemGrid::noMatchesPopup, "NoMatchesdPopup(Clone)", true},
                      OpenerCase{&itemGrid::plus5MovesPopup, "Plus5MovesPopup(Clone)", false},
                      OpenerCase{&itemGrid::amazingPopup, "AmazingPopup(Clone)", false},
                      OpenerCase{&itemGrid::excellentPopup, "ExcellentPopup(Clone)", false},
                      OpenerCase{&itemGrid::greatPopup, "GreatPopup(Clone)", false}));

TEST(GoalsPopupOpener, MakesTheCanvasWhenMissingAndUsesARegisteredTemplate) {
  RegisterScreenClasses();
  engine::Engine eng;
  // The template adds a sprite renderer and no Popup, so the Popup found on the opened object
  // further down must come from the opening itself.
  eng.resources.Register("Prefabs/Test/Fancy",
                         [](engine::Object& o) { o.AddComponent<engine::SpriteRenderer>(); });
  auto* plain = eng.CreateObject("Opener")->AddComponent<PopupOpener>();
  plain->popupPrefab = "LosePopup";
  engine::Object* first = plain->OpenPopup();
  ASSERT_NE(first, nullptr);
  // The test makes no canvas, so the first opening has to. It is kept to show that the second
  // opening reuses it.
  engine::Object* canvas = eng.Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->parent(), nullptr);
  EXPECT_EQ(first->parent(), canvas);

  auto* fancy = eng.CreateObject("Opener")->AddComponent<PopupOpener>();
  fancy->popupPrefab = "Prefabs/Test/Fancy";
  engine::Object* popup = fancy->OpenPopup();
  ASSERT_NE(popup, nullptr);
  // The name is the last part of the template's path plus the clone suffix: Prefabs/Test/Fancy
  // gives Fancy(Clone).
  EXPECT_EQ(popup->name, "Fancy(Clone)");
  EXPECT_EQ(popup->parent(), canvas) << "one canvas for every popup";
  EXPECT_NE(popup->GetComponent<engine::SpriteRenderer>(), nullptr);
  EXPECT_NE(popup->GetComponent<Popup>(), nullptr);

  // This opener sits on no object and has no prefab set; opening it must give null.
  PopupOpener unset;
  EXPECT_EQ(unset.OpenPopup(), nullptr);
}

// ---------------------------------------------------------------- the goals popup

TEST(GoalsLevelStart, TheGoalsPopupShowsThenTheBoardWaitsForTaps) {
  Play p(play::Row({"bluebox", "bluebox"}, {"2,1,1"}));  // a move, so no reshuffle
  // The fixture has already played one start, so this is a second one. The routine runs to its
  // first wait inside this call, which is why the state has changed before any frame is stepped.
  p.grid->StartCoroutine(p.grid->StartTargetPopup());
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);
  // The checks fall at 0.45, 0.55, 1.55 and 1.75 s. The popup must appear between the first two
  // and be gone by the third, while the board takes taps only between the last two.
  p.Run(0.45f);
  EXPECT_FALSE(p.IsOpen("Target(Clone)"));
  p.Run(0.1f);
  EXPECT_TRUE(p.IsOpen("Target(Clone)"));
  p.Run(1.0f);
  EXPECT_FALSE(p.IsOpen("Target(Clone)"));
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);
  p.Run(0.2f);
  EXPECT_EQ(p.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_FALSE(p.IsOpen("Plus5MovesPopup(Clone)"));
}

TEST(GoalsLevelStart, AnArmedFiveMovesBoosterShowsItsPopupOnce) {
  Play p(play::Row({"bluebox", "bluebox"}, {"2,1,1"}));  // a move, so no reshuffle
  // Armed only now, after the fixture's own start has played, so that the start below is the one
  // that uses it up.
  Configuration::instance->beginFiveMoves = true;
  p.grid->TargetPopup();
  // The wait tests before each step, so it stops on the first frame the popup is open, and the
  // state and the flag are read at that moment.
  ASSERT_TRUE(p.RunUntil([&] { return p.IsOpen("Plus5MovesPopup(Clone)"); }, 2));
  EXPECT_EQ(p.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_FALSE(Configuration::instance->beginFiveMoves);
  p.Run(1.05f);
  EXPECT_FALSE(p.IsOpen("Plus5MovesPopup(Clone)"));
}

// ---------------------------------------------------------------- praise

TEST(GoalsPraise, OneOfThreePopupsShowsForASecondAndBlocksAnotherForTwo) {
  const char* names[] = {"AmazingPopup(Clone)", "ExcellentPopup(Clone)", "GreatPopup(Clone)"};
  Play p(play::Row({"bluebox"}, {"2,1,1"}));
  p.grid->ShowInspiringPopup();
  int open = 0;
  // Each answer adds 0 or 1, so the sum is the number of popups open. Which of the three was
  // picked does not matter.
  for (const char* n : names) open += p.IsOpen(n);
  EXPECT_EQ(open, 1);
  EXPECT_TRUE(p.grid->showingInspiringPopup);
  p.Run(1.05f);
  for (const char* n : names) EXPECT_FALSE(p.IsOpen(n)) << n;
  // The flag outlives the popup: still up at 1.05 s, when the popup has closed, and down by 2.05
  // s.
  EXPECT_TRUE(p.grid->showingInspiringPopup);
  p.Run(1.0f);
  EXPECT_FALSE(p.grid->showingInspiringPopup);
}

}  // namespace
