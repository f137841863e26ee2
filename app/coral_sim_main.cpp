// coral-sim: the game without a window, for tests, bots and level design.
//   coral-sim run LEVEL_FILE [--seed N] [--config FILE] [--data-dir DIR] [--stage N]
//                 [--remote-settings FILE] [--tap ROW,COL]... [--settle SECONDS]
//   coral-sim lint FILE...
//   coral-sim progress [--data-dir DIR]
//   coral-sim bot LEVEL_FILE --plays N [--seed S] [--threads T] [--config FILE]
//                 [--policy random|greedy|lookahead] [--budget N]
//   coral-sim play SCRIPT [--level N | --level-file PATH] [--size WxH] ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>
#include <fstream>
#include <iostream>
#include <string>

#include "app/common/board_dump.h"
#include "app/common/bot.h"
#include "app/common/lookahead.h"
#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "app/common/session.h"
#include "app/common/sim_driver.h"
#include "engine/sdl/offscreen.h"
#include "engine/files.h"
#include "services/core_data.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/collectible_paths.h"
#include "foundation/stage_loader.h"

namespace {

// Used for refused arguments, levels and scripts, and by lint when at least one file fails to
// load.
constexpr int kExitBadInput = 2;
// Kept apart from refused input: a play scene without a board, or an exception that reached main.
constexpr int kExitInternal = 1;

void Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  coral-sim run LEVEL_FILE [--seed N] [--config FILE] [--data-dir DIR] [--stage N]\n"
               "                [--remote-settings FILE] [--tap ROW,COL]... [--settle SECONDS]\n"
               "  coral-sim lint FILE...\n"
               "  coral-sim progress [--data-dir DIR]\n"
               "  coral-sim bot LEVEL_FILE --plays N [--seed S] [--threads T] [--config FILE]\n"
               "                [--policy random|greedy|lookahead] [--budget N]\n"
               "  coral-sim play SCRIPT [--level N | --level-file PATH] [--seed N] [--config FILE]\n"
               "                 [--data-dir DIR] [--remote-settings FILE] [--size WxH]\n"
               "                 [--no-tutorial]\n");
}

// A --tap target as typed. It is parsed before the level is loaded, so nothing here says that it
// lies on the board.
struct Cell {
  int row, col;
};

// Splits at the first comma, so "3,4" gives row 3, column 4. No comma, or a part that ParseInteger
// refuses within the bounds 0 and 1000, gives nullopt, and the caller words the message.
std::optional<Cell> ParseCell(const std::string& text) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto r = ParseInteger(text.substr(0, comma), 0, 1000);
  auto c = ParseInteger(text.substr(comma + 1), 0, 1000);
  if (!r || !c) return std::nullopt;
  return Cell{static_cast<int>(*r), static_cast<int>(*c)};
}

