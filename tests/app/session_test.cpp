// Scripted sessions end to end: a script's output repeats byte for byte, the window gives the
// same lines as the headless run, and a command that cannot be carried out stops the run
// with the script's name, the line and the reason, losing nothing saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using testutil::Quote;
using testutil::RunCommand;

// Drives the two executables as child processes and judges them by exit status, stdout, stderr and
// the files they leave behind. The fixture gives a test its scratch folder; Script puts a script
// file there, Play runs the simulator over it with a data folder beside it, and Lines parses the
// output. Runs that are to be compared start from separate data folders, "a" and "b", so that
// neither sees what the other saved. The test of failing commands does the reverse and keeps to
// one data folder, since it asks whether earlier progress is still intact.
const std::string kSim = CORAL_SIM_PATH;
const std::string kRush = CORAL_RUSH_PATH;

class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = ::testing::TempDir() + "session_" + info->name() + "_" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Script(const std::string& name, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // child process opens it. Writing the same name again replaces the old text.
    std::ofstream(dir + name) << text;
    return dir + name;
  }
  testutil::CommandResult Play(const std::string& script, const std::string& data,
                               const std::string& extra = "--level 999") {
    // extra goes into the shell command unquoted so that it can carry several options; callers
    // quote the paths inside it. Passing it replaces the default level choice instead of adding to
    // it.
    return RunCommand(Quote(kSim) + " play " + Quote(script) + " " + extra + " --data-dir " +
                      Quote(dir + data));
  }
  std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    // parse throws on a line that is not JSON, so a stray print on stdout fails the calling test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  std::string dir;
};

// The three dumps catch the board before the first tap, after both taps and after the restart; the
// checks by index below rely on that order.
const char* kWalk =
    "# the goals popup, then two taps, a shot, a restart\n"
    "dump\n"
    "settle\n"
    "tap 7,5\n"
    "tap 2,2   # a chain of specials\n"
    "dump\n"
    "shot {DIR}frame.png\n"
    "clock +3600\n"
    "pause\n"
    "resume\n"
    "restart\n"
    "settle\n"
    "dump\n";

std::string WithDir(std::string text, const std::string& dir) {
  // Each search starts again from the front, so dir must not hold the marker itself or the loop
  // would never end. The 5 is the marker's length.
  for (size_t at; (at = text.find("{DIR}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

TEST_F(Sessions, TheSameScriptPrintsTheSameLinesAndDumpsWhatHappened) {
  const std::string script = Script("walk.txt", WithDir(kWalk, dir));
  auto first = Play(script, "a"), second = Play(script, "b");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  auto lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 4u) << "three dumps and the events";
  for (size_t k = 0; k < 3; ++k)
    for (const char* key : {"t", "scene", "popups", "ui", "progress", "localTime", "board"})
      EXPECT_TRUE(lines[k].contains(key)) << k << " " << key;
  EXPECT_EQ(lines[0]["board"]["moveLeft"], 25);
  EXPECT_LT(lines[1]["board"]["moveLeft"], 25);
  EXPECT_GT(lines[1]["board"]["score"], 0);
  EXPECT_EQ(lines[1]["scene"], "Play");
  EXPECT_EQ(lines[2]["board"]["moveLeft"], 25) << "a restart starts the level again";
  EXPECT_GT(lines[2]["t"].get<double>(), lines[1]["t"].get<double>()) << "time runs on over a restart";
  // Both strings run from year down to second in fixed width, so comparing them as text compares
  // the times.
  EXPECT_GE(lines[2]["localTime"].get<std::string>(), "2026-01-05T10:00:00") << "the clock was moved an hour";
  ASSERT_TRUE(lines[3].contains("events"));
  EXPECT_TRUE(fs::exists(dir + "frame.png"));
  EXPECT_GT(fs::file_size(dir + "frame.png"), 10000u);
}

// The window loads the system's video drivers: the sanitizer build runs it without leak checks.
class SdlSessions : public Sessions {};

TEST_F(SdlSessions, TheWindowPlaysTheScriptLikeTheHeadlessRun) {
  const std::string script = Script("walk.txt", WithDir(kWalk, dir));
  auto headless = Play(script, "a");
  // The two variables are set for this child process alone and let SDL run without a display or a
  // sound device.
  auto window = RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Quote(kRush) +
                           " --script " + Quote(script) + " --level 999 --data-dir " + Quote(dir + "b"));
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  ASSERT_EQ(window.exitCode, 0) << window.err;
  EXPECT_EQ(window.out, headless.out);
}

// A change that happens while a command waits on the game (a press landing, a settle) is
// listed at the frame it happened on, in the window as headless: not at whichever later frame
// each run happened to look (the window looked at every frame it drew, headless at the next
// command's first).
TEST_F(SdlSessions, EventsDuringAPressOrASettleAreListedAtTheSameTimeInTheWindow) {
  const char* scripts[] = {
      "press @Booster.ColumnBoosterClick\nsettle\ntap 7,3\n",
      "settle\npress @Booster.SingleBoosterClick\nwait 0.05\ntap 8,7\nsettle\n",
  };
  int n = 0;
  for (const char* text : scripts) {
    SCOPED_TRACE(text);
    const std::string script = Script("events" + std::to_string(++n) + ".txt", text);
    auto headless = Play(script, "h" + std::to_string(n));
    auto window = RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Quote(kRush) + " --script " +
                             Quote(script) + " --level 999 --data-dir " + Quote(dir + "w" + std::to_string(n)));
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    ASSERT_EQ(window.exitCode, 0) << window.err;
    EXPECT_EQ(window.out, headless.out);
  }
}

// The remote settings answer, the interstitial's load and its countdown wake the game between
// frames; a settle over them stops on the frame the window stops on.
TEST_F(SdlSessions, RemoteSettingsAndAdsOnTheStartScreenPlayTheSameInTheWindow) {
  std::ofstream(dir + "remote.json") << R"({"revModel": "IAP"})";
  const std::string script = Script("ads.txt",
                                    "settle\ndump\nad interstitial\nwait 1\npause\nwait 5\nresume\nsettle\n"
                                    "wait 2\npress InterstitialAd/Close\nad banner\nsettle\ndump\n");
  const std::string extra = " --remote-settings " + Quote(dir + "remote.json");
  // Own options push out the default --level 999, so neither run names a level.
  auto headless = Play(script, "a", extra);
  auto window = RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Quote(kRush) + " --script " +
                           Quote(script) + extra + " --data-dir " + Quote(dir + "b"));
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  ASSERT_EQ(window.exitCode, 0) << window.err;
  EXPECT_EQ(window.out, headless.out);
}

