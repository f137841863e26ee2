// The board as JSON: the simulator's output, and what tests compare.
#pragma once

#include <nlohmann/json.hpp>

class itemGrid;

// The fields every caller of the simulator relies on: "level", "rows", "columns", "moveLeft",
// "score", "state", "targetLeft", "targets", "tiles", "items", "next", "waffles", "locks",
// "boxes", "seed".
nlohmann::ordered_json DumpBoard(const itemGrid& board, int level, unsigned long long seed);
