// The end of a level: stars, the saved result and coin reward, the opened level, and the
// automatic play that turns the moves left into breakers after an early win.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "play_fixture.h"
#include "services/core_data.h"

namespace {

namespace fs = std::filesystem;
using play::Play;

// A fresh progress file per test, in its own folder.
class GoalsSavedResult : public ::testing::Test {
 protected:
  // Runs before the test body, so the folder and defaults are in place when a CoreData is created.
  // Both are static and would otherwise carry over from one test to the next.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';  // parameterised names hold slashes
    dir = ::testing::TempDir() + "goals_" + name + "/";
    // Clears what an interrupted earlier run may have left; a folder that does not exist is not an
    // error here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    CoreData::dataDir = dir;
    CoreData::Defaults = CoreDataValues{};
  }
  // The test body's Play, and the engine with it, has already been destroyed by now, so no
  // component still uses the folder when it is removed.
  void TearDown() override {
    CoreData::dataDir.clear();
    fs::remove_all(dir);
  }
  // The component belongs to the engine passed in, so the pointer is good only as long as that
  // engine lives.
  CoreData* MakeCoreData(engine::Engine& eng) {
    return eng.CreateObject("CoreData")->AddComponent<CoreData>();
  }
  std::string dir;
};

// A one-row board whose stars come at scores 100, 200 and 300.
fixture::LevelSpec StarsAt100To300() {
  // The stars depend on the score alone, so one piece on the board is enough.
  auto spec = play::Row({"bluebox"}, {"2,1,1"});
  spec.properties["score_star_1"] = "100";
  spec.properties["score_star_2"] = "200";
  spec.properties["score_star_3"] = "300";
  return spec;
}

struct StarCase {
  int score;
  int stars;
};
void PrintTo(const StarCase& c, std::ostream* os) {
  *os << "score " << c.score;
}

// Takes the parameter through WithParamInterface because GoalsSavedResult already derives from
// Test; TestWithParam would bring in a second Test base.
class GoalsStars : public GoalsSavedResult, public ::testing::WithParamInterface<StarCase> {};

TEST_P(GoalsStars, ThresholdsCountWhenEqualledAndPayTheirBonus) {
  const StarCase c = GetParam();
  Play p(StarsAt100To300());
  CoreData* data = MakeCoreData(p.eng);
  // Read before saving, so the check is on the coins added and not on the starting balance.
  const int coinsBefore = data->playerCoin;
  const Configuration& cfg = *Configuration::instance;
  // Indexed by the number of stars, 0 to 3. Entry 0 makes a win without stars pay nothing.
  const int bonus[] = {0, cfg.bonus1Star, cfg.bonus2Star, cfg.bonus3Star};

  p.grid->score = c.score;
  p.grid->SaveLevelInfo();

  EXPECT_EQ(p.grid->star, c.stars);
  // 999 is the level number the test board's result is stored under.
  EXPECT_EQ(data->GetLevelStar(999), c.stars) << "saved even with 0 stars";
  EXPECT_EQ(data->GetLevelScore(999), c.score);
  EXPECT_EQ(data->playerCoin, coinsBefore + bonus[c.stars]);
}

// Takes both sides of each threshold: 99 earns no star and 100 earns one, and the same at 200 and
// 300. The last case goes far past the top and stays at three.
INSTANTIATE_TEST_SUITE_P(Goals, GoalsStars,
                         ::testing::Values(StarCase{0, 0}, StarCase{99, 0}, StarCase{100, 1},
                                           StarCase{199, 1}, StarCase{200, 2}, StarCase{299, 2},
                                           StarCase{300, 3}, StarCase{5000, 3}));

