// Start-up: a start that is refused (no such level, a broken level or tunables file) reports
// why and writes nothing in the player's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/common/game_setup.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"

namespace {

namespace fs = std::filesystem;

struct RefusedCase {
  const char* name;
  void (*set)(GameOptions&, const std::string& scratch);
  const char* says;  // part of the error
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

const RefusedCase kRefused[] = {
    {"NoSuchLevelNumber", [](GameOptions& o, const std::string&) { o.level = 4242; }, "Levels/4242"},
    {"NoSuchLevelFile",
     [](GameOptions& o, const std::string& scratch) { o.levelFile = scratch + "missing.json"; },
     "missing.json"},
    {"BrokenLevelFile",
     [](GameOptions& o, const std::string& scratch) {
       // The object is never closed, so the file opens but does not parse, unlike the missing file
       // above.
       std::ofstream(scratch + "broken.json") << "{\"width\": 3";
       o.levelFile = scratch + "broken.json";
     },
     "broken.json"},
    {"BrokenTunables",
     [](GameOptions& o, const std::string& scratch) {
       // Valid JSON this time: only the unknown key can cause the refusal.
       std::ofstream(scratch + "tunables.json") << "{\"noSuchTunable\": 1}";
       o.configFile = scratch + "tunables.json";
       o.level = 999;
     },
     "noSuchTunable"},
};

class GameSetupRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(GameSetupRefused, ReportsWhyAndWritesNothing) {
  engine::GetLogSink().toStderr = false;
  const std::string scratch = ::testing::TempDir() + "setup_" + GetParam().name + "/";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  GameOptions options;
  // Only the path is named, the folder is not created, so finding it at the end means that
  // start-up made it.
  options.dataDir = scratch + "data";
  GetParam().set(options, scratch);
  {
    // The inner block destroys the engine before the folder is checked, so a write during shutdown
    // would be caught too.
    engine::Engine eng;
    auto err = SetUpGame(eng, options);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find(GetParam().says), std::string::npos) << *err;
  }
  EXPECT_FALSE(fs::exists(options.dataDir)) << "nothing may be written for a refused start";
  // This static outlives the engine; cleared, it cannot leave a later test in the same process
  // pointing into the deleted folder.
  CoreData::dataDir.clear();
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(App, GameSetupRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
