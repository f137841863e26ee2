// The game around the board, played through scripted sessions as a player would: from the
// start screen to the map, a level's popup, the level, its end popups and back; lives that
// refill over the local clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "session_fixture.h"

namespace {

using sessiontest::SessionTest;

class GameLoop : public SessionTest {
 protected:
  // The first levels' tutorial steps are played in sessions of their own.
  sessiontest::Result Play(const std::string& script, const std::string& extra = "") {
    return SessionTest::Play(script, "--no-tutorial " + extra);
  }
  // A copy of the 9 x 9 fixture level with some properties changed.
  std::string Level(const std::string& name, const nlohmann::json& properties) {
    std::ifstream in(std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json");
    nlohmann::json level = nlohmann::json::parse(in);
    for (auto& [k, v] : properties.items()) level["properties"][k] = v;
    const std::string path = dir + name;
    std::ofstream(path) << level.dump();
    return path;
  }
};

TEST_F(GameLoop, AFirstLevelFromTheStartScreenToTheNextLevelsPopupAndARestartKeepsIt) {
  auto r = Play(
      "settle\n"
      "press PlayButton\nsettle\n"           // the title screen to the map's menu
      "press Menu/PlayButton\nsettle\ndump\n"  // the map
      "press Level 1\nsettle\ndump\n"        // its popup
      "press @UI_Level.PlayButtonClick\nsettle\ndump\n" +
      EveryCell(6, 6) +
      "settle\ndump\n"
      "press @UIWinPopup.MapAutoPopup\n"
      // The fade loads the map half a second after the click; the map opens the next level's
      // popup by itself half a second after it starts.
      "wait 0.7\ndump\n"
      "wait 0.4\ndump\n"
      "restart\nsettle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 7u);
  const auto& map = r.dumps[0];
  EXPECT_EQ(map["scene"], "Map");
  EXPECT_EQ(Text(map, "Levels/Level 1"), "art/Map/LevelCurrent.svg") << "level 1 is the current one";
  EXPECT_EQ(Text(map, "Levels/Level 2"), "art/Map/LevelLocked.svg");
  EXPECT_EQ(Text(map, "StarText"), "0/3");
  EXPECT_EQ(r.dumps[1]["popups"], nlohmann::json::array({"LevelPopup(Clone)"}));
  EXPECT_EQ(Text(r.dumps[1], "LevelPopup(Clone)/Header/Title"), "Level 1");

  const auto& playing = r.dumps[2];
  EXPECT_EQ(playing["scene"], "Play");
  EXPECT_EQ(playing["lives"]["life"], 4) << "playing takes a life";

  const auto& won = r.dumps[3];
  EXPECT_EQ(won["popups"], nlohmann::json::array({"WinPopup(Clone)"}));
  EXPECT_EQ(won["progress"]["openedLevel"], 2);
  EXPECT_EQ(won["lives"]["life"], 5) << "a win gives the life back";
  const int coins = won["progress"]["coins"];
  EXPECT_GT(coins, 200) << "the star bonus";

  EXPECT_EQ(r.dumps[4]["scene"], "Map");
  EXPECT_TRUE(r.dumps[4]["popups"].empty()) << "not yet: half a second after the map starts";
  EXPECT_EQ(r.dumps[5]["popups"], nlohmann::json::array({"LevelPopup(Clone)"}));
  EXPECT_EQ(Text(r.dumps[5], "LevelPopup(Clone)/Header/Title"), "Level 2");

  const auto& again = r.dumps[6];
  EXPECT_EQ(again["progress"]["openedLevel"], 2);
  EXPECT_EQ(again["progress"]["coins"], coins);
  EXPECT_EQ(Text(again, "Levels/Level 2"), "art/Map/LevelCurrent.svg");
  EXPECT_NE(Text(again, "StarText"), "0/3") << "the stars won are kept";
  int progression = 0;
  for (auto& e : r.events) progression += e["type"] == "analytics";
  EXPECT_GE(progression, 2) << "start and complete";
}

struct LoseCase {
  const char* name;
  const char* model;   // revenue model
  int coins;           // coins to start with
  const char* press;   // on the lose popup
  const char* scene;   // where it ends
  int moves;           // moves on the board afterwards (-1: no board)
  int coinsAfter;
  const char* popup;   // popups open at the end, in order, comma-separated ("" none)
  const char* then = "";    // more of the script after the press
  const char* before = "";  // the script's first lines (what the next videos do)
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const LoseCase& c, std::ostream* os) {
  *os << c.name;
}

class GameLoopLose : public GameLoop, public ::testing::WithParamInterface<LoseCase> {};

TEST_P(GameLoopLose, EachWayOutOfTheLosePopupEndsWhereItShould) {
  const LoseCase& c = GetParam();
  const std::string level = Level("3.json", {{"moves", "2"}, {"target_1", "2,60,1"}});
  std::ofstream(dir + "config.json")
      << nlohmann::json{{"revModel", c.model}, {"startingCoins", c.coins}}.dump();
  auto r = Play(std::string(c.before) + "settle\n" + EveryCell(9, 9) + "settle\ndump\npress " + c.press + "\n" +
                    c.then + "settle\nwait 2\nsettle\ndump\n",
                "--level-file " + testutil::Quote(level) + " --config " + testutil::Quote(dir + "config.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["popups"], nlohmann::json::array({"LosePopup(Clone)"}));
  const auto& end = r.dumps[1];
  EXPECT_EQ(end["scene"], c.scene);
  if (c.moves >= 0) {
    EXPECT_EQ(end["board"]["moveLeft"], c.moves);
  }
  EXPECT_EQ(end["progress"]["coins"], c.coinsAfter);
  if (std::string(c.popup).empty()) {
    EXPECT_TRUE(end["popups"].empty()) << end["popups"];
  } else {
    nlohmann::json want = nlohmann::json::array();
    std::string list = c.popup;
    for (size_t from = 0, comma; from <= list.size(); from = comma + 1) {
      comma = std::min(list.find(',', from), list.size());
      want.push_back(list.substr(from, comma - from));
    }
    EXPECT_EQ(end["popups"], want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    App, GameLoopLose,
    ::testing::Values(
        LoseCase{"KeepForCoins", "IAP", 200, "@UILosePopup.KeepButtonClick", "Play", 5, 110, ""},
        // Too few coins: the play scene's coin shop opens over the lose popup.
        LoseCase{"KeepWithTooFewCoins", "IAP", 50, "@UILosePopup.KeepButtonClick", "Play", 0, 50,
                 "LosePopup(Clone),ShopPopupPlay(Clone)"},
        // The video plays five seconds; closed after that, it pays.
        LoseCase{"KeepForAVideo", "Ads", 200, "@UILosePopup.KeepButtonClick", "Play", 5, 200, "",
                 "wait 5.5\npress VideoAd/Close\n"},
        LoseCase{"KeepForAVideoClosedEarly", "Ads", 200, "@UILosePopup.KeepButtonClick", "Play", 0, 200,
                 "LosePopup(Clone)", "wait 2\npress VideoAd/Close\n"},
        // No video: the player is told so over the lose popup.
        LoseCase{"KeepWithNoVideoToShow", "Ads", 200, "@UILosePopup.KeepButtonClick", "Play", 0, 200,
                 "LosePopup(Clone),MessagePopup(Clone)", "", "video none\n"},
        LoseCase{"Skip", "Ads", 400, "@UILosePopup.SkipButtonClick", "Map", -1, 100, "LevelPopup(Clone)"},
        LoseCase{"SkipWithTooFewCoins", "Ads", 200, "@UILosePopup.SkipButtonClick", "Play", 0, 200,
                 "LosePopup(Clone),ShopPopupPlay(Clone)"},
        LoseCase{"Replay", "Ads", 200, "@UILosePopup.ReplayButtonClick", "Map", -1, 200, "LevelPopup(Clone)"},
        LoseCase{"Exit", "Ads", 200, "@UILosePopup.ExitButtonClick", "Play", 0, 200, "LostPopup(Clone)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(GameLoop, LivesRunOutRefillOverTheClockAcrossARestartAndAClockTurnedBackGivesNothing) {
  std::string script = "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\n";
  // Five levels started and left: five lives spent.
  for (int k = 0; k < 5; ++k)
    script +=
        "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\n"
        "press @UISettings.SettingsClick\nsettle\npress @UISettingsPopup.GoToMap\nsettle\n";
  script += "dump\n";
  script += "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\ndump\n";  // no life: no level
  script += "clock +3660\nrestart\nsettle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\ndump\n";
  script += "clock -7200\nwait 1\ndump\nrestart\nsettle\ndump\n";
  auto r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 5u);
  const auto& out = r.dumps[0];
  EXPECT_EQ(out["lives"]["life"], 0);
  const double timer = out["lives"]["timer"];
  EXPECT_GT(timer, 1500);
  EXPECT_LE(timer, 1800) << "one life refills each half hour";
  EXPECT_EQ(Text(out, "LifeBar/TimerText"), out["lives"]["timerText"]) << "the bar shows the countdown";
  EXPECT_EQ(out["lives"]["timerText"].get<std::string>().size(), 5u) << "mm:ss";

  const auto& refused = r.dumps[1];
  EXPECT_EQ(refused["scene"], "Map") << "without a life the level does not start";
  EXPECT_EQ(refused["popups"].back(), "LifePopup(Clone)");

  // An hour and a minute later (the app closed in between): two lives back, the third on its
  // way from where the countdown stood.
  const auto& later = r.dumps[2];
  EXPECT_EQ(later["lives"]["life"], 2);
  EXPECT_LT(later["lives"]["timer"].get<double>(), 1800);

  // The clock turned back two hours: no life is taken away, the countdown does not grow.
  for (size_t k : {3u, 4u}) {
    EXPECT_EQ(r.dumps[k]["lives"]["life"], 2) << k;
    EXPECT_LE(r.dumps[k]["lives"]["timer"].get<double>(), later["lives"]["timer"].get<double>()) << k;
  }
}

}  // namespace
