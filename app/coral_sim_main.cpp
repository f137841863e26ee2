// coral-sim: the game without a window, for tests, bots and level design.
//   coral-sim run LEVEL_FILE [--seed N] [--config FILE] [--data-dir DIR] [--stage N]
//   coral-sim lint FILE...
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "app/common/board_dump.h"
#include "app/common/cli.h"
#include "app/common/game_setup.h"
#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitInternal = 1;

void Usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  coral-sim run LEVEL_FILE [--seed N] [--config FILE] [--data-dir DIR] [--stage N]\n"
               "  coral-sim lint FILE...\n");
}

int Run(int argc, char** argv) {
  ParsedArgs args = ParseArgs(argc, argv, 2, {});
  if (!args.error.empty() || args.positional.size() != 1) {
    std::fprintf(stderr, "coral-sim run: %s\n",
                 args.error.empty() ? "give exactly one level file" : args.error.c_str());
    Usage();
    return kExitBadInput;
  }
  args.game.levelFile = args.positional[0];
  engine::GetLogSink().toStderr = false;
  engine::Engine eng;
  if (auto err = SetUpGame(eng, args.game)) {
    std::fprintf(stderr, "%s\n", err->c_str());
    return kExitBadInput;
  }
  eng.Step();  // the board builds itself when its component starts
  itemGrid* board = FindBoard();
  if (!board) {
    std::fprintf(stderr, "coral-sim: the play scene has no board\n");
    return kExitInternal;
  }
  auto out = DumpBoard(*board, StageLoader::instance->Stage, args.game.seed);
  std::cout << out.dump() << "\n";
  return 0;
}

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
      std::cout << file << ": ok\n";
      continue;
    }
    allGood = false;
    std::string msg = *err;
    if (msg.rfind(file + ": ", 0) == 0) msg = msg.substr(file.size() + 2);
    std::cout << file << ": " << msg << "\n";
  }
  return allGood ? 0 : kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) {
      Usage();
      return kExitBadInput;
    }
    std::string cmd = argv[1];
    if (cmd == "run") return Run(argc, argv);
    if (cmd == "lint") return Lint(argc, argv);
    std::fprintf(stderr, "coral-sim: unknown command '%s'\n", cmd.c_str());
    Usage();
    return kExitBadInput;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "coral-sim: internal error: %s\n", e.what());
    return kExitInternal;
  }
}
