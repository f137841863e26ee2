// End-to-end runs of coral-sim: the board dump contract, both level layouts, lint, and
// the exit codes scripts rely on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_command.h"
#include "services/nrbf.h"

namespace {

using testutil::Quote;
using testutil::RunCommand;

const std::string kSim = CORAL_SIM_PATH;
const std::string kRoot = std::string(CORAL_TEST_DIR) + "/..";
const std::string kLevel999 = kRoot + "/assets/Levels/999.json";
// Ends in a slash, so a fixture's file name is appended directly.
const std::string kFixtures = std::string(CORAL_TEST_DIR) + "/fixtures/levels/";

// The process id keeps test processes that run side by side out of each other's data. Calls within
// one process share the folder.
std::string DataDir() { return ::testing::TempDir() + "coral_sim_data_" + std::to_string(::getpid()); }

// Puts args on the command line as they are, so callers quote their own paths and can pass several
// options. The data folder is added to each call, refused ones included, so these runs keep to the
// scratch folder.
testutil::CommandResult Sim(const std::string& args) {
  return RunCommand(Quote(kSim) + " " + args + " --data-dir " + Quote(DataDir()));
}

// Takes one or more paths, already quoted and separated by spaces. No data folder is passed.
testutil::CommandResult Lint(const std::string& files) { return RunCommand(Quote(kSim) + " lint " + files); }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Parsing with
// exceptions off gives a discarded value for bad output, which then fails the is_object check and
// prints the output.
nlohmann::json RunLevel(const std::string& file, const std::string& extra = "") {
  auto r = Sim("run " + Quote(file) + " " + extra);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(doc.is_object()) << r.out;
  return doc;
}

TEST(SimRun, TestLevelDumpHasEveryContractField) {
  auto doc = RunLevel(kLevel999, "--seed 7");
  for (const char* key : {"level", "rows", "columns", "moveLeft", "score", "state", "targetLeft",
                          "targets", "tiles", "items", "next", "waffles", "locks", "boxes", "seed"})
    EXPECT_TRUE(doc.contains(key)) << key;
  EXPECT_EQ(doc["level"], 999);
  EXPECT_EQ(doc["seed"], 7);
  const int rows = doc["rows"], cols = doc["columns"];
  // Each layer must be a full grid, one entry per row and per column, because the cell loop below
  // indexes items and tiles by the same i and j.
  for (const char* layer : {"tiles", "items", "next", "waffles", "locks"}) {
    ASSERT_EQ(doc[layer].size(), static_cast<size_t>(rows)) << layer;
    for (auto& row : doc[layer]) EXPECT_EQ(row.size(), static_cast<size_t>(cols)) << layer;
  }
  EXPECT_EQ(doc["targets"].size(), 4u);
  EXPECT_EQ(doc["targetLeft"].size(), 4u);
  EXPECT_TRUE(doc["state"].is_string());
  // No random marker survives on the board; only cells that can hold pieces hold them.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      int item = doc["items"][i][j], tile = doc["tiles"][i][j];
      EXPECT_NE(item, 1);
      EXPECT_NE(item, 28);
      EXPECT_NE(item, 41);
      // Tiles below 2 cannot hold a piece, so the cell must read 0: a tile of 1 with an item of 5
      // would fail.
      if (tile < 2) {
        EXPECT_EQ(item, 0) << i << "," << j;
      }
    }
}

TEST(SimRun, SameSeedSameBoardAndStageFromTheFileName) {
  auto a = Sim("run " + Quote(kLevel999) + " --seed 11");
  auto b = Sim("run " + Quote(kLevel999) + " --seed 11");
  // Compares the raw text, so the order of keys and the number format must repeat as well as the
  // values.
  EXPECT_EQ(a.out, b.out);
  // Without --stage the level number comes from the file name, 999; the option overrides it with
  // 12.
  auto staged = RunLevel(kLevel999, "--stage 12");
  EXPECT_EQ(staged["level"], 12);
}

