// The effect templates: every catalogue effect exists with its pictures, pooled effects replay
// from the start, the sweeps grow along their line, and nothing is left behind.
#include "board/effect_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "foundation/configuration.h"

namespace {

using engine::EffectPool;
using engine::Object;
using engine::SpriteRenderer;

// Registers the effect templates in a fresh engine for each test, creates effects by path and
// steps frames to watch their parts, tweens and pictures. Bursts come from EffectPool, are played
// by EffectBurst and go inactive when they end. Sweeps are driven by StripeSweep and, like the
// pulsing markers, are instantiated and destroyed by the test itself. Distances are judged against
// this cell size.
constexpr float kCell = 0.96f;

// Every path here must carry an EffectBurst with parts and end by itself, because the replay test
// loops over the whole list. Pulsing markers run until removed, so they do not belong here.
std::vector<std::string> PooledEffects() {
  return {Configuration::BlueBoxExplosion(),     Configuration::GreenBoxExplosion(),
          Configuration::OrangeCookieExplosion(), Configuration::PurpleCookieExplosion(),
          Configuration::RedCookieExplosion(),    Configuration::YellowCookieExplosion(),
          Configuration::BreakerExplosion1(),     Configuration::BreakerExplosion2(),
          Configuration::BreakerExplosion3(),     Configuration::BreakerExplosion4(),
          Configuration::BreakerExplosion5(),     Configuration::BreakerExplosion6(),
          Configuration::ColRowBreaker1(),        Configuration::ColRowBreaker2(),
          Configuration::ColRowBreaker3(),        Configuration::ColRowBreaker4(),
          Configuration::ColRowBreaker5(),        Configuration::ColRowBreaker6(),
          Configuration::RainbowExplosion(),      Configuration::BreakableExplosion(),
          Configuration::MineExplosion(),         Configuration::RingExplosion(),
          Configuration::StarExplode()};
}

// Kept apart from the pooled list because these carry a StripeSweep and never return to a pool.
std::vector<std::string> Sweeps() {
  return {Configuration::ColumnBreakerAnimation1(),    Configuration::ColumnBreakerAnimation2(),
          Configuration::ColumnBreakerAnimation3(),    Configuration::ColumnBreakerAnimation4(),
          Configuration::ColumnBreakerAnimation5(),    Configuration::ColumnBreakerAnimation6(),
          Configuration::BigColumnBreakerAnimation1(), Configuration::BigColumnBreakerAnimation2(),
          Configuration::BigColumnBreakerAnimation3(), Configuration::BigColumnBreakerAnimation4(),
          Configuration::BigColumnBreakerAnimation5(), Configuration::BigColumnBreakerAnimation6()};
}

// Walks the object and its children depth first and appends to out without clearing it. The
// pointers belong to the object and are valid only until it is destroyed.
void Sprites(Object& o, std::vector<SpriteRenderer*>& out) {
  if (auto* s = o.GetComponent<SpriteRenderer>()) out.push_back(s);
  for (auto& c : o.children()) Sprites(*c, out);
}

struct EffectTemplates : ::testing::Test {
  EffectTemplates() {
    // The log sink is shared by the whole process, so the destructor has to turn its output back
    // on for later tests.
    engine::GetLogSink().toStderr = false;
    RegisterEffectTemplates(eng.resources);
  }
  ~EffectTemplates() override { engine::GetLogSink().toStderr = true; }
  void RunFor(float seconds) {
    // Adding a half rounds to the nearest frame: 0.15 s is 9 frames even if the product comes out
    // just under 9, where plain truncation would give 8.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) eng.Step();
  }
  engine::Engine eng;
};

TEST_F(EffectTemplates, EveryCatalogueEffectHasPlainPicturesOnTheEffectLayers) {
  std::vector<std::string> paths = PooledEffects();
  for (const std::string& p : Sweeps()) paths.push_back(p);
  paths.push_back(Configuration::BoosterActive());
  paths.push_back(Configuration::StarGold());
  paths.push_back(Configuration::ProgressGoldStar());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Stops the test here, since the lines below use the created object.
    ASSERT_TRUE(eng.resources.Has(path));
    Object* o = eng.resources.Instantiate(path);
    ASSERT_NE(o, nullptr);
    std::vector<SpriteRenderer*> sprites;
    Sprites(*o, sprites);
    ASSERT_FALSE(sprites.empty()) << "an effect that shows nothing";
    for (SpriteRenderer* s : sprites) {
      SCOPED_TRACE(s->picture);
      EXPECT_GE(s->sortingLayer, 6) << "drawn under the pieces";
      // The picture is opened as plain SVG text, so this checks both that the file exists and
      // which elements it uses.
      std::ifstream in(eng.resources.assetDir() + "/" + s->picture);
      ASSERT_TRUE(in) << "picture missing";
      std::stringstream text;
      text << in.rdbuf();
      // The tag names are left open at the end so that they also match elements with attributes.
      for (const char* banned : {"<filter", "<text", "<mask", "<clipPath", "<image"})
        EXPECT_EQ(text.str().find(banned), std::string::npos) << banned << " is not drawn everywhere";
      EXPECT_GT(s->size.x, 0.05f);
      EXPECT_GT(s->size.y, 0.05f);
    }
    engine::Destroy(o);
  }
}

