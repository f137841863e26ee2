// CoreData against real files in a scratch folder: the first-run file byte for byte, the
// setters and the per-level bests, reading back what other writers produce, and recovery
// from damaged files, a lost file and a failing disk.
#include "services/core_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "services/nrbf.h"

namespace {

namespace fs = std::filesystem;

// The key order and the lack of spaces count here: the first-run test compares the whole file with
// this text. Its length, 211 bytes, is also encoded by hand in that test, so a change of default
// that alters the number of digits needs a new length prefix there.
const std::string kFirstRunText =
    R"({"player_coin":200,"opened_level":1,"single_breaker":3,"row_breaker":3,)"
    R"("column_breaker":3,"rainbow_breaker":3,"oven_breaker":3,"begin_five_moves":3,)"
    R"("begin_rainbow":3,"begin_bomb_breaker":3,"level_statistics":[]})";

// A saved state where every value differs, so a value written under the wrong key shows.
const std::string kPlayedText =
    R"({"player_coin":1234,"opened_level":12,"single_breaker":1,"row_breaker":2,)"
    R"("column_breaker":3,"rainbow_breaker":4,"oven_breaker":5,"begin_five_moves":6,)"
    R"("begin_rainbow":7,"begin_bomb_breaker":8,"level_statistics":[)"
    R"({"level_number":1,"level_score":500,"level_star":3},)"
    R"({"level_number":2,"level_score":320,"level_star":1}]})";

// Gives each test an empty folder, default statics and a fresh engine, and offers helpers at three
// depths: raw bytes, the text inside the records, and the parsed JSON. CoreData is configured
// through static members, so these have to be set before Start() creates the component, which
// reads or writes its file at once.
class CoreDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test cases run as parallel processes: the folder is this process's own.
    dir = ::testing::TempDir() + "core_data_" + std::to_string(::getpid()) + "_" +
          info->test_suite_name() + "_" + info->name() + "/";
    // A run that crashed may have left files under the same process number, and one stray backup
    // or kept-aside file would change what the tests find.
    fs::remove_all(dir);
    fs::create_directories(dir);
    CoreData::dataDir = dir;
    // Some tests edit these shared defaults, so each one begins from the built-in values again.
    CoreData::Defaults = CoreDataValues{};
    CoreData::persist = true;  // an earlier case in this process may have played in memory
    // The recovery tests provoke warnings on purpose. They stay off the console but are still
    // collected in lines, where Logged() looks for them.
    engine::GetLogSink().toStderr = false;
    engine::GetLogSink().lines.clear();
    eng.emplace();
  }
  void TearDown() override {
    // The engine goes first, while its data folder and settings are still in place. The statics
    // are then put back, because later tests in the same process would otherwise point at a
    // deleted folder.
    eng.reset();
    CoreData::dataDir.clear();
    CoreData::Defaults = CoreDataValues{};
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }

  // Adding the component is enough to load or create the file; the tests check the results without
  // stepping the engine.
  CoreData* Start() { return eng->CreateObject("CoreData")->AddComponent<CoreData>(); }
  // A later launch of the game: a fresh engine reads the folder again.
  CoreData* Restart() {
    // Destroying the engine clears CoreData::instance, so the next component counts as the first
    // one and not as a surplus copy. Pointers obtained from the earlier engine dangle after this,
    // which is why callers take the returned pointer.
    eng.reset();
    eng.emplace();
    return Start();
  }

  std::string Path(const std::string& name = "items.dat") const { return dir + name; }
  // The temporary stream truncates the file and closes at the end of the statement, so the bytes
  // are flushed before the next line runs. Binary mode keeps them free of newline translation.
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing file gives an empty string, just as an empty file does; tests that care about the
  // difference look at Files().
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Wraps the JSON in the same record format the game reads, without checking it, so faulty JSON
  // can be planted inside sound records.
  void WriteText(const std::string& json, const std::string& name = "items.dat") const {
    WriteRaw(Path(name), nrbf::EncodeString(json));
  }
  // The JSON text a file holds; empty when it is not a readable stream.
  std::string TextOf(const std::string& name = "items.dat") const {
    return nrbf::DecodeString(ReadRaw(Path(name))).value_or("");
  }
  // With exceptions turned off, text that does not parse gives a discarded value. That equals no
  // expected document, so a comparison fails as a normal test failure and not through a parse
  // exception.
  nlohmann::json JsonOf(const std::string& name = "items.dat") const {
    return nlohmann::json::parse(TextOf(name), nullptr, false);
  }
  // Directory iteration has no fixed order, hence the sort. Comparing the full list also catches
  // files nobody expected, such as a leftover temporary or an unwanted backup.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Searches every line collected since the last clear, so a test that loops over cases has to
  // empty the log between them.
  static bool Logged(const std::string& part) {
    for (const std::string& line : engine::GetLogSink().lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // Ends with a slash, because file names are simply appended to it.
  std::string dir;
  // Optional so that a test can destroy the engine and build another within one test body.
  std::optional<engine::Engine> eng;
};

// ---- first run and the file layout ----

using CoreDataFirstRun = CoreDataFixture;

// Pins the exact stream. The length prefix stores seven bits per byte, lowest first, with the high
// bit meaning that more follow: 211 = 1 * 128 + 83, so the first byte is 83 + 128 = 0xD3 and the
// second is 0x01. The explicit count of 24 is needed because the literal contains zero bytes, at
// which a plain conversion to std::string would stop.
TEST_F(CoreDataFirstRun, WritesTheStartUpValuesAtOnceByteForByte) {
  CoreData* data = Start();
  EXPECT_EQ(CoreData::instance, data);
  EXPECT_EQ(data->GetOpendedLevel(), 1);
  EXPECT_TRUE(data->levelStatistics.empty());

  // 211 bytes of text: the length prefix takes two bytes.
  std::string expected = std::string(
                             "\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00"
                             "\x00\x00\x00\x00\x06\x01\x00\x00\x00\xD3\x01",
                             24) +
                         kFirstRunText + "\x0B";
  EXPECT_EQ(ReadRaw(Path()), expected);
  // The first write has no earlier file to preserve, so no backup appears yet.
  EXPECT_EQ(Files(), std::vector<std::string>{"items.dat"});
}

// Overrides three of the defaults before the component exists, one of them with zero, to show that
// zero is a real starting value and not taken as unset. The untouched opened level still comes out
// as 1.
TEST_F(CoreDataFirstRun, StartsFromTheStartUpSceneValues) {
  CoreData::Defaults.playerCoin = 50;
  CoreData::Defaults.ovenBreaker = 0;
  CoreData::Defaults.beginRainbow = 1;
  CoreData* data = Start();
  EXPECT_EQ(data->GetPlayerCoin(), 50);
  EXPECT_EQ(data->GetOvenBreaker(), 0);
  EXPECT_EQ(data->GetBeginRainbow(), 1);
  nlohmann::json saved = JsonOf();
  EXPECT_EQ(saved["player_coin"], 50);
  EXPECT_EQ(saved["oven_breaker"], 0);
  EXPECT_EQ(saved["begin_rainbow"], 1);
  EXPECT_EQ(saved["opened_level"], 1);
  EXPECT_EQ(saved["level_statistics"], nlohmann::json::array());
}

TEST_F(CoreDataFirstRun, ALaterCopyRemovesItselfAndTheFirstSurvivesSceneChanges) {
  CoreData* first = Start();
  engine::Ref<engine::Object> second = eng->CreateObject("CoreData");
  second->AddComponent<CoreData>();
  EXPECT_EQ(CoreData::instance, first);
  EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad);
  // Either sign of removal is accepted: the reference may already read as null, or the object may
  // still be reachable but marked destroyed.
  EXPECT_TRUE(!second || second->destroyed());

  eng->RegisterScene("Map", [] {});
  eng->LoadScene("Map");
  // One step after the load request, so the checks look at the state beyond the scene change.
  eng->Step();
  EXPECT_EQ(CoreData::instance, first);
  EXPECT_EQ(eng->Find("CoreData"), first->gameObject());

  eng.reset();
  // Restart() depends on this: an instance pointer left behind would make the next launch's
  // component look like a second copy.
  EXPECT_EQ(CoreData::instance, nullptr);
}

