// Round trips through .NET's own BinaryFormatter (under Mono) when it is installed: it must
// read our files as the exact text, write byte-identical files, and we must read its files.
// Skipped where mcs and mono are not on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"
#include "services/nrbf.h"
#include "tests/app/run_command.h"

namespace {

namespace fs = std::filesystem;
using testutil::Quote;
using testutil::RunCommand;

// Found relative to the tests folder given at build time, so the working directory does not
// matter.
const std::string kSource = std::string(CORAL_TEST_DIR) + "/../scripts/dotnet/NrbfRoundTrip.cs";

void WriteRaw(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on file before
  // another process is started on it. Binary mode keeps line ends untouched.
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadRaw(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so callers notice it through their
  // comparison.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class NrbfDotNet : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the helper program is compiled a single time and shared by
  // the tests.
  static void SetUpTestSuite() {
    // Leaving here keeps `available` false and `work` empty, by which SetUp and TearDownTestSuite
    // know that nothing was prepared.
    if (RunCommand("command -v mcs && command -v mono").exitCode != 0) return;
    work = ::testing::TempDir() + "nrbf_dotnet_" + std::to_string(::getpid()) + "/";
    fs::remove_all(work);
    fs::create_directories(work);
    tool = work + "NrbfRoundTrip.exe";
    auto built = RunCommand("mcs -nologo -out:" + Quote(tool) + " " + Quote(kSource));
    buildLog = built.out + built.err;
    // An empty tool path with `available` set means the compiler is there but the source did not
    // build. SetUp turns that into a failure, not a skip.
    if (built.exitCode != 0) tool.clear();
    available = true;
  }
  static void TearDownTestSuite() {
    // Without the tools no folder was made, so there is nothing to remove.
    if (!work.empty()) fs::remove_all(work);
  }
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!available) GTEST_SKIP() << "mcs and mono are not installed";
    ASSERT_FALSE(tool.empty()) << "NrbfRoundTrip.cs did not compile:\n" << buildLog;
  }

  // The string BinaryFormatter reads from the file; exit status in *exitCode.
  static std::string DotNetRead(const std::string& file, int* exitCode) {
    auto r = RunCommand("mono " + Quote(tool) + " read " + Quote(file));
    *exitCode = r.exitCode;
    // On failure this is the error output and not a decoded string, so callers have to look at
    // *exitCode as well.
    return r.exitCode == 0 ? r.out : r.err;
  }
  // The file BinaryFormatter writes for text.
  static std::string DotNetWrite(const std::string& text) {
    const std::string in = work + "text.txt", out = work + "theirs.dat";
    // Handing the text over in a file spares it the shell and the limits of a command line, also
    // when it is empty or 16384 bytes long.
    WriteRaw(in, text);
    // Removes the file of the previous text. If the tool then writes nothing, ReadRaw returns an
    // empty string and not a stale stream that could pass.
    fs::remove(out);
    auto r = RunCommand("mono " + Quote(tool) + " write " + Quote(out) + " " + Quote(in));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadRaw(out);
  }

  // Static because SetUpTestSuite runs without a fixture object, while each test gets a new one.
  static inline bool available = false;
  static inline std::string work, tool, buildLog;
};

TEST_F(NrbfDotNet, BinaryFormatterAgreesWithUsByteForByte) {
  // The sizes cross the steps of the length prefix: 127 bytes is the last length that fits one
  // prefix byte, 128 needs two and 16384 needs three. The last text has characters of two and four
  // bytes, so a prefix counting characters would differ.
  const std::pair<const char*, std::string> texts[] = {
      {"empty", ""},
      {"progress", R"({"player_coin":1234,"opened_level":12,"single_breaker":1,"row_breaker":2,)"
                   R"("column_breaker":3,"rainbow_breaker":4,"oven_breaker":5,)"
                   R"("begin_five_moves":6,"begin_rainbow":7,"begin_bomb_breaker":8,)"
                   R"("level_statistics":[{"level_number":1,"level_score":500,"level_star":3}]})"},
      {"127 bytes", std::string(127, 'a')},
      {"128 bytes", std::string(128, 'b')},
      {"16384 bytes", std::string(16384, 'c')},
      {"multi-byte UTF-8", "{\"n\":\"caf\xC3\xA9 \xF0\x9F\x90\xA0\"}"},
  };
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    const std::string ours = nrbf::EncodeString(text);
    const std::string oursFile = work + "ours.dat";
    WriteRaw(oursFile, ours);
    // Starts at a value that a successful run does not return, so the check below depends on the
    // command having set it.
    int exitCode = -1;
    EXPECT_EQ(DotNetRead(oursFile, &exitCode), text);
    EXPECT_EQ(exitCode, 0);

    const std::string theirs = DotNetWrite(text);
    // Compares whole files, so a difference in the header or the end record counts even where both
    // sides could read each other.
    EXPECT_EQ(theirs, ours);
    EXPECT_EQ(nrbf::DecodeString(theirs), text);
  }
}

