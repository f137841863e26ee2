// The play screen's displays: the goal slots (shown, hidden, counted down, ticked; in a fail
// display ticked or crossed), the moves, the score count and the star bar's marks; and every
// shipped screen template builds with the game's classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../goals/play_fixture.h"
#include "engine/particles.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_template.h"
#include "flow/ui_top.h"
#include "foundation/configuration.h"
#include "app/common/game_setup.h"
#include "flow/map_scene.h"
#include "services/life.h"

namespace {

using play::Play;

bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

TEST(UiScreens, EveryShippedTemplateBuilds) {
  RegisterScreenClasses();
  std::filesystem::path dir = std::filesystem::path(CORAL_ASSET_DIR) / "ui";
  int built = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    engine::Engine eng;
    std::string error;
    EXPECT_NE(engine::InstantiateTemplate(entry.path().string(), nullptr, &error), nullptr) << error;
    ++built;
  }
  EXPECT_GT(built, 0) << "the play screen at least ships";
}

TEST(UiTarget, ShowsTheLevelsGoalsAndHidesUnusedAndScoreSlots) {
  // Slot 1: 10 blue pieces; slot 2: a score goal; slot 3: 4 floor layers; slot 4: unused.
  auto spec = play::Row({"bluebox"}, {"2,10,1", "1,500", "4,4", "0,0"});
  Play p(spec);
  UITarget* goals = p.grid->UITarget;
  ASSERT_NE(goals, nullptr);
  const bool shown[] = {true, false, true, false};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_NE(goals->target[static_cast<size_t>(k)], nullptr);
    EXPECT_EQ(goals->target[static_cast<size_t>(k)]->gameObject()->parent()->activeSelf(), shown[k]);
  }
  EXPECT_EQ(goals->targetAmount[0]->text, "10");
  EXPECT_EQ(goals->targetAmount[2]->text, "4");
  EXPECT_NE(goals->target[0]->picture.find("bluebox"), std::string::npos) << goals->target[0]->picture;
  EXPECT_NEAR(goals->target[2]->gameObject()->localScale.x, 0.75f, 1e-6) << "floor layers are drawn smaller";
}

TEST(UiTarget, CountsDownAndTicksAMetGoal) {
  Play p(play::Row({"bluebox"}, {"2,2,1", "2,5,3"}));
  UITarget* goals = p.grid->UITarget;
  goals->UpdateTargetAmount(1);
  EXPECT_EQ(goals->Count(1), 1);
  EXPECT_TRUE(Active(goals->targetAmount[0]));
  goals->UpdateTargetAmount(1);
  EXPECT_FALSE(Active(goals->targetAmount[0]));
  EXPECT_TRUE(Active(goals->targetTick[0]));
  goals->UpdateTargetAmount(5);  // no such slot
  EXPECT_EQ(goals->Count(2), 5);
}

TEST(UiTarget, AFailDisplayCrossesWhatWasMissedAndTicksWhatWasMet) {
  Play p(play::Row({"bluebox"}, {"2,2,1", "2,5,3"}));
  p.grid->UITarget->UpdateTargetAmount(1);
  p.grid->UITarget->UpdateTargetAmount(1);
  // A popup's copy of the display, with `fail` set, reads the play screen's counts.
  RegisterLevelDisplayClasses();
  RegisterMapClasses();
  engine::Object* popup = engine::InstantiateTemplate("PlayScreen");
  ASSERT_NE(popup, nullptr);
  UITarget* report = nullptr;
  p.eng.ForEachActive([&](engine::Object& o) {
    if (auto* t = o.GetComponent<UITarget>(); t && t != p.grid->UITarget && o.parent()->parent() == popup)
      report = t;
  });
  ASSERT_NE(report, nullptr);
  report->fail = true;
  p.eng.Step();
  EXPECT_TRUE(Active(report->targetTick[0]));
  EXPECT_FALSE(Active(report->targetCross[0]));
  EXPECT_TRUE(Active(report->targetCross[1]));
  EXPECT_FALSE(Active(report->targetAmount[1]));
  EXPECT_EQ(report->Count(2), 5);
}

