// The idle hint cycle: when the hinted pieces shake, what holds the hint back, and how the
// check and show routines keep to one instance each.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../goals/play_fixture.h"
#include "engine/tween.h"
#include "foundation/configuration.h"

namespace {

using play::Play;

bool Shaking(const Play& p, Item* item) {
  return p.eng.tweens.IsTweening(item->gameObject(), "HintAnimation");
}

class HintsCycle : public ::testing::Test {
 protected:
  HintsCycle() : p(play::Row({"bluebox", "bluebox", "redbox"}, {"2,10,1"})) {
    Configuration::instance->hintDelay = 1.0f;
    pair = {p.ItemAt(0, 0), p.ItemAt(0, 1)};
    other = p.ItemAt(0, 2);
  }
  // Times (from now) at which the pair starts to shake, over `seconds`. A shake turns the
  // pieces; the way back upright is not a new shake.
  std::vector<float> ShakeStarts(float seconds) {
    std::vector<float> starts;
    const float t0 = p.Now();
    bool was = false;
    const int64_t end = p.eng.clock.nowUnits + engine::SecondsToUnits(seconds);
    while (p.eng.clock.nowUnits < end) {
      p.eng.Step();
      EXPECT_FALSE(Shaking(p, other)) << "only the pair is hinted";
      EXPECT_EQ(Shaking(p, pair[0]), Shaking(p, pair[1])) << "the pair shakes together";
      const bool now = Shaking(p, pair[0]);
      if (now && !was && !p.grid->hintItems.empty()) starts.push_back(p.Now() - t0);
      if (now) turned = turned || std::fabs(pair[0]->gameObject()->localEulerAngles.z) > 1.0f;
      was = now;
    }
    return starts;
  }
  bool turned = false;
  Play p;
  std::vector<Item*> pair;
  Item* other = nullptr;
};

TEST_F(HintsCycle, ThePairShakesAfterTheDelayAndAgainEveryCycle) {
  p.grid->Hint();
  // A check, the delay (1 s), a 1 s shake, 1.5 s, the next check: one shake every 2.5 s.
  std::vector<float> starts = ShakeStarts(6.2f);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_TRUE(turned);
  EXPECT_NEAR(starts[0], 1.0f, 0.05f);
  EXPECT_NEAR(starts[1] - starts[0], 2.5f, 0.05f);
  EXPECT_NEAR(starts[2] - starts[1], 2.5f, 0.05f);
  EXPECT_LE(p.grid->checkHintCall, 1);
  EXPECT_LE(p.grid->showHintCall, 1);
}

TEST_F(HintsCycle, TheIdleTurnChecksLeaveAShownHintShakingForItsWholeTime) {
  // The board re-checks itself every few tenths of a second while the player is idle, and each
  // check asks for the hint; none of them may cut a shake short.
  p.grid->FindMatches();
  std::vector<float> lengths;
  float began = -1;
  const int64_t end = p.eng.clock.nowUnits + engine::SecondsToUnits(6.0f);
  while (p.eng.clock.nowUnits < end) {
    p.eng.Step();
    const bool now = Shaking(p, pair[0]);
    if (now && began < 0) began = p.Now();
    if (!now && began >= 0) {
      lengths.push_back(p.Now() - began);
      began = -1;
    }
  }
  ASSERT_GE(lengths.size(), 1u);
  for (float length : lengths) EXPECT_NEAR(length, 1.0f, 0.05f);
}

TEST_F(HintsCycle, ASecondStartDoesNotDoubleTheCycle) {
  p.grid->Hint();
  p.grid->Hint();
  p.Run(0.3f);
  p.grid->Hint();
  std::vector<float> starts = ShakeStarts(3.0f);
  EXPECT_EQ(starts.size(), 1u);
}

TEST_F(HintsCycle, AfterTheShakeThePiecesComeBackUpright) {
  p.grid->Hint();
  p.Run(2.3f);  // delay 1 s, shake 1 s, back to upright in 0.2 s
  for (Item* item : pair) EXPECT_NEAR(item->gameObject()->localEulerAngles.z, 0, 1e-4f);
}

TEST_F(HintsCycle, HideHintStopsTheShakeAndForgetsThePieces) {
  p.grid->Hint();
  p.Run(1.3f);
  ASSERT_TRUE(Shaking(p, pair[0]));
  p.grid->HideHint();
  EXPECT_TRUE(p.grid->hintItems.empty());
  p.Run(0.25f);
  for (Item* item : pair) {
    EXPECT_FALSE(Shaking(p, item));
    EXPECT_NEAR(item->gameObject()->localEulerAngles.z, 0, 1e-4f);
  }
}

TEST_F(HintsCycle, ABusyBoardHoldsTheHintBack) {
  p.grid->state = GAME_STATE::OPENING_POPUP;
  p.grid->Hint();
  EXPECT_TRUE(ShakeStarts(3.0f).empty());
  p.grid->state = GAME_STATE::WAITING_USER_SWAP;
  p.grid->lockSwap = true;
  EXPECT_TRUE(ShakeStarts(3.0f).empty());
  p.grid->lockSwap = false;
  std::vector<float> starts = ShakeStarts(1.3f);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NEAR(starts[0], 1.0f, 0.15f) << "found once the board is free, shown after the delay";
}

struct OffCase {
  const char* what;
  bool showHint;
  int moves;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const OffCase& c, std::ostream* os) {
  *os << c.what;
}

class HintsOff : public ::testing::TestWithParam<OffCase> {};

TEST_P(HintsOff, NoHintAndTheCheckStaysBlocked) {
  Play p(play::Row({"bluebox", "bluebox"}, {"2,10,1"}));
  Configuration::instance->hintDelay = 0.5f;
  Configuration::instance->showHint = GetParam().showHint;
  p.grid->moveLeft = GetParam().moves;
  p.grid->Hint();
  p.Run(3.0f);
  for (int j = 0; j < 2; ++j)
    EXPECT_FALSE(p.eng.tweens.IsTweening(p.ItemAt(0, j)->gameObject(), "HintAnimation"));
  EXPECT_EQ(p.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(p.grid->checkHintCall, 1) << "left raised until someone resets it";
}

INSTANTIATE_TEST_SUITE_P(Hints, HintsOff,
                         ::testing::Values(OffCase{"hints switched off", false, 5},
                                           OffCase{"no moves left", true, 0}));

}  // namespace
