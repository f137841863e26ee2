// scripts/setup installs by target: what a fresh machine would get for the window alone must
// hold no browser, fuzzing or test tool, and the test set-up must still hold all of them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

using testutil::Quote;
using testutil::RunCommand;

const std::string kSetup = std::string(CORAL_TEST_DIR) + "/../scripts/setup";

// The packages a dry run on a fresh machine would install for a mode.
std::vector<std::string> WouldInstall(const std::string& mode) {
  auto r = RunCommand("bash " + Quote(kSetup) + " " + mode + " --dry-run --fresh");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string prefix = "setup: would install (for '" + mode + "'): ";
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream words(line.substr(prefix.size()));
    for (std::string w; words >> w;) out.push_back(w);
  }
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& p) {
  for (auto& x : v)
    if (x == p) return true;
  return false;
}

const char* const kWindow[] = {"build-essential",    "cmake",
                               "libsdl2-dev",        "libsdl2-image-dev",
                               "libsdl2-ttf-dev",    "libsdl2-mixer-dev",
                               "nlohmann-json3-dev", "fonts-dejavu-core"};
const char* const kTestsOnly[] = {"libgtest-dev", "libbenchmark-dev",   "emscripten", "chromium",
                                  "clang",        "libclang-rt-14-dev", "npm",        "xvfb"};

TEST(SetupScript, TheWindowGetsItsLibrariesAndNoTestBrowserOrFuzzTool) {
  const auto window = WouldInstall("window");
  for (const char* p : kWindow) EXPECT_TRUE(Has(window, p)) << p;
  for (const char* p : kTestsOnly) EXPECT_FALSE(Has(window, p)) << p;

  const auto all = WouldInstall("test");
  for (const char* p : kWindow) EXPECT_TRUE(Has(all, p)) << p;
  for (const char* p : kTestsOnly) EXPECT_TRUE(Has(all, p)) << p;
}

TEST(SetupScript, OnlyTheTestSetUpInstallsTheBrowserTestsNodePackages) {
  auto window = RunCommand("bash " + Quote(kSetup) + " window --dry-run --fresh");
  EXPECT_EQ(window.out.find("node packages"), std::string::npos) << window.out;
  auto all = RunCommand("bash " + Quote(kSetup) + " test --dry-run --fresh");
  EXPECT_NE(all.out.find("node packages"), std::string::npos) << all.out;
}

// Each case also carries a word that installs nothing, so a refusal that stops working cannot
// make the test install packages.
TEST(SetupScript, RefusesWhatItDoesNotKnow) {
  for (const char* args : {"browser --dry-run", "--fresh --check", "window --dryrun --check"}) {
    auto r = RunCommand("bash " + Quote(kSetup) + " " + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(r.out.find("installing"), std::string::npos) << args << ": " << r.out;
  }
}

}  // namespace
