// The tutorial as a new player meets it: from a fresh data folder through the first three
// levels and their steps (next, skip, the step after a move), a replay that shows none, a
// booster's two steps on its level, and the map's step over the level popup.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "services/nrbf.h"
#include "session_fixture.h"

namespace {

using sessiontest::Result;
using sessiontest::SessionTest;

class TutorialSessions : public SessionTest {
 protected:
  // The step panels shown in a dump ("Level 1 Step 2"), in tree order.
  static std::vector<std::string> Steps(const nlohmann::json& dump) {
    std::vector<std::string> out;
    for (auto& e : dump["ui"]) {
      const std::string p = e["path"];
      if (p.rfind("Help/", 0) == 0 && p.find('/', 5) == std::string::npos && e["visible"].get<bool>())
        out.push_back(p.substr(5));
    }
    return out;
  }
};

using Panels = std::vector<std::string>;

// The moves a shipped level starts with, as its file gives them: the levels are measured
// again now and then, and the moves change with them.
int LevelMoves(int level) {
  std::ifstream in(std::string(CORAL_TEST_DIR) + "/../assets/Levels/" + std::to_string(level) + ".json");
  return std::stoi(nlohmann::json::parse(in)["properties"]["moves"].get<std::string>());
}

const std::string kToMap = "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\n";
const std::string kPlay = "press @UI_Level.PlayButtonClick\nsettle\nwait 0.5\ndump\n";
const std::string kNext = "play greedy\nsettle\npress @UIWinPopup.MapAutoPopup\nsettle\n" + kPlay;
// A move on the cell the step's arrow points at, then the next ready board.
std::string MoveIn(const std::string& step) { return "touch " + step + "/Point\nsettle\nwait 0.5\ndump\n"; }

TEST_F(TutorialSessions, LevelsOneToThreeFromAFreshFolderThroughTheirStepsAndAReplayShowsNone) {
  const std::string script =
      kToMap + "press Level 1\nsettle\n" + kPlay +                      // 0: level 1, step 1
      "press Level 1 Step 1/MaskBottom\ndump\n" +                         // 1: the mask holds the board
      "press Level 1 Step 1/Panel/Next\nwait 0.5\ndump\n" +               // 2: step 2
      MoveIn("Level 1 Step 2") +                                          // 3: step 3 after the move
      "press Level 1 Step 3/Panel/Ok\nwait 0.5\ndump\n" +                 // 4: over
      kNext +                                                             // 5: level 2, step 1
      MoveIn("Level 2 Step 1") +                                          // 6: step 2
      "press Level 2 Step 2/Panel/Skip\nwait 0.5\ndump\n" +               // 7: skipped
      kNext +                                                             // 8: level 3, step 1
      MoveIn("Level 3 Step 1") + MoveIn("Level 3 Step 2") + MoveIn("Level 3 Step 3") +
      MoveIn("Level 3 Step 4") +                                          // 9-12: steps 2 to 5
      "press Level 3 Step 5/Panel/Ok\nwait 0.5\ndump\n" +                 // 13: over
      "play greedy\nsettle\ndump\n" +                                     // 14: won
      // The map opens level 4's popup by itself: close it and play level 1 again.
      "press @UIWinPopup.MapAutoPopup\nsettle\ndump\npress @Popup.Close\nsettle\n" +  // 15
      "press Level 1\nsettle\n" + kPlay;  // 16: no step
  auto r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 17u);
  const auto& d = r.dumps;
  EXPECT_EQ(Steps(d[0]), Panels{"Level 1 Step 1"});
  EXPECT_EQ(d[1]["board"], d[0]["board"]) << "a press on the mask does not reach the board";
  EXPECT_EQ(Steps(d[2]), Panels{"Level 1 Step 2"});
  EXPECT_EQ(Steps(d[3]), Panels{"Level 1 Step 3"});
  EXPECT_EQ(d[3]["board"]["moveLeft"], d[2]["board"]["moveLeft"].get<int>() - 1) << "the tap in the hole was a move";
  EXPECT_EQ(Steps(d[4]), Panels{});
  EXPECT_EQ(d[5]["board"]["moveLeft"], LevelMoves(2)) << "level 2 starts";
  EXPECT_EQ(d[5]["progress"]["openedLevel"], 2);
  EXPECT_EQ(Steps(d[5]), Panels{"Level 2 Step 1"});
  EXPECT_EQ(Steps(d[6]), Panels{"Level 2 Step 2"});
  EXPECT_EQ(Steps(d[7]), Panels{}) << "skip ends the tutorial";
  EXPECT_EQ(d[8]["progress"]["openedLevel"], 3);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Steps(d[7 + k]), Panels{"Level 3 Step " + std::to_string(k)}) << k;
  EXPECT_EQ(Steps(d[13]), Panels{});
  EXPECT_EQ(d[14]["progress"]["openedLevel"], 4) << "level 3 was won";
  EXPECT_EQ(d[16]["board"]["moveLeft"], LevelMoves(1)) << "level 1 again";
  EXPECT_EQ(Steps(d[16]), Panels{}) << "a completed level shows no tutorial";
}

