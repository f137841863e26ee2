// A scripted session run end to end for a test: a scratch folder per test, `coral-sim play`
// with a script, and its output split into the dumps and the closing events.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "services/nrbf.h"

namespace sessiontest {

struct Result {
  int exitCode = -1;
  std::string out, err;  // out as printed; its lines are read into dumps and events
  std::vector<nlohmann::json> dumps;
  nlohmann::json events = nlohmann::json::array();
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised names hold slashes
    dir = ::testing::TempDir() + "session_" + name + "_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the script on the data folder `data` (under this test's folder) with more options.
  Result Play(const std::string& script, const std::string& extra = "", const std::string& data = "data") {
    std::ofstream(dir + "script.txt") << script;
    auto r = testutil::RunCommand(testutil::Quote(CORAL_SIM_PATH) + " play " +
                                  testutil::Quote(dir + "script.txt") + " --data-dir " +
                                  testutil::Quote(dir + data) + " " + extra);
    Result out;
    out.exitCode = r.exitCode;
    out.out = r.out;
    out.err = r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) {
        ADD_FAILURE() << "not a JSON line: " << line;
        continue;
      }
      if (j.contains("events"))
        out.events = j["events"];
      else
        out.dumps.push_back(j);
    }
    return out;
  }

  // The first active element whose path ends so; nullptr when none is in the dump.
  static const nlohmann::json* Element(const nlohmann::json& dump, const std::string& pathSuffix) {
    for (auto& e : dump["ui"]) {
      const std::string p = e["path"];
      if (p.size() >= pathSuffix.size() &&
          p.compare(p.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
        return &e;
    }
    return nullptr;
  }
  // The text (or else the picture) of the element whose path ends so; "<missing>" when none.
  static std::string Text(const nlohmann::json& dump, const std::string& pathSuffix) {
    const nlohmann::json* e = Element(dump, pathSuffix);
    return e ? e->value("text", e->value("sprite", std::string("<none>"))) : "<missing>";
  }
  // Its picture; "" when it has none or is not there.
  static std::string Sprite(const nlohmann::json& dump, const std::string& pathSuffix) {
    const nlohmann::json* e = Element(dump, pathSuffix);
    return e ? e->value("sprite", std::string()) : "";
  }
  // Active and drawn.
  static bool Shown(const nlohmann::json& dump, const std::string& pathSuffix) {
    const nlohmann::json* e = Element(dump, pathSuffix);
    return e && (*e)["visible"] == true;
  }
  static int Sounds(const nlohmann::json& events, const std::string& name) {
    int n = 0;
    for (auto& e : events) n += e["type"] == "sound" && e["name"] == name;
    return n;
  }
  // Saved progress on the data folder "data": levels up to openedLevel open, 200 coins and three
  // of every booster.
  void SaveProgress(int openedLevel, int boosterStock = 3) {
    std::filesystem::create_directories(dir + "data");
    const std::string n = std::to_string(boosterStock);
    const std::string text = R"({"player_coin":200,"opened_level":)" + std::to_string(openedLevel) +
                             R"(,"single_breaker":)" + n + R"(,"row_breaker":)" + n +
                             R"(,"column_breaker":)" + n + R"(,"rainbow_breaker":)" + n +
                             R"(,"oven_breaker":)" + n + R"(,"begin_five_moves":3,)"
                             R"("begin_rainbow":3,"begin_bomb_breaker":3,"level_statistics":[]})";
    std::ofstream(dir + "data/items.dat", std::ios::binary) << nrbf::EncodeString(text);
  }
  // A tap on every cell of a board, row by row: plays a level out whatever it holds.
  static std::string EveryCell(int rows, int cols) {
    std::string s;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) s += "tap " + std::to_string(r) + "," + std::to_string(c) + "\n";
    return s;
  }

  std::string dir;
};

}  // namespace sessiontest
