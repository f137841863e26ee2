// The sound and music switches, their saved keys and faces, and the music components'
// reading of the "Music" key, including a first run with nothing saved but the defaults.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/settings.h"
#include "flow/sfx_manager.h"

namespace {

// Exercises three saved integers that decide what the player hears: "sound_on" and "music_on",
// where 1 means on, and "Music", which runs the other way, 0 for on and 1 for off. A typical test
// writes keys into the engine's settings, creates the components and steps the engine so that
// their Start reads those keys. It then presses a switch or calls a handler, and compares the
// component's state, the shown picture, the recorded audio requests and the settings file. Keys
// therefore have to be written before the first step that follows a component's creation.
constexpr const char* kOnFace = "art/ui/sound_on.svg";
constexpr const char* kOffFace = "art/ui/sound_off.svg";

// The listener volume and the silent audio record are reached through static calls and outlive a
// test's engine, so both are reset before and after each test.
class SfxSwitchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetAudioBackend(nullptr);
    engine::AudioListener::SetVolume(1);
    engine::SilentAudio().Clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    settingsPath = ::testing::TempDir() + "sfx_switch_" + info->name() + ".json";
    // A run that was cut short can leave its file behind, and an old "Music" value would spoil the
    // cases that need the key absent.
    engine::files::Remove(settingsPath);
    eng.settings.Open(settingsPath);
  }
  void TearDown() override {
    engine::AudioListener::SetVolume(1);
    engine::SilentAudio().Clear();
    engine::files::Remove(settingsPath);
  }

  // What a fresh start of the game would read back from the file.
  int SavedInt(const std::string& key) const {
    // A second Settings object sees just what reached the file, so a value held only in the
    // engine's memory fails the check.
    engine::Settings reread;
    reread.Open(settingsPath);
    // No test saves -100, so a key that was never written cannot pass for a saved 0.
    return reread.GetInt(key, -100);
  }

  // Builds a switch with its renderer and swapper, then steps once. That step also starts
  // components the test created earlier, so they need no step of their own.
  template <class Button>
  Button* MakeButton() {
    engine::Object* o = eng.CreateObject("Switch");
    // Starting on the "on" face means that an "off" face seen later must have been put there by
    // the switch.
    o->AddComponent<engine::SpriteRenderer>()->picture = kOnFace;
    auto* swapper = o->AddComponent<SpriteSwapper>();
    swapper->enabledSprite = kOnFace;
    swapper->disabledSprite = kOffFace;
    auto* button = o->AddComponent<Button>();
    eng.Step();  // Start reads the saved state
    return button;
  }
  static std::string Face(const engine::Component* c) {
    return c->gameObject()->GetComponent<engine::SpriteRenderer>()->picture;
  }
  // Searches from the newest request back and gives null when none of that kind exists. The
  // pointer leads into the recorder's list, so read it before the next Clear or request.
  static const engine::AudioRequest* LastRequest(const std::string& kind) {
    const auto& all = engine::SilentAudio().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }

  engine::Engine eng;
  std::string settingsPath;
};

TEST_F(SfxSwitchFixture, SfxSoundButtonToggleOffMutesTheListenerAndSavesZero) {
  eng.settings.SetInt("sound_on", 1);
  auto* sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  auto* button = MakeButton<SoundButton>();
  ASSERT_TRUE(button->m_on);

  button->Toggle();
  EXPECT_FALSE(button->m_on);
  EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
  ASSERT_NE(LastRequest("listener_volume"), nullptr);
  EXPECT_EQ(LastRequest("listener_volume")->volume, 0.0f);
  EXPECT_EQ(eng.settings.GetInt("sound_on"), 0);
  EXPECT_EQ(SavedInt("sound_on"), 0);
  sfx->SwapAudio();
  // A muted sound still leaves a request, marked as not played, so back() is the one SwapAudio has
  // just made.
  EXPECT_FALSE(sfx->requests().back().played);

  button->Toggle();
  EXPECT_TRUE(button->m_on);
  EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
  EXPECT_EQ(SavedInt("sound_on"), 1);
  sfx->SwapAudio();
  EXPECT_TRUE(sfx->requests().back().played);
}

struct StartCase {
  int saved;
  bool on;
  const char* face;
};
// gtest finds this through the type's namespace, so it must stay in the same namespace as
// StartCase.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << "saved " << c.saved;
}

