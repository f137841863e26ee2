// Lives, videos and analytics seen from scripted sessions: the dump's lives across a quit and
// a pause, the `video` command, and analytics events listed and written to the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::Result;
using testutil::Quote;
using testutil::RunCommand;

// Runs short scripts against the 9 x 9 bench level and checks what a session leaves behind: its
// exit code, error text, dumps, listed events and files. A test and its session share state
// through the data folder under the fixture's dir, so saved settings must be written before Play
// and the results read after it.
const std::string kSim = CORAL_SIM_PATH;
const std::string kLevel = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";

class LivesSessions : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The tests open files in this folder themselves, and an ofstream does not create a missing
    // directory.
    fs::create_directories(dir + "data");
  }
  Result Play(const std::string& script) {
    return SessionTest::Play(script, "--level-file " + Quote(kLevel));
  }
};

TEST_F(LivesSessions, LivesAreSavedOnQuitAndPauseAndReadBackAfterARestart) {
  // Left by an earlier run: 2 lives, 10 minutes to the next, at the session's start.
  std::ofstream(dir + "data/settings.json")
      << R"({"string_life": 2, "string_timer": 600.0, "string_exit_date_time": "2026-01-05T09:00:00"})";
  // The temporary ofstream above is closed at the end of its own statement, so the settings are
  // complete on disk before the session reads them.
  auto r = Play(
      "dump\n"
      "clock +900\n"
      "restart\n"  // quitting credits the 15 minutes: a life, and 25 minutes to the next
      "dump\n"
      "clock +60\n"
      "pause\n"
      "resume\n"
      "dump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[0]["lives"],
            nlohmann::json({{"life", 2}, {"timer", 600.0}, {"timerText", "10:00"}}));
  // The 900 seconds cover the 600 still owed, which gives the third life, and 300 more count
  // towards the next: 1800 - 300 = 1500. The minute before the pause then brings 1500 down to
  // 1440.
  EXPECT_EQ(r.dumps[1]["lives"],
            nlohmann::json({{"life", 3}, {"timer", 1500.0}, {"timerText", "25:00"}}));
  EXPECT_EQ(r.dumps[2]["lives"]["timer"], 1440.0) << "the pause saved the minute";
  std::ifstream in(dir + "data/settings.json");
  auto saved = nlohmann::json::parse(in);
  EXPECT_EQ(saved["string_life"], 3);
  EXPECT_EQ(saved["string_timer"], 1440.0);
  EXPECT_EQ(saved["string_exit_date_time"], r.dumps[2]["localTime"]);
}

TEST_F(LivesSessions, AFreshPlayerHasAFullStock) {
  auto r = Play("dump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Nothing is saved beforehand, so the session starts from the defaults; with a full stock the
  // text is the count, not a countdown.
  EXPECT_EQ(r.dumps[0]["lives"],
            nlohmann::json({{"life", 5}, {"timer", 0.0}, {"timerText", "5/5"}}));
}

TEST_F(LivesSessions, TheVideoCommandTakesTheFourOutcomesOnly) {
  auto good = Play("video close\nvideo fail\nvideo none\nvideo reward\n");
  EXPECT_EQ(good.exitCode, 0) << good.err;
  auto bad = Play("settle\nvideo skip\n");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("script.txt:2: video needs reward, close, fail or none, got 'skip'"),
            std::string::npos)
      << bad.err;
  auto missing = Play("video\n");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("usage: video"), std::string::npos) << missing.err;
}

TEST_F(LivesSessions, LeavingALevelUnfinishedIsAFailedProgressionListedAndWritten) {
  auto r = Play("settle\ntap 4,4\nrestart\nsettle\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> analytics;
  for (auto& e : r.events)
    if (e["type"] == "analytics") analytics.push_back(e);
  ASSERT_EQ(analytics.size(), 2u) << "the restart and the end of the session each leave the level";
  EXPECT_EQ(analytics[0]["name"], "progression");
  EXPECT_EQ(analytics[0]["status"], "fail");
  EXPECT_EQ(analytics[0]["progression01"], "999");
  EXPECT_EQ(analytics[0]["score"], 0);
  std::ifstream in(dir + "data/analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["type"], "progression");
  EXPECT_EQ(lines[0]["status"], "fail");
  // rfind with position 0 can match at the start only, which makes this a prefix test; the seconds
  // are left open.
  EXPECT_EQ(lines[0]["time"].get<std::string>().rfind("2026-01-05T09:00:", 0), 0u)
      << "the session's own clock";
  // Byte for byte again on a fresh folder.
  fs::remove_all(dir + "data");
  // The folder made by SetUp went with remove_all, so it is made again and the second run starts
  // as empty as the first.
  fs::create_directories(dir + "data");
  auto again = Play("settle\ntap 4,4\nrestart\nsettle\n");
  EXPECT_EQ(again.out, r.out);
}

}  // namespace