// Every option is checked before the game is set up, so a mistyped one is refused without loading
// the level. The taps are then played in the order given, and the result goes to standard output
// as one line of JSON.
int Run(int argc, char** argv) {
  ParsedArgs args;
  std::optional<std::string> refused = ParseArgs(argc, argv, 2, {"--tap", "--settle"}, {}, &args);
  // Only looked at when ParseArgs had no complaint, so that its more exact message is not
  // overwritten.
  if (!refused && args.positional.size() != 1) refused = "give exactly one level file";
  if (refused) {
    std::fprintf(stderr, "coral-sim run: %s\n", refused->c_str());
    Usage();
    return kExitBadInput;
  }
  std::vector<Cell> taps;
  double settle = 0;
  for (auto& [flag, value] : args.extra) {
    if (flag == "--tap") {
      auto cell = ParseCell(value);
      if (!cell) {
        std::fprintf(stderr, "coral-sim run: --tap needs ROW,COL, got '%s'\n", value.c_str());
        return kExitBadInput;
      }
      taps.push_back(*cell);
    } else if (flag == "--settle") {
      char* end = nullptr;
      settle = std::strtod(value.c_str(), &end);
      // The empty value needs its own test: strtod leaves `end` at the terminator, which would
      // pass as 0. The test on `end` refuses trailing text such as "1.5s", the negated comparison
      // also refuses NaN, and the upper limit catches "inf".
      if (value.empty() || *end != '\0' || !(settle >= 0) || settle > 36000) {
        std::fprintf(stderr, "coral-sim run: --settle needs seconds (0 to 36000), got '%s'\n",
                     value.c_str());
        return kExitBadInput;
      }
    }
  }
  args.game.levelFile = args.positional[0];
  args.game.tutorial = false;
  // Switched off before the set-up, so that the log of loading the level stays out of standard
  // error as well.
  engine::GetLogSink().toStderr = false;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, args.game)) {
    std::fprintf(stderr, "%s\n", err->c_str());
    return kExitBadInput;
  }
  SimDriver driver(eng, /*recordEvents=*/true);
  driver.Settle(0);
  eng.Step();  // the board builds itself when its component starts
  itemGrid* board = FindBoard();
  if (!board) {
    std::fprintf(stderr, "coral-sim: the play scene has no board\n");
    return kExitInternal;
  }
  nlohmann::ordered_json tapsJson = nlohmann::ordered_json::array();
  // A tap that is not accepted does not end the run: it stays in the list with "accepted" false,
  // and the next one is still tried.
  for (const Cell& c : taps) {
    SimTap t = driver.Tap(c.row, c.col);
    tapsJson.push_back({{"row", t.row}, {"col", t.col}, {"accepted", t.accepted}});
  }
  // Extra simulated time after the last tap and before the dump, so the board, events and time
  // printed below all include it.
  if (settle > 0) driver.Settle(settle);
  auto out = DumpBoard(*board, StageLoader::instance->Stage, args.game.seed);
  out["taps"] = tapsJson;
  out["events"] = driver.EventsJson();
  // Rounds to whole milliseconds: the cast drops the fraction, so half is added first. 1.23456 s
  // becomes 1235.06, then 1235, and prints as 1.235.
  out["time"] = static_cast<double>(static_cast<long long>(driver.time() * 1000.0 + 0.5)) / 1000.0;
  out["star"] = board->star;
  std::cout << out.dump() << "\n";
  return 0;
}

// Headless: frames are simulated and jump over idle time; shots are drawn with the software
// renderer into a picture of the session's screen size.
class HeadlessHost : public SessionHost {
 public:
  // There is no window to ask for a size, so the one from the command line is kept here and
  // written into the engine when ApplyScreenSize is called.
  HeadlessHost(int width, int height) : width_(width), height_(height) {}
  bool stepsEveryFrame() const override { return false; }
  void RunFrame(engine::Engine& eng) override { eng.Step(); }
  void ApplyScreenSize(engine::Engine& eng) override {
    eng.screenWidth = width_;
    eng.screenHeight = height_;
  }
  bool Shot(engine::Engine& eng, const std::string& file, std::string* error) override {
    return pictures_.Shot(eng, file, error);
  }

 private:
  int width_, height_;
  engine::sdl::OffscreenRenderer pictures_;
};

// Only the options and the script's source are settled here; the Session does the playing, and its
// result is the exit code.
int Play(int argc, char** argv) {
  ParsedArgs args;
  std::optional<std::string> refused = ParseArgs(argc, argv, 2, {"--size"}, {}, &args);
  if (!refused && args.positional.size() != 1)
    refused = "give exactly one script file ('-' reads standard input)";
  if (refused) {
    std::fprintf(stderr, "coral-sim play: %s\n", refused->c_str());
    Usage();
    return kExitBadInput;
  }
  int width = 540, height = 960;
  for (auto& [flag, value] : args.extra)
    if (auto why = flag == "--size" ? ParseSize(value, &width, &height) : std::nullopt) {
      std::fprintf(stderr, "coral-sim play: --size %s\n", why->c_str());
      return kExitBadInput;
    }
  const std::string& name = args.positional[0];
  std::ifstream file;
  // Standard input unless a file is named. `file` is declared outside the branch because this
  // pointer may refer to it until the session has finished.
  std::istream* script = &std::cin;
  if (name != "-") {
    file.open(name);
    if (!file) {
      std::fprintf(stderr, "coral-sim play: %s cannot be read\n", name.c_str());
      return kExitBadInput;
    }
    script = &file;
  }
  engine::GetLogSink().toStderr = false;
  // The session works through this host, so the host is declared first and destroyed last.
  HeadlessHost host(width, height);
  Session session(args.game, host, std::cout);
  return session.Run(*script, name, std::cerr);
}