TEST_F(EffectTemplates, PooledEffectsPlayAboutHalfASecondAndReplayFromTheStart) {
  for (const std::string& path : PooledEffects()) {
    SCOPED_TRACE(path);
    // Spawned away from the origin on purpose: the parts' positions are local, so the checks below
    // must hold wherever the effect is placed.
    Object* fx = EffectPool::Spawn(path, {1, 2, 0});
    ASSERT_NE(fx, nullptr);
    auto* burst = fx->GetComponent<EffectBurst>();
    ASSERT_NE(burst, nullptr);
    EXPECT_GE(burst->duration, 0.3f);
    EXPECT_LE(burst->duration, 0.8f);
    ASSERT_FALSE(burst->parts.empty());

    RunFor(0.15f);
    bool changed = false;
    // One part that has clearly scaled or moved is enough, as some parts may only do one of the
    // two.
    for (const EffectPart& p : burst->parts)
      changed |= std::fabs(p.object->localScale.x - p.fromScale.x) > 0.05f ||
                 std::hypot(p.object->localPosition.x, p.object->localPosition.y) > 0.05f;
    EXPECT_TRUE(changed) << "nothing moves";

    // Together with the 0.15 s already run, this goes well past the end of the play, whatever the
    // frame rounding.
    RunFor(burst->duration + 0.05f);
    EXPECT_FALSE(fx->activeSelf()) << "not returned to the pool";
    // The parts can still be read because the pool keeps the instance and only deactivates it.
    // They must rest at their end scale with no tween left to move them.
    for (const EffectPart& p : burst->parts) {
      EXPECT_FALSE(eng.tweens.IsTweening(p.object.get())) << "a tween outlives the play";
      EXPECT_NEAR(p.object->localScale.x, p.toScale.x, 1e-3);
    }

    // No frame is run between this call and the checks, so spawning itself has to put every part
    // back to its start.
    Object* again = EffectPool::Spawn(path, {});
    EXPECT_EQ(again, fx) << "the pooled instance is reused";
    for (const EffectPart& p : burst->parts) {
      EXPECT_NEAR(p.object->localPosition.x, 0, 1e-4);
      EXPECT_NEAR(p.object->localPosition.y, 0, 1e-4);
      EXPECT_NEAR(p.object->localScale.x, p.fromScale.x, 1e-4);
    }
    // Reuse must not add a second instance for the path.
    EXPECT_EQ(EffectPool::Count(path), 1);
    // Plays this second run to its end, or its tweens would still be counted after the loop.
    RunFor(burst->duration + 0.05f);
  }
  EXPECT_EQ(eng.tweens.Count(), 0u);
}

