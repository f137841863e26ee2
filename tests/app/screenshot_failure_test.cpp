// A picture that cannot be written, headless (`shot FILE`) and in the window (`--screenshot`,
// `shot` in a script): a full disk, a missing folder, a folder in the file's place. Each
// ends non-zero naming the file and the reason, and leaves no partial file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using testutil::Quote;
using testutil::RunCommand;

struct ShotCase {
  const char* name;
  const char* file;      // under the test's folder
  const char* reason;    // in the message
  bool fullDisk;         // a file-size limit smaller than any picture
};

class ShotFailure : public ::testing::TestWithParam<ShotCase> {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "shot_" + GetParam().name + "_" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir);
    fs::create_directories(dir + "data");
    fs::create_directories(dir + "a_folder.png");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The command under a shell that makes a full disk when asked (the write then fails with
  // EFBIG rather than ending the program).
  std::string Shell(const std::string& command) const {
    const ShotCase& c = GetParam();
    return "sh -c " + Quote(std::string(c.fullDisk ? "trap '' XFSZ; ulimit -f 2; " : "") + "exec " + command);
  }
  void ExpectSaidAndLeftNothing(const testutil::CommandResult& r) const {
    const ShotCase& c = GetParam();
    const std::string path = dir + c.file;
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    if (!fs::is_directory(path)) {
      EXPECT_FALSE(fs::exists(path)) << "a partial picture was left";
    }
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".png.tmp-"), std::string::npos) << e.path();
  }
  std::string dir;
};

TEST_P(ShotFailure, HeadlessShotSaysWhyAndLeavesNoFile) {
  std::ofstream(dir + "script.txt") << "settle\nshot " << dir << GetParam().file << "\n";
  ExpectSaidAndLeftNothing(RunCommand(Shell(Quote(CORAL_SIM_PATH) + " play " + Quote(dir + "script.txt") +
                                            " --data-dir " + Quote(dir + "data"))));
}

TEST_P(ShotFailure, WindowScreenshotSaysWhyAndLeavesNoFile) {
  ExpectSaidAndLeftNothing(RunCommand(Shell("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                            Quote(CORAL_RUSH_PATH) + " --data-dir " + Quote(dir + "data") +
                                            " --screenshot " + Quote(dir + GetParam().file) + " --frames 3")));
}

INSTANTIATE_TEST_SUITE_P(App, ShotFailure,
                         ::testing::Values(ShotCase{"FullDisk", "full.png", "File too large", true},
                                           ShotCase{"NoSuchFolder", "missing/shot.png", "No such file or directory", false},
                                           ShotCase{"AFolderInItsPlace", "a_folder.png", "Is a directory", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