// Prints the saved progress as one line of JSON on standard output. Remarks about which file it
// came from go to standard error, so the output stays parseable.
int Progress(int argc, char** argv) {
  ParsedArgs args;
  std::optional<std::string> refused = ParseArgs(argc, argv, 2, {}, {}, &args);
  if (!refused && !args.positional.empty()) refused = "takes no file";
  if (refused) {
    std::fprintf(stderr, "coral-sim progress: %s\n", refused->c_str());
    return kExitBadInput;
  }
  engine::GetLogSink().toStderr = false;
  engine::Engine eng;
  std::string dir = args.game.dataDir.empty() ? engine::files::DefaultDataDir() : args.game.dataDir;
  // "saves" becomes "saves/". An empty name is left alone, since adding the slash would turn it
  // into the root directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // These settings are static members, not the component's own, so they are set before the paths
  // are asked for and before the component is added.
  CoreData::dataDir = dir;
  // Asking what is saved creates, moves and writes nothing, whatever state the files are in.
  CoreData::readOnly = true;
  // What is shown must not pass for what was saved when it is not: say which file was passed
  // over, why, and what stands in its place.
  const std::string file = CoreData::GameDataPath(), backup = file + ".bak";
  // An empty reason counts as no fault. Absence is tested separately, because a missing file gets
  // a different message from an unusable one.
  const std::string fileFault = CoreData::WhyUnusable(file);
  // symlink_status does not follow links, so a link whose target is gone counts as present here,
  // not as missing.
  const bool fileMissing = !std::filesystem::exists(std::filesystem::symlink_status(file));
  // With a usable main file nothing is said, whatever state the backup is in. With both files
  // simply absent nothing is said either: there was no saved progress to pass over.
  if (!fileFault.empty() || fileMissing) {
    const std::string backupFault = CoreData::WhyUnusable(backup);
    const bool backupMissing = !std::filesystem::exists(std::filesystem::symlink_status(backup));
    if (!fileFault.empty())
      std::fprintf(stderr, "coral-sim progress: %s %s; it was not used\n", file.c_str(), fileFault.c_str());
    else if (!backupMissing)
      std::fprintf(stderr, "coral-sim progress: %s is missing\n", file.c_str());
    if (!backupFault.empty())
      std::fprintf(stderr, "coral-sim progress: the backup %s %s; it was not used\n", backup.c_str(),
                   backupFault.c_str());
    // A damaged file with no backup reports the fault and then the start-up values; a missing file
    // with a good backup reports that it is missing and then names the backup.
    if (backupFault.empty() && !backupMissing)
      std::fprintf(stderr, "coral-sim progress: showing the progress of the backup %s\n", backup.c_str());
    else if (!fileFault.empty() || !backupFault.empty())
      std::fprintf(stderr, "coral-sim progress: showing the start-up values, not saved progress\n");
  }
  // The engine is never stepped here: the fields below are read just as adding the component
  // leaves them.
  CoreData* data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
  nlohmann::ordered_json out;
  out["playerCoin"] = data->playerCoin;
  out["openedLevel"] = data->openedLevel;
  out["singleBreaker"] = data->singleBreaker;
  out["rowBreaker"] = data->rowBreaker;
  out["columnBreaker"] = data->columnBreaker;
  out["rainbowBreaker"] = data->rainbowBreaker;
  out["ovenBreaker"] = data->ovenBreaker;
  out["beginFiveMoves"] = data->beginFiveMoves;
  out["beginRainbow"] = data->beginRainbow;
  out["beginBombBreaker"] = data->beginBombBreaker;
  nlohmann::ordered_json stats = nlohmann::ordered_json::array();
  for (const auto& s : data->levelStatistics)
    stats.push_back({{"level_number", s.level_number}, {"level_score", s.level_score},
                     {"level_star", s.level_star}});
  out["levelStatistics"] = stats;
  std::cout << out.dump() << "\n";
  return 0;
}

