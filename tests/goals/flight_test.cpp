// The flying goal pieces: their curves, how long a flight takes, and what happens when a
// piece arrives at its slot.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/animation_curve.h"
#include "flow/sfx_manager.h"
#include "play_fixture.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using play::Play;

// ---------------------------------------------------------------- curves

float Slope(const AnimationCurve& c, float t) {
  const float h = 1e-4f;
  return (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h);
}

TEST(GoalsFlightCurve, PassesThroughItsKeysAndHoldsTheEndValuesOutside) {
  AnimationCurve c;
  c.AddKey(0.4f, 10);  // out of order on purpose
  c.AddKey(0, 2);
  c.SmoothTangents(c.AddKey(0.2f, 7));
  EXPECT_FLOAT_EQ(c.Evaluate(0), 2);
  EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 7);
  EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 10);
  EXPECT_FLOAT_EQ(c.Evaluate(-1), 2);
  EXPECT_FLOAT_EQ(c.Evaluate(3), 10);
  EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2);
}

TEST(GoalsFlightCurve, FlatEndsAndASmoothedMiddleKey) {
  AnimationCurve c;
  c.AddKey(0, 0);
  c.AddKey(0.4f, 4);
  const int mid = c.AddKey(0.2f, -1);
  c.SmoothTangents(mid);
  EXPECT_NEAR((c.Evaluate(1e-4f) - c.Evaluate(0)) / 1e-4f, 0, 0.05f);
  EXPECT_NEAR((c.Evaluate(0.4f) - c.Evaluate(0.4f - 1e-4f)) / 1e-4f, 0, 0.05f);
  // The slope through the middle key is the one from its neighbours: (4 - 0) / 0.4.
  EXPECT_FLOAT_EQ(c.keys()[static_cast<size_t>(mid)].outTangent, 10);
  EXPECT_NEAR(Slope(c, 0.2f), 10, 0.05f);
  // Smoothing an end key keeps it flat.
  c.SmoothTangents(0);
  EXPECT_FLOAT_EQ(c.keys()[0].outTangent, 0);
}

TEST(GoalsFlightCurve, HermiteSegmentMatchesTheCubicFormula) {
  AnimationCurve c({Keyframe{1, 3, 0, 2}, Keyframe{3, 5, -1, 0}});
  // dt = 2, s = 0.25: h00 3 + h10 dt m0 + h01 5 + h11 dt m1
  const float s = 0.25f, dt = 2;
  const float expected = (2 * s * s * s - 3 * s * s + 1) * 3 +
                         (s * s * s - 2 * s * s + s) * dt * 2 + (-2 * s * s * s + 3 * s * s) * 5 +
                         (s * s * s - s * s) * dt * -1;
  EXPECT_NEAR(c.Evaluate(1.5f), expected, 1e-5f);
}

TEST(GoalsFlightCurve, EdgeInputs) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(0.3f), 0);
  empty.SmoothTangents(0);  // nothing to smooth
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(std::numeric_limits<float>::infinity(), 1), -1);
  EXPECT_EQ(c.AddKey(std::numeric_limits<float>::quiet_NaN(), 1), -1);
  c.AddKey(0.5f, 1);
  c.AddKey(0.5f, 6);  // same time: replaces
  ASSERT_EQ(c.keys().size(), 1u);
  EXPECT_FLOAT_EQ(c.Evaluate(0), 6);
  EXPECT_FLOAT_EQ(c.Evaluate(9), 6);
}

// ---------------------------------------------------------------- flights

TEST(GoalsFlight, ALonePieceFliesAboutNineTenthsOfASecondAndCountsOnArrival) {
  Play p(play::Row({"bluebox", "redbox"}, {"2,5,1"}));
  SFXManager* sfx = p.eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  const float start = p.Now();
  p.grid->CollectItem(p.ItemAt(0, 0));
  EXPECT_EQ(p.grid->target1Left, 4) << "the board's counter drops at once";

  p.Run(0.5f);
  EXPECT_EQ(p.grid->flyingItems, 1);
  EXPECT_EQ(p.grid->UITarget->Count(1), 5) << "the display waits for the piece";
  engine::Object* flying = p.eng.Find("Flying Cookie");
  ASSERT_NE(flying, nullptr);

  ASSERT_TRUE(p.RunUntil([&] { return p.grid->flyingItems == 0; }, 3));
  const float took = p.Now() - start;
  EXPECT_GT(took, 0.88f);
  EXPECT_LT(took, 0.97f);
  EXPECT_EQ(p.grid->UITarget->Count(1), 4);
  EXPECT_EQ(p.eng.Find("Flying Cookie"), nullptr);
  int arrivals = 0;
  for (const auto& r : sfx->requests()) arrivals += r.name == "CollectTargetAudio";
  EXPECT_EQ(arrivals, 1);
}

