// A scripted session's memory does not grow with its length: its events go out as they
// happen instead of being kept for the closing line (which used to cost about 100 KB a
// level). Measured as the peak resident size of `coral-sim play` over a short and a long
// run of the same level played again and again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Played {
  long peakKb = 0;
  size_t events = 0;
};

Played PlayLevels(const std::string& dir, int levels) {
  const std::string script = dir + "script.txt", out = dir + "out.txt";
  {
    std::ofstream s(script);
    for (int i = 0; i < levels; ++i) s << "play greedy\nrestart\n";
  }
  fs::remove_all(dir + "data");
  const std::string level = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";
  const std::string data = dir + "data";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::execl(CORAL_SIM_PATH, CORAL_SIM_PATH, "play", script.c_str(), "--level-file", level.c_str(), "--data-dir",
            data.c_str(), "--no-tutorial", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  Played p;
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return p;
  p.peakKb = usage.ru_maxrss;
  std::ifstream in(out);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  auto tail = nlohmann::json::parse(last, nullptr, false);
  if (tail.is_object() && tail.contains("events")) p.events = tail["events"].size();
  return p;
}

TEST(SessionMemory, StaysFlatHoweverManyLevelsASessionPlays) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: resident size says nothing here";
#endif
  const std::string dir = ::testing::TempDir() + "session_memory_" + std::to_string(::getpid()) + "/";
  fs::create_directories(dir);
  const Played shortRun = PlayLevels(dir, 8);
  const Played longRun = PlayLevels(dir, 80);
  fs::remove_all(dir);
  ASSERT_GT(shortRun.peakKb, 0);
  ASSERT_GT(longRun.peakKb, 0);
  // Every event still reaches the closing line.
  EXPECT_GT(longRun.events, shortRun.events * 9);
  // Keeping the events cost tens of megabytes over these 72 more levels; streamed, the peak
  // moves by little more than the noise of a run.
  EXPECT_LT(longRun.peakKb - shortRun.peakKb, 8 * 1024)
      << shortRun.peakKb << " KB for 8 levels, " << longRun.peakKb << " KB for 80";
}

}  // namespace