// ---- setters, bests and reading back ----

using CoreDataProgress = CoreDataFixture;

// One row per saved value. The member function pointers are wrapped in std::function, so they are
// called with the CoreData object as first argument.
struct Setter {
  const char* key;
  std::function<void(CoreData&, int)> save;
  std::function<int(const CoreData&)> get;
};

// Every round plants the same played state and relaunches, so changes do not add up from one
// setter to the next. The value 42 occurs nowhere in that state, so a setter that did nothing, or
// wrote under a neighbour's key, makes the document differ. The last check relaunches once more to
// show the value survives on disk.
TEST_F(CoreDataProgress, EachSetterRewritesTheFileWithOnlyItsValueChanged) {
  const Setter setters[] = {
      {"player_coin", &CoreData::SavePlayerCoin, &CoreData::GetPlayerCoin},
      {"opened_level", &CoreData::SaveOpendedLevel, &CoreData::GetOpendedLevel},
      {"single_breaker", &CoreData::SaveSingleBreaker, &CoreData::GetSingleBreaker},
      {"row_breaker", &CoreData::SaveRowBreaker, &CoreData::GetRowBreaker},
      {"column_breaker", &CoreData::SaveColumnBreaker, &CoreData::GetColumnBreaker},
      {"rainbow_breaker", &CoreData::SaveRainbowBreaker, &CoreData::GetRainbowBreaker},
      {"oven_breaker", &CoreData::SaveOvenBreaker, &CoreData::GetOvenBreaker},
      {"begin_five_moves", &CoreData::SaveBeginFiveMoves, &CoreData::GetBeginFiveMoves},
      {"begin_rainbow", &CoreData::SaveBeginRainbow, &CoreData::GetBeginRainbow},
      {"begin_bomb_breaker", &CoreData::SaveBeginBombBreaker, &CoreData::GetBeginBombBreaker},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.key);
    WriteText(kPlayedText);
    CoreData* data = Restart();
    s.save(*data, 42);  // the new total, not an increment
    EXPECT_EQ(s.get(*data), 42);

    nlohmann::json expected = nlohmann::json::parse(kPlayedText);
    expected[s.key] = 42;
    EXPECT_EQ(JsonOf(), expected);
    EXPECT_EQ(s.get(*Restart()), 42);
  }
}