TEST(SimRun, BothLayoutsBuildTheSameBoard) {
  // The older layout of the game's files, our converter's Tiled layout, and a file saved by
  // the Tiled editor itself must give the same board for the same seed.
  auto reference = RunLevel(kLevel999, "--seed 3 --stage 999");
  for (const char* name : {"999_tiled.json", "999_tiled_saved.json"}) {
    std::string file = kFixtures + name;
    // A missing fixture is recorded as a failure, and the loop goes on so that the other layout is
    // still compared.
    if (!std::ifstream(file)) {
      ADD_FAILURE() << "missing fixture " << file;
      continue;
    }
    // The whole dump is compared, the level number included, so the stage is fixed for files whose
    // names are not plain numbers.
    auto doc = RunLevel(file, "--seed 3 --stage 999");
    EXPECT_EQ(doc, reference) << name;
  }
}

TEST(SimLint, ReportsEachFileAndFailsOnAnyBrokenOne) {
  std::string broken = ::testing::TempDir() + "broken_level_" + std::to_string(::getpid()) + ".json";
  // JSON cut off in the middle. The temporary stream closes at the end of the statement, so the
  // file is complete on disk before lint reads it.
  std::ofstream(broken) << "{\"width\": 3, \"height\": ";
  std::string good = kLevel999;
  auto ok = Lint(Quote(good));
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out, good + ": ok\n");
  // One broken file sets the exit code for the whole run, but the good file listed before it must
  // still get its own ok line.
  auto bad = Lint(Quote(good) + " " + Quote(broken));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.out.find(good + ": ok\n"), std::string::npos);
  EXPECT_NE(bad.out.find(broken + ": "), std::string::npos);
  EXPECT_EQ(bad.out.find(broken + ": ok"), std::string::npos);
}

TEST(SimLint, WarnsOfACollectibleThatCanRestWhereNoExitIsReachable) {
  // The small fixture with a collectible dropped in at row 0, column 1: it falls to the bottom
  // of its column, or slides into the next one while the lock on row 0, column 2 stands.
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(kFixtures + "small_3x3.json"));
  // Tiled layers store global ids, the tile's own id plus the tileset's first id. With a first id
  // of 1, the tile added here as 61 is placed in the layer as 62.
  doc["tilesets"][0]["tiles"]["61"] = {{"image", "../tiled/images/collectible_1.png"}};
  for (auto& layer : doc["layers"])
    if (layer["name"] == "items") layer["data"][1] = 62;
  const std::string stem = ::testing::TempDir() + "collectible_" + std::to_string(::getpid());
  const std::string noExit = stem + "_no_exit.json", oneExit = stem + "_one_exit.json",
                    bothExits = stem + "_both_exits.json";
  // The three files are snapshots of one document as it changes, so each must be written before
  // the next edit: no exits, then column 1, then columns 1 and 2.
  std::ofstream(noExit) << doc.dump();
  doc["properties"]["collectible_signs"] = "1";
  std::ofstream(oneExit) << doc.dump();
  doc["properties"]["collectible_signs"] = "1,2";
  std::ofstream(bothExits) << doc.dump();

  const std::string warning = ": warning: a collectible can come to rest at ";
  auto r = Lint(Quote(noExit) + " " + Quote(oneExit) + " " + Quote(bothExits));
  EXPECT_EQ(r.exitCode, 0) << "a warning is no fault";
  // The exits take the warnings away one at a time. With none, the collectible can be stranded in
  // column 1 or 2; an exit at 1 leaves only column 2; exits at 1 and 2 leave nothing to report,
  // and the file is ok.
  EXPECT_EQ(r.out, noExit + warning + "row 2, column 1, where no exit is reachable\n" +  //
                       noExit + warning + "row 2, column 2, where no exit is reachable\n" +
                       oneExit + warning + "row 2, column 2, where no exit is reachable\n" +
                       bothExits + ": ok\n");
}

