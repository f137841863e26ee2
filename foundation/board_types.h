// The board's vocabulary for the game's classes: the enumerations and the kinds table of the
// rules, and the one piece-kind rule that takes an engine vector.
#pragma once

#include "engine/math.h"
#include "rules/board_types.h"
#include "rules/kinds.h"

// The piece-kind rules. Item forwards its own rules here with its `type`, so the board, the
// loader and the tests share one answer for every kind. A value outside 0..73 is answered
// as NONE.
struct ItemKind : KindRules {
  // Row breaker when |x| > |y| of the direction, else (ties and zero included) column breaker.
  static ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, engine::Vector3 direction);
};