// Score and stars are each raised on their own, so a record can combine two different plays. After
// 900 points with 1 star and 700 points with 2 stars, level 3 holds 900 and 2. A later 950 with 0
// stars lifts only the score. A level without a record reads as 0 for both.
TEST_F(CoreDataProgress, BestScoreAndBestStarsAreKeptSeparately) {
  CoreData* data = Start();
  EXPECT_EQ(data->GetLevelStar(3), 0);
  EXPECT_EQ(data->GetLevelScore(3), 0);

  data->SaveLevelStatistics(3, 900, 1);
  data->SaveLevelStatistics(3, 700, 2);
  ASSERT_EQ(data->levelStatistics.size(), 1u);
  EXPECT_EQ(data->GetLevelScore(3), 900);
  EXPECT_EQ(data->GetLevelStar(3), 2);
  EXPECT_EQ(JsonOf()["level_statistics"],
            nlohmann::json::parse(R"([{"level_number":3,"level_score":900,"level_star":2}])"));

  data->SaveLevelStatistics(3, 950, 0);
  data->SaveLevelStatistics(1, 100, 3);
  EXPECT_EQ(data->GetLevelScore(3), 950);
  EXPECT_EQ(data->GetLevelStar(3), 2);
  EXPECT_EQ(data->GetLevelStar(2), 0);  // never finished

  // Records stay in the order levels were first finished, fields in the saved order.
  EXPECT_NE(
      TextOf().find(R"("level_statistics":[{"level_number":3,"level_score":950,)"
                    R"("level_star":2},{"level_number":1,"level_score":100,"level_star":3}]})"),
      std::string::npos)
      << TextOf();
  CoreData* again = Restart();
  EXPECT_EQ(again->levelStatistics, (std::vector<LevelStatistic>{{3, 950, 2}, {1, 100, 3}}));
}

