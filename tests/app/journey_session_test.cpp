// A player's journey between the screens, played as scripted sessions: a pause during the
// last move's turn, moves bought on a lost level, the star bonus of a replay, every way back
// to the map, a retry without lives, the lives popup's countdown and play, and a rewarded video
// that cannot be shown.
// Each journey is a row: where it starts, its script, and what its dumps must show, headless
// and in the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "services/nrbf.h"
#include "session_fixture.h"

namespace {

using nlohmann::json;

// What dump `dump` must show at `what`: a JSON pointer ("/board/moveLeft") into the dump, or
// else the end of an element's path, whose text (or picture) must be `want`. The words
// "<shown>" and "<missing>" ask only whether such an element is on screen.
struct Expect {
  int dump;
  std::string what;
  json want;
};

struct Journey {
  const char* name;
  std::string script;
  std::vector<Expect> expects;
  // The 9 x 9 fixture level with these properties changed, saved as 1.json (the level the
  // saved progress has open); null: the game's own levels from the start screen.
  json level = nullptr;
  json config = nullptr;    // --config: revenue model and starting coins
  json settings = nullptr;  // settings.json left by an earlier run (the lives)
  json stocks = nullptr;    // booster stocks of a saved progress (else a first run's)
  const char* options = "";  // more of the command line
};

void PrintTo(const Journey& j, std::ostream* os) { *os << j.name; }

// The centre of the 540 x 960 screen is cell 4,4 of the fixture, which with the default seed
// belongs to a group of colour 2: touching it there plays a move without waiting for its turn.
const std::string kLastMoveAndPause = "settle\ntouch Canvas\n";
const std::string kToMap = "settle\npress PlayButton\nsettle\n";
const std::string kTitleAway = "press Menu/PlayButton\nsettle\n";
// Level 1 of the game as shipped is won by a tap on every cell.
const std::string kWinLevel1 = "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\n";
const char* kNoVideo = "No video available right now. Try again later.";
const char* kMessage = "MessagePopup(Clone)/Panel/Text";

const json kOneMoveLost = {{"moves", "1"}, {"target_1", "2,1,1"}, {"target_2", "0,0"}};
const json kOneMoveWon = {{"moves", "1"}, {"target_1", "2,1,2"}, {"target_2", "0,0"}};
const json kMovesLeftWon = {{"moves", "3"}, {"target_1", "2,1,2"}, {"target_2", "0,0"}};
// Two moves against a goal out of reach: a tap on every cell ends on the lose popup.
const json kLost = {{"moves", "2"}, {"target_1", "2,60,1"}};
// Lives run out: none left, the next one 10 minutes away.
const json kNoLives = {{"string_life", 0}, {"string_timer", 600.0},
                       {"string_exit_date_time", "2026-01-05T09:00:00"}};

// A tap on every cell of a board, row by row: plays a level out whatever it holds.
std::string EveryCell(int rows, int cols) {
  std::string s;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s += "tap " + std::to_string(r) + "," + std::to_string(c) + "\n";
  return s;
}

std::vector<Journey> AllJourneys() {
  const std::string everyCell = EveryCell(9, 9);
  return {
      // ---- a pause during the last move's turn
      {"SettingsDuringTheLastLosingMove",
       kLastMoveAndPause + "press @UISettings.SettingsClick\ndump\nwait 5\ndump\n"
                           "press @UISettingsPopup.CloseButtonClick\nsettle\ndump\n",
       {{0, "/popups", {"SettingsPopup(Clone)"}},
        {1, "/popups", {"SettingsPopup(Clone)"}},  // the outcome waits for the player
        {1, "/board/moveLeft", 0},
        {2, "/popups", {"LosePopup(Clone)"}},
        {2, "/board/state", "OPENING_POPUP"}},
       kOneMoveLost, },
      {"BackKeyDuringTheLastWinningMove",
       kLastMoveAndPause + "back\nwait 5\ndump\nback\nsettle\ndump\n",
       {{0, "/popups", {"SettingsPopup(Clone)"}},
        {0, "/board/targetLeft", {0, 0, 0, 0}},
        {1, "/popups", {"WinPopup(Clone)"}},
        {1, "/progress/openedLevel", 2}},
       kOneMoveWon, },
      // Goals met with moves left: after the pause the win starts with no further tap.
      {"SettingsWhenTheGoalsAreMetWithMovesLeft",
       kLastMoveAndPause + "press @UISettings.SettingsClick\nwait 3\ndump\n"
                           "press @UISettingsPopup.CloseButtonClick\nsettle\ndump\n",
       {{0, "/board/moveLeft", 2},
        {1, "/popups", {"WinPopup(Clone)"}},
        {1, "/board/moveLeft", 0},  // both spent by the win's own play, not by a tap
        {1, "/progress/openedLevel", 2}},
       kMovesLeftWon, },
      // A booster's clearing is a turn too.
      {"SettingsWhileABoosterMeetsTheGoals",
       "settle\npress @Booster.RowBoosterClick\ntouch Canvas\npress @UISettings.SettingsClick\nwait 4\ndump\n"
       "press @UISettingsPopup.CloseButtonClick\nsettle\ndump\n",
       {{0, "/popups", {"SettingsPopup(Clone)"}},
        {0, "/board/moveLeft", 3},
        {1, "/popups", {"WinPopup(Clone)"}},
        {1, "/board/moveLeft", 0}},
       kMovesLeftWon, nullptr, nullptr, nullptr, "--stage 25"},
      // ---- moves bought on a lost level
      {"MovesBoughtOnALostLevelSaveNothingForIt",
       "settle\n" + everyCell + "settle\ndump\npress @UILosePopup.KeepButtonClick\nsettle\ndump\n" +
           everyCell + "settle\ndump\n",
       {{0, "/popups", {"LosePopup(Clone)"}},
        {1, "/board/moveLeft", 5},
        {1, "/progress/coins", 110},  // the price, and no star bonus back
        {1, "/progress/openedLevel", 1},
        {2, "/popups", {"LosePopup(Clone)"}},
        {2, "/progress/coins", 110},
        {2, "/progress/openedLevel", 1}},
       kLost, {{"revModel", "IAP"}, {"startingCoins", 200}}},
      // ---- the star bonus of a replay: only stars not earned before pay
      {"TheFirstWinPaysItsStarAndItsReplayNothing",
       "settle\ntouch Canvas\nsettle\ndump\nrestart\nsettle\ntouch Canvas\nsettle\ndump\n",
       {{0, "/popups", {"WinPopup(Clone)"}},
        {0, "/board/star", 1},
        {0, "WinPopup(Clone)/Bonus/Amount", "5"},
        {0, "/progress/coins", 205},
        {1, "/popups", {"WinPopup(Clone)"}},
        {1, "/board/star", 1},
        {1, "WinPopup(Clone)/Bonus/Amount", "0"},  // the same star again
        {1, "/progress/coins", 205}},
       kMovesLeftWon, {{"startingCoins", 200}}},
      {"AReplayWithAStarMorePaysOnlyWhatItAdds",
       "settle\ntouch Canvas\nsettle\ndump\n",
       {{0, "/board/star", 2},
        {0, "WinPopup(Clone)/Bonus/Amount", "5"},  // 10 for two stars, less the 5 paid for one
        {0, "/progress/coins", 205}},
       {{"moves", "3"}, {"target_1", "2,1,2"}, {"target_2", "0,0"}, {"score_star_2", "1000"}},
       nullptr, nullptr,
       {{"level_statistics", {{{"level_number", 1}, {"level_score", 1040}, {"level_star", 1}}}}}},
      // ---- every way out of a level comes back to the map
      {"SettingsToTheMapLandsOnTheMapNotTheTitle",
       kToMap + "dump\n" + kTitleAway + kWinLevel1 +
           "press @UISettings.SettingsClick\nsettle\npress @UISettingsPopup.GoToMap\nsettle\ndump\n"
           "restart\n" + kToMap + "dump\n",
       {{0, "Menu/PlayButton", "<shown>"},  // the first visit of a run from the start screen
        {1, "/scene", "Map"},
        {1, "Menu/PlayButton", "<missing>"},
        {1, "Levels/Level 1", "<shown>"},
        {2, "Menu/PlayButton", "<shown>"}}},  // the next run greets the player again
      {"ContinueAfterAWinAndClosingTheNextLevelsPopup",
       kToMap + kTitleAway + kWinLevel1 + EveryCell(6, 6) +
           "settle\npress @UIWinPopup.MapAutoPopup\nsettle\ndump\npress @Popup.Close\nsettle\ndump\n",
       {{0, "/popups", {"LevelPopup(Clone)"}},
        {0, "Menu/PlayButton", "<missing>"},
        {1, "/popups", json::array()},
        {1, "Menu/PlayButton", "<missing>"},
        {1, "Levels/Level 2", "<shown>"}}},
      {"TheLosePopupsReplayLandsOnTheMap",
       kToMap + kTitleAway + "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\n"
                             "press @UISettings.SettingsClick\nsettle\npress @UISettingsPopup.Replay\nsettle\n"
                             "press @Popup.Close\nsettle\ndump\n",
       {{0, "/scene", "Map"}, {0, "Menu/PlayButton", "<missing>"}, {0, "Levels/Level 1", "<shown>"}}},
      // ---- no lives on a retry, and the lives popup
      {"RetryWithoutLivesOpensTheLivesPopupWhosePlayReplays",
       "settle\ntouch Canvas\nsettle\npress @UILosePopup.ExitButtonClick\nsettle\n"
       "press @UILostPopup.ReplayButtonClick\nsettle\ndump\nwait 2\ndump\n"
       "press @LifePopup.RecoveryButtonClick\nsettle\ndump\npress @LifePopup.PlayButtonClick\nsettle\ndump\n",
       {{0, "/scene", "Play"},
        {0, "/popups", {"LostPopup(Clone)", "LifePopup(Clone)"}},
        {0, "LifePopup(Clone)/Panel/LifeRemain", "Life: 0/5"},
        {0, "LifePopup(Clone)/Panel/Info", "Next life in 09:52"},
        {0, "LifePopup(Clone)/Panel/PlayButton", "<missing>"},
        {1, "LifePopup(Clone)/Panel/Info", "Next life in 09:50"},  // it counts down
        {2, "LifePopup(Clone)/Panel/LifeRemain", "Life: 5/5"},
        {2, "LifePopup(Clone)/Panel/RecoveryButton", "<missing>"},
        {2, "LifePopup(Clone)/Panel/PlayButton/Caption", "PLAY"},  // in the refill's place
        {3, "/scene", "Play"},
        {3, "/popups", json::array()},
        {3, "/board/moveLeft", 1},  // the level again, from its start
        {3, "/lives/life", 4}},
       kOneMoveLost, {{"startingCoins", 500}}, kNoLives},
      {"TheLevelPopupsPlayWithoutLivesGoesOnAfterARefill",
       kToMap + kTitleAway + "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\ndump\n"
                             "press @LifePopup.RecoveryButtonClick\nsettle\npress @LifePopup.PlayButtonClick\nsettle\ndump\n",
       {{0, "/popups", {"LevelPopup(Clone)", "LifePopup(Clone)"}},
        {0, "LifePopup(Clone)/Panel/Info", "<shown>"},
        {1, "/scene", "Play"},
        {1, "/lives/life", 4}},
       nullptr, {{"startingCoins", 500}}, kNoLives},
      {"TheLivesBarsPopupOpensTheCurrentLevelAfterARefill",
       kToMap + kTitleAway + "press @MapScene.LifeButtonClick\nsettle\npress @LifePopup.RecoveryButtonClick\nsettle\n"
                             "press @LifePopup.PlayButtonClick\nsettle\ndump\n",
       {{0, "/scene", "Map"}, {0, "/popups", {"LevelPopup(Clone)"}}, {0, "LevelPopup(Clone)/Header/Title", "Level 1"}},
       nullptr, {{"startingCoins", 500}}, kNoLives},
      // ---- a rewarded video that fails or is not there
      {"FiveMoreMovesWithAFailingVideo",
       "video fail\nsettle\n" + everyCell + "settle\npress @UILosePopup.KeepButtonClick\nsettle\ndump\n",
       {{0, kMessage, kNoVideo},
        {0, "/popups", {"LosePopup(Clone)", "MessagePopup(Clone)"}},
        {0, "/board/moveLeft", 0},
        {0, "/progress/coins", 200}},
       kLost, {{"revModel", "Ads"}, {"startingCoins", 200}}},
      {"FiveMoreMovesWithNoVideo",
       "video none\nsettle\n" + everyCell + "settle\npress @UILosePopup.KeepButtonClick\nsettle\ndump\n",
       {{0, kMessage, kNoVideo}, {0, "/board/moveLeft", 0}, {0, "/board/state", "OPENING_POPUP"}},
       kLost, {{"revModel", "Ads"}}},
      {"ABoosterForAFailingVideo",
       "video fail\nsettle\npress @Booster.RowBoosterClick\nsettle\npress @UI_Booster.BuyButtonClick\nsettle\ndump\n",
       {{0, kMessage, kNoVideo},
        {0, "/popups", {"RowBoosterPopup(Clone)", "MessagePopup(Clone)"}},
        {0, "/progress/rowBreaker", 0},
        {0, "/board/booster", "NONE"}},
       json::object(), {{"revModel", "Ads"}}, nullptr, {{"row_breaker", 0}}, "--stage 25"},
      {"ABoosterWithNoVideo",
       "video none\nsettle\npress @Booster.RowBoosterClick\nsettle\npress @UI_Booster.BuyButtonClick\nsettle\ndump\n",
       {{0, kMessage, kNoVideo}, {0, "/progress/rowBreaker", 0}, {0, "/progress/coins", 200}},
       json::object(), {{"revModel", "Ads"}}, nullptr, {{"row_breaker", 0}}, "--stage 25"},
  };
}

class Journeys : public sessiontest::SessionTest, public ::testing::WithParamInterface<Journey> {
 protected:
  // Writes the row's files and returns the options that start its session.
  std::string Prepare(const Journey& j, const std::string& data) {
    std::filesystem::create_directories(dir + data);
    std::string extra;
    if (j.level.is_null()) {
      extra = "--no-tutorial";
    } else {
      std::ifstream in(std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json");
      json level = json::parse(in);
      for (auto& [k, v] : j.level.items()) level["properties"][k] = v;
      std::ofstream(dir + "1.json") << level.dump();
      extra = "--no-tutorial --level-file " + testutil::Quote(dir + "1.json");
    }
    if (!j.config.is_null()) {
      std::ofstream(dir + "config.json") << j.config.dump();
      extra += " --config " + testutil::Quote(dir + "config.json");
    }
    if (!j.settings.is_null()) std::ofstream(dir + data + "/settings.json") << j.settings.dump();
    if (!j.stocks.is_null()) {
      json progress = {{"player_coin", 200},      {"opened_level", 1},   {"single_breaker", 3},
                       {"row_breaker", 3},        {"column_breaker", 3}, {"rainbow_breaker", 3},
                       {"oven_breaker", 3},       {"begin_five_moves", 3}, {"begin_rainbow", 3},
                       {"begin_bomb_breaker", 3}, {"level_statistics", json::array()}};
      for (auto& [k, v] : j.stocks.items()) progress[k] = v;
      std::ofstream(dir + data + "/items.dat", std::ios::binary) << nrbf::EncodeString(progress.dump());
    }
    return extra + " " + j.options;
  }

  static void Check(const Journey& j, const std::vector<json>& dumps) {
    for (const Expect& e : j.expects) {
      SCOPED_TRACE("dump " + std::to_string(e.dump) + ", " + e.what);
      ASSERT_LT(static_cast<size_t>(e.dump), dumps.size());
      const json& d = dumps[static_cast<size_t>(e.dump)];
      if (e.what.front() == '/') {
        EXPECT_EQ(d.value(json::json_pointer(e.what), json()), e.want) << d["popups"];
        continue;
      }
      const std::string text = Text(d, e.what);
      if (e.want == "<shown>")
        EXPECT_NE(text, "<missing>") << d["popups"];
      else
        EXPECT_EQ(text, e.want.get<std::string>()) << d["popups"];
    }
  }
};

TEST_P(Journeys, EndWhereTheyShould) {
  const Journey& j = GetParam();
  auto r = Play(j.script, Prepare(j, "data"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Check(j, r.dumps);
}

INSTANTIATE_TEST_SUITE_P(App, Journeys, ::testing::ValuesIn(AllJourneys()),
                         [](const auto& info) { return std::string(info.param.name); });

// The window runs its frames one after another where the headless run jumps over idle ones:
// every journey must end the same way there (a press in the middle of a turn finds the turn
// where it finds it headless, the countdown ticks alike).
class SdlJourneys : public Journeys {};

TEST_P(SdlJourneys, EndTheSameWayInTheWindow) {
  const Journey& j = GetParam();
  const std::string extra = Prepare(j, "window");
  std::ofstream(dir + "script.txt") << j.script;
  auto r = testutil::RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + testutil::Quote(CORAL_RUSH_PATH) +
                                " --script " + testutil::Quote(dir + "script.txt") + " --data-dir " +
                                testutil::Quote(dir + "window") + " " + extra);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> dumps;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (auto d = json::parse(line, nullptr, false); !d.is_discarded() && !d.contains("events")) dumps.push_back(d);
  Check(j, dumps);
}

INSTANTIATE_TEST_SUITE_P(App, SdlJourneys, ::testing::ValuesIn(AllJourneys()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
