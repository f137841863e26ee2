// The level map played through scripted sessions, as a player would: the menu layer, the
// buttons' looks from saved progress, the star total, pressing levels, the view after a level,
// finding the current level, the popup the map opens by itself, and the back key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../app/run_command.h"
#include "../app/session_fixture.h"
#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "flow/map_scene.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/nrbf.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::Result;
using testutil::Quote;
using testutil::RunCommand;

// Checks the level map from two sides. MapSessions writes saved progress into a data folder, runs
// a text script against the Map scene and judges the exit code, JSON dumps and sound events that
// come back. MapInProcess builds an engine inside the test itself, over a scratch assets folder,
// so that a test can call a button directly, push pointer events frame by frame and compare the
// loader's data before and after. WriteProgress serves both and has to run before the game starts;
// a test that calls it again replaces the earlier save.
const std::string kSim = CORAL_SIM_PATH;

// Saved progress: `opened` is the current level; levels below it carry these best stars,
// repeating.
void WriteProgress(const std::string& dir, int opened, std::vector<int> stars,
                   bool mapLayer = true) {
  // An ofstream creates the file but not its folder, so the folder has to come first.
  fs::create_directories(dir);
  nlohmann::json stats = nlohmann::json::array();
  // One record for each level below `opened`, so `opened` = 1 gives an empty list and `stars` is
  // not read. The stars wrap around: with {3, 2}, level 1 gets 3, level 2 gets 2 and level 3 gets
  // 3 again. `stars` must not be empty once `opened` is above 1, because its size is the divisor.
  for (int n = 1; n < opened; ++n)
    stats.push_back(
        {{"level_number", n}, {"level_score", 500}, {"level_star", stars[(n - 1) % stars.size()]}});
  nlohmann::ordered_json j = {
      {"player_coin", 1250},     {"opened_level", opened},   {"single_breaker", 3},
      {"row_breaker", 3},        {"column_breaker", 3},      {"rainbow_breaker", 3},
      {"oven_breaker", 3},       {"begin_five_moves", 3},    {"begin_rainbow", 3},
      {"begin_bomb_breaker", 3}, {"level_statistics", stats}};
  // The temporary stream closes at the end of this statement, so the save is complete on disk
  // before a session reads it.
  std::ofstream(dir + "/items.dat", std::ios::binary) << nrbf::EncodeString(j.dump());
  // The settings file decides which layer the map starts on. Without the map layer it is removed,
  // not just left unwritten, since an earlier call in the same test may have put it there.
  if (mapLayer)
    std::ofstream(dir + "/settings.json") << R"({"canvas": 1})";
  else
    fs::remove(dir + "/settings.json");
}

class MapSessions : public sessiontest::SessionTest {
 protected:
  // Hides the base class's Play and fixes the scene; the qualified call below is what keeps this
  // from calling itself. `extra` follows the scene, so "--level 5" becomes "--scene Map --level
  // 5".
  Result Play(const std::string& script, const std::string& extra = "") {
    return SessionTest::Play(script, "--scene Map " + extra);
  }
  // The vertical centre of an element, in screen pixels.
  static double CentreY(const nlohmann::json& dump, const std::string& pathEnd) {
    // The rect holds the top edge at index 1 and the height at index 3: a top of 450 and a height
    // of 60 give 480. A missing element yields a value far off the screen, so a nearness check
    // fails instead of following a null pointer.
    const nlohmann::json* e = Element(dump, pathEnd);
    return e ? (*e)["rect"][1].get<double>() + (*e)["rect"][3].get<double>() / 2 : -1e9;
  }
};

const std::string kLevels = "Map/Viewport/Content/Levels/";