// A replay pays only for stars the level had not earned before: the same stars pay nothing,
// more stars pay what they add to the bonus already paid, fewer pay nothing.
TEST_F(GoalsSavedResult, AReplayPaysOnlyForStarsNotEarnedBefore) {
  Play p(StarsAt100To300());
  CoreData* data = MakeCoreData(p.eng);
  const Configuration& cfg = *Configuration::instance;
  struct Win {
    int score;
    int paid;
  };
  // One star at 150 pays its bonus, and the repeat pays 0. Three stars at 350 pay the three-star
  // bonus less the one-star bonus already given. Two stars at 250 are below the saved best, and
  // the final 350 merely equals it.
  const Win wins[] = {{150, cfg.bonus1Star},
                      {150, 0},
                      {350, cfg.bonus3Star - cfg.bonus1Star},
                      {250, 0},
                      {350, 0}};
  for (const Win& w : wins) {
    SCOPED_TRACE(w.score);
    const int before = data->playerCoin;
    p.grid->score = w.score;
    p.grid->SaveLevelInfo();
    EXPECT_EQ(p.grid->starBonus, w.paid);
    EXPECT_EQ(data->playerCoin, before + w.paid);
  }
  // The 250 win in between must not have lowered the saved stars from 3 to 2.
  EXPECT_EQ(data->GetLevelStar(999), 3) << "the best stars stay saved";
}

TEST_F(GoalsSavedResult, ABonusPastTheTopOfTheBalanceStopsThereInsteadOfWrapping) {
  Play p(play::Row({"bluebox"}, {"2,1,1"}));
  CoreData* data = MakeCoreData(p.eng);
  // Leaves room for a single coin, so a larger bonus would overflow int, which is undefined for
  // signed values.
  data->playerCoin = std::numeric_limits<int>::max() - 1;
  p.grid->score = 1000;
  p.grid->SaveLevelInfo();
  EXPECT_EQ(data->playerCoin, std::numeric_limits<int>::max());
}

struct OpenCase {
  // The level being won, which need not be the newest one opened.
  int stage;
  int opened;
  int openedAfter;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << "stage " << c.stage << ", opened " << c.opened;
}

class GoalsOpenedLevel : public GoalsSavedResult, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(GoalsOpenedLevel, WinningTheNewestLevelOpensTheNextUpToTheLast) {
  const OpenCase c = GetParam();
  Play p(play::Row({"bluebox"}, {"2,1,1"}));
  // The stage is changed after the board is built, and before saving, because SaveLevelInfo works
  // out from it which level was won.
  p.board.loader->Stage = c.stage;
  CoreData* data = MakeCoreData(p.eng);
  // Sets the progress the player starts from; the save under test may raise it but must not lower
  // it.
  data->SaveOpendedLevel(c.opened);
  p.grid->SaveLevelInfo();
  EXPECT_EQ(data->openedLevel, c.openedAfter);
}

INSTANTIATE_TEST_SUITE_P(Goals, GoalsOpenedLevel,
                         ::testing::Values(OpenCase{7, 7, 8},       // the newest level
                                           OpenCase{7, 9, 9},       // a replay
                                           OpenCase{99, 99, 100},   // opens the last level
                                           OpenCase{100, 100, 100}  // nothing after the last
                                           ));

TEST(GoalsSavedResultWithoutProgress, StarsAreStillRated) {
  // Guards the premise: a CoreData left alive by another test would turn this into an ordinary
  // save.
  ASSERT_EQ(CoreData::instance, nullptr);
  Play p(play::Row({"bluebox"}, {"2,1,1"}));
  // This level sets no star scores of its own, so the 2 below rests on the thresholds the row
  // fixture supplies.
  p.grid->score = 250;
  p.grid->SaveLevelInfo();
  EXPECT_EQ(p.grid->star, 2);
}

// ---------------------------------------------------------------- pre-win auto play

