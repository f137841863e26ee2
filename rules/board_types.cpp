// Enumeration names for board dumps and logs.
#include "rules/board_types.h"

#include <cstddef>

namespace {

// ITEM_TYPE numbers run from 0 without gaps, so the cast value doubles as the index into
// kItemNames.
int V(ITEM_TYPE t) {
  return static_cast<int>(t);
}

// clang-format off
constexpr const char* kItemNames[] = {
    "NONE", "ITEM_RAMDOM", "ITEM_COLORCONE",
    "BlueBox", "BlueBox_COLUMN", "BlueBox_ROW", "BlueBox_BOMB",
    "GreenBox", "GreenBox_COLUMN", "GreenBox_ROW", "GreenBox_BOMB",
    "ORANGEBOX", "ORANGEBOX_COLUMN", "ORANGEBOX_ROW", "ORANGEBOX_BOMB",
    "PURPLEBOX", "PURPLEBOX_COLUMN", "PURPLEBOX_ROW", "PURPLEBOX_BOMB",
    "REDBOX", "REDBOX_COLUMN", "REDBOX_ROW", "REDBOX_BOMB",
    "YELLOWBOX", "YELLOWBOX_COLUMN", "YELLOWBOX_ROW", "YELLOWBOX_BOMB",
    "BREAKABLE", "ROCKET_RANDOM",
    "ROCKET_1", "ROCKET_2", "ROCKET_3", "ROCKET_4", "ROCKET_5", "ROCKET_6",
    "MINE_1_LAYER", "MINE_2_LAYER", "MINE_3_LAYER", "MINE_4_LAYER", "MINE_5_LAYER", "MINE_6_LAYER",
    "ROCK_CANDY_RANDOM",
    "ROCK_CANDY_1", "ROCK_CANDY_2", "ROCK_CANDY_3", "ROCK_CANDY_4", "ROCK_CANDY_5", "ROCK_CANDY_6",
    "BlueBox_Cross", "GreenBox_Cross", "ORANGEBOX_Cross", "PURPLEBOX_Cross", "REDBOX_Cross",
    "YELLOWBOX_Cross",
    "COLLECTIBLE_1", "COLLECTIBLE_2", "COLLECTIBLE_3", "COLLECTIBLE_4", "COLLECTIBLE_5",
    "COLLECTIBLE_6", "COLLECTIBLE_7", "COLLECTIBLE_8", "COLLECTIBLE_9", "COLLECTIBLE_10",
    "COLLECTIBLE_11", "COLLECTIBLE_12", "COLLECTIBLE_13", "COLLECTIBLE_14", "COLLECTIBLE_15",
    "COLLECTIBLE_16", "COLLECTIBLE_17", "COLLECTIBLE_18", "COLLECTIBLE_19", "COLLECTIBLE_20",
};
// clang-format on
static_assert(sizeof(kItemNames) / sizeof(kItemNames[0]) == kItemTypeCount);

// Indexed by the TARGET_TYPE number, so the order must follow the enum: ROCKET is 11 and sits
// twelfth here.
constexpr const char* kTargetNames[] = {
    "NONE",         "SCORE",     "ITEM", "BREAKABLE", "WAFFLE", "COLLECTIBLE", "COLUMN_ROW_BREAKER",
    "BOMB_BREAKER", "X_BREAKER", "LOCK", "COLORCONE", "ROCKET", "TOYMINE",     "ROCK_CANDY",
};
// Catches a goal kind added without its name, or the reverse; it checks the length, not the order.
static_assert(sizeof(kTargetNames) / sizeof(kTargetNames[0]) == kTargetTypeCount);

// Indexed by GAME_STATE, 0 to 5. A state numbered past the end of this list prints as the
// fallback, "UNKNOWN".
constexpr const char* kStateNames[] = {
    "PREPARING_LEVEL", "WAITING_USER_SWAP",       "PRE_WIN_AUTO_PLAYING",
    "OPENING_POPUP",   "NO_MATCHES_REGENERATING", "DESTROYING_ITEMS",
};

constexpr const char* kBoosterNames[] = {
    "NONE",
    "SINGLE_BREAKER",
    "COLUMN_BREAKER",
    "ROW_BREAKER",
    "RAINBOW_BREAKER",
    "OVEN_BREAKER",
    "BEGIN_FIVE_MOVES",
    "BEGIN_RAINBOW_BREAKER",
    "BEGIN_BOMB_BREAKER",
};

// N is deduced from the array argument, so the bound always matches the table passed in and no
// length has to be kept by hand.
template <size_t N>
const char* Lookup(const char* const (&names)[N], int v, const char* fallback) {
  // Both ends are tested because the enums are signed and may hold a number read from a level
  // file: -1 or 74 as an item gives the fallback instead of reading outside the table.
  return v >= 0 && v < static_cast<int>(N) ? names[v] : fallback;
}

}  // namespace

// An unknown item number prints like a real NONE, so the two cannot be told apart in a dump.
const char* Name(ITEM_TYPE type) {
  return Lookup(kItemNames, V(type), "NONE");
}
const char* Name(TARGET_TYPE type) {
  return Lookup(kTargetNames, static_cast<int>(type), "NONE");
}
const char* Name(GAME_STATE state) {
  return Lookup(kStateNames, static_cast<int>(state), "UNKNOWN");
}

// Here 0 prints "NONE" while a number outside 0 to 8 prints "UNKNOWN".
const char* Name(BOOSTER_TYPE type) {
  return Lookup(kBoosterNames, static_cast<int>(type), "UNKNOWN");
}
