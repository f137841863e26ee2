// The tutorial as a new player meets it: from a fresh data folder through the first three
// levels and their steps (next, skip, the step after a move), a replay that shows none, a
// booster's two steps on its level, and the map's step over the level popup.
#include <filesystem>
#include <fstream>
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

const std::string kToMap = "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\n";
const std::string kPlay = "press @UI_Level.PlayButtonClick\nsettle\nwait 0.5\ndump\n";
const std::string kNext = "play greedy\nsettle\npress @UIWinPopup.MapAutoPopup\nsettle\n" + kPlay;
// A move in the hole of the step shown, then the next ready board.
std::string MoveIn(const std::string& step) { return "touch " + step + "/Frame\nsettle\nwait 0.5\ndump\n"; }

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
  EXPECT_EQ(d[5]["board"]["moveLeft"], 22) << "level 2 starts";
  EXPECT_EQ(d[5]["progress"]["openedLevel"], 2);
  EXPECT_EQ(Steps(d[5]), Panels{"Level 2 Step 1"});
  EXPECT_EQ(Steps(d[6]), Panels{"Level 2 Step 2"});
  EXPECT_EQ(Steps(d[7]), Panels{}) << "skip ends the tutorial";
  EXPECT_EQ(d[8]["progress"]["openedLevel"], 3);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Steps(d[7 + k]), Panels{"Level 3 Step " + std::to_string(k)}) << k;
  EXPECT_EQ(Steps(d[13]), Panels{});
  EXPECT_EQ(d[14]["progress"]["openedLevel"], 4) << "level 3 was won";
  EXPECT_EQ(d[16]["board"]["moveLeft"], 20) << "level 1 again";
  EXPECT_EQ(Steps(d[16]), Panels{}) << "a completed level shows no tutorial";
}

TEST_F(TutorialSessions, TheBoosterOfItsLevelIsShownThenUsedAndOnlyItsButtonTakesAPress) {
  auto r = Play(
      "settle\nwait 0.5\ndump\n"
      "press Level 7 Step 1/MaskRight\n"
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
