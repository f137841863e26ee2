// The tutorial's rules on a real play scene: which step shows at each ready board, what the
// panel buttons and the booster bar do, when it ends and the hint takes over, and that every
// step panel of the game builds and leaves the player a way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/common/game_setup.h"
#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_template.h"
#include "flow/booster.h"
#include "flow/tutorial.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

const std::string kLevel = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";

class TutorialFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    CoreData::persist = true;
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // The play scene of the 9 x 9 fixture played as level `stage`, with `opened` the highest
  // level opened so far; runs until the board first waits for a tap.
  void Start(int stage, int opened = 1) {
    engine::GetLogSink().toStderr = false;
    dir = ::testing::TempDir() + "tutorial_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(dir);
    GameOptions options;
    options.levelFile = kLevel;
    options.stage = stage;
    options.dataDir = dir;
    options.persistProgress = false;
    ASSERT_FALSE(SetUpGame(eng, options));
    CoreData::instance->openedLevel = opened;
    Settle();
    board = FindBoard();
    ASSERT_NE(board, nullptr);
  }
  // Runs until the board waits for a tap and nothing is left to show (at most a minute).
  void Settle() {
    const int64_t end = eng.clock.nowUnits + engine::SecondsToUnits(60);
    int still = 0;
    while (eng.clock.nowUnits < end && still < 60) {
      eng.Step();
      itemGrid* b = FindBoard();
      still = b && b->state == GAME_STATE::WAITING_USER_SWAP && !b->lockSwap ? still + 1 : 0;
    }
  }
  Help* help() const { return Help::instance; }
  std::string Shown() const {
    Help* h = help();
    return h && h->gameObject()->activeInHierarchy() && h->current && h->current->activeSelf()
               ? h->current->name
               : "";
  }
  HelpPopup* Panel() const { return help() && help()->current ? help()->current->GetComponent<HelpPopup>() : nullptr; }
  // The tutorial is over: nothing shows, nothing is armed, the hint has started.
  void ExpectEnded(const std::string& why) {
    ASSERT_NE(help(), nullptr);
    EXPECT_FALSE(help()->help) << why;
    EXPECT_FALSE(help()->gameObject()->activeSelf()) << why;
    for (int k = 0; k < 5; ++k) eng.Step();
    EXPECT_FALSE(board->hintItems.empty()) << why << ": the hint starts once the tutorial ends";
  }

  engine::Engine eng;
  itemGrid* board = nullptr;
  std::string dir;
};

struct ShowCase {
  int level;
  std::vector<std::string> shown;  // after each Show, in order (the first at the ready board)
};
void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

class TutorialShow : public TutorialFixture, public ::testing::WithParamInterface<ShowCase> {};