TEST_F(TutorialSessions, TheBoosterOfItsLevelIsShownThenUsedAndOnlyItsButtonTakesAPress) {
  auto r = Play(
      "settle\nwait 0.5\ndump\n"
      "press Level 7 Step 1/MaskLeft\n"
      "press @Booster.SingleBoosterClick\nwait 0.5\ndump\n"
      "touch Level 7 Step 2/Frame\nsettle\nwait 0.5\ndump\n",
      "--level 7");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(Steps(r.dumps[0]), Panels{"Level 7 Step 1"});
  EXPECT_EQ(Steps(r.dumps[1]), Panels{"Level 7 Step 2"});
  EXPECT_EQ(r.dumps[1]["board"]["booster"], "SINGLE_BREAKER");
  EXPECT_EQ(Steps(r.dumps[2]), Panels{});
  EXPECT_EQ(r.dumps[2]["board"]["moveLeft"], r.dumps[0]["board"]["moveLeft"]) << "a booster costs no move";
  EXPECT_EQ(r.dumps[2]["progress"]["singleBreaker"], 2);
}

// Each level that opens an in-level booster, with its button.
struct BoosterLevel {
  int level;
  const char* button;
  const char* stock;  // its stock in a dump's progress
};
const BoosterLevel kBoosterLevels[] = {{7, "SingleBooster", "singleBreaker"},
                                       {12, "RowBooster", "rowBreaker"},
                                       {15, "ColumnBooster", "columnBreaker"},
                                       {18, "RainbowBooster", "rainbowBreaker"},
                                       {25, "OvenBooster", "ovenBreaker"}};

TEST_F(TutorialSessions, ABoosterStepWhoseBoosterIsNotArmedLeavesTheBarAndTheSettingsButtonFree) {
  for (const BoosterLevel& b : kBoosterLevels) {
    SCOPED_TRACE(b.level);
    const std::string n = std::to_string(b.level), button = std::string("BoosterBar/") + b.button;
    // Nothing in stock: the press opens the purchase popup; closed, the first step is back
    // with its Skip, and the settings button still takes a press.
    std::filesystem::remove_all(dir + "data");
    SaveProgress(b.level, 0);
    auto empty = Play("settle\nwait 0.5\npress " + button + "\nsettle\ndump\n"
                      "press @Popup.Close\nsettle\nwait 0.5\ndump\n"
                      "press UITop/Settings\nsettle\ndump\n",
                      "--level " + n);
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    ASSERT_EQ(empty.dumps.size(), 3u);
    EXPECT_FALSE(empty.dumps[0]["popups"].empty()) << "the purchase popup opened";
    EXPECT_EQ(empty.dumps[1]["board"]["booster"], "NONE");
    EXPECT_EQ(Steps(empty.dumps[1]), Panels{"Level " + n + " Step 1"});
    EXPECT_NE(Text(empty.dumps[1], "Level " + n + " Step 1/Panel/Skip/Label"), "<missing>");
    EXPECT_EQ(empty.dumps[2]["popups"], nlohmann::json::array({"SettingsPopup(Clone)"}))
        << "the settings button answered under the step";

    // In stock: armed, the second step; cancelled on its strip, disarmed: the first step again, and
    // its Skip ends the tutorial.
    std::filesystem::remove_all(dir + "data");
    SaveProgress(b.level, 3);
    auto cancelled = Play("settle\nwait 0.5\npress " + button + "\nwait 0.5\ndump\n"
                          "press ArmedStrip/Cancel\nwait 0.5\ndump\n"
                          "press Level " + n + " Step 1/Panel/Skip\nwait 0.5\ndump\n",
                          "--level " + n);
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
    ASSERT_EQ(cancelled.dumps.size(), 3u);
    EXPECT_EQ(Steps(cancelled.dumps[0]), Panels{"Level " + n + " Step 2"});
    EXPECT_NE(cancelled.dumps[0]["board"]["booster"], "NONE");
    EXPECT_EQ(cancelled.dumps[1]["board"]["booster"], "NONE");
    EXPECT_EQ(Steps(cancelled.dumps[1]), Panels{"Level " + n + " Step 1"});
    EXPECT_EQ(Steps(cancelled.dumps[2]), Panels{});
    EXPECT_EQ(cancelled.dumps[2]["progress"][b.stock], 3) << "nothing was used";

    // Armed, the board step leaves the settings button uncovered too.
    std::filesystem::remove_all(dir + "data");
    SaveProgress(b.level, 3);
    auto armed = Play("settle\nwait 0.5\npress " + button + "\nwait 0.5\npress UITop/Settings\nsettle\ndump\n",
                      "--level " + n);
    ASSERT_EQ(armed.exitCode, 0) << armed.err;
    ASSERT_EQ(armed.dumps.size(), 1u);
    EXPECT_EQ(armed.dumps[0]["popups"], nlohmann::json::array({"SettingsPopup(Clone)"}));
  }
}