// Four plain pieces among specials and obstacles.
fixture::LevelSpec FourPlainPieces(int moves) {
  auto spec = fixture::Filled(3, 3);
  spec.items = {"bluebox",       "breakable", "redbox",     //
                "toymine_2",     "greenbox",  "breakable",  //
                "blue_lego_box", "breakable", "yellowbox"};
  spec.properties["moves"] = std::to_string(moves);
  // An amount of 0 makes the level complete from the start, so the automatic play can begin
  // without a move.
  spec.properties["target_1"] = "2,0,1";  // nothing left to do
  return spec;
}

TEST(GoalsPreWin, RandomItemsAreDistinctPlainPiecesAndNoMoreThanThereAre) {
  Play p(FourPlainPieces(7));
  // Asks for more than the board has, fewer, and none: with four plain pieces the answers are 4, 2
  // and 0. The same board serves all three, so picking must not use pieces up.
  for (int n : {7, 2, 0}) {
    std::vector<Item*> picked = p.grid->GetRandomItems(n);
    EXPECT_EQ(static_cast<int>(picked.size()), std::min(n, 4));
    // A piece picked twice would collapse into one entry and make the set smaller than the list.
    std::set<Item*> distinct(picked.begin(), picked.end());
    EXPECT_EQ(distinct.size(), picked.size());
    for (Item* item : picked) EXPECT_TRUE(item->IsCookie());
  }
}

// The expected list also fixes the order, left to right along the row. The plain bluebox and the
// breakable are left out.
TEST(GoalsPreWin, SpecialItemsAreTheBreakersAndRainbowsOnTheBoard) {
  Play p(play::Row({"bluebox", "blue_column", "colorcone", "breakable", "red_cross", "green_bomb",
                    "yellow_row"}));
  std::vector<Item*> specials = p.grid->GetAllSpecialItems();
  std::vector<ITEM_TYPE> kinds;
  for (Item* s : specials) kinds.push_back(s->type);
  EXPECT_EQ(kinds, (std::vector<ITEM_TYPE>{ITEM_TYPE::BlueBox_COLUMN, ITEM_TYPE::ITEM_COLORCONE,
                                           ITEM_TYPE::REDBOX_Cross, ITEM_TYPE::GreenBox_BOMB,
                                           ITEM_TYPE::YELLOWBOX_ROW}));
}

// Each plain piece turned into a breaker costs one move, so the four pieces run out first and 7 -
// 4 = 3 moves remain.
TEST(GoalsPreWin, SevenMovesAndFourPlainPiecesLeaveThreeMovesThenTheWinPopup) {
  Play p(FourPlainPieces(7));
  ASSERT_EQ(p.grid->moveLeft, 7);
  ASSERT_TRUE(p.grid->IsLevelCompleted());
  // The state is checked with no frame stepped in between, so the coroutine must run up to its
  // first wait as soon as it is started.
  p.grid->StartCoroutine(p.grid->PreWinAutoPlay());
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);

  ASSERT_TRUE(p.RunUntil([&] { return p.IsOpen("CompletedPopup(Clone)"); }, 1));
  // The completed popup has to be gone by the time this state is reached, which the next check
  // confirms.
  ASSERT_TRUE(p.RunUntil([&] { return p.grid->state == GAME_STATE::PRE_WIN_AUTO_PLAYING; }, 3));
  EXPECT_FALSE(p.IsOpen("CompletedPopup(Clone)"));

  // A generous limit, since the breakers must all be made and fired before the popup opens.
  // RunUntil ends as soon as it does.
  ASSERT_TRUE(p.RunUntil([&] { return p.IsOpen("WinPopup(Clone)"); }, 60));
  EXPECT_EQ(p.grid->moveLeft, 3);
  // The top display keeps its own number, so it is checked apart from the board's counter.
  EXPECT_EQ(p.grid->UITop->moves, 3);
  EXPECT_EQ(p.grid->state, GAME_STATE::OPENING_POPUP);
  EXPECT_TRUE(p.grid->GetAllSpecialItems().empty()) << "every breaker made was fired";
  EXPECT_EQ(p.eng.Find("StarGold(Clone)"), nullptr);
}

}  // namespace