TEST_F(NrbfDotNet, BinaryFormatterReadsTheFileTheGameWrites) {
  const std::string dir = work + "game/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Set before CoreData is created, so that its files go to this folder.
  CoreData::dataDir = dir;
  engine::GetLogSink().toStderr = false;
  {
    // The inner scope ends this engine before items.dat is replaced, so the second engine starts
    // from the foreign file with nothing left over in memory.
    engine::Engine eng;
    CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    data->SaveLevelStatistics(3, 900, 2);
    data->SavePlayerCoin(77);
    int exitCode = -1;
    // The file must hold exactly the text the game prepares for its current progress, not just
    // equivalent JSON.
    EXPECT_EQ(DotNetRead(dir + "items.dat", &exitCode), data->PrepareGameData());
    EXPECT_EQ(exitCode, 0);
  }
  // And the game reads a file that BinaryFormatter wrote.
  const std::string text =
      R"({"player_coin":"55","opened_level":4,"single_breaker":0,"row_breaker":1,)"
      R"("column_breaker":0,"rainbow_breaker":2,"oven_breaker":0,"begin_five_moves":1,)"
      R"("begin_rainbow":0,"begin_bomb_breaker":3,"level_statistics":[)"
      R"({"level_number":3,"level_score":"410","level_star":1}]})";
  WriteRaw(dir + "items.dat", DotNetWrite(text));
  {
    engine::Engine eng;
    CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    // The coins and the level score are quoted in the file and still have to come back as numbers.
    EXPECT_EQ(data->GetPlayerCoin(), 55);
    EXPECT_EQ(data->GetOpendedLevel(), 4);
    EXPECT_EQ(data->GetBeginBombBreaker(), 3);
    EXPECT_EQ(data->GetLevelScore(3), 410);
  }
  // These are globals and no TearDown in this fixture resets them, so the test does it itself.
  CoreData::dataDir.clear();
  engine::GetLogSink().toStderr = true;
  fs::remove_all(dir);
}

// The streams we refuse for a bad length or a missing end are refused by BinaryFormatter as
// well. (It accepts bytes after the end record, which we do not: nothing of ours writes them.)
TEST_F(NrbfDotNet, BinaryFormatterAlsoRefusesABadLengthOrAMissingEnd) {
  const std::string good = nrbf::EncodeString(R"({"a":1})");
  // The first case drops the end record's single byte. The second swaps byte 22, the length, for a
  // six-byte prefix; it comes after 17 header bytes and 5 bytes of record type and id.
  const std::string cases[] = {
      good.substr(0, good.size() - 1),
      good.substr(0, 22) + std::string("\x80\x80\x80\x80\x80\x01", 6) + good.substr(23),
  };
  for (const std::string& bytes : cases) {
    // Checked first, so that the comparison is about streams our own decoder really refuses.
    ASSERT_EQ(nrbf::DecodeString(bytes), std::nullopt);
    const std::string file = work + "bad.dat";
    WriteRaw(file, bytes);
    int exitCode = -1;
    DotNetRead(file, &exitCode);
    // A run that reads the stream exits with 0, so 1 shows that it was turned down.
    EXPECT_EQ(exitCode, 1);
  }
}

}  // namespace