// Runs many plays of one level and prints their totals as JSON. Checks that depend on two options
// wait until all are read, so the options may come in any order.
int Bot(int argc, char** argv) {
  ParsedArgs args;
  std::optional<std::string> refused =
      ParseArgs(argc, argv, 2, {"--plays", "--threads", "--policy", "--budget"}, {}, &args);
  if (!refused && args.positional.size() != 1) refused = "give exactly one level file";
  if (refused) {
    std::fprintf(stderr, "coral-sim bot: %s\n", refused->c_str());
    Usage();
    return kExitBadInput;
  }
  // Zero plays means that --plays was not given, since the parser below accepts nothing under 1.
  int plays = 0, threads = 1, budget = kDefaultLookaheadBudget;
  // Remembered separately because a budget typed with the default's value could not be told from
  // none at all.
  bool budgetGiven = false;
  BotPolicy policy = BotPolicy::Random;
  const char* policyName = "random";
  for (auto& [flag, value] : args.extra) {
    if (flag == "--policy") {
      if (value != "random" && value != "greedy" && value != "lookahead") {
        std::fprintf(stderr,
                     "coral-sim bot: --policy is random, greedy or lookahead, got '%s'\n",
                     value.c_str());
        return kExitBadInput;
      }
      // The names were checked just above, so the last branch stands for "random" alone and not
      // for a misspelling.
      policy = value == "greedy"      ? BotPolicy::Greedy
               : value == "lookahead" ? BotPolicy::Lookahead
                                      : BotPolicy::Random;
      policyName = policy == BotPolicy::Greedy      ? "greedy"
                   : policy == BotPolicy::Lookahead ? "lookahead"
                                                    : "random";
      continue;
    }
    if (flag == "--budget") {
      auto n = ParseInteger(value, kMinLookaheadBudget, kMaxLookaheadBudget);
      if (!n) {
        std::fprintf(stderr,
                     "coral-sim bot: --budget needs plays ahead per tap, a whole number from "
                     "%d to %d, got '%s'\n",
                     kMinLookaheadBudget, kMaxLookaheadBudget, value.c_str());
        return kExitBadInput;
      }
      budget = static_cast<int>(*n);
      budgetGiven = true;
      continue;
    }
    // The other two flags have moved on to the next option by now, so this is --plays, up to
    // 10000000, or --threads, up to 256.
    auto n = ParseInteger(value, 1, flag == "--plays" ? 10000000 : 256);
    if (!n) {
      std::fprintf(stderr, "coral-sim bot: %s needs a positive whole number, got '%s'\n",
                   flag.c_str(), value.c_str());
      return kExitBadInput;
    }
    (flag == "--plays" ? plays : threads) = static_cast<int>(*n);
  }
  if (plays < 1) {
    std::fprintf(stderr, "coral-sim bot: --plays N is required\n");
    return kExitBadInput;
  }
  if (budgetGiven && policy != BotPolicy::Lookahead) {
    std::fprintf(stderr, "coral-sim bot: --budget is for --policy lookahead\n");
    return kExitBadInput;
  }
  args.game.levelFile = args.positional[0];
  {
    // Refuse a broken level once, with its message, before any thread starts.
    engine::GetLogSink().toStderr = false;
    // This engine lives only inside the block and is gone before RunBot starts its own plays.
    engine::Engine eng;
    StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
    if (auto err = loader->LoadLevelFile(args.game.levelFile)) {
      std::fprintf(stderr, "%s\n", err->c_str());
      return kExitBadInput;
    }
  }
  std::string error;
  BotSummary s = RunBot(args.game, plays, args.game.seed, threads, &error, policy, budget);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitBadInput;
  }
  nlohmann::ordered_json out;
  out["plays"] = s.plays;
  out["wins"] = s.wins;
  out["winRate"] = s.plays ? static_cast<double>(s.wins) / s.plays : 0.0;
  out["meanScore"] = s.meanScore;
  out["meanMovesLeftOnWin"] = s.meanMovesLeftOnWin;
  out["stars"] = {s.stars[0], s.stars[1], s.stars[2], s.stars[3]};
  // The spread of the wins, for star thresholds and the difficulty curve: the lowest and the
  // 85th-percentile winning score, and the moves left in the best tenth of the wins.
  std::vector<int> winScores, winMoves;
  // The comma operator puts both pushes under the one `if`. The lists are then sorted
  // independently, so equal positions no longer belong to the same play.
  for (const BotPlay& p : s.results)
    if (p.won) winScores.push_back(p.score), winMoves.push_back(p.movesLeft);
  std::sort(winScores.begin(), winScores.end());
  std::sort(winMoves.begin(), winMoves.end());
  // Needs a sorted list and gives 0 for an empty one. The index is rounded down: 20 scores at 85
  // give index 17, the 18th lowest. The cap keeps a percentage of 100 inside the list.
  auto percentile = [](const std::vector<int>& v, int pct) {
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * static_cast<size_t>(pct) / 100)];
  };
  out["policy"] = policyName;
  // Present only for the policy that uses it, so a reader of the output must not expect the key in
  // every summary.
  if (policy == BotPolicy::Lookahead) out["budget"] = budget;
  out["minWinScore"] = winScores.empty() ? 0 : winScores.front();
  out["winScoreP85"] = percentile(winScores, 85);
  // The 90th percentile is the threshold of the best tenth: with 30 wins it is index 27, the
  // lowest of the top three.
  out["movesLeftBest10"] = percentile(winMoves, 90);
  out["playsPerSecond"] = s.playsPerSecond;
  std::cout << out.dump() << "\n";
  return 0;
}