class SfxSwitchStart : public SfxSwitchFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SfxSwitchStart, BothSwitchesShowTheSavedState) {
  eng.settings.SetInt("sound_on", GetParam().saved);
  eng.settings.SetInt("music_on", GetParam().saved);
  auto* sound = MakeButton<SoundButton>();
  auto* music = MakeButton<MusicButton>();
  EXPECT_EQ(sound->m_on, GetParam().on);
  EXPECT_EQ(music->m_on, GetParam().on);
  EXPECT_EQ(Face(sound), GetParam().face);
  EXPECT_EQ(Face(music), GetParam().face);
  EXPECT_EQ(sound->m_spriteSwapper->IsEnabled(), GetParam().on);
}

// Just 1 counts as on: the saved 7 gives the same state and face as 0.
INSTANTIATE_TEST_SUITE_P(Sfx, SfxSwitchStart,
                         ::testing::Values(StartCase{1, true, kOnFace},
                                           StartCase{0, false, kOffFace},
                                           StartCase{7, false, kOffFace}));

TEST_F(SfxSwitchFixture, SfxToggleSpriteChangesTheFaceButNotTheSound) {
  eng.settings.SetInt("sound_on", 1);
  auto* button = MakeButton<SoundButton>();
  // Drops whatever the button's start requested, so the empty list below speaks for ToggleSprite
  // alone.
  engine::SilentAudio().Clear();
  button->ToggleSprite();
  EXPECT_FALSE(button->m_on);
  EXPECT_EQ(Face(button), kOffFace);
  EXPECT_EQ(eng.settings.GetInt("sound_on"), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
  EXPECT_TRUE(engine::SilentAudio().requests().empty());
  button->ToggleSprite();
  EXPECT_EQ(Face(button), kOnFace);
}

TEST_F(SfxSwitchFixture, SfxMusicButtonToggleSetsTheBGSoundFXVolumeAndSaves) {
  eng.settings.SetInt("music_on", 1);
  engine::Object* bg = CreateBGSoundFX();
  auto* source = bg->GetComponent<engine::AudioSource>();
  auto* button = MakeButton<MusicButton>();

  button->Toggle();
  EXPECT_EQ(source->volume(), 0.0f);
  ASSERT_NE(LastRequest("music_volume"), nullptr);
  EXPECT_EQ(LastRequest("music_volume")->volume, 0.0f);
  EXPECT_EQ(SavedInt("music_on"), 0);
  button->Toggle();
  EXPECT_EQ(source->volume(), 1.0f);
  EXPECT_EQ(SavedInt("music_on"), 1);

  // Without a music object the switch still works and says why the music did not change.
  eng.Destroy(bg);
  // The log keeps growing across calls, so the check compares its length before and after the
  // press.
  const size_t logged = engine::GetLogSink().lines.size();
  button->Toggle();
  EXPECT_EQ(SavedInt("music_on"), 0);
  EXPECT_GT(engine::GetLogSink().lines.size(), logged);
}

TEST_F(SfxSwitchFixture, SfxSpriteSwapperFindsALateRendererAndSurvivesNone) {
  engine::Object* o = eng.CreateObject("Face");
  auto* swapper = o->AddComponent<SpriteSwapper>();
  swapper->enabledSprite = kOnFace;
  swapper->disabledSprite = kOffFace;
  // The swapper begins enabled, so two swaps go true, false, true; the second finds the renderer
  // added in between.
  swapper->SwapSprite();  // nothing to draw on: logged, state still follows
  EXPECT_FALSE(swapper->IsEnabled());
  auto* sprite = o->AddComponent<engine::SpriteRenderer>();
  swapper->SwapSprite();
  EXPECT_TRUE(swapper->IsEnabled());
  EXPECT_EQ(sprite->picture, kOnFace);
}

// ---------------------------------------------------------------- the "Music" key

struct MusicKeyCase {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  int saved;  // -1: key absent
  float volume;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const MusicKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class SfxMusicKey : public SfxSwitchFixture, public ::testing::WithParamInterface<MusicKeyCase> {};

TEST_P(SfxMusicKey, BackgroundMusicSetsTheVolumeAtStart) {
  if (GetParam().saved >= 0) eng.settings.SetInt("Music", GetParam().saved);
  auto* source = CreateBGSoundFX()->GetComponent<engine::AudioSource>();
  // Half volume is neither outcome of the key, so a source still at 0.5 shows that Start left it
  // alone.
  source->SetVolume(0.5f);
  auto* bgm = eng.CreateObject("Music")->AddComponent<BackgroundMusic>();
  eng.Step();
  EXPECT_EQ(bgm->bgMusic.get(), source);
  EXPECT_EQ(source->volume(), GetParam().volume);
}

// An absent key acts like 0, full volume; 1 silences; 2 matches neither and changes nothing.
INSTANTIATE_TEST_SUITE_P(Sfx, SfxMusicKey,
                         ::testing::Values(MusicKeyCase{"absent", -1, 1.0f},
                                           MusicKeyCase{"on", 0, 1.0f},
                                           MusicKeyCase{"off", 1, 0.0f},
                                           MusicKeyCase{"unknown", 2, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SfxSwitchFixture, SfxSoundControllerPlaysLoopedMusicAndItsButtonsFlipIt) {
  engine::Object* on = eng.CreateObject("MusicOn");
  engine::Object* off = eng.CreateObject("MusicOff");
  eng.settings.SetInt("Music", 1);
  auto* sc = eng.CreateObject("SoundController")->AddComponent<SoundController>();
  sc->musicOn = on;
  sc->musicOff = off;
  eng.Step();

  ASSERT_NE(sc->bgMusic, nullptr);
  EXPECT_TRUE(sc->bgMusic->loop);
  EXPECT_TRUE(sc->bgMusic->isPlaying());
  ASSERT_NE(LastRequest("music"), nullptr);
  EXPECT_EQ(LastRequest("music")->clip, "music");
  // Off means volume 0 while the loop keeps running, so turning it on needs no new play request.
  EXPECT_EQ(sc->bgMusic->volume(), 0.0f);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());

  // Despite the names, mute_Btn brings the music back and saves 0, while unmute_Btn silences it
  // and saves 1.
  sc->mute_Btn();
  EXPECT_EQ(sc->bgMusic->volume(), 1.0f);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  EXPECT_EQ(SavedInt("Music"), 0);

  sc->unmute_Btn();
  EXPECT_EQ(sc->bgMusic->volume(), 0.0f);
  EXPECT_EQ(SavedInt("Music"), 1);
}

TEST_F(SfxSwitchFixture, SfxSoundControllerKeepsTheSurvivingMusicPlaying) {
  // The game's music is already playing from "BGSoundFX" when a scene with a controller loads.
  engine::Object* bg = CreateBGSoundFX();
  bg->dontDestroyOnLoad = true;
  // Forgets requests made so far, so a "music" request found after the step could come only from
  // the controller's start.
  engine::SilentAudio().Clear();
  engine::Object* scene = eng.CreateObject("Map Music");
  auto* sc = scene->AddComponent<SoundController>();
  eng.Step();
  EXPECT_EQ(LastRequest("music"), nullptr) << "the music restarted from the top";
  // The controller takes over the existing source instead of playing through one of its own, which
  // would vanish with the scene.
  EXPECT_EQ(sc->bgMusic.get(), bg->GetComponent<engine::AudioSource>());
  sc->unmute_Btn();
  EXPECT_FALSE(engine::CurrentMusic().audible());
  sc->mute_Btn();
  engine::Destroy(scene);  // the scene is unloaded
  // Gives the removal a frame to take effect before the music is checked.
  eng.Step();
  EXPECT_EQ(engine::CurrentMusic().clip, "music");
  EXPECT_TRUE(engine::CurrentMusic().audible()) << "leaving the scene left silence behind";
}

// ---------------------------------------------------------------- first run

TEST_F(SfxSwitchFixture, SfxFirstRunHasEverythingOnAndMusicAtFullVolume) {
  // What a first start leaves in the store: both switches 1, no "Music" key.
  eng.settings.SetInt("sound_on", 1);
  eng.settings.SetInt("music_on", 1);
  auto* sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  auto* bgSource = CreateBGSoundFX()->GetComponent<engine::AudioSource>();
  eng.CreateObject("Music")->AddComponent<BackgroundMusic>();
  auto* sc = eng.CreateObject("SoundController")->AddComponent<SoundController>();
  // The step inside MakeButton starts the manager and both music components too; sc->bgMusic is
  // read only after it.
  auto* sound = MakeButton<SoundButton>();
  auto* music = MakeButton<MusicButton>();

  EXPECT_TRUE(sound->m_on);
  EXPECT_TRUE(music->m_on);
  EXPECT_EQ(bgSource->volume(), 1.0f);
  EXPECT_EQ(sc->bgMusic->volume(), 1.0f);
  EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
  EXPECT_FALSE(eng.settings.HasKey("Music"));  // reading it must not create it
  sfx->ButtonClickAudio();
  EXPECT_TRUE(sfx->requests().back().played);
}

}  // namespace
