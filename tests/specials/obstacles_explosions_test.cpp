// What an obstacle plays and shows as it goes, and explosions reaching obstacles that
// neighbouring pieces cannot.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles.h"
#include "tests/turn/turn_fixture.h"

namespace {

struct GoingCase {
  const char* name;
  const char* piece;   // level image name, put at (0, 0)
  const char* sound;   // SFXManager operation
  std::string effect;  // pooled effect at the piece; empty for none
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const GoingCase& c, std::ostream* os) {
  *os << c.name;
}

class ObstacleExplosion : public ::testing::TestWithParam<GoingCase> {};

TEST_P(ObstacleExplosion, PlaysItsSoundAndShowsItsEffect) {
  const GoingCase& c = GetParam();
  fixture::LevelSpec s = turnfix::Level({".G", "YO"});
  s.items[0] = c.piece;
  turnfix::Turn t(s);
  Item* piece = t.ItemAt(0, 0);
  ASSERT_TRUE(piece);
  // The pool may already hold instances of this effect, so the check below compares against this
  // starting count rather than against 1.
  const int before = c.effect.empty() ? 0 : engine::EffectPool::Count(c.effect);
  piece->Destroy(true);  // as an explosion or an exit would
  // Destroy only starts the process; the counts are read once the grid has no piece left in
  // destruction.
  ASSERT_TRUE(t.RunUntil([&] { return t.grid->destroyingItems == 0; }));
  EXPECT_EQ(t.Requests(c.sound), 1);
  if (!c.effect.empty()) {
    EXPECT_EQ(engine::EffectPool::Count(c.effect), before + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacle, ObstacleExplosion,
    ::testing::Values(
        GoingCase{"Marshmallow", "breakable", "MarshmallowExplodeAudio",
                  Configuration::BreakableExplosion()},
        GoingCase{"Chocolate", "toymine_2", "ChocolateExplodeAudio", Configuration::MineExplosion()},
        GoingCase{"RockCandyInItsColour", "green_lego_box", "RockCandyExplodeAudio",
                  Configuration::GreenBoxExplosion()},
        GoingCase{"GingerbreadInItsColour", "red_CollectableToy", "GingerbreadExplodeAudio",
                  Configuration::RedCookieExplosion()},
        GoingCase{"Collectible", "collectible_3", "CollectibleExplodeAudio", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObstacleBombReach, ABombOfAnyColourBreaksRockCandyAndChocolateBesideIt) {
  fixture::LevelSpec s = turnfix::Level({"b.G", "3YO", "GPR"});
  // Items are stored row by row, so index 1 is cell (0, 1), to the right of the bomb.
  s.items[1] = "red_lego_box";
  // Two rock candies and five chocolate layers are owed. One hit on each leaves 1 and 4, so
  // neither goal is finished by the tap.
  s.properties["target_1"] = "13,2";
  s.properties["target_2"] = "12,5";
  s.properties["target_3"] = "2,500,6";
  turnfix::Turn t(s);
  // The Ref turns false once the piece is gone, which a raw pointer could not show after the tap
  // settles.
  engine::Ref<Item> candy = t.ItemAt(0, 1);
  ASSERT_TRUE(t.TapAndSettle(0, 0));
  EXPECT_FALSE(candy) << "a blue bomb left a red rock candy standing";
  EXPECT_EQ(t.grid->target1Left, 1);
  EXPECT_EQ(t.TypeAt(1, 0), ITEM_TYPE::MINE_2_LAYER);
  EXPECT_EQ(t.grid->target2Left, 4);
}

}  // namespace
