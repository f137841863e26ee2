// The settings popup of the play scene and the sound and music switches, played as a player
// would: the settings button and the back key pause the board, resume gives it back, the
// switches survive a restart, and the two keys of the music switch always agree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "flow/sfx_manager.h"
#include "flow/transition.h"
#include "flow/ui_settings.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "run_command.h"
#include "services/core_data.h"
#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sessiontest::Result;
using testutil::Quote;
using testutil::RunCommand;

const std::string kSim = CORAL_SIM_PATH;
// Both halves of the tests use this board: the scripted sessions get it through --level-file, and
// the in-process fixture further down through GameOptions. The tap at 4,4 used below must land on
// a piece the board accepts, so another level here needs another tap.
const std::string kLevel = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";

// Each script is a list of commands, one to a line, and each dump command adds one entry to
// r.dumps in script order. That is why the tests check the number of dumps with ASSERT before they
// index into it.
class SettingsSessions : public sessiontest::SessionTest {
 protected:
  // Hides the base class's Play to fix the level. The qualified call is needed: a plain Play with
  // two arguments would find this one-argument method and not compile.
  Result Play(const std::string& script) {
    return SessionTest::Play(script, "--level-file " + Quote(kLevel));
  }
  // Reads what the session left on disk, so call it after Play. The path is joined without a
  // separator, so dir must end in a slash. A missing or malformed file makes json::parse throw,
  // which fails the test.
  json Saved() {
    std::ifstream in(dir + "data/settings.json");
    return json::parse(in);
  }
  // Popups are listed by object name, with the "(Clone)" ending included. The dump is const, so
  // the "popups" key has to be there: operator[] on a const json cannot add a missing key.
  static bool Open(const json& dump) {
    for (auto& p : dump["popups"])
      if (p == "SettingsPopup(Clone)") return true;
    return false;
  }
};

