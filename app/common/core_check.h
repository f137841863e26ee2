// The play-by-play equality check of the rules core: a bot play of the whole game, and the
// core given the same taps at the same times, compared before every tap and at the end.
#pragma once

#include <cstdint>
#include <string>

#include "app/common/bot.h"
#include "app/common/cli.h"

struct CoreCheckResult {
  bool equal = true;    // no difference found
  int taps = 0;         // taps compared and given to both
  bool ended = false;   // the play reached its end in both
  std::string stopped;  // what the core does not play yet, where it stopped short of the end
  std::string report;   // the first difference: the tap, what differs, both boards
  std::string error;    // the game could not be set up
};

// One play from the seed (as `coral-sim bot` seeds its plays).
CoreCheckResult CheckCore(const GameOptions& options, uint64_t seed, BotPolicy policy);