// A file may list a level twice, and loading keeps both records. Reads and updates go to the
// first: saving 50 points and 2 stars turns 10/1 into 50/2, while the second record stays 99/3
// even though it is better.
TEST_F(CoreDataProgress, LookupsUseTheFirstRecordOfALevel) {
  WriteText(R"({"player_coin":0,"opened_level":3,"single_breaker":0,"row_breaker":0,)"
            R"("column_breaker":0,"rainbow_breaker":0,"oven_breaker":0,"begin_five_moves":0,)"
            R"("begin_rainbow":0,"begin_bomb_breaker":0,"level_statistics":[)"
            R"({"level_number":2,"level_score":10,"level_star":1},)"
            R"({"level_number":2,"level_score":99,"level_star":3}]})");
  CoreData* data = Start();
  EXPECT_EQ(data->GetLevelScore(2), 10);
  EXPECT_EQ(data->GetLevelStar(2), 1);
  data->SaveLevelStatistics(2, 50, 2);
  EXPECT_EQ(data->levelStatistics, std::vector<LevelStatistic>({{2, 50, 2}, {2, 99, 3}}));
}

// Loading raises the opened level to at least 1 and does not treat a lower value as damage: 0 and
// -5 both become 1, while 2 and 57 pass unchanged.
TEST_F(CoreDataProgress, AStoredOpenedLevelBelowOneLoadsAsOne) {
  const std::pair<const char*, int> cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"2", 2}, {"57", 57}};
  for (const auto& [stored, loaded] : cases) {
    SCOPED_TRACE(stored);
    nlohmann::json doc = nlohmann::json::parse(kPlayedText);
    doc["opened_level"] = std::stoi(stored);
    WriteText(doc.dump());
    EXPECT_EQ(Restart()->GetOpendedLevel(), loaded);
  }
}

// The lower limit also holds on the saving side: the getter and the file both show 1 after a save
// of 0.
TEST_F(CoreDataProgress, AnOpenedLevelOfZeroInMemoryIsWrittenAsOne) {
  CoreData* data = Start();
  data->SaveOpendedLevel(0);
  EXPECT_EQ(data->GetOpendedLevel(), 1);
  EXPECT_EQ(JsonOf()["opened_level"], 1);
}