TEST_F(EffectTemplates, AReplayBeforeThePlayEndsStartsOverWithoutDoublingTweens) {
  Object* fx = EffectPool::Spawn(Configuration::BreakerExplosion4(), {});
  auto* burst = fx->GetComponent<EffectBurst>();
  // The engine is new and this is its only effect, so the count is exactly what one play needs.
  const size_t tweensOfOnePlay = eng.tweens.Count();
  RunFor(0.2f);
  // At 0.2 s the first play is still running, so Play has to stop the old tweens before it starts
  // new ones.
  burst->Play();
  for (const EffectPart& p : burst->parts) {
    EXPECT_NEAR(p.object->localPosition.x, 0, 1e-4);
    EXPECT_NEAR(p.object->localScale.x, p.fromScale.x, 1e-4);
  }
  eng.Step();  // stopped tweens are dropped on the next advance
  // Twice the number here would mean two plays were pulling at the same parts.
  EXPECT_EQ(eng.tweens.Count(), tweensOfOnePlay);
  RunFor(burst->duration + 0.05f);
  for (const EffectPart& p : burst->parts) EXPECT_NEAR(p.object->localScale.x, p.toScale.x, 1e-3);
}

// The path is taken by value so that it lives in the coroutine through the wait. The variable
// behind out must outlive the routine.
engine::Routine SpawnAfter(float seconds, std::string path, Object** out) {
  co_await engine::Wait(seconds);
  *out = EffectPool::Spawn(path, {});
}

TEST_F(EffectTemplates, AnInstanceHandedOutInTheFrameItsPlayEndsStillStartsFromTheCentre) {
  const std::string path = Configuration::RedCookieExplosion();
  Object* fx = EffectPool::Spawn(path, {});
  auto* burst = fx->GetComponent<EffectBurst>();
  Object* again = nullptr;
  // Due in the same frame as the pool's return, and run after it.
  eng.StartRoutine(SpawnAfter(burst->duration, path, &again));
  // The extra frame makes sure both the return and the new spawn have happened, while the new play
  // is still at its very beginning.
  RunFor(burst->duration + 1.0f / 60.0f);
  ASSERT_EQ(again, fx) << "not reused in the frame it came back";
  // The limit is above zero because the new play may already have advanced a little. Parts put at
  // the old play's end would lie much farther out.
  for (const EffectPart& p : burst->parts)
    EXPECT_LT(std::hypot(p.object->localPosition.x, p.object->localPosition.y), 0.3f)
        << "the last play's end overwrote the new start";
}

TEST_F(EffectTemplates, BurstPiecesFlyOutOfTheCellAndShrink) {
  Object* fx = EffectPool::Spawn(Configuration::OrangeCookieExplosion(), {});
  auto* burst = fx->GetComponent<EffectBurst>();
  // Measured shortly before the end, when the pieces are almost at their targets but the effect is
  // still active.
  RunFor(burst->duration - 0.1f);
  int flown = 0, flying = 0;
  for (const EffectPart& p : burst->parts) {
    // Parts whose target is the centre, such as a flash that only scales, are not expected to
    // travel.
    if (p.to.x == 0 && p.to.y == 0) continue;
    ++flying;
    // Adds one for each piece more than 0.48 from the centre, which is half a cell.
    flown += std::hypot(p.object->localPosition.x, p.object->localPosition.y) > kCell * 0.5f;
    EXPECT_LT(p.object->localScale.x, p.fromScale.x);
  }
  EXPECT_GE(flying, 4);
  EXPECT_EQ(flown, flying) << "pieces stay inside their own cell";
}

TEST_F(EffectTemplates, BombRingOpensOverTheWholeThreeByThreeSquare) {
  Object* fx = EffectPool::Spawn(Configuration::BreakerExplosion2(), {});
  auto* burst = fx->GetComponent<EffectBurst>();
  float widest = 0;
  for (const EffectPart& p : burst->parts) {
    auto* s = p.object->GetComponent<SpriteRenderer>();
    // The width at the end of the play is the sprite's size times its final scale. It is worked
    // out from the part's data, so no frames are run. Three cells need 2.88.
    widest = std::max(widest, s->size.x * p.toScale.x);
  }
  EXPECT_GE(widest, 3 * kCell);
}

