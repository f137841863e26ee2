// The progress file when things go wrong outside the game: the game killed in the middle of
// saving, a full disk, a folder it may not write, a file it may not read, and things that
// are not files at all where the progress file should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "../child_process.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"
#include "services/nrbf.h"

namespace {

namespace fs = std::filesystem;

class SaveSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "save_safety_" + std::to_string(::getpid()) + "_" + info->name() +
          "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    CoreData::dataDir = dir;
    CoreData::Defaults = CoreDataValues{};
    CoreData::persist = true;
    CoreData::readOnly = false;
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
  }
  void TearDown() override {
    CoreData::dataDir.clear();
    CoreData::onCannotSave = nullptr;
    engine::GetLogSink().toStderr = true;
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }

  std::string Path(const std::string& name = "items.dat") const { return dir + name; }
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The coins the game starts with next time; none when the progress file itself is not a
  // good one (the game would then be falling back on its backup or its start-up values).
  std::optional<int> CoinsAtNextStart() {
    std::optional<std::string> text = nrbf::DecodeString(ReadRaw(Path()));
    if (!text || !nlohmann::json::accept(*text)) return std::nullopt;
    engine::Engine eng;
    return eng.CreateObject("CoreData")->AddComponent<CoreData>()->GetPlayerCoin();
  }
  // An empty folder, then a progress file of 20 coins whose backup holds 10.
  void StartOverWithABackup() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    SaveCoins(10);
    SaveCoins(20);
  }
  // Writes a progress file holding `coins` through the game itself.
  void SaveCoins(int coins) {
    engine::Engine eng;
    eng.CreateObject("CoreData")->AddComponent<CoreData>()->SavePlayerCoin(coins);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
};