// Integers may arrive as JSON strings, with an optional sign: "+120" reads as 120 and "-3" as -3.
// Unknown keys such as note are ignored on reading and disappear with the next save. A negative
// coin count is kept as it is, unlike a low opened level.
TEST_F(CoreDataProgress, QuotedNumbersAndAnyKeyOrderReadTheSame) {
  WriteText(R"({"level_statistics":[{"level_star":"2","level_score":"+120","level_number":"4"}],)"
            R"("begin_bomb_breaker":"8","begin_rainbow":7,"begin_five_moves":"6",)"
            R"("oven_breaker":5,"rainbow_breaker":"4","column_breaker":3,"row_breaker":"2",)"
            R"("single_breaker":1,"opened_level":"12","player_coin":"-3","note":"ignored"})");
  CoreData* data = Start();
  EXPECT_EQ(data->GetPlayerCoin(), -3);
  EXPECT_EQ(data->GetOpendedLevel(), 12);
  EXPECT_EQ(data->GetSingleBreaker(), 1);
  EXPECT_EQ(data->GetRowBreaker(), 2);
  EXPECT_EQ(data->GetColumnBreaker(), 3);
  EXPECT_EQ(data->GetRainbowBreaker(), 4);
  EXPECT_EQ(data->GetOvenBreaker(), 5);
  EXPECT_EQ(data->GetBeginFiveMoves(), 6);
  EXPECT_EQ(data->GetBeginRainbow(), 7);
  EXPECT_EQ(data->GetBeginBombBreaker(), 8);
  EXPECT_EQ(data->levelStatistics, std::vector<LevelStatistic>({{4, 120, 2}}));
  // A good file is read, not rewritten.
  EXPECT_EQ(Files(), std::vector<std::string>{"items.dat"});

  // The next change writes our own layout back, in the saved key order.
  data->SaveRowBreaker(2);
  EXPECT_EQ(TextOf(),
            R"({"player_coin":-3,"opened_level":12,"single_breaker":1,"row_breaker":2,)"
            R"("column_breaker":3,"rainbow_breaker":4,"oven_breaker":5,"begin_five_moves":6,)"
            R"("begin_rainbow":7,"begin_bomb_breaker":8,"level_statistics":[)"
            R"({"level_number":4,"level_score":120,"level_star":2}]})");
}

// The text is checked by the loader's rules before the file is touched. Valid JSON that lacks
// required keys is refused like text that is no JSON at all, and the good file keeps its exact
// bytes. The last line confirms that the text CoreData prepares itself passes the same check.
TEST_F(CoreDataProgress, RefusesToSaveATextItCouldNotReadBack) {
  CoreData* data = Start();
  const std::string before = ReadRaw(Path());
  EXPECT_FALSE(data->SaveGameData("not json"));
  EXPECT_FALSE(data->SaveGameData(R"({"player_coin":1})"));
  EXPECT_EQ(ReadRaw(Path()), before);
  EXPECT_TRUE(Logged("cannot be read back"));
  EXPECT_TRUE(data->SaveGameData(data->PrepareGameData()));
}

// ---- damaged files, lost files, failing disks ----

using CoreDataRecovery = CoreDataFixture;

// The name only labels the failing case in the test output; bytes is the whole content of the
// file, wrapper included.
struct Damaged {
  const char* name;
  std::string bytes;
};

// Builds files that each fail at one layer: the record wrapper, the JSON syntax, or the type and
// range of a single value. All but a few start from the valid played state, so the named fault is
// the only reason to refuse them.
std::vector<Damaged> DamagedFiles() {
  const std::string good = nrbf::EncodeString(kPlayedText);
  auto withValue = [](const char* key, const char* valueJson) {
    // The ordered variant keeps the keys in their saved order, so the result differs from a good
    // file only in the replaced value.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(kPlayedText);
    doc[key] = nlohmann::ordered_json::parse(valueJson);
    return nrbf::EncodeString(doc.dump());
  };
  // For values the JSON reader refuses, which a parsed document cannot hold.
  auto withText = [](const std::string& from, const std::string& to) {
    std::string text = kPlayedText;
    // If the searched text is absent, replace() throws std::out_of_range, so a case that no longer
    // matches kPlayedText fails loudly and does not quietly test an undamaged file.
    text.replace(text.find(from), from.size(), to);
    return nrbf::EncodeString(text);
  };
  // The limits sit right at the edge: 2147483648 is one more than a 32-bit int holds, and
  // 18446744073709551616 is one more than an unsigned 64-bit integer holds, so the JSON library
  // stores it as a double. In the garbage case the literal is split after \x7F because the E that
  // follows would otherwise be read as another hex digit.
  return {
      {"empty file", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"truncated before the end record", good.substr(0, good.size() - 1)},
      {"garbage",
       "\x7F"
       "ELF this is not a progress file at all"},
      {"bare JSON text", kPlayedText},
      {"cut JSON in good records", nrbf::EncodeString(kPlayedText.substr(0, 60))},
      {"JSON array", nrbf::EncodeString("[1,2,3]")},
      {"JSON string", nrbf::EncodeString(R"("player_coin")")},
      {"deeply nested JSON", nrbf::EncodeString(std::string(5000, '[') + std::string(5000, ']'))},
      {"value not a number", withValue("player_coin", R"("lots")")},
      {"value with a fraction", withValue("row_breaker", "1.5")},
      {"value with spaces", withValue("row_breaker", R"(" 1")")},
      {"value too large", withValue("player_coin", "2147483648")},
      // No double holds these: the JSON reader itself refuses them.
      {"number beyond any double", withText("\"player_coin\":1234", "\"player_coin\":1e400")},
      {"statistic beyond any double", withText("\"level_score\":500", "\"level_score\":-1e400")},
      {"value beyond 64 bits", withValue("single_breaker", "18446744073709551616")},
      {"quoted value too large", withValue("player_coin", R"("99999999999999999999")")},
      {"value true", withValue("oven_breaker", "true")},
      {"value null", withValue("oven_breaker", "null")},
      {"statistics not a list", withValue("level_statistics", "{}")},
      {"record not an object", withValue("level_statistics", "[3]")},
      {"record without its stars",
       withValue("level_statistics", R"([{"level_number":1,"level_score":5}])")},
      {"missing key", nrbf::EncodeString(R"({"player_coin":5,"level_statistics":[]})")},
  };
}

