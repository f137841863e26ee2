// Every change the file functions make on disk is announced (the browser build copies its
// files to lasting storage then), and a change that failed is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/files.h"

namespace {

namespace fs = std::filesystem;
namespace files = engine::files;

// Gives each test an empty folder of its own and a counter that goes up with every call of the
// engine's change hook. The hook is one variable shared by the whole program, so it is set and
// cleared around each test.
class FilesChangeHook : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("coral_files_hook_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    files::onChanged = [this] { ++changes_; };
  }
  void TearDown() override {
    // The hook's lambda holds this fixture's address, so it has to be emptied before the fixture
    // is gone.
    files::onChanged = nullptr;
    fs::remove_all(dir_);
  }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  int changes_ = 0;
};

TEST_F(FilesChangeHook, EachChangeMadeIsAnnouncedOnceAndAFailedOneNot) {
  ASSERT_TRUE(files::WriteFileAtomic(At("kept"), "old"));
  changes_ = 0;
  struct Case {
    const char* what;
    std::function<bool()> change;
    bool ok;
  };
  // The order matters, as the cases share one folder: "kept" is renamed to "moved", so the second
  // rename finds no source, and once "moved" is removed the second removal fails too. "log" stays
  // for the reading check at the end.
  const Case cases[] = {
      {"replace a file", [&] { return files::WriteFileAtomic(At("kept"), "new"); }, true},
      {"write into a missing folder", [&] { return files::WriteFileAtomic(At("no/such/file"), "x"); }, false},
      {"append a line", [&] { return files::AppendLine(At("log"), "line"); }, true},
      {"append in a missing folder", [&] { return files::AppendLine(At("no/log"), "line"); }, false},
      {"rename", [&] { return files::Rename(At("kept"), At("moved")); }, true},
      {"rename what is not there", [&] { return files::Rename(At("kept"), At("other")); }, false},
      {"remove", [&] { return files::Remove(At("moved")); }, true},
      {"remove what is not there", [&] { return files::Remove(At("moved")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    changes_ = 0;
    EXPECT_EQ(c.change(), c.ok);
    // An exact count, so a change announced twice fails just as one left unannounced.
    EXPECT_EQ(changes_, c.ok ? 1 : 0);
  }
  // Reading changes nothing.
  changes_ = 0;
  EXPECT_TRUE(files::ReadFile(At("log")).has_value());
  EXPECT_FALSE(files::Exists(At("moved")));
  EXPECT_EQ(changes_, 0);
}

}  // namespace