TEST_F(MapSessions, AFirstVisitOpensOnTheMenuAndPlayShowsTheMapAtLevelOne) {
  // No progress is written here, so the second dump shows a new player's values: level 1 current,
  // no stars and 200 coins.
  auto r = Play("wait 1\ndump\npress PlayButton\nwait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& menu = r.dumps[0];
  EXPECT_EQ(menu["scene"], "Map");
  EXPECT_TRUE(Element(menu, "Menu/PlayButton")) << "the menu layer is shown";
  EXPECT_FALSE(Element(menu, kLevels + "Level 1")) << "the map layer waits behind it";
  const auto& map = r.dumps[1];
  EXPECT_FALSE(Element(map, "Menu/PlayButton"));
  EXPECT_EQ(Sprite(map, kLevels + "Level 1"), "art/Map/LevelCurrent.svg");
  EXPECT_EQ(Sprite(map, kLevels + "Level 2"), "art/Map/LevelLocked.svg");
  EXPECT_EQ(Text(map, kLevels + "Level 1/Number"), "1");
  // The total counts three stars for each level up to and including the current one, so level 1
  // alone makes 3.
  EXPECT_EQ(Text(map, "Stars/StarText"), "0/3");
  EXPECT_EQ(Text(map, "Coins/CoinText"), "200");
  EXPECT_TRUE(Element(map, kLevels + "TargetPointer")) << "the pointer moved to the levels";
  // 100 buttons, each pressed by its name and calling the level click.
  int buttons = 0;
  for (auto& e : map["ui"])
    if (e.contains("onClick") && e["onClick"][0] == "UILevel.LevelClick") ++buttons;
  EXPECT_EQ(buttons, 100);
  const nlohmann::json* content = Element(map, "Map/Viewport/Content");
  ASSERT_TRUE(content);
  EXPECT_NE((*content)["refs"].dump().find("MapScene.scrollContent"), std::string::npos);
}

TEST_F(MapSessions, ButtonsAndTheStarTotalShowTheSavedProgress) {
  // Levels 1 to 4 get 3, 2, 1 and 0 stars, which is 6, out of 5 levels times 3, which is 15. Level
  // 4 shows that a level finished without stars still has its three grey marks, while the current
  // level has none.
  WriteProgress(dir + "data", 5, {3, 2, 1, 0});
  auto r = Play("wait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto& map = r.dumps.at(0);
  EXPECT_EQ(Text(map, "Stars/StarText"), "6/15");
  EXPECT_EQ(Text(map, "Coins/CoinText"), "1250");
  struct Case {
    int level;
    const char* background;
    std::vector<std::string> stars;  // empty: no marks shown
  };
  const std::string gold = "art/UI/StarGold.svg", grey = "art/UI/StarEmpty.svg";
  const Case cases[] = {
      {1, "art/Map/LevelOpened.svg", {gold, gold, gold}},
      {2, "art/Map/LevelOpened.svg", {gold, gold, grey}},
      {3, "art/Map/LevelOpened.svg", {gold, grey, grey}},
      {4, "art/Map/LevelOpened.svg", {grey, grey, grey}},
      {5, "art/Map/LevelCurrent.svg", {}},
      {6, "art/Map/LevelLocked.svg", {}},
      {100, "art/Map/LevelLocked.svg", {}},
  };
  for (const Case& c : cases) {
    const std::string button = kLevels + "Level " + std::to_string(c.level);
    EXPECT_EQ(Sprite(map, button), c.background) << button;
    // `k` counts from 0 for the expected list, but the star elements are numbered from 1.
    for (int k = 0; k < 3; ++k) {
      const std::string star = button + "/Stars/Star" + std::to_string(k + 1);
      if (c.stars.empty())
        EXPECT_FALSE(Element(map, star)) << star;
      else
        EXPECT_EQ(Sprite(map, star), c.stars[static_cast<size_t>(k)]) << star;
    }
  }
}

TEST_F(MapSessions, AnOpenedLevelOpensItsPopupAndALockedOneOnlyClicks) {
  // With level 3 current, level 4 is locked and level 2 is open. The locked one is pressed first,
  // so the popup in the second dump can only come from level 2.
  WriteProgress(dir + "data", 3, {3});
  auto r = Play("wait 1\npress Level 4\nwait 1\ndump\npress Level 2\nwait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_TRUE(r.dumps[0]["popups"].empty()) << "a locked level opens nothing";
  EXPECT_EQ(r.dumps[1]["popups"], nlohmann::json::array({"LevelPopup(Clone)"}));
  EXPECT_EQ(Sounds(r.events, "ButtonClickAudio"), 2) << "both presses click";
}

TEST_F(MapSessions, BackFromALevelTheViewIsOnItsButtonAndFindingScrollsToTheCurrentOne) {
  WriteProgress(dir + "data", 60, {3, 2});
  auto r = Play("wait 1\ndump\npress FindLevel\nwait 2\ndump\n", "--level 5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  // Half the screen's height of 960 pixels.
  const double middle = 960 / 2.0;
  EXPECT_NEAR(CentreY(r.dumps[0], kLevels + "Level 5"), middle, 2) << "the level played last";
  EXPECT_NEAR(CentreY(r.dumps[1], kLevels + "Level 60"), middle, 2) << "the current level";
  const double pointer = CentreY(r.dumps[1], kLevels + "TargetPointer");
  // Screen y grows downwards, so "over" means a smaller value: the pointer's centre must lie
  // between 360 and 450.
  EXPECT_LT(pointer, middle - 30) << "the pointer over it";
  EXPECT_GT(pointer, middle - 120);
}

TEST_F(MapSessions, AFirstVisitScrollsToTheCurrentLevelAndNeverPastTheTop) {
  WriteProgress(dir + "data", 40, {3});
  auto r = Play("wait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(CentreY(r.dumps.at(0), kLevels + "Level 40"), 480, 2);
  // Behind the menu layer the buttons have not started, yet the map opens on the current one.
  WriteProgress(dir + "data", 40, {3}, /*mapLayer=*/false);
  r = Play("wait 1\npress PlayButton\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(CentreY(r.dumps.at(0), kLevels + "Level 40"), 480, 2);
  WriteProgress(dir + "data", 1, {3});
  r = Play("wait 1\npress FindLevel\nwait 2\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(CentreY(r.dumps.at(0), kLevels + "Level 1"), 480)
      << "level 1 near the top: held at the top";
  // The surface's centre at 200 is scaled from a height of 1920 to the screen's 960, which gives
  // 100 pixels.
  EXPECT_NEAR(CentreY(r.dumps.at(0), "Map/Viewport/Content/Surface"), 200 * 960 / 1920.0, 1);
}

TEST_F(MapSessions, AfterALevelTheMapOpensTheNextLevelsPopupByItself) {
  // Level 3 was just played and level 4 is now current, so 4 is the next level whose popup should
  // open.
  WriteProgress(dir + "data", 4, {3});
  std::ofstream(dir + "tunables.json") << R"({"autoPopup": 4})";
  // The dumps fall at 0.4 s and 0.7 s, on either side of the half second, and then once everything
  // has settled.
  auto r = Play("wait 0.4\ndump\nwait 0.3\ndump\nsettle\ndump\n",
                "--level 3 --config " + Quote(dir + "tunables.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_TRUE(r.dumps[0]["popups"].empty()) << "not before half a second";
  EXPECT_EQ(r.dumps[1]["popups"], nlohmann::json::array({"LevelPopup(Clone)"}));
  EXPECT_EQ(r.dumps[2]["popups"], nlohmann::json::array({"LevelPopup(Clone)"}))
      << "it waits for the player";
}

TEST_F(MapSessions, TheBackKeyClosesTheLevelPopupFirstThenTheGame) {
  WriteProgress(dir + "data", 2, {3});
  auto r = Play("wait 1\npress Level 1\nwait 1\nback\nwait 0.5\ndump\nback\ndump\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(":8: the game has closed"), std::string::npos) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_TRUE(r.dumps[0]["popups"].empty()) << "the first back closed the popup";
  EXPECT_EQ(r.dumps[0]["scene"], "Map");
}

// The map in process, with an assets folder whose level 6 is broken and level 7 missing.
class MapInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log sink is shared by the whole process. Clearing it keeps a message from an earlier
    // test from satisfying the search for "cannot be opened".
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
    // The process id keeps test processes that run at the same time out of each other's folder.
    scratch = ::testing::TempDir() + "map_inproc_" + std::to_string(::getpid()) + "/";
    fs::remove_all(scratch);
    // Level 8 is current so that 6 and 7 count as opened; a locked level would never get as far as
    // loading its file.
    WriteProgress(scratch + "data", 8, {3});
    const fs::path assets(CORAL_ASSET_DIR);
    fs::create_directories(scratch + "assets/Levels");
    // Everything but Levels is linked to the real assets. Levels is a real folder of its own,
    // because writing 6.json through a link would change the real level file.
    for (const auto& e : fs::directory_iterator(assets))
      if (e.path().filename() != "Levels")
        fs::create_directory_symlink(e.path(), scratch + "assets/" + e.path().filename().string());
    for (int n = 1; n <= 5; ++n)
      fs::create_symlink(assets / "Levels" / (std::to_string(n) + ".json"),
                         scratch + "assets/Levels/" + std::to_string(n) + ".json");
    // The JSON stops before the height's value, so the file exists but cannot be parsed.
    std::ofstream(scratch + "assets/Levels/6.json") << R"({"width": 3, "height": )";
  }
  // remove_all deletes the links themselves and does not follow them, so the real assets stay.
  void TearDown() override { fs::remove_all(scratch); }
  void Start(engine::Engine& eng, int level) {
    GameOptions options;
    options.dataDir = scratch + "data";
    options.assetDir = scratch + "assets";
    options.level = level;
    options.scene = kMapScene;
    ASSERT_FALSE(SetUpGame(eng, options));
    // Lets the scene start and settle before the test looks at it.
    for (int k = 0; k < 30; ++k) eng.Step();
  }
  std::string scratch;
};

// `name` also becomes the test's suffix, so it may hold only letters, digits and underscores.
struct Unloadable {
  const char* name;
  int level;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const Unloadable& c, std::ostream* os) {
  *os << c.name;
}

class MapUnloadableLevel : public MapInProcess, public ::testing::WithParamInterface<Unloadable> {};

TEST_P(MapUnloadableLevel, SaysSoAndKeepsTheLevelItHad) {
  engine::Engine eng;
  Start(eng, 3);
  StageLoader* loader = StageLoader::instance;
  ASSERT_TRUE(loader);
  // Copies just the StageData part of the loader, so later changes to the loader cannot reach
  // `before`.
  const StageData before = *loader;
  ASSERT_EQ(loader->Stage, 3);
  const std::string name = "Level " + std::to_string(GetParam().level);
  engine::Object* button = eng.Find(name);
  ASSERT_TRUE(button);
  // Calls the click handler directly, so the button does not have to be scrolled into view.
  button->GetComponent<UILevel>()->LevelClick();
  for (int k = 0; k < 30; ++k) eng.Step();
  EXPECT_EQ(loader->Stage, 3) << "the level number stays that of the loaded level";
  // The cast compares the level data alone, matching what was copied into `before`.
  EXPECT_TRUE(static_cast<const StageData&>(*loader) == before);
  EXPECT_TRUE(loader->lastError.empty());
  EXPECT_FALSE(eng.Find("LevelPopup(Clone)"));
  bool told = false;
  for (const std::string& line : engine::GetLogSink().lines)
    told = told || line.find("Message: " + name + " cannot be opened") != std::string::npos;
  EXPECT_TRUE(told);
}

INSTANTIATE_TEST_SUITE_P(Flow, MapUnloadableLevel,
                         ::testing::Values(Unloadable{"Missing", 7}, Unloadable{"Broken", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A finger on the map: a drag that starts on a level button scrolls the map and opens
// nothing, and the map glides on after the finger lifts.
TEST_F(MapInProcess, ADragFromAButtonScrollsAndGlidesWithoutOpeningTheLevel) {
  engine::Engine eng;
  Start(eng, 1);
  engine::Object* content = eng.Find("Content");
  engine::Object* button = eng.Find("Level 2");
  ASSERT_TRUE(content && button);
  auto* rect = content->GetComponent<engine::RectTransform>();
  const float before = rect->anchoredPosition.y;
  engine::Vector3 at = button->GetComponent<engine::RectTransform>()->ScreenCenter();
  eng.input.Push(engine::Input::EventType::Down, at);
  // The press gets a frame of its own, before the first move arrives.
  eng.Step();
  // Eight moves of 30 take the finger 240 up the screen, while the content's anchored y must rise
  // by more than 200.
  for (int k = 0; k < 8; ++k) {
    at.y -= 30;  // the finger moves up: the map follows, showing deeper levels
    eng.input.Push(engine::Input::EventType::Move, at);
    eng.Step();
  }
  eng.input.Push(engine::Input::EventType::Up, at);
  eng.Step();
  // Taken after the frame that handles the release, so that the later check measures only movement
  // without a finger.
  const float released = rect->anchoredPosition.y;
  EXPECT_GT(released, before + 200) << "the content followed the finger";
  for (int k = 0; k < 30; ++k) eng.Step();
  EXPECT_GT(rect->anchoredPosition.y, released + 10) << "and glides on after the release";
  EXPECT_FALSE(eng.Find("LevelPopup(Clone)")) << "a drag is no press";
}

}  // namespace