TEST(UITop, MovesShowTheBudgetAndStopAtZero) {
  auto spec = play::Row({"bluebox"}, {"2,10,1"});
  spec.properties["moves"] = "1";
  Play p(spec);
  UITop* top = p.grid->UITop;
  for (auto* label : {top->movesText, top->movesTextShadow, top->movesTextDark}) EXPECT_EQ(label->text, "1");
  top->DecreaseMoves(1);
  top->DecreaseMoves(1);
  for (auto* label : {top->movesText, top->movesTextShadow, top->movesTextDark}) EXPECT_EQ(label->text, "0");
  top->SetMoves(5);
  EXPECT_EQ(top->movesText->text, "5");
  EXPECT_EQ(top->levelText->text, "Level 999");
}

// The ring over the moves counter is an effect: a play with effects off (the bot's) counts the
// moves all the same and leaves no ring behind.
TEST(UITop, MovesRingOnlyWhenEffectsAreOn) {
  const bool was = engine::EffectPool::enabled;
  for (const bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    auto spec = play::Row({"bluebox"}, {"2,10,1"});
    spec.properties["moves"] = "2";
    Play p(spec);
    UITop* top = p.grid->UITop;
    engine::EffectPool::enabled = effects;
    const int before = engine::EffectPool::Count(Configuration::RingExplosion());
    top->DecreaseMoves(1);
    top->SetMoves(3);
    engine::EffectPool::enabled = was;
    EXPECT_EQ(engine::EffectPool::Count(Configuration::RingExplosion()) > before, effects);
    EXPECT_EQ(top->movesText->text, "3");
    top->DecreaseMoves(0);
    EXPECT_EQ(top->movesText->text, "2");
  }
}

TEST(UITop, TheScoreCountsUpToTheLaterOfTwoUpdates) {
  Play p(play::Row({"bluebox"}, {"2,10,1"}));
  UITop* top = p.grid->UITop;
  top->UpdateScoreAmount(100);
  p.Run(0.25f);
  const int halfway = std::stoi(top->scoreText->text);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 100);
  top->UpdateScoreAmount(300);
  p.Run(1.0f);
  EXPECT_EQ(top->scoreText->text, "300");
}

// A one-row board whose stars need 100, 200 and 300 points.
fixture::LevelSpec StarsAt100200300() {
  auto spec = play::Row({"bluebox"}, {"2,10,1"});
  spec.properties["score_star_1"] = "100";
  spec.properties["score_star_2"] = "200";
  spec.properties["score_star_3"] = "300";
  return spec;
}

// A play no one watches shows the score and the bar at their new values at once, and starts
// nothing that would want the frames of a count; the stars still turn gold as they do.
TEST(UITop, APlayNoOneWatchesShowsTheScoreAndTheBarAtOnce) {
  Play p(StarsAt100200300());
  p.eng.watched = false;
  UITop* top = p.grid->UITop;
  const size_t routines = p.eng.RoutineCount();
  top->UpdateScoreAmount(250);
  EXPECT_EQ(top->scoreText->text, "250");
  top->UpdateScoreAmount(120);
  EXPECT_EQ(top->scoreText->text, "120") << "the later update is the one shown";
  top->UpdateProgressBar(150);
  EXPECT_NEAR(top->progess->value, 0.33f + 0.5f * (0.66f - 0.33f), 1e-4);
  EXPECT_EQ(p.eng.RoutineCount(), routines + 1) << "only the star's turn to gold waits";
  const std::string empty = top->progressStar2->picture;
  p.Run(0.55f);
  EXPECT_NE(top->progressStar1->picture, empty);
}

TEST(UITop, OnlyTheStarOfTheBandTheScoreLandsInTurnsGoldAfterHalfASecond) {
  Play p(StarsAt100200300());
  UITop* top = p.grid->UITop;
  const std::string empty = top->progressStar1->picture;
  top->UpdateProgressBar(250);
  EXPECT_TRUE(top->greeting2);
  EXPECT_FALSE(top->greeting1) << "the band jumped over is not looked at";
  p.Run(0.45f);
  EXPECT_EQ(top->progressStar2->picture, empty);
  p.Run(0.1f);
  EXPECT_NE(top->progressStar2->picture, empty);
  EXPECT_EQ(top->progressStar1->picture, empty);
  EXPECT_EQ(top->progressStar3->picture, empty);
  EXPECT_NEAR(top->progress, 0.66f + 0.5f * (1.0f - 0.66f), 1e-4);
  p.Run(0.5f);
  EXPECT_FLOAT_EQ(top->progess->value, top->progress) << "the bar ends on its target, not a step short";
}

}  // namespace
