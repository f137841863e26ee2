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

// Reads argv[first..] into options; flags not listed in `extraFlags` (each taking one value)
// nor known here are an error. Unrecognised positional words are returned in `positional`.
struct ParsedArgs {
  GameOptions game;
  std::vector<std::pair<std::string, std::string>> extra;  // flag, value, in order
  std::vector<std::string> positional;
  std::string error;  // empty when fine
};
ParsedArgs ParseArgs(int argc, char** argv, int first, const std::vector<std::string>& extraFlags,
                     const std::vector<std::string>& extraSwitches = {});

// "540x960" into a screen size (1 to 16384 each way); false otherwise.
bool ParseSize(const std::string& text, int* width, int* height);

// Parses a whole decimal number in [lo, hi]; nullopt otherwise.
std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi);