TEST(GoalsFlight, ThePieceEndsItsFlightAtItsSlot) {
  Play p(play::Row({"bluebox", "greenbox"}, {"2,1,1", "2,1,2"}));
  p.grid->CollectItem(p.ItemAt(0, 1));  // slot 2
  engine::Ref<engine::Object> flying(p.eng.Find("Flying Cookie"));
  ASSERT_TRUE(flying);
  engine::Vector3 last;
  ASSERT_TRUE(p.RunUntil(
      [&] {
        if (flying && !flying->destroyed()) last = flying->position();
        return p.grid->flyingItems == 0 && !flying;
      },
      3));
  EXPECT_TRUE(engine::NearlyEqual(last, p.grid->target2->position(), 0.05f));
}

// A flight no one watches skips its steps in the air but lands when a watched one does: the
// count of pieces in the air and the goal display change on the same frames, with far fewer
// frames stepped on the way.
TEST(GoalsFlight, AFlightNoOneWatchesLandsOnTheSameFrames) {
  struct Run {
    std::vector<std::array<int64_t, 3>> changes;  // frame (units), pieces in the air, shown count
    int frames = 0;
  };
  auto fly = [](bool watched) {
    Play p(play::Row({"bluebox", "bluebox", "bluebox", "bluebox"}, {"2,9,1"}));
    p.eng.watched = watched;
    for (int j = 0; j < 4; ++j) p.grid->CollectItem(p.ItemAt(0, j));
    Run run;
    std::array<int64_t, 2> last{p.grid->flyingItems, p.grid->UITarget->Count(1)};
    const int64_t end = p.eng.clock.nowUnits + engine::SecondsToUnits(5);
    while (p.eng.clock.nowUnits < end && p.grid->UITarget->Count(1) != 5) {
      if (watched)
        p.eng.Step();  // as the window does
      else if (!p.eng.StepToNextEvent(end))
        break;
      ++run.frames;
      const std::array<int64_t, 2> now{p.grid->flyingItems, p.grid->UITarget->Count(1)};
      if (now != last) run.changes.push_back({p.eng.clock.nowUnits, now[0], now[1]});
      last = now;
    }
    return run;
  };
  const Run seen = fly(true), unseen = fly(false);
  ASSERT_FALSE(seen.changes.empty());
  EXPECT_EQ(seen.changes.back()[1], 0);
  EXPECT_EQ(seen.changes.back()[2], 5);
  EXPECT_EQ(unseen.changes, seen.changes);
  EXPECT_LT(unseen.frames * 3, seen.frames);
}

TEST(GoalsFlight, ManyPiecesInTheAirFlySlower) {
  Play p(play::Row({"bluebox", "bluebox", "bluebox", "bluebox"}, {"2,9,1"}));
  const float start = p.Now();
  for (int j = 0; j < 4; ++j) p.grid->CollectItem(p.ItemAt(0, j));
  std::vector<float> arrivals;
  int shown = p.grid->UITarget->Count(1);
  ASSERT_TRUE(p.RunUntil(
      [&] {
        if (p.grid->UITarget->Count(1) != shown) {
          shown = p.grid->UITarget->Count(1);
          arrivals.push_back(p.Now() - start);
        }
        return p.grid->flyingItems == 0 && p.Now() - start > 0.1f;
      },
      5));
  // Speeds 2.25, 2.5, 2.75 and 3 over a curve of 0.4: about 0.9, 1.0, 1.1 and 1.2 s (plus
  // the fixed steps that start and end a flight).
  ASSERT_EQ(arrivals.size(), 4u);
  EXPECT_NEAR(arrivals[0], 0.9f, 0.07f);
  for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(arrivals[k] - arrivals[k - 1], 0.1f, 0.03f) << k;
  EXPECT_EQ(shown, 5);
}

}  // namespace