// Takes the arguments directly, without ParseArgs, so each one after the command is a file name,
// even if it begins with dashes. A failed file does not stop the rest from being checked.
int Lint(int argc, char** argv) {
  if (argc < 3) {
    Usage();
    return kExitBadInput;
  }
  engine::GetLogSink().toStderr = false;
  bool allGood = true;
  for (int i = 2; i < argc; ++i) {
    std::string file = argv[i];
    engine::Engine eng;  // a fresh loader per file: tile numbering must not leak between files
    StageLoader* loader = eng.CreateObject("StageLoader")->AddComponent<StageLoader>();
    auto err = loader->LoadLevelFile(file);
    if (!err) {
      // A warning is a level that loads but may never be won; it does not fail the lint.
      const std::vector<BoardCell> deadEnds = CollectibleDeadEnds(*loader);
      for (const BoardCell& c : deadEnds)
        std::cout << file << ": warning: a collectible can come to rest at row " << c.row
                  << ", column " << c.col << ", where no exit is reachable\n";
      if (deadEnds.empty()) std::cout << file << ": ok\n";
      continue;
    }
    allGood = false;
    std::string msg = *err;
    // The file name is printed in front below, so a message that already starts with it would show
    // it twice. Searching backwards from position 0 matches only at the start, and the 2 covers
    // the colon and space.
    if (msg.rfind(file + ": ", 0) == 0) msg = msg.substr(file.size() + 2);
    std::cout << file << ": " << msg << "\n";
  }
  return allGood ? 0 : kExitBadInput;
}

}  // namespace

// Each command receives the whole argument list and starts reading at index 2, after its own name.
// Exceptions from all of them are caught here and become one message and an exit code.
int main(int argc, char** argv) {
  try {
    if (argc < 2) {
      Usage();
      return kExitBadInput;
    }
    std::string cmd = argv[1];
    if (cmd == "run") return Run(argc, argv);
    if (cmd == "lint") return Lint(argc, argv);
    if (cmd == "progress") return Progress(argc, argv);
    if (cmd == "bot") return Bot(argc, argv);
    if (cmd == "play") return Play(argc, argv);
    std::fprintf(stderr, "coral-sim: unknown command '%s'\n", cmd.c_str());
    Usage();
    return kExitBadInput;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "coral-sim: internal error: %s\n", e.what());
    return kExitInternal;
  }
}