// Item kinds of the board dump: the breakers and the rainbow.
bool IsSpecialKind(int kind) {
  return kind == 2 || (kind >= 3 && kind <= 26 && (kind - 3) % 4 != 0) || (kind >= 48 && kind <= 53);
}
int Specials(const nlohmann::json& dump) {
  int n = 0;
  for (auto& row : dump["board"]["items"])
    for (auto& k : row) n += IsSpecialKind(k.get<int>());
  return n;
}
int CountKind(const nlohmann::json& dump, int kind) {
  int n = 0;
  for (auto& row : dump["board"]["items"])
    for (auto& k : row) n += k.get<int>() == kind;
  return n;
}

// A tutorial level played through its steps: what each step says happens, happens.
struct TaughtLevel {
  int level;
  std::string script;  // dumps after each step's action
  std::function<void(const std::vector<nlohmann::json>&)> check;
};

TEST_F(TutorialSessions, EachStepOfATutorialLevelDoesWhatItsWordsSay) {
  const std::string start = "settle\nwait 0.5\ndump\n";
  const TaughtLevel levels[] = {
      // The first taps go to small groups: cleared without a breaker nothing has explained.
      {1, start + "press Level 1 Step 1/Panel/Next\nwait 0.5\ndump\n" + MoveIn("Level 1 Step 2"),
       [](const std::vector<nlohmann::json>& d) {
         const int cleared = d[1]["board"]["targetLeft"][0].get<int>() - d[2]["board"]["targetLeft"][0].get<int>();
         EXPECT_GE(cleared, 2);
         EXPECT_LE(cleared, 4);
         EXPECT_EQ(Specials(d[2]), 0);
         EXPECT_EQ(Steps(d[2]), Panels{"Level 1 Step 3"});
       }},
      {2, start + MoveIn("Level 2 Step 1") + MoveIn("Level 2 Step 2"),
       [](const std::vector<nlohmann::json>& d) {
         for (size_t k = 1; k < 3; ++k) {
           const int cleared = d[k - 1]["board"]["targetLeft"][0].get<int>() + d[k - 1]["board"]["targetLeft"][1].get<int>() -
                               d[k]["board"]["targetLeft"][0].get<int>() - d[k]["board"]["targetLeft"][1].get<int>();
           EXPECT_GE(cleared, 2) << k;
           EXPECT_LE(cleared, 4) << k;
           EXPECT_EQ(Specials(d[k]), 0) << k;
         }
       }},
      // Five pieces leave a column breaker; fired, it counts for the breaker goal.
      {6, start + "press Level 6 Step 1/Panel/Ok\ntap 6,3\nsettle\ndump\ntap 6,3\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         EXPECT_EQ(Text(d[0], "Level 6 Step 1/Panel/Text"),
                   "A group of 5 leaves a column breaker, 6 a bomb, 7 or more an X breaker. Tap these 5, then the breaker!");
         EXPECT_EQ(CountKind(d[1], 4), 1) << "the blue column breaker";
         EXPECT_EQ(d[1]["board"]["moveLeft"], d[0]["board"]["moveLeft"].get<int>() - 1);
         EXPECT_EQ(d[2]["board"]["targetLeft"][0], d[0]["board"]["targetLeft"][0].get<int>() - 1);
         EXPECT_EQ(d[2]["board"]["moveLeft"], d[1]["board"]["moveLeft"]) << "firing a breaker costs no move";
       }},
      // The four orange go, the greens fall into a group of 10 by themselves; cleared (not on
      // its marked piece), it leaves a rainbow besides the tapped group's X breaker; the
      // rainbow fired counts for the goal.
      {13, start + "press Level 13 Step 1/Panel/Next\nwait 0.5\ndump\ntap 4,3\nsettle\nwait 0.5\ndump\n"
                   "tap 8,3\nsettle\nwait 0.5\ndump\npress Level 13 Step 4/Panel/Ok\ntap 7,3\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         EXPECT_EQ(Steps(d[1]), Panels{"Level 13 Step 2"});
         EXPECT_EQ(Steps(d[2]), Panels{"Level 13 Step 3"});
         EXPECT_EQ(Specials(d[2]), 0) << "the group of 10 is marked, not changed";
         EXPECT_EQ(Steps(d[3]), Panels{"Level 13 Step 4"});
         EXPECT_EQ(CountKind(d[3], 2), 1) << "a rainbow";
         EXPECT_EQ(Text(d[3], "Level 13 Step 4/Point"), "<none>") << "the step points at it";
         EXPECT_EQ(d[3]["board"]["items"][7][3], 2);
         EXPECT_EQ(d[3]["board"]["items"][8][3], 49) << "and the tapped group's green X breaker";
         EXPECT_EQ(d[4]["board"]["targetLeft"][0], 0) << "the rainbow counted";
         EXPECT_EQ(Steps(d[4]), Panels{});
       }},
      // The boosters: no move spent, one taken from the stock, and what the step says gone.
      {12, start + "press BoosterBar/RowBooster\nwait 0.5\ntap 4,4\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         EXPECT_EQ(d[1]["board"]["moveLeft"], d[0]["board"]["moveLeft"]);
         EXPECT_EQ(d[1]["progress"]["rowBreaker"], d[0]["progress"]["rowBreaker"].get<int>() - 1);
         EXPECT_GE(d[1]["board"]["score"].get<int>(), 8 * 10) << "the whole row of eight";
         EXPECT_EQ(Steps(d[1]), Panels{});
       }},
      {15, start + "press BoosterBar/ColumnBooster\nwait 0.5\ntap 4,4\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         EXPECT_EQ(d[1]["board"]["moveLeft"], d[0]["board"]["moveLeft"]);
         EXPECT_GE(d[1]["board"]["score"].get<int>(), 8 * 10) << "the whole column of eight";
         EXPECT_LE(d[1]["board"]["targetLeft"][0].get<int>(), d[0]["board"]["targetLeft"][0].get<int>() - 3)
             << "the column's three floor layers in the middle, broken";
         EXPECT_EQ(Steps(d[1]), Panels{});
       }},
      {18, start + "press BoosterBar/RainbowBooster\nwait 0.5\ntap 7,0\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         const int kind = d[0]["board"]["items"][7][0];
         EXPECT_GE(d[1]["board"]["score"].get<int>(), CountKind(d[0], kind) * 10) << "every piece of its colour";
         EXPECT_EQ(d[1]["board"]["moveLeft"], d[0]["board"]["moveLeft"]);
         EXPECT_EQ(Steps(d[1]), Panels{});
       }},
      {25, start + "press BoosterBar/OvenBooster\nwait 0.5\ntap 0,0\ntap 0,1\nsettle\ndump\n",
       [](const std::vector<nlohmann::json>& d) {
         EXPECT_NE(d[0]["board"]["items"][0][0], d[0]["board"]["items"][0][1]);
         EXPECT_EQ(d[1]["board"]["items"][0][0], d[0]["board"]["items"][0][1]) << "swapped";
         EXPECT_EQ(d[1]["board"]["items"][0][1], d[0]["board"]["items"][0][0]);
         EXPECT_EQ(d[1]["board"]["moveLeft"], d[0]["board"]["moveLeft"]);
         EXPECT_EQ(Steps(d[1]), Panels{});
       }},
  };
  for (const TaughtLevel& t : levels) {
    SCOPED_TRACE(t.level);
    std::filesystem::remove_all(dir + "data");
    auto r = Play(t.script, "--level " + std::to_string(t.level));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    t.check(r.dumps);
  }
}

TEST_F(TutorialSessions, TheMapStepShowsOverTheLevelPopupAndASlotEndsIt) {
  SaveProgress(10);
  auto r = Play(kToMap +
                "press Level 10\nsettle\nwait 1\ndump\n"
                "back\nwait 1\ndump\n"  // the back key closes the popup: the step goes with it
                "press Level 10\nsettle\nwait 1\ndump\n"
                "press @UI_Level.BeginBoosterClick#1\nwait 0.5\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u);
  EXPECT_EQ(Steps(r.dumps[0]), Panels{"Level 10 Begin Step 1"});
  EXPECT_EQ(Steps(r.dumps[1]), Panels{});
  EXPECT_EQ(Steps(r.dumps[2]), Panels{"Level 10 Begin Step 1"}) << "it shows again on the next popup";
  EXPECT_EQ(Steps(r.dumps[3]), Panels{});
}

}  // namespace