// Each ready board shows the next step of the level's table; past its end (or where the next
// step comes from a button) a Show changes nothing.
TEST_P(TutorialShow, EachReadyBoardShowsTheNextStepAndAShowPastTheTableChangesNothing) {
  const ShowCase& c = GetParam();
  Start(c.level);
  ASSERT_NE(help(), nullptr);
  EXPECT_TRUE(board->hintItems.empty()) << "no hint while the tutorial runs";
  for (size_t k = 0; k < c.shown.size(); ++k) {
    if (k > 0) help()->Show();
    EXPECT_EQ(Shown(), c.shown[k]) << "show " << k + 1;
  }
  const int step = help()->step;
  engine::Object* last = help()->current.get();
  help()->Show();
  EXPECT_EQ(help()->step, step);
  EXPECT_EQ(help()->current.get(), last);
  EXPECT_TRUE(help()->help);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, TutorialShow,
    ::testing::Values(ShowCase{1, {"Level 1 Step 1"}},
                      ShowCase{2, {"Level 2 Step 1", "Level 2 Step 2", "Level 2 Step 3"}},
                      ShowCase{3, {"Level 3 Step 1", "Level 3 Step 2", "Level 3 Step 3", "Level 3 Step 4",
                                   "Level 3 Step 5"}},
                      ShowCase{5, {"Level 5 Step 1", "Level 5 Step 2"}}, ShowCase{9, {"Level 9 Step 1"}},
                      ShowCase{76, {"Level 76 Step 1"}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(TutorialFixture, OnLevelOneNextShowsStepTwoAndTheMoveAfterItStepThree) {
  Start(1);
  ASSERT_EQ(Shown(), "Level 1 Step 1");
  engine::Object* first = help()->current.get();
  Panel()->NextButtonDown();
  EXPECT_TRUE(Configuration::instance->touchIsSwallowed) << "a finger on the panel holds the board";
  Panel()->NextButtonUp();
  EXPECT_FALSE(Configuration::instance->touchIsSwallowed);
  EXPECT_EQ(Shown(), "Level 1 Step 2");
  EXPECT_FALSE(first->activeSelf()) << "step 1 is hidden";
  EXPECT_EQ(help()->step, 2);
  help()->Show();
  EXPECT_EQ(help()->step, 3);
  EXPECT_EQ(Shown(), "Level 1 Step 3");
  help()->Show();  // no step 4
  EXPECT_EQ(Shown(), "Level 1 Step 3");
  Panel()->SkipButtonUp();
  EXPECT_EQ(help()->step, 0);
  ExpectEnded("skip");
}

TEST_F(TutorialFixture, NextOnlyLeadsOnFromTheFirstStepOfLevelsOneAndThirteen) {
  Start(13);
  ASSERT_EQ(Shown(), "Level 13 Step 1");
  Panel()->NextButtonUp();
  EXPECT_EQ(Shown(), "Level 13 Step 2");
  Panel()->NextButtonUp();  // step 2: nothing more
  EXPECT_EQ(Shown(), "Level 13 Step 2");
  EXPECT_EQ(help()->step, 2);
}

TEST_F(TutorialFixture, AMaskHoldsTheTouchWhileAFingerIsOnIt) {
  Start(6);
  ASSERT_NE(Panel(), nullptr);
  Panel()->MaskDown();
  EXPECT_TRUE(Configuration::instance->touchIsSwallowed);
  Panel()->MaskUp();
  EXPECT_FALSE(Configuration::instance->touchIsSwallowed);
}

struct HideCase {
  int level;
  int stepBefore;  // 2: the booster step has been reached
  bool ends;
  bool hidesPanel;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const HideCase& c, std::ostream* os) {
  *os << "level " << c.level << ", step before " << c.stepBefore;
}

class TutorialHide : public TutorialFixture, public ::testing::WithParamInterface<HideCase> {};

TEST_P(TutorialHide, HideEndsTheTutorialOnlyWhereItsLevelSays) {
  const HideCase& c = GetParam();
  Start(c.level);
  ASSERT_NE(help()->current.get(), nullptr);
  if (c.stepBefore == 2) help()->BoosterPressed(BOOSTER_TYPE::SINGLE_BREAKER);
  ASSERT_EQ(help()->step, c.stepBefore);
  engine::Object* panel = help()->current.get();
  help()->Hide();
  EXPECT_EQ(!panel->activeSelf(), c.hidesPanel);
  if (c.ends) {
    EXPECT_EQ(help()->step, 0);
    ExpectEnded("level " + std::to_string(c.level));
  } else {
    EXPECT_TRUE(help()->help);
    EXPECT_TRUE(board->hintItems.empty()) << "no hint while the tutorial goes on";
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, TutorialHide,
                         ::testing::Values(HideCase{9, 1, true, true}, HideCase{7, 1, false, true},
                                           HideCase{7, 2, true, true}, HideCase{25, 2, true, true},
                                           HideCase{16, 1, true, false}, HideCase{13, 1, false, false},
                                           HideCase{2, 1, false, true}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) + "Step" +
                                  std::to_string(info.param.stepBefore);
                         });

TEST_F(TutorialFixture, TheBoosterOfItsLevelLeadsToStepTwoAndItsUseEndsTheTutorial) {
  Start(7);
  ASSERT_EQ(Shown(), "Level 7 Step 1");
  ASSERT_NE(Booster::instance, nullptr);
  Booster::instance->SingleBoosterClick();
  EXPECT_EQ(Shown(), "Level 7 Step 2");
  EXPECT_EQ(help()->step, 2);
  EXPECT_EQ(board->booster, BOOSTER_TYPE::SINGLE_BREAKER) << "the press still arms the booster";
  Booster::instance->ReportBoosterUsed(BOOSTER_TYPE::SINGLE_BREAKER);
  ExpectEnded("the booster was used");
}

TEST_F(TutorialFixture, ACompletedLevelShowsNoTutorialAndTheHintStartsAtOnce) {
  Start(3, /*opened=*/4);
  ASSERT_NE(help(), nullptr);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(help()->step, 0);
  ExpectEnded("a replay");
}

TEST_F(TutorialFixture, ALevelWithoutStepsNeverShowsOne) {
  Start(8);
  ASSERT_NE(help(), nullptr);
  EXPECT_FALSE(help()->help);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(board->hintItems.empty());
}

TEST_F(TutorialFixture, TheFirstBoardStepPointsAtOneCellOfASmallGroup) {
  Start(1);
  Panel()->NextButtonUp();
  HelpPopup* panel = Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->focus, "hint 2-4");
  ASSERT_GE(panel->cells.size(), 2u);
  EXPECT_LE(panel->cells.size(), 4u) << "a first tap makes no breaker";
  const int color = board->GetNode(panel->cells[0].first, panel->cells[0].second)->item->color;
  for (const auto& [i, j] : panel->cells) EXPECT_EQ(board->GetNode(i, j)->item->color, color);
  EXPECT_NE(std::find(panel->cells.begin(), panel->cells.end(), panel->pointAt), panel->cells.end())
      << "the arrow points at a cell of the group";
  engine::UIRect hole;
  EXPECT_TRUE(panel->FocusRect(hole));
  EXPECT_GT(hole.w, 0);
  EXPECT_GT(hole.h, 0);
}

TEST_F(TutorialFixture, AStepIsInPlaceOnTheVeryFrameItShows) {
  // The window draws the frame the step is built on: its frame and dark parts must already
  // sit round the hole, not wait for the next frame's update.
  Start(1);
  Panel()->NextButtonUp();
  HelpPopup* panel = Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->frame && panel->maskTop);
  engine::UIRect hole;
  ASSERT_TRUE(panel->FocusRect(hole));
  auto* frame = panel->frame->GetComponent<engine::RectTransform>();
  auto* dark = panel->maskTop->GetComponent<engine::RectTransform>();
  ASSERT_TRUE(frame && dark);
  EXPECT_GE(frame->sizeDelta.x, hole.w);
  EXPECT_GE(frame->sizeDelta.y, hole.h);
  EXPECT_GT(dark->sizeDelta.x * dark->sizeDelta.y, 0);
}

// ---------------------------------------------------------------- the step panels

struct StepCase {
  std::string name;  // template and panel name without spaces
  bool last;         // no later step follows by itself: a button must end it
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<StepCase> AllSteps() {
  std::vector<StepCase> steps;
  auto add = [&](int level, int count, bool begin = false) {
    for (int k = 1; k <= count; ++k)
      steps.push_back({"Level" + std::to_string(level) + (begin ? "Begin" : "") + "Step" + std::to_string(k),
                       k == count && !begin});
  };
  add(1, 3), add(2, 3), add(3, 5), add(4, 3), add(5, 2), add(6, 1), add(7, 2), add(9, 1), add(12, 2), add(13, 4);
  add(15, 2), add(16, 1), add(18, 2), add(25, 2), add(31, 1), add(61, 1), add(76, 1);
  add(10, 1, true), add(20, 1, true), add(23, 1, true);
  return steps;
}

bool HasButtonCalling(engine::Object* o, const std::string& op) {
  if (auto* b = o->GetComponent<engine::AnimatedButton>())
    for (const auto& binding : b->onClick)
      if (binding.name == op) return true;
  for (auto& child : o->children())
    if (HasButtonCalling(child.get(), op)) return true;
  return false;
}

class TutorialPanels : public TutorialFixture, public ::testing::WithParamInterface<StepCase> {};

// Every step builds, explains itself, and leaves a way on: a move or press through its hole,
// a next or an end button; the last step of a level that no later step replaces ends by a button.
TEST_P(TutorialPanels, EachStepBuildsSaysSomethingAndLeavesAWayOn) {
  const StepCase& c = GetParam();
  Start(8);
  std::string error;
  engine::Object* panel = engine::InstantiateTemplate(c.name, help()->gameObject(), &error);
  ASSERT_NE(panel, nullptr) << error;
  auto* popup = panel->GetComponent<HelpPopup>();
  ASSERT_NE(popup, nullptr);
  for (const auto* part : {&popup->maskTop, &popup->maskBottom, &popup->maskLeft, &popup->maskRight, &popup->panel})
    EXPECT_TRUE(*part) << "a mask or the panel is missing";
  engine::Object* text = panel->FindInSubtree("Text");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->GetComponent<engine::Label>(), nullptr);
  EXPECT_GE(text->GetComponent<engine::Label>()->text.size(), 20u);
  const bool next = HasButtonCalling(panel, "HelpPopup.NextButtonUp");
  const bool ends = HasButtonCalling(panel, "HelpPopup.SkipButtonUp");
  const bool through = popup->passThrough && !popup->focus.empty();
  if (through && popup->focus.rfind("object ", 0) == 0) {
    const std::string target = popup->focus.substr(7);
    EXPECT_TRUE(target.rfind("BoosterBar/", 0) == 0 || target.rfind("LevelPopup(Clone)/Boosters/", 0) == 0)
        << "a press through the hole must reach a button that leads on, not " << target;
  }
  EXPECT_TRUE(through || next || ends) << "a step with no way on";
  if (c.last && !(c.name.find("Step2") != std::string::npos && popup->focus == "board")) {
    EXPECT_TRUE(ends && !through) << "the last step ends by its button";
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, TutorialPanels, ::testing::ValuesIn(AllSteps()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
