// Command-line options shared by the window and the simulator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameOptions {
  int level = 0;            // --level N: assets/Levels/N.json
  std::string levelFile;    // --level-file PATH
  std::optional<int> stage; // --stage N: level number to report for a --level-file
  std::string dataDir;      // --data-dir DIR
  std::string configFile;   // --config FILE
  std::string remoteSettingsFile;  // --remote-settings FILE (default: in the data folder)
  std::string assetDir;     // --assets DIR
  uint64_t seed = 1;        // --seed N
  bool seedGiven = false;
  bool persistProgress = true;  // false: progress stays in memory (bot plays)
  // false: levels play without their tutorial steps (the simulator's run and bot, the
  // window's --tap): a designer's and a bot's view of a level, tap for tap.
  bool tutorial = true;
  // --scene NAME (not in the README: for tests until the start scene leads to the map): the
  // scene to open instead of the play scene. Without --level or --level-file the map opens as
  // on a first visit (no level played yet).
  std::string scene;
};

// Reads argv[first..] into `out`; flags not listed in `extraFlags` (each taking one value)
// nor in `extraSwitches` (taking none) nor known here are refused. Unrecognised positional
// words are kept in `out->positional`. Returns why the command line was refused; nullopt when
// it was read whole.
struct ParsedArgs {
  GameOptions game;
  std::vector<std::pair<std::string, std::string>> extra;  // flag, value, in order
  std::vector<std::string> positional;
};
[[nodiscard]] std::optional<std::string> ParseArgs(int argc, char** argv, int first,
                                                   const std::vector<std::string>& extraFlags,
                                                   const std::vector<std::string>& extraSwitches,
                                                   ParsedArgs* out);

// "540x960" into a screen size (1 to 16384 each way). Returns why the text is not one
// ("needs WIDTHxHEIGHT, got '...'"), leaving the size as it was; nullopt when it is.
[[nodiscard]] std::optional<std::string> ParseSize(const std::string& text, int* width,
                                                   int* height);

// Parses a whole decimal number in [lo, hi]; nullopt otherwise.
std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi);
