// First-run values of the sound and music switches: set when missing, never overwritten.
#include "services/initial_player_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

// Gives each test its own engine with settings opened on a file that does not exist yet, so both
// switches start out missing.
class CoreDataInitialPlayerPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "initial_player_prefs_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::filesystem::remove(path);
    eng.settings.Open(path);
  }
  void TearDown() override { std::filesystem::remove(path); }

  // What the next launch reads from the settings file.
  int Saved(const std::string& key) const {
    // A separate Settings object reads the file again, so a value that only changed in the
    // engine's memory does not count. The fallback of -100 is neither on nor off, which makes a
    // missing key visible.
    engine::Settings reread;
    reread.Open(path);
    return reread.GetInt(key, -100);
  }
  void Create() { eng.CreateObject("InitialPlayerPrefs")->AddComponent<InitialPlayerPrefs>(); }

  engine::Engine eng;
  std::string path;
};

TEST_F(CoreDataInitialPlayerPrefs, FirstRunTurnsBothSwitchesOnAndSavesThem) {
  Create();
  EXPECT_EQ(Saved("music_on"), 1);
  EXPECT_EQ(Saved("sound_on"), 1);
}

TEST_F(CoreDataInitialPlayerPrefs, APlayersChoiceIsLeftAlone) {
  // The pair 1/1 is left out because it equals the first-run values and could not reveal an
  // overwrite. In 0/0, a stored zero must count as a choice and not as missing.
  const std::pair<int, int> cases[] = {{0, 0}, {0, 1}, {1, 0}};
  for (const auto& [music, sound] : cases) {
    SCOPED_TRACE(std::to_string(music) + "/" + std::to_string(sound));
    eng.settings.SetInt("music_on", music);
    eng.settings.SetInt("sound_on", sound);
    Create();
    EXPECT_EQ(Saved("music_on"), music);
    EXPECT_EQ(Saved("sound_on"), sound);
  }
}

// The switches are judged separately: a stored sound setting does not stop the missing music
// setting from being filled in.
TEST_F(CoreDataInitialPlayerPrefs, OnlyTheMissingSwitchIsSet) {
  eng.settings.SetInt("sound_on", 0);
  Create();
  EXPECT_EQ(Saved("music_on"), 1);
  EXPECT_EQ(Saved("sound_on"), 0);
}

}  // namespace