// No backup exists here, so the defaults are the only way on. The damaged bytes must survive
// exactly under the new name, as they may be all that is left of a player's progress.
TEST_F(CoreDataRecovery, AnUnreadableFileWithoutBackupIsKeptAsideAndTheStartUpValuesWritten) {
  for (const Damaged& d : DamagedFiles()) {
    SCOPED_TRACE(d.name);
    // Emptying the folder restarts the numbering, so each case expects the suffix corrupt-1, and
    // no file from the previous case can serve as its backup.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::GetLogSink().lines.clear();
    WriteRaw(Path(), d.bytes);

    CoreData* data = Restart();
    EXPECT_EQ(data->GetPlayerCoin(), 200);
    EXPECT_EQ(data->GetOpendedLevel(), 1);
    EXPECT_TRUE(data->levelStatistics.empty());
    EXPECT_EQ(TextOf(), kFirstRunText);
    EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-1")), d.bytes);
    // There is no items.dat.bak in the list: a damaged file must not become the backup.
    EXPECT_EQ(Files(), (std::vector<std::string>{"items.dat", "items.dat.corrupt-1"}));
    EXPECT_TRUE(Logged("is unreadable"));
    EXPECT_TRUE(Logged("items.dat.corrupt-1"));
  }
}

// The backup is always the file as it was before the latest save, so recovery loses one change.
// The sequence goes from 200 coins, to 700 coins, to 700 coins with a record for level 1; the
// backup then holds the middle state.
TEST_F(CoreDataRecovery, AnUnreadableFileIsReplacedByItsBackup) {
  CoreData* data = Start();
  data->SavePlayerCoin(700);             // the backup now holds the first-run state
  data->SaveLevelStatistics(1, 300, 2);  // and now the state with 700 coins
  const std::string backup = ReadRaw(Path("items.dat.bak"));
  ASSERT_EQ(nlohmann::json::parse(nrbf::DecodeString(backup).value())["player_coin"], 700);

  // Forty bytes keep the 24 bytes of header and length and only 16 bytes of the text, so the
  // stream ends far short of its stated length.
  const std::string damaged = ReadRaw(Path()).substr(0, 40);
  WriteRaw(Path(), damaged);
  data = Restart();
  EXPECT_EQ(data->GetPlayerCoin(), 700);
  EXPECT_TRUE(data->levelStatistics.empty());  // the one change made after the backup
  EXPECT_EQ(ReadRaw(Path()), backup);          // written back, so it is read next time
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-1")), damaged);
  EXPECT_TRUE(Logged("restored the progress from"));

  data = Restart();  // the repaired file reads cleanly: nothing more is kept aside
  EXPECT_EQ(data->GetPlayerCoin(), 700);
  // Restoring copies the backup and leaves it in place, so it is still listed beside the repaired
  // file.
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"items.dat", "items.dat.bak", "items.dat.corrupt-1"}));
}