TEST_F(EffectTemplates, SweepGrowsAlongItsLineThenThinsAway) {
  for (const std::string& path : Sweeps()) {
    SCOPED_TRACE(path);
    Object* sweep = eng.resources.Instantiate(path);
    ASSERT_NE(sweep, nullptr);
    sweep->localEulerAngles = {0, 0, 90};  // a row: the growth is along the band, whatever the turn
    auto* sweeping = sweep->GetComponent<StripeSweep>();
    ASSERT_NE(sweeping, nullptr);
    EXPECT_LE(sweeping->fadeDelay + sweeping->fadeTime, 1.0f) << "its owner removes it after 1 s";
    // The first step starts the sweep, so the scale is read just after growth begins.
    eng.Step();
    EXPECT_LT(sweep->localScale.y, 0.3f) << "starts at the piece";
    EXPECT_NEAR(sweep->localScale.x, 1.0f, 1e-3);
    RunFor(sweeping->growTime * 0.5f);
    EXPECT_GT(sweep->localScale.y, 0.3f);
    EXPECT_LT(sweep->localScale.y, 1.0f) << "grows visibly, not at once";
    RunFor(sweeping->growTime * 0.5f + 0.05f);
    EXPECT_NEAR(sweep->localScale.y, 1.0f, 1e-3);
    auto* s = sweep->GetComponent<SpriteRenderer>();
    // 2 * 9 * 0.96 is 17.28, or nine cells to each side of the centre, so a sweep from an edge
    // piece still crosses the board.
    EXPECT_GE(s->size.y, 2 * 9 * kCell) << "does not reach across a board from its edge";
    EXPECT_GT(s->size.y, 4 * s->size.x);
    EXPECT_TRUE(s->maskedBySprites) << "the band would run over the whole screen";
    // With the growth and the 0.05 s already run, this comes to about 0.95 s, just before the
    // owner's removal at 1 s.
    RunFor(1.0f - sweeping->growTime - 0.1f);
    EXPECT_LT(sweep->localScale.x, 0.05f) << "still showing when its owner removes it";
    EXPECT_FALSE(eng.tweens.IsTweening(sweep));
    engine::Destroy(sweep);
    eng.Step();
  }
  EXPECT_EQ(eng.tweens.Count(), 0u);
}

TEST_F(EffectTemplates, InstanceMadeOutsideThePoolPlaysOnceWhenItStarts) {
  Object* fx = eng.resources.Instantiate(Configuration::StarExplode());
  auto* burst = fx->GetComponent<EffectBurst>();
  // Instantiating alone does not play the burst. The first frame does, and the later frames must
  // not do it again.
  EXPECT_EQ(burst->plays(), 0);
  eng.Step();
  EXPECT_EQ(burst->plays(), 1);
  RunFor(0.2f);
  EXPECT_EQ(burst->plays(), 1);

  // Here Spawn has already played the burst, so its start in the following frames must leave the
  // count at one.
  Object* pooled = EffectPool::Spawn(Configuration::StarExplode(), {});
  auto* pooledBurst = pooled->GetComponent<EffectBurst>();
  RunFor(0.2f);
  EXPECT_EQ(pooledBurst->plays(), 1) << "the pool's play is not repeated on start";
}

TEST_F(EffectTemplates, MarkersPulseUntilRemovedAndLeaveNoTween) {
  for (const std::string& path : {Configuration::BoosterActive(), Configuration::StarGold()}) {
    SCOPED_TRACE(path);
    Object* marker = eng.resources.Instantiate(path);
    ASSERT_NE(marker, nullptr);
    RunFor(0.25f);
    EXPECT_GT(marker->localScale.x, 1.01f);
    // Far longer than one pulse, so only a repeating tween can still be running.
    RunFor(3.0f);
    EXPECT_TRUE(eng.tweens.IsTweening(marker)) << "stops pulsing while shown";
    engine::Destroy(marker);
    // One step may only stop the marker's tween, and stopped tweens are dropped on the next
    // advance, hence the second.
    eng.Step();
    eng.Step();
    EXPECT_EQ(eng.tweens.Count(), 0u);
  }
}

}  // namespace
