// What a tapped special shows: its particle effect by colour and kind, its line sweeps turned
// along the line it clears, and the sweeps gone a second later.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/effect_templates.h"
#include "engine/particles.h"
#include "tests/turn/turn_fixture.h"

namespace {

// Looks at root objects only, so a sweep parented to another object is not found. The pointers are
// borrowed from the scene, so call this again after time has run instead of keeping an old result.
std::vector<engine::Object*> Stripes(turnfix::Turn& t) {
  std::vector<engine::Object*> found;
  for (auto& root : t.eng.roots())
    if (root->GetComponent<StripeSweep>()) found.push_back(root.get());
  return found;
}

struct EffectCase {
  const char* name;
  char code;
  std::string effect;
  int inFront;                 // pooled effects placed in front of the pieces (z = -12)
  std::set<int> stripeAngles;  // degrees about z, one per sweep
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) {
  *os << c.name;
}

const EffectCase kEffects[] = {
    {"Column", 'c', Configuration::ColRowBreaker1(), 0, {0}},
    {"Row", 'r', Configuration::ColRowBreaker1(), 0, {-90}},
    {"XBreaker", 'x', Configuration::ColRowBreaker1(), 0, {-45, 45}},
    {"Bomb", 'b', Configuration::BreakerExplosion1(), 1, {}},
};

class ExplosionEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ExplosionEffects, ShowsItsEffectAndSweepsThatGoAfterASecond) {
  const EffectCase& c = GetParam();
  // The special sits in the middle so that each shape reaches a green piece: the column takes
  // (0,2), the row (2,0), the bomb and the X (1,1).
  turnfix::Turn t(turnfix::Level({"GOGOG", "OGOGO", std::string("GO") + c.code + "OG", "OGOGO",
                                  "GOGOG"}));
  // Read before the tap, because the piece may be gone once it has exploded.
  const engine::Vector3 at = t.ItemAt(2, 2)->gameObject()->position();
  t.Tap(2, 2);
  t.eng.Step();
  t.eng.Step();
  t.RunFor(0.05);

  ASSERT_EQ(engine::EffectPool::Count(c.effect), 1);
  EXPECT_EQ(engine::EffectPool::Count(Configuration::GreenBoxExplosion()) > 0, true)
      << "the green pieces it took burst in their colour";
  // Angles are compared as stored, so a row sweep reported as 270 would not match -90.
  std::set<int> angles;
  for (engine::Object* stripe : Stripes(t)) {
    angles.insert(static_cast<int>(std::lround(stripe->localEulerAngles.z)));
    EXPECT_FLOAT_EQ(stripe->position().z, -12.0f);
    EXPECT_NEAR(stripe->position().x, at.x, 1e-4);
    EXPECT_NEAR(stripe->position().y, at.y, 1e-4);
  }
  // The set merges equal angles, so only this count catches a second sweep at the same angle.
  EXPECT_EQ(Stripes(t).size(), c.stripeAngles.size());
  EXPECT_EQ(angles, c.stripeAngles);
  int inFront = 0;
  // Without a pool object the count stays 0, which fails only the bomb case.
  if (engine::Object* pool = t.eng.Find("EffectPool"))
    for (auto& effect : pool->children()) inFront += effect->position().z == -12.0f;
  EXPECT_EQ(inFront, c.inFront);

  t.RunFor(1.0);
  EXPECT_TRUE(Stripes(t).empty());
}

INSTANTIATE_TEST_SUITE_P(Explosion, ExplosionEffects, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