TEST(SimExitCodes, BadInputIsTwoWithAMessage) {
  std::string broken = ::testing::TempDir() + "broken_run_" + std::to_string(::getpid()) + ".json";
  // Valid JSON but not a level, so the refusal has to come from the level loader and not from the
  // parser.
  std::ofstream(broken) << "[1, 2, 3]";
  std::string badConfig = ::testing::TempDir() + "bad_config_" + std::to_string(::getpid()) + ".json";
  std::ofstream(badConfig) << "{\"noSuchTunable\": 3}";
  struct Case {
    const char* what;
    std::string args;
    std::string inMessage;
  } cases[] = {
      {"broken level", "run " + Quote(broken), broken},
      {"missing level", "run /nonexistent/level.json", "/nonexistent/level.json"},
      {"unknown option", "run " + Quote(kLevel999) + " --bogus 1", "--bogus"},
      {"bad seed", "run " + Quote(kLevel999) + " --seed abc", "--seed"},
      {"unknown command", "fly", "fly"},
      {"unknown tunable", "run " + Quote(kLevel999) + " --config " + Quote(badConfig), "noSuchTunable"},
  };
  // A refusal has three parts that scripts can rely on: exit code 2, the offending name on stderr,
  // and nothing on stdout that might be taken for a dump.
  for (const Case& c : cases) {
    auto r = Sim(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what;
  }
}

// Files that once stopped the simulator with an internal error or kept it waiting for ever
// are refused by name and fault, as any other bad input.
TEST(SimExitCodes, FilesThatAreNotWhatTheySeemAreRefusedByNameAndFault) {
  const std::string scratch = ::testing::TempDir() + "odd_files_" + std::to_string(::getpid()) + "/";
  // Clears what an earlier run with the same process id may have left; mkfifo fails if its path
  // already exists.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string fifo = scratch + "fifo.json";
  // Nothing writes to this FIFO, so a plain open for reading would block for ever. The simulator
  // has to look at the kind of file before it opens it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The largest double is about 1.8e308, so 1e400 cannot be stored and is refused while the file
  // is being parsed.
  std::ofstream(scratch + "huge.json") << R"({"hintDelay": 1e400})";
  // This number parses, but it is above 2147483647, the largest 32-bit int. It has to be checked
  // against the field's range before it is narrowed, or it could wrap to another value.
  std::ofstream(scratch + "wide.json") << R"({"scoreItem": 3000000000})";
  nlohmann::json level = nlohmann::json::parse(std::ifstream(kFixtures + "small_3x3.json"));
  // Properties are written as text here, so the zero is a string. It tests the value's lower
  // bound, not its type.
  level["properties"]["moves"] = "0";
  std::ofstream(scratch + "no_moves.json") << level.dump();
  struct Case {
    const char* what;
    std::string args;
    std::string inMessage;
  } cases[] = {
      {"config number beyond any double", "run " + Quote(kLevel999) + " --config " + Quote(scratch + "huge.json"),
       scratch + "huge.json: not valid JSON"},
      {"config number beyond its field", "run " + Quote(kLevel999) + " --config " + Quote(scratch + "wide.json"),
       "'scoreItem' must be between 0 and 100000"},
      {"config FIFO", "run " + Quote(kLevel999) + " --config " + Quote(fifo), fifo + ": is a FIFO"},
      {"level FIFO", "run " + Quote(fifo), fifo + ": is a FIFO"},
      {"level folder", "run " + Quote(scratch), "is a folder"},
      {"config linked to /dev/zero", "run " + Quote(kLevel999) + " --config /dev/zero", "/dev/zero: is a device"},
      {"level with no moves", "run " + Quote(scratch + "no_moves.json"), "property 'moves' must be 1 or more"},
  };
  for (const Case& c : cases) {
    // The refusals are checked just as for plain bad input, but the expected words also name the
    // fault, so a general failure message would not pass.
    auto r = Sim(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what;
  }
}

}  // namespace

namespace {

TEST(SimTaps, ScriptedTapsReplayByteForByteAndReportWhatHappened) {
  // Rows 6 and 7 of the test level start with plain orange pieces side by side.
  std::string args = "run " + Quote(kLevel999) + " --seed 5 --tap 6,0 --tap 7,1 --settle 1";
  auto first = Sim(args);
  auto second = Sim(args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Compared before parsing, so the tap reports, event times and score all have to repeat exactly.
  EXPECT_EQ(first.out, second.out);
  auto doc = nlohmann::json::parse(first.out);
  ASSERT_EQ(doc["taps"].size(), 2u);
  EXPECT_EQ(doc["taps"][0]["row"], 6);
  EXPECT_EQ(doc["taps"][0]["accepted"], true);
  // The level starts with 25 moves, as the next test shows, so the accepted taps must have brought
  // the number down.
  EXPECT_LT(doc["moveLeft"].get<int>(), 25);
  EXPECT_GT(doc["score"].get<int>(), 0);
  EXPECT_TRUE(doc["time"].is_number());
  EXPECT_TRUE(doc.contains("star"));
  // The goals popup opens first, then the board waits; each accepted tap plays the tap sound.
  bool sawGoals = false, sawWaiting = false;
  int taps = 0;
  double lastT = 0;
  for (auto& e : doc["events"]) {
    // Equal times are allowed, since several events can fall in one frame; only a step back in
    // time fails.
    EXPECT_GE(e["t"].get<double>(), lastT) << "events are in time order";
    lastT = e["t"];
    if (e["type"] == "popup" && e["name"] == "Target(Clone)") sawGoals = true;
    // Takes the value of sawGoals, so waiting counts only if the goals popup came first. A waiting
    // state before the popup leaves it false, and since sawGoals stays true once set, later
    // waiting states cannot undo it.
    if (e["type"] == "state" && e["name"] == "WAITING_USER_SWAP") sawWaiting = sawGoals;
    if (e["type"] == "sound" && e["name"] == "SwapAudio") ++taps;
  }
  EXPECT_TRUE(sawGoals);
  EXPECT_TRUE(sawWaiting);
  EXPECT_EQ(taps, 2);
}

TEST(SimTaps, ATapOutsideTheBoardIsNotAccepted) {
  // RunLevel expects exit code 0, so a tap off the board is not bad input: it is reported as not
  // accepted and costs no move.
  auto doc = RunLevel(kLevel999, "--tap 40,40");
  ASSERT_EQ(doc["taps"].size(), 1u);
  EXPECT_EQ(doc["taps"][0]["accepted"], false);
  EXPECT_EQ(doc["moveLeft"], 25);
}

TEST(SimProgress, ReadsWithoutCreatingAndShowsFieldNames) {
  std::string dir = ::testing::TempDir() + "coral_progress_" + std::to_string(::getpid());
  // Runs the command directly and not through Sim, which would add a second --data-dir of its own.
  auto r = RunCommand(Quote(kSim) + " progress --data-dir " + Quote(dir));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  for (const char* key : {"playerCoin", "openedLevel", "singleBreaker", "rowBreaker", "columnBreaker",
                          "rainbowBreaker", "ovenBreaker", "beginFiveMoves", "beginRainbow",
                          "beginBombBreaker", "levelStatistics"})
    EXPECT_TRUE(doc.contains(key)) << key;
  EXPECT_EQ(doc["openedLevel"], 1);
  EXPECT_FALSE(std::ifstream(dir + "/items.dat").good()) << "asking must not create the file";
}

// Whatever state the files are in, asking creates, moves and rewrites nothing, and a file that
// was passed over is named on stderr with why and what is shown instead.
TEST(SimProgress, DamagedFilesAreReadAsTheGameWouldAndLeftAsTheyAre) {
  const std::string dir = ::testing::TempDir() + "coral_progress_damaged_" + std::to_string(::getpid()) + "/";
  // A saved file is this JSON text wrapped as one encoded string, so a test record differs from a
  // real save only in its values.
  auto record = [](const std::string& json) { return nrbf::EncodeString(json); };
  const std::string played =
      R"({"player_coin":77,"opened_level":4,"single_breaker":1,"row_breaker":1,"column_breaker":1,)"
      R"("rainbow_breaker":1,"oven_breaker":1,"begin_five_moves":1,"begin_rainbow":1,)"
      R"("begin_bomb_breaker":1,"level_statistics":[]})";
  std::string outOfRange = played;
  // The first 77 in the text is the coin count. Only that number is replaced, so the wrapping and
  // the other fields stay good and the damage shows up only when the number is read.
  outOfRange.replace(outOfRange.find("77"), 2, "1e400");
  // Markers, not contents: the loop compares the file field with them and makes a folder or an
  // unreadable file instead of writing the text.
  const std::string kFolder = "<a folder>", kLocked = "<no permission>";
  // What stderr must say: which file was passed over and why, and what is shown instead.
  struct Case {
    const char* what;
    std::string file, backup;  // "" for none
    // Tells which source was read: 77 comes from a record written here, 200 from the start-up
    // values.
    int coins;
    std::vector<std::string> said;  // each must be on stderr; none: stderr stays empty
  } cases[] = {
      {"only a damaged backup", "", "damaged", 200,
       {"the backup " + dir + "items.dat.bak is damaged (", "showing the start-up values"}},
      {"a number beyond any double, good backup", record(outOfRange), record(played), 77,
       {dir + "items.dat is damaged (", "it was not used", "showing the progress of the backup " + dir + "items.dat.bak"}},
      {"a folder in the file's place, no backup", kFolder, "", 200,
       {dir + "items.dat is a folder, not a regular file", "showing the start-up values, not saved progress"}},
      {"a file that may not be read, good backup", kLocked, record(played), 77,
       {dir + "items.dat cannot be read: ", "showing the progress of the backup"}},
      {"a good file", record(played), "", 77, {}},
      {"a first run", "", "", 200, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root can read the file whatever its permissions are, so the run would see a good file and
    // the case would not test anything.
    if (c.file == kLocked && ::geteuid() == 0) continue;  // permissions do not stop root
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.file == kFolder) {
      std::filesystem::create_directory(dir + "items.dat");
    } else if (c.file == kLocked) {
      // The contents are good, so if the backup is shown, the permissions alone are the reason.
      std::ofstream(dir + "items.dat", std::ios::binary) << record(played);
      std::filesystem::permissions(dir + "items.dat", std::filesystem::perms::none);
    } else if (!c.file.empty()) {
      std::ofstream(dir + "items.dat", std::ios::binary) << c.file;
    }
    if (!c.backup.empty()) std::ofstream(dir + "items.dat.bak", std::ios::binary) << c.backup;
    auto r = RunCommand(Quote(kSim) + " progress --data-dir " + Quote(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A damaged file still ends in exit code 0 with usable values on stdout; the trouble is told
    // only on stderr.
    EXPECT_EQ(nlohmann::json::parse(r.out)["playerCoin"], c.coins);
    for (const std::string& words : c.said) EXPECT_NE(r.err.find(words), std::string::npos) << words << "\n" << r.err;
    // Silence is required as well: a good file and a first run must not print a warning.
    if (c.said.empty()) {
      EXPECT_EQ(r.err, "");
    }
    if (c.file == kLocked) std::filesystem::permissions(dir + "items.dat", std::filesystem::perms::owner_all);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted. The expected list is built
    // in sorted order, "items.dat" before "items.dat.bak", and a file that was created, moved or
    // removed makes the two differ.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    if (!c.file.empty()) expected.push_back("items.dat");
    if (!c.backup.empty()) expected.push_back("items.dat.bak");
    EXPECT_EQ(names, expected);
    if (!c.backup.empty()) {
      std::ifstream backup(dir + "items.dat.bak", std::ios::binary);
      // Reads the backup whole and in binary, so even a rewrite with the same meaning but other
      // bytes is caught.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), c.backup);
    }
  }
}

TEST(SimBot, EveryGoalOfTheTestLevelCanBeMet) {
  // A bot tapping at random wins some of these seeded plays; with a collectible that can be
  // stranded, or goals out of reach in the move budget, it wins none.
  auto r = Sim("bot " + Quote(kLevel999) + " --plays 60 --seed 1 --threads 4");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_GE(doc["wins"].get<int>(), 1) << r.out;
}

TEST(SimBot, SummaryIsTheSameOnAnyNumberOfThreads) {
  std::string level = kFixtures + "bench_5x5.json";
  auto one = Sim("bot " + Quote(level) + " --plays 12 --seed 9 --threads 1");
  auto four = Sim("bot " + Quote(level) + " --plays 12 --seed 9 --threads 4");
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(four.exitCode, 0) << four.err;
  auto a = nlohmann::json::parse(one.out), b = nlohmann::json::parse(four.out);
  // The speed depends on the clock and the machine, so it is taken out before the rest of the two
  // summaries is compared.
  a.erase("playsPerSecond");
  b.erase("playsPerSecond");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a["plays"], 12);
  // Each play falls into exactly one star count, lost ones included, so the counts must add up to
  // the 12 plays.
  int histogram = 0;
  for (auto& n : a["stars"]) histogram += n.get<int>();
  EXPECT_EQ(histogram, 12);
  EXPECT_EQ(Sim("bot " + Quote(level)).exitCode, 2) << "--plays is required";
}

TEST(SimBot, EachPolicyReportsTheSpreadOfItsWins) {
  const std::string level = kRoot + "/assets/Levels/3.json";
  // The last entry carries its own option, because the string is put on the command line as it is.
  for (const std::string policy : {"random", "greedy", "lookahead --budget 4"}) {
    SCOPED_TRACE(policy);
    auto r = Sim("bot " + Quote(level) + " --plays 30 --seed 4 --threads 4 --policy " + policy);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    // Cuts the string at the first space, so "lookahead --budget 4" is compared as "lookahead".
    // Where there is no space, find gives npos and substr keeps the whole word.
    EXPECT_EQ(doc["policy"], policy.substr(0, policy.find(' ')));
    // Stops here without a win, since the scores and moves below are taken from won plays only.
    ASSERT_GE(doc["wins"].get<int>(), 1) << r.out;
    EXPECT_GT(doc["minWinScore"].get<int>(), 0);
    EXPECT_LE(doc["minWinScore"].get<int>(), doc["winScoreP85"].get<int>());
    EXPECT_GE(doc["movesLeftBest10"].get<double>(), doc["meanMovesLeftOnWin"].get<double>())
        << "the best tenth keeps at least the mean";
  }
  auto bad = Sim("bot " + Quote(level) + " --plays 3 --policy clever");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--policy is random, greedy or lookahead, got 'clever'"),
            std::string::npos)
      << bad.err;
}

TEST(SimBot, LookaheadBudgetIsPlaysAheadPerTapAndRefusedOtherwise) {
  const std::string level = kRoot + "/assets/Levels/3.json";
  auto good = Sim("bot " + Quote(level) + " --plays 1 --policy lookahead --budget 2");
  ASSERT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(nlohmann::json::parse(good.out)["budget"], 2);
  auto plain = Sim("bot " + Quote(level) + " --plays 1 --policy greedy");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // The key is left out altogether for a policy that does not look ahead, not reported as 0.
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("budget")) << plain.out;
  struct Case {
    std::string args, message;
  };
  const std::string range = "--budget needs plays ahead per tap, a whole number from 2 to 4096";
  // 1 and 4097 lie just outside the range of 2 to 4096, "8x" starts with a good number but does
  // not end there, and the shell turns '' into an empty argument. In the last two cases 8 is
  // within range, and the fault is that the policy is not lookahead.
  const Case cases[] = {
      {"--policy lookahead --budget 1", range + ", got '1'"},
      {"--policy lookahead --budget 0", range + ", got '0'"},
      {"--policy lookahead --budget -3", range + ", got '-3'"},
      {"--policy lookahead --budget 4097", range + ", got '4097'"},
      {"--policy lookahead --budget 8x", range + ", got '8x'"},
      {"--policy lookahead --budget ''", range + ", got ''"},
      {"--budget 8", "--budget is for --policy lookahead"},
      {"--policy greedy --budget 8", "--budget is for --policy lookahead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = Sim("bot " + Quote(level) + " --plays 2 " + c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