TEST_F(Sessions, ACommandThatCannotBeCarriedOutStopsWithItsLineAndLosesNothing) {
  // Progress saved by a first session must survive a second one that fails.
  auto saved = Play(Script("ok.txt", "settle\ntap 7,5\n"), "data");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  ASSERT_TRUE(fs::exists(dir + "data/items.dat"));
  std::ifstream before(dir + "data/items.dat", std::ios::binary);
  // Kept as raw bytes, so that each case below can compare the whole file.
  const std::string progress((std::istreambuf_iterator<char>(before)), {});

  struct Case {
    const char* script;
    const char* says;
  } cases[] = {
      {"settle\nfly away\n", ":2: unknown command 'fly'"},
      {"wait\n", ":1: usage: wait SECONDS"},
      {"wait soon\n", ":1: wait needs seconds"},
      {"dump\n\n# nothing\ntap 7\n", ":4: tap needs ROW,COL"},
      {"press NoSuchButton\n", ":1: no element NoSuchButton"},
      {"press @Booster.NoSuchClick\n", ":1: no element @Booster.NoSuchClick"},
      {"press =UITop.noSuchField\n", ":1: no element =UITop.noSuchField"},
      {"clock 3600\n", ":1: clock needs +SECONDS or -SECONDS"},
      {"shot\n", ":1: usage: shot FILE"},
      {"shot /no/such/folder/x.png\n", ":1: /no/such/folder/x.png could not be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string script = Script("bad.txt", c.script);
    auto r = Play(script, "data");
    EXPECT_EQ(r.exitCode, 2);
    // The path and the message are searched for as one string, so a right reason with a wrong line
    // number still fails.
    EXPECT_NE(r.err.find(script + c.says), std::string::npos) << r.err;
    std::ifstream after(dir + "data/items.dat", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), progress);
  }
  auto missing = RunCommand(Quote(kSim) + " play " + Quote(dir + "none.txt"));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot be read"), std::string::npos);
}

TEST_F(Sessions, AScriptWithAFaultyLineIsRefusedBeforeAnythingPlays) {
  // The fault is on the last line: nothing above it may run, print or save.
  auto r = Play(Script("late.txt", "settle\ntap 7,5\nsettle\ndump\nwait 2\nwiat 2\n"), "fresh");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("late.txt:6: unknown command 'wiat'"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // No other run uses the folder "fresh", so a progress file there could only come from this one.
  EXPECT_FALSE(fs::exists(dir + "fresh/items.dat"));
}

}  // namespace
