// The effect pool: instances handed out active at their place, played each time, taken back
// after their duration and reused; unknown templates give nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"

namespace {

using engine::EffectPool;
using engine::Engine;
using engine::Object;

// The count stays with the instance when the pool reuses it, so 2 plays mean a reused instance and
// 1 a new one.
class CountingEffect : public engine::ParticleEffect {
 public:
  int plays = 0;
  void Play() override { ++plays; }
};

constexpr const char* kSpark = "Effects/Spark";
constexpr const char* kPlain = "Effects/Plain";

struct EffectPoolTest : ::testing::Test {
  EffectPoolTest() {
    // The log sink is shared beyond this fixture, so the destructor switches its stderr output on
    // again.
    engine::GetLogSink().toStderr = false;
    eng.resources.Register(kSpark, [](Object& o) { o.AddComponent<CountingEffect>()->duration = 0.5f; });
    eng.resources.Register(kPlain, [](Object&) {});
  }
  ~EffectPoolTest() override { engine::GetLogSink().toStderr = true; }
  void RunFor(float seconds) {
    // Takes 60 frames to a second and rounds to the nearest: 0.4 s is 24 frames, 0.05 s is 3.
    // Without the added half, a product just under a whole number would lose a frame.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) eng.Step();
  }
  // Only for instances of kSpark: kPlain adds no CountingEffect, and the look-up's result is used
  // without a null check.
  static int Plays(Object* o) { return o->GetComponent<CountingEffect>()->plays; }
  Engine eng;
};

TEST_F(EffectPoolTest, SpawnsActiveAtItsPlaceUnderThePoolAndPlaysOnce) {
  Object* fx = EffectPool::Spawn(kSpark, {1.5f, -2, 0});
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_EQ(fx->name, "Spark(Clone)");
  ASSERT_NE(fx->parent(), nullptr);
  EXPECT_EQ(fx->parent()->name, "EffectPool");
  EXPECT_FLOAT_EQ(fx->position().x, 1.5f);
  EXPECT_FLOAT_EQ(fx->position().y, -2.0f);
  EXPECT_EQ(Plays(fx), 1);
}

TEST_F(EffectPoolTest, ReturnsAfterItsDurationAndIsReusedWithAFreshPlay) {
  Object* first = EffectPool::Spawn(kSpark, {});
  RunFor(0.4f);
  EXPECT_TRUE(first->activeSelf()) << "still playing";
  RunFor(0.2f);
  EXPECT_FALSE(first->activeSelf()) << "back in the pool after 0.5 s";
  EXPECT_FALSE(first->destroyed());

  Object* again = EffectPool::Spawn(kSpark, {3, 0, 0});
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_FLOAT_EQ(again->position().x, 3.0f);
  EXPECT_EQ(Plays(again), 2);
  EXPECT_EQ(EffectPool::Count(kSpark), 1);
  // The second play gets its own full duration.
  RunFor(0.4f);
  // 0.8 s or more has passed since the first spawn, so an end still timed from that play would
  // have switched it off.
  EXPECT_TRUE(again->activeSelf());
}

TEST_F(EffectPoolTest, OverlappingPlaysGetTheirOwnInstancesWhichAreReusedLater) {
  Object* a = EffectPool::Spawn(kSpark, {});
  Object* b = EffectPool::Spawn(kSpark, {});
  EXPECT_NE(a, b);
  EXPECT_EQ(EffectPool::Count(kSpark), 2);
  RunFor(0.6f);
  for (int k = 0; k < 2; ++k) EffectPool::Spawn(kSpark, {});
  EXPECT_EQ(EffectPool::Count(kSpark), 2) << "a burst of the same size needs no new instance";
  EXPECT_EQ(EffectPool::Count(kPlain), 0) << "templates are pooled apart";
}

TEST_F(EffectPoolTest, WithoutAPlayComponentLastsOneSecond) {
  Object* fx = EffectPool::Spawn(kPlain, {});
  ASSERT_NE(fx, nullptr);
  // 54 frames, then 12 more: the checks stand on either side of the 60 that make one second.
  RunFor(0.9f);
  EXPECT_TRUE(fx->activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(EffectPoolTest, UnknownTemplateGivesNothingAndCreatesNoObject) {
  EXPECT_EQ(EffectPool::Spawn("Effects/Nowhere", {}), nullptr);
  EXPECT_EQ(EffectPool::Count("Effects/Nowhere"), 0);
  EXPECT_EQ(eng.Find("Nowhere(Clone)"), nullptr);
}

TEST_F(EffectPoolTest, PoolGoesWithTheSceneAndRefillsInTheNext) {
  eng.RegisterScene("Play", [] {});
  Object* old = EffectPool::Spawn(kSpark, {});
  // The weak handle can be tested after the scene change, when the plain pointer may no longer be
  // followed.
  engine::Ref<Object> oldRef(old);
  eng.LoadScene("Play");
  eng.Step();
  EXPECT_FALSE(oldRef) << "the old scene's instances are gone";
  Object* fresh = EffectPool::Spawn(kSpark, {});
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Plays(fresh), 1);
  EXPECT_EQ(EffectPool::Count(kSpark), 1);
  RunFor(0.6f);
  EXPECT_FALSE(fresh->activeSelf()) << "returned in the new scene as well";
}

}  // namespace

namespace {

TEST_F(EffectPoolTest, PastTheLimitTheLongestPlayingInstanceIsTakenOverAndPlaysItsFullTime) {
  const int limit = EffectPool::maxPlayingPerEffect;
  ASSERT_GT(limit, 0);
  std::vector<Object*> first;
  for (int k = 0; k < limit; ++k) {
    first.push_back(EffectPool::Spawn(kSpark, {static_cast<float>(k), 0, 0}));
    // Three frames between spawns give each play a different age, so which is oldest is never a
    // tie. The first must still be playing after the loop, so the limit times 0.05 s has to stay
    // under the effect's 0.5 s.
    RunFor(0.05f);
  }
  Object* more = EffectPool::Spawn(kSpark, {9, 0, 0});
  EXPECT_EQ(more, first.front()) << "the oldest play gave way";
  EXPECT_EQ(EffectPool::Count(kSpark), limit);
  EXPECT_FLOAT_EQ(more->position().x, 9.0f);
  EXPECT_EQ(Plays(more), 2);
  EXPECT_EQ(EffectPool::Spawn(kSpark, {}), first[1]) << "then the next oldest";
  EXPECT_EQ(EffectPool::Spawn(kPlain, {}) != nullptr, true) << "other effects are not held back";
  // The first play's end does not put away the play that took its instance over.
  RunFor(0.4f);
  // With a limit of 4, say, the first play was 0.2 s old when taken over and would have ended 0.3
  // s later, inside this 0.4 s wait. The instance stays active because its time runs from the
  // takeover.
  EXPECT_TRUE(more->activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(more->activeSelf());
}

}  // namespace