// A missing file counts as a first run only when there is no backup either. Here the backup holds
// 321 coins from before the last save, and it is written back under the main name.
TEST_F(CoreDataRecovery, ALostFileIsRestoredFromItsBackup) {
  CoreData* data = Start();
  data->SavePlayerCoin(321);
  data->SaveOvenBreaker(9);
  fs::remove(Path());
  data = Restart();
  EXPECT_EQ(data->GetPlayerCoin(), 321);
  EXPECT_EQ(data->GetOvenBreaker(), 3);  // the backup is one change behind
  EXPECT_EQ(JsonOf()["player_coin"], 321);
}

// The suffix is the first free number. With 1 and 2 taken, the damaged file becomes 3, and the
// next damaged one becomes 4, so earlier evidence is not overwritten.
TEST_F(CoreDataRecovery, KeptAsideFilesAreNeverReplaced) {
  WriteRaw(Path("items.dat.corrupt-1"), "first");
  WriteRaw(Path("items.dat.corrupt-2"), "second");
  WriteRaw(Path(), "third");
  Start();
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-1")), "first");
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-2")), "second");
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-3")), "third");
  WriteRaw(Path(), "fourth");
  Restart();
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-3")), "third");
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-4")), "fourth");
  EXPECT_EQ(TextOf(), kFirstRunText);
}

// Each file is numbered under its own name, so both receive the suffix 1 without clashing.
TEST_F(CoreDataRecovery, WhenBothAreUnreadableBothAreKeptAside) {
  WriteRaw(Path(), "bad file");
  WriteRaw(Path("items.dat.bak"), "bad backup");
  CoreData* data = Start();
  EXPECT_EQ(data->GetPlayerCoin(), 200);
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-1")), "bad file");
  EXPECT_EQ(ReadRaw(Path("items.dat.bak.corrupt-1")), "bad backup");
  EXPECT_EQ(TextOf(), kFirstRunText);
  EXPECT_TRUE(Logged("starting from the start-up values"));
}

// Saving checks the file on disk before making it the backup. Without that check the scribbled
// bytes would replace the last good copy. The backup therefore stays at the first-run state of 200
// coins, while the new file with 20 coins is written from memory.
TEST_F(CoreDataRecovery, AFileDamagedDuringTheRunIsKeptAsideNotBackedUp) {
  CoreData* data = Start();
  data->SavePlayerCoin(10);
  const std::string goodBackup = ReadRaw(Path("items.dat.bak"));
  WriteRaw(Path(), "scribbled over");
  data->SavePlayerCoin(20);
  EXPECT_EQ(JsonOf()["player_coin"], 20);
  EXPECT_EQ(ReadRaw(Path("items.dat.bak")), goodBackup);
  EXPECT_EQ(ReadRaw(Path("items.dat.corrupt-1")), "scribbled over");
}

// A plain file stands where the folder should be, so nothing can be created below it. The setters
// still change the values in memory, the failure is logged, and the file in the way keeps its
// content.
TEST_F(CoreDataRecovery, AnUnusableDataFolderStillPlaysFromMemory) {
  WriteRaw(Path("not_a_folder"), "x");
  CoreData::dataDir = Path("not_a_folder") + "/";
  CoreData* data = Start();
  EXPECT_EQ(data->GetPlayerCoin(), 200);
  data->SavePlayerCoin(150);
  EXPECT_EQ(data->GetPlayerCoin(), 150);
  EXPECT_TRUE(Logged("progress cannot be saved"));
  EXPECT_EQ(ReadRaw(Path("not_a_folder")), "x");
}

}  // namespace