// The child saves ever larger coin balances (and a level record every tenth save, so the
// file changes size) and reports each save once it has returned. Killed at a random moment,
// the next start must read the last reported state or the one being written, never an older
// one and never nothing.
TEST_F(SaveSafety, KilledWhileSavingTheNextStartReadsTheLastSavedState) {
  constexpr int kKills = 200;
  std::mt19937 random(20260105);
  int keptLast = 0, tookTheOneInFlight = 0, savesReported = 0, duringStartUp = 0;
  int previous = 0;
  SaveCoins(0);
  for (int kill = 0; kill < kKills; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      engine::Engine eng;
      CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
      for (int coins = data->GetPlayerCoin() + 1;; ++coins) {
        data->playerCoin = coins;
        data->rowBreaker = coins % 7;
        if (coins % 10 == 0) data->levelStatistics.push_back({coins, coins, 1});
        if (!data->SaveGameData(data->PrepareGameData())) ::_exit(3);
        if (::write(pipeFds[1], &coins, sizeof coins) != sizeof coins) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    int lastReported = -1;
    // One kill in five lands while the child is still starting up, the others once its
    // saves are under way.
    if (kill % 5 != 0) {
      if (::read(pipeFds[0], &lastReported, sizeof lastReported) == sizeof lastReported)
        ++savesReported;
    } else {
      ++duringStartUp;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    for (int coins = 0; ::read(pipeFds[0], &coins, sizeof coins) == sizeof coins;) {
      lastReported = coins;
      ++savesReported;
    }
    ::close(pipeFds[0]);

    std::optional<int> read = CoinsAtNextStart();
    ASSERT_TRUE(read.has_value()) << "kill " << kill << ": the progress was lost";
    // Before its first save returned, the child had read the state of the previous round.
    const int last = lastReported >= 0 ? lastReported : previous;
    ASSERT_TRUE(*read == last || *read == last + 1)
        << "kill " << kill << ": read " << *read << " after the save of " << last;
    (*read == last ? keptLast : tookTheOneInFlight)++;
    previous = *read;
  }
  int strays = 0;
  for (const std::string& name : Files()) strays += name.find(".tmp-") != std::string::npos;
  std::printf(
      "[ figures  ] %d kills (%d timed from start-up), %d saves returned before them; "
      "the next start read the last saved state %d times and the save in flight %d "
      "times; %d unfinished temporary files left beside it\n",
      kKills, duringStartUp, savesReported, keptLast, tookTheOneInFlight, strays);
  EXPECT_GT(savesReported, kKills / 2) << "the kills should land while saving, not before it";
}

// A full disk, as a file-size limit: the save fails, the previous file stays byte for byte,
// the game goes on with the new values and tells the player once; with room again, the next
// save writes everything.
TEST_F(SaveSafety, AFullDiskLeavesThePreviousFileAndPlayGoesOn) {
  SaveCoins(40);
  const std::string before = ReadRaw(Path());
  const int result = test_child::Run([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the game
    engine::Engine eng;
    int told = 0;
    CoreData::onCannotSave = [&told] { ++told; };
    CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 64;  // smaller than any progress file
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 10;
    data->SavePlayerCoin(999);
    data->SaveLevelStatistics(4, 80, 1);
    if (data->GetPlayerCoin() != 999 || data->GetLevelScore(4) != 80) return 11;
    if (told != 1) return 12;
    if (ReadRaw(Path()) != before) return 13;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 14;
    data->SaveRowBreaker(5);
    return 0;
  });
  ASSERT_EQ(result, 0);
  engine::Engine eng;
  CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
  EXPECT_EQ(data->GetPlayerCoin(), 999);
  EXPECT_EQ(data->GetLevelScore(4), 80);
  EXPECT_EQ(data->GetRowBreaker(), 5);
  for (const std::string& name : Files())
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a failed save left " << name;
}

// Neither a folder the player may not write nor a progress file the player may not read is
// a fault of the file: nothing is moved or written over, the game says once that progress
// is not saved, and play goes on from what could be read.
TEST_F(SaveSafety, WhatThePlayerMayNotReadOrWriteIsLeftAsItIs) {
  struct Case {
    const char* name;
    mode_t fileMode, folderMode, backupMode;
    int coinsAtStart;  // what the game plays with
  };
  const Case cases[] = {
      {"folder not writable", 0644, 0555, 0644, 20},
      {"progress file not readable, good backup", 0000, 0755, 0644, 10},
      {"progress file not readable, backup not readable either", 0000, 0755, 0000, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOverWithABackup();
    ::chmod(Path().c_str(), c.fileMode);
    ::chmod(Path("items.dat.bak").c_str(), c.backupMode);
    const std::string file = ReadRaw(Path()), backup = ReadRaw(Path("items.dat.bak"));
    const int result = test_child::Run([&] {
      if (!test_child::BecomeUnprivileged(dir)) return 20;
      if (::chmod(dir.c_str(), c.folderMode) != 0) return 21;
      engine::Engine eng;
      int told = 0;
      CoreData::onCannotSave = [&told] { ++told; };
      CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
      if (data->GetPlayerCoin() != c.coinsAtStart) return 22;
      data->SavePlayerCoin(77);
      data->SaveOvenBreaker(0);
      if (data->GetPlayerCoin() != 77 || data->GetOvenBreaker() != 0) return 23;
      return told == 1 ? 0 : 24;
    });
    EXPECT_EQ(result, 0);
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(ReadRaw(Path()), file);
    EXPECT_EQ(ReadRaw(Path("items.dat.bak")), backup);
    EXPECT_EQ(Files(), (std::vector<std::string>{"items.dat", "items.dat.bak"}));
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.fileMode) << "the file is left exactly as it was";
  }
}

// A FIFO, a device or a folder in place of the progress file is no progress file: the game
// neither waits on it nor reads without end, keeps it aside and starts from the backup.
TEST_F(SaveSafety, SomethingThatIsNotAFileInPlaceOfTheProgressIsKeptAside) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOverWithABackup();
    fs::remove(Path());
    c.make(Path());
    {
      engine::Engine eng;
      CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
      EXPECT_EQ(data->GetPlayerCoin(), 10);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path())));
      EXPECT_TRUE(fs::exists(fs::symlink_status(Path("items.dat.corrupt-1"))));
      data->SavePlayerCoin(30);
    }
    EXPECT_EQ(CoinsAtNextStart(), 30);
  }
}

// A link left where a temporary file might go is never followed: what it points at stays,
// and the progress file is a file of its own afterwards.
TEST_F(SaveSafety, ALinkAtTheTemporaryNameIsNotFollowed) {
  const std::string victim = dir + "victim.txt";
  std::ofstream(victim) << "keep me";
  for (const char* name : {"items.dat.tmp", "items.dat.bak.tmp"})
    fs::create_symlink(victim, Path(name));
  SaveCoins(10);
  SaveCoins(20);
  EXPECT_EQ(ReadRaw(victim), "keep me");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path())));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("items.dat.bak"))));
  EXPECT_EQ(CoinsAtNextStart(), 20);
}

}  // namespace
