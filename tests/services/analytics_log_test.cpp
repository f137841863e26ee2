// The analytics log over a long life: it stays under its cap with one previous file kept and
// no line lost at the change-over, a game killed between two waits for the disk loses no line,
// and a purchase's business event is found in either file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../child_process.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/analytics.h"

namespace {

namespace fs = std::filesystem;

class AnalyticsLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "analytics_log_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Analytics::dataDir = dir;
    engine::GetLogSink().toStderr = false;
  }
  void TearDown() override {
    Analytics::dataDir.clear();
    Analytics::maxBytes = 1024 * 1024;
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }
  std::vector<std::string> Names(const std::string& file) const {
    std::vector<std::string> out;
    std::ifstream in(dir + file);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      out.push_back(j.is_object() ? j.value("eventName", j.value("receipt", std::string("?"))) : "<broken>");
    }
    return out;
  }
  std::string dir;
};

TEST_F(AnalyticsLog, StaysUnderItsCapKeepingOnePreviousFileAndEveryRecentLine) {
  Analytics::maxBytes = 2000;
  engine::Engine eng;
  Analytics* a = eng.CreateObject("Analytics")->AddComponent<Analytics>();
  constexpr int kEvents = 200;  // several change-overs
  for (int i = 0; i < kEvents; ++i) {
    if (i == 150) a->BusinessEvent(199, "Pack", "coral_rush_1", "Shop_Map", "receipt-150");
    a->DesignEvent("e" + std::to_string(i));
  }
  EXPECT_LE(fs::file_size(dir + Analytics::fileName), Analytics::maxBytes);
  ASSERT_TRUE(fs::exists(dir + Analytics::previousFileName));
  EXPECT_LE(fs::file_size(dir + Analytics::previousFileName), Analytics::maxBytes);
  // The two files read in order end with the last event and skip none since their start.
  std::vector<std::string> all = Names(Analytics::previousFileName);
  for (const std::string& n : Names(Analytics::fileName)) all.push_back(n);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), "e" + std::to_string(kEvents - 1));
  int expected = -1;
  for (const std::string& n : all) {
    if (n == "receipt-150") continue;
    ASSERT_EQ(n.rfind('e', 0), 0u) << n;
    if (expected < 0) expected = std::stoi(n.substr(1));
    EXPECT_EQ(n, "e" + std::to_string(expected++));
  }
  for (const char* name : {"analytics.jsonl.2", "analytics.jsonl.1.1"})
    EXPECT_FALSE(fs::exists(dir + name)) << "only one previous file";
  EXPECT_TRUE(Analytics::HasBusinessEvent("receipt-150"));
  EXPECT_FALSE(Analytics::HasBusinessEvent("receipt-151"));
}

// Lines wait for the disk in batches, but each is handed to the system as it happens.
TEST_F(AnalyticsLog, AGameKilledBetweenTwoWaitsForTheDiskLosesNoLine) {
  const int status = test_child::Run([] {
    engine::Engine eng;
    Analytics* a = eng.CreateObject("Analytics")->AddComponent<Analytics>();
    for (int i = 0; i < Analytics::kSyncEvery / 2; ++i) a->DesignEvent("e" + std::to_string(i));
    ::raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(status, 128 + SIGKILL);
  const std::vector<std::string> names = Names(Analytics::fileName);
  ASSERT_EQ(names.size(), static_cast<size_t>(Analytics::kSyncEvery / 2));
  EXPECT_EQ(names.back(), "e" + std::to_string(Analytics::kSyncEvery / 2 - 1));
}

}  // namespace