TEST_F(SettingsSessions, TheSettingsButtonPausesTheBoardAndResumeGivesItBack) {
  // The four dumps are the board at rest, the popup open, the board after resume, and the board
  // after one tap.
  auto r = Play(
      "settle\ndump\npress @UISettings.SettingsClick\nwait 1\ndump\n"
      "press @UISettingsPopup.CloseButtonClick\nwait 0.5\ndump\ntap 4,4\nsettle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u);
  const json& before = r.dumps[0];
  const json& open = r.dumps[1];
  const json& resumed = r.dumps[2];
  EXPECT_TRUE(Open(open));
  EXPECT_NE(open["board"]["state"], "WAITING_USER_SWAP");
  // The dump is taken a second after the press, so equal items show that nothing moved or fell
  // behind the popup.
  EXPECT_EQ(open["board"]["items"], before["board"]["items"]);
  // The popup's controls, by what they call.
  for (const char* click : {"UISettingsPopup.CloseButtonClick", "UISettingsPopup.GoToMap",
                            "UISettingsPopup.Replay", "SoundButton.Toggle", "MusicButton.Toggle"}) {
    // The search does not stop at the first match: if several elements carry the same click, the
    // last one decides. A control that is absent leaves found false and is named in the failure.
    bool found = false;
    for (auto& e : open["ui"])
      if (e.contains("onClick") && e["onClick"][0] == click)
        found = e["visible"] && e["interactable"];
    EXPECT_TRUE(found) << click;
  }
  EXPECT_FALSE(Open(resumed));
  EXPECT_EQ(resumed["board"]["state"], "WAITING_USER_SWAP");
  // Compared with the very first dump, not the resumed one, so a move lost while opening or
  // closing the popup would also show.
  EXPECT_EQ(r.dumps[3]["board"]["moveLeft"], before["board"]["moveLeft"].get<int>() - 1)
      << "the board takes taps again";
  EXPECT_EQ(Saved()["canvas"], 1) << "the map opens on its map layer next";
  int clicks = 0;
  // Each comparison adds 0 or 1. The script's board tap does not count, because an accepted tap
  // plays a sound of another name, SwapAudio.
  for (auto& e : r.events) clicks += e["type"] == "sound" && e["name"] == "PlaySingleSound";
  EXPECT_EQ(clicks, 2) << "a click to open, a click to close";
}

TEST_F(SettingsSessions, TheBackKeyOpensTheSettingsAndASecondOneResumes) {
  auto r = Play("settle\nback\nwait 1\ndump\nback\nwait 0.5\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_TRUE(Open(r.dumps[0]));
  // The same state the board has under a win or lose popup, so the settings share the board's one
  // way of being held.
  EXPECT_EQ(r.dumps[0]["board"]["state"], "OPENING_POPUP");
  EXPECT_FALSE(Open(r.dumps[1]));
  EXPECT_EQ(r.dumps[1]["board"]["state"], "WAITING_USER_SWAP");
}

TEST_F(SettingsSessions, TheSwitchesSurviveARestartAndShowWhatIsSaved) {
  // Dump 0 is taken right after both switches are pressed, dump 1 with the popup opened again
  // after the restart, and dump 2 after a tap on the board beneath it.
  auto r = Play(
      "settle\npress @UISettings.SettingsClick\nwait 1\npress @SoundButton.Toggle\n"
      "press @MusicButton.Toggle\ndump\nrestart\nsettle\npress @UISettings.SettingsClick\nwait 1\n"
      "dump\ntap 0,0\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[2]["board"]["moveLeft"], r.dumps[1]["board"]["moveLeft"])
      << "a tap was taken under the settings popup";
  // Only the first two dumps are compared here: the same checks must hold before and after the
  // restart, which shows that the popup draws its switches from the saved values and not from its
  // defaults.
  for (size_t i = 0; i < 2; ++i) {
    const json& d = r.dumps[i];
    SCOPED_TRACE(d["t"].dump());
    ASSERT_NE(Element(d, "/SoundSwitch"), nullptr);
    EXPECT_EQ((*Element(d, "/SoundSwitch"))["sprite"], "art/UI/SwitchOff.svg");
    EXPECT_EQ((*Element(d, "/MusicSwitch"))["sprite"], "art/UI/SwitchOff.svg");
    // Switching music off keeps the clip in place and only makes it inaudible.
    EXPECT_EQ(d["music"]["clip"], "music");
    EXPECT_FALSE(d["music"]["audible"]);
    EXPECT_EQ(d["effects"]["listenerVolume"], 0.0);
  }
  const json saved = Saved();
  // The two music keys have opposite senses: music_on 0 and Music 1 both mean that the music is
  // off.
  EXPECT_EQ(saved["sound_on"], 0);
  EXPECT_EQ(saved["music_on"], 0);
  EXPECT_EQ(saved["Music"], 1);
}

TEST_F(SettingsSessions, TheMusicHoldsInTheBackgroundAndFollowsItsSwitch) {
  auto r = Play(
      "settle\ndump\npause\ndump\nresume\ndump\npress @UISettings.SettingsClick\nwait 1\n"
      "press @MusicButton.Toggle\ndump\npause\nresume\ndump\npress @MusicButton.Toggle\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 6u);
  // One entry per dump: at the start, in the background, back again, switched off, through the
  // background while off, switched on. Entry 4 is the case to watch: resume must not bring back
  // music the player turned off.
  const bool audible[] = {true, false, true, false, false, true};
  // Paused and inaudible are separate: after the switch is pressed, in dump 3, the music is silent
  // but not paused.
  const bool paused[] = {false, true, false, false, false, false};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.dumps[i]["music"]["audible"], audible[i]);
    EXPECT_EQ(r.dumps[i]["music"]["paused"], paused[i]);
  }
  // Dump 4 has the music off and the volume still full, whereas the sound switch in the restart
  // test takes the same volume to 0.
  EXPECT_EQ(r.dumps[4]["effects"]["listenerVolume"], 1.0)
      << "the music switch leaves effects alone";
}

// ---------------------------------------------------------------- the one music switch

// Every order of presses of the popup's music switch and of a map's SoundController faces.
class MusicKeysAgree : public ::testing::TestWithParam<std::string> {};

// The parameter is a list of presses, one letter each, and the agreement is checked after each
// press, so a failure names the step and not just the final state.
TEST_P(MusicKeysAgree, InEveryOrderOfPresses) {
  engine::GetLogSink().toStderr = false;
  engine::Engine eng;
  eng.settings.SetInt("music_on", 1);  // a first run
  eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  CreateBGSoundFX()->AddComponent<BackgroundMusic>();
  engine::Object* switchObj = eng.CreateObject("MusicSwitch");
  // The swapper, the sprite and the button sit on one object. The sprite starts as "on.svg" to
  // match music_on being 1.
  auto* swapper = switchObj->AddComponent<SpriteSwapper>();
  swapper->enabledSprite = "on.svg";
  swapper->disabledSprite = "off.svg";
  auto* sprite = switchObj->AddComponent<engine::SpriteRenderer>();
  sprite->picture = "on.svg";
  auto* button = switchObj->AddComponent<MusicButton>();
  engine::Object* map = eng.CreateObject("Map Music");
  auto* controller = map->AddComponent<SoundController>();
  controller->musicOn = eng.CreateObject("MusicOn", map);
  controller->musicOff = eng.CreateObject("MusicOff", map);
  // The only frame that runs. The loop below does not step the engine, so each press must bring
  // the keys, the pictures and the music into line within its own call.
  eng.Step();

  for (char press : GetParam()) {
    switch (press) {
      case 't':  // the popup's switch, as its button calls it
        button->Toggle();
        swapper->SwapSprite();
        break;
      case 'm':
        // Unlike the popup's press, this one and the next call no SwapSprite, yet the switch's
        // picture is still expected to follow.
        controller->mute_Btn();
        break;
      case 'u':
        controller->unmute_Btn();
        break;
    }
    // The other values are measured against music_on, so the checks prove agreement. With music_on
    // at 1, Music must be 0, the button on, the MusicOn face shown and the music audible.
    const bool on = eng.settings.GetInt("music_on") == 1;
    SCOPED_TRACE(std::string("after ") + press);
    EXPECT_EQ(eng.settings.GetInt("Music"), on ? 0 : 1);
    EXPECT_EQ(button->m_on, on);
    EXPECT_EQ(sprite->picture, on ? "on.svg" : "off.svg");
    EXPECT_EQ(controller->musicOn->activeSelf(), on);
    EXPECT_EQ(controller->musicOff->activeSelf(), !on);
    EXPECT_EQ(engine::CurrentMusic().audible(), on);
  }
}

// "tu" and "ut", like "tm" and "mt", try a pair in both orders, and "ttuumm" makes each press
// twice running, so a press that finds the music already as it wants it is covered too.
INSTANTIATE_TEST_SUITE_P(App, MusicKeysAgree,
                         ::testing::Values("t", "tt", "u", "um", "tu", "ut", "tm", "mt", "utm",
                                           "tmt", "umtu", "ttuumm"));

TEST(MusicKeys, AFileWhereTheyDisagreeIsMendedAtStartWithMusicOnWinning) {
  struct Case {
    int musicOn;  // -1: absent
    int music;    // -1: absent
    bool plays;
  };
  // Agreement means opposite values. {1, 1} clashes and music_on wins, so Music becomes 0; {0, 0}
  // clashes too and Music becomes 1. With music_on absent, Music decides: {-1, 1} writes music_on
  // 0. With both absent the music plays.
  const Case cases[] = {{1, 1, true}, {0, 0, false}, {-1, 1, false}, {-1, -1, true}, {1, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.musicOn) + "," + std::to_string(c.music));
    engine::Engine eng;
    // A -1 skips the write, so the key is really absent and not stored as -1.
    if (c.musicOn >= 0) eng.settings.SetInt("music_on", c.musicOn);
    if (c.music >= 0) eng.settings.SetInt("Music", c.music);
    // No frame runs between adding the component and reading the keys, so the mending must be done
    // by the time AddComponent returns.
    eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
    EXPECT_EQ(eng.settings.GetInt("music_on"), c.plays ? 1 : 0);
    EXPECT_EQ(eng.settings.GetInt("Music"), c.plays ? 0 : 1);
  }
}

// ---------------------------------------------------------------- pausing the board

class SettingsPause : public ::testing::Test {
 protected:
  // Runs the game inside the test process, so the tests can read the board and the popup directly
  // instead of through dumps. SetUpGame's result is true on an error, hence ASSERT_FALSE.
  void SetUp() override {
    engine::GetLogSink().toStderr = false;
    GameOptions options;
    options.levelFile = kLevel;
    options.persistProgress = false;
    ASSERT_FALSE(SetUpGame(eng, options));
    driver = std::make_unique<SimDriver>(eng, /*recordEvents=*/false);
    ASSERT_TRUE(driver->RunUntilReady());
    board = driver->board();
    for (auto& root : eng.roots())
      if (!settings)
        if (engine::Object* b = root->FindInSubtree("Settings"))
          settings = b->GetComponent<UISettings>();
    ASSERT_NE(settings, nullptr) << "the play screen carries the settings button";
  }
  // The flag is static and outlives this fixture's engine, so it is put back for whatever test
  // runs next in the process.
  void TearDown() override { CoreData::persist = true; }
  int Moves() const { return board->moveLeft; }

  // The order of these members matters: the driver works on eng, and members are destroyed in
  // reverse order, so the driver goes first.
  engine::Engine eng;
  std::unique_ptr<SimDriver> driver;
  // This pointer and the next are not owned. They point into the current play scene and must be
  // looked up again after a scene is loaded.
  itemGrid* board = nullptr;
  UISettings* settings = nullptr;
};

TEST_F(SettingsPause, NoTapIsTakenAndNoHintShowsUntilResume) {
  bool hinted = false;
  // Latches: once a hint has been seen in some frame, hinted stays true, so a hint that comes and
  // goes between two checks still counts.
  driver->onFrame = [&] { hinted = hinted || board->hintShownUntil > 0; };
  settings->SettingsClick();
  EXPECT_FALSE(UISettings::isclick);
  const int moves = Moves();
  // Press only reports that the press was delivered; whether the board took it shows in the move
  // count. Tap, used after resume, also reports acceptance.
  ASSERT_TRUE(driver->Press(4, 4));
  // Three hint delays, so a hint timer still running behind the popup would have had time to fire.
  driver->Settle(3 * Configuration::instance->hintDelay);
  EXPECT_EQ(Moves(), moves) << "a tap went through the settings popup";
  EXPECT_FALSE(hinted) << "a hint showed behind the popup";

  engine::Object* popup = eng.Find(UISettings::kPopupName);
  ASSERT_NE(popup, nullptr);
  popup->GetComponent<UISettingsPopup>()->CloseButtonClick();
  driver->Settle(Configuration::instance->hintDelay + 2.5);
  EXPECT_TRUE(UISettings::isclick);
  EXPECT_EQ(board->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_TRUE(hinted) << "the hints come back after resume";
  // The callback holds a reference to the local hinted, while the driver lives on in the fixture,
  // so it is removed before the test returns.
  driver->onFrame = nullptr;
  EXPECT_TRUE(driver->Tap(4, 4).accepted);
  EXPECT_EQ(Moves(), moves - 1);
}

TEST_F(SettingsPause, MapAndReplayLeaveThroughTheMapAndReplayAsksForThisLevelsPopup) {
  for (const char* action : {"GoToMap", "Replay"}) {
    SCOPED_TRACE(action);
    bool mapBuilt = false;
    eng.RegisterScene("Map", [&] { mapBuilt = true; });
    // Cleared so that a stage number found later can only come from this turn: Replay must set it
    // to the current stage, and GoToMap must leave it 0.
    Configuration::instance->autoPopup = 0;
    if (!eng.Find(UISettings::kPopupName)) settings->SettingsClick();
    auto* popup = eng.Find(UISettings::kPopupName)->GetComponent<UISettingsPopup>();
    if (std::string(action) == "GoToMap")
      popup->GoToMap();
    else
      popup->Replay();
    // The scene changes halfway through its fade, and the fade ends before the next change.
    for (int frame = 0; frame < 240 && (!mapBuilt || TransitionRunning()); ++frame) eng.Step();
    EXPECT_TRUE(mapBuilt);
    EXPECT_TRUE(UISettings::isclick) << "taps are not left held for the next play scene";
    EXPECT_EQ(Configuration::instance->autoPopup,
              std::string(action) == "Replay" ? StageLoader::instance->Stage : 0);
    // Back to a fresh play scene for the next action.
    eng.LoadScene(kPlayScene);
    eng.Step();
    ASSERT_TRUE(driver->RunUntilReady());
    board = driver->board();
    // Cleared first because the search below fills the pointer only while it is null; otherwise it
    // would keep pointing into the scene that was left.
    settings = nullptr;
    for (auto& root : eng.roots())
      if (!settings)
        if (engine::Object* b = root->FindInSubtree("Settings"))
          settings = b->GetComponent<UISettings>();
    ASSERT_NE(settings, nullptr);
  }
}

TEST_F(SettingsPause, OverALevelEndPopupTheSettingsDoNotOpen) {
  board->state = GAME_STATE::OPENING_POPUP;  // as while the win or lose popup is up
  settings->SettingsClick();
  // isclick must stay true: no settings popup opened, so there is no close button that would later
  // release the taps.
  EXPECT_TRUE(UISettings::isclick);
  EXPECT_EQ(eng.Find(UISettings::kPopupName), nullptr);
  board->state = GAME_STATE::WAITING_USER_SWAP;
}

}  // namespace
