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

// How the bot picks among the useful taps: uniformly at random, or the one that does most for
// the goals this turn (ties broken by the seed, so a seed still gives one game), or the one
// whose plays ahead went best (app/common/lookahead.h).
enum class BotPolicy { Random, Greedy, Lookahead };
// Plays ahead per decision of the look-ahead policy, unless told otherwise.
inline constexpr int kDefaultLookaheadBudget = 24;

struct BotSummary {
  int plays = 0;
  int wins = 0;
  double meanScore = 0;
  double meanMovesLeftOnWin = 0;
  std::array<int, 4> stars{};
  double playsPerSecond = 0;
  std::vector<BotPlay> results;  // in seed order
};

// The cells (row, column) whose tap would destroy a group or fire a special, on a board at rest.
std::vector<std::pair<int, int>> UsefulTaps(itemGrid& board);

// How much a tap at (row, column) does for the level's goals this turn: goal-colour pieces
// in the tapped group, obstacles and floor layers it breaks, pieces it frees below a
// gingerbread or collectible, the special it makes or fires; the group size breaks ties.
int GreedyValue(itemGrid& board, const std::vector<int>& groupSizes, int row, int column);
// The same with the group of each cell as itemGrid::GroupSizes gives it.
int GreedyValue(itemGrid& board, const std::vector<int>& groupSizes,
                const std::vector<int>& groupOf, int row, int column);
// Of `cells`, the index of the greedy policy's tap: the best value, among equals the first
// from `start` on (wrapping round).
size_t GreedyPick(itemGrid& board, const std::vector<std::pair<int, int>>& cells, size_t start);

// One play from the seed, tapping among the cells whose tap would destroy a group or fire a
// special (by the policy) until the level is won or lost. Progress is kept in memory only.
BotPlay PlayOnce(const GameOptions& options, uint64_t seed, std::string* error,
                 BotPolicy policy = BotPolicy::Random, int budget = kDefaultLookaheadBudget);

// `plays` plays from seeds derived from `seed`, on `threads` threads. The result does not
// depend on the number of threads.
BotSummary RunBot(const GameOptions& options, int plays, uint64_t seed, int threads,
                  std::string* error, BotPolicy policy = BotPolicy::Random,
                  int budget = kDefaultLookaheadBudget);
