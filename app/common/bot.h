// The level-design bot: plays a level many times with random useful taps and reports how
// hard it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/common/cli.h"

class itemGrid;

struct BotPlay {
  bool won = false;
  int score = 0;
  int movesLeft = 0;  // on a win: moves left when the goals were met
  int star = 0;
  int taps = 0;
};

struct BotSummary {
  int plays = 0;
  int wins = 0;
  double meanScore = 0;
  double meanMovesLeftOnWin = 0;
  std::array<int, 4> stars{};
  double playsPerSecond = 0;
};

// The cells (row, column) whose tap would destroy a group or fire a special, on a board at rest.
std::vector<std::pair<int, int>> UsefulTaps(itemGrid& board);

// One play from the seed: taps uniformly at random among the cells whose tap would destroy
// a group or fire a special, until the level is won or lost. Progress is kept in memory only.
BotPlay PlayOnce(const GameOptions& options, uint64_t seed, std::string* error);

// `plays` plays from seeds derived from `seed`, on `threads` threads. The result does not
// depend on the number of threads.
BotSummary RunBot(const GameOptions& options, int plays, uint64_t seed, int threads,
                  std::string* error);
