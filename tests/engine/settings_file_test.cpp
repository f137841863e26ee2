// The settings file as the player's machine may leave it: values no field can hold, a file
// broken again and again, a file the player may not read, and no file at all but a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../child_process.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "settings_file_" + std::to_string(::getpid()) + "_" +
          info->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = dir + "settings.json";
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
  }
  void TearDown() override {
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }
  void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool Logged(const std::string& part) {
    for (const std::string& line : engine::GetLogSink().lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir, path;
};

// A value out of its kind's range costs that key only: it reads as the key's default, the
// next save leaves it out (never null, never wrapped round), and every other key stays.
TEST_F(SettingsFile, AValueOutOfRangeFallsBackToItsDefaultAndTheRestIsKept) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"int above 32 bits", "3000000000"},
      {"int below 32 bits", "-3000000000"},
      {"float beyond float", "2e39"},
      {"float below float", "-2e39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GetLogSink().lines.clear();
    Write(std::string(R"({"life": 4, "volume": 0.5, "name": "coral", "bad": )") + c.value + "}");
    engine::Settings s;
    s.Open(path);
    EXPECT_EQ(s.GetInt("bad", 7), 7);
    EXPECT_EQ(s.GetFloat("bad", 0.25f), 0.25f);
    EXPECT_EQ(s.GetInt("life"), 4);
    EXPECT_EQ(s.GetFloat("volume"), 0.5f);
    EXPECT_EQ(s.GetString("name"), "coral");
    EXPECT_TRUE(Logged("'bad'")) << "the player's file is not changed silently";
    s.SetInt("life", 3);
    ASSERT_TRUE(s.Save());
    nlohmann::json saved = nlohmann::json::parse(Read(path));
    EXPECT_FALSE(saved.contains("bad")) << saved.dump();
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"life": 3, "volume": 0.5, "name": "coral"})"));
    EXPECT_FALSE(fs::exists(path + ".broken-1")) << "the file itself was readable";
  }
}

// Every broken file is kept under a new number; an earlier copy is never replaced.
TEST_F(SettingsFile, EachBrokenFileIsKeptAsideUnderItsOwnNumber) {
  const char* broken[] = {"{ not json", "[1, 2]", R"({"big": 1e400})"};
  for (const char* text : broken) {
    Write(text);
    engine::Settings s;
    s.Open(path);
    EXPECT_FALSE(s.HasKey("big"));
    s.SetInt("sound_on", 1);
    EXPECT_TRUE(s.Save());
  }
  EXPECT_EQ(Read(path + ".broken-1"), broken[0]);
  EXPECT_EQ(Read(path + ".broken-2"), broken[1]);
  EXPECT_EQ(Read(path + ".broken-3"), broken[2]);
  EXPECT_EQ(nlohmann::json::parse(Read(path))["sound_on"], 1);
}

// A FIFO is not waited on: it is kept aside like any other file that is no settings file.
TEST_F(SettingsFile, AFifoInItsPlaceIsNotWaitedOn) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  engine::Settings s;
  s.Open(path);
  EXPECT_TRUE(fs::is_fifo(path + ".broken-1"));
  s.SetInt("music_on", 0);
  EXPECT_TRUE(s.Save());
  EXPECT_TRUE(fs::is_regular_file(path));
}

// A file the player may not read may still be good: it stays, and is not written over.
TEST_F(SettingsFile, AFileThatMayNotBeReadIsLeftAsItIs) {
  Write(R"({"life": 2})");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const int result = test_child::Run([&] {
    if (!test_child::BecomeUnprivileged(dir)) return 20;
    engine::Settings s;
    s.Open(path);
    if (!s.locked()) return 21;
    s.SetInt("life", 5);
    return s.Save() ? 22 : 0;
  });
  EXPECT_EQ(result, 0);
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(Read(path), R"({"life": 2})");
  EXPECT_FALSE(fs::exists(path + ".broken-1"));
}

}  // namespace
