// The kinds table and the piece-kind rules read from it.
#include "rules/kinds.h"

#include <cmath>

namespace kinds_table {

// clang-format off
constexpr KindTraits kRows[] = {
    {.family = KIND_FAMILY::NONE, .word = "none"},
    {.family = KIND_FAMILY::MARKER, .word = "random piece", .first = 1, .last = 1,
     .becomes = KIND_FAMILY::COOKIE},
    {.family = KIND_FAMILY::MARKER, .word = "random gingerbread", .first = 28, .last = 28,
     .becomes = KIND_FAMILY::GINGERBREAD},
    {.family = KIND_FAMILY::MARKER, .word = "random rock candy", .first = 41, .last = 41,
     .becomes = KIND_FAMILY::ROCK_CANDY},
    {.family = KIND_FAMILY::COOKIE, .word = "cookie", .first = 3, .last = 23, .stride = 4,
     .colored = true, .colorRow = true, .breaksFloor = true, .explosion = EXPLOSION::COOKIE,
     .burst = BURST::COOKIE, .goal = TARGET_TYPE::ITEM, .goalByColor = true,
     .flyingName = "Flying Cookie"},
    {.family = KIND_FAMILY::COLUMN_BREAKER, .word = "column breaker", .first = 4, .last = 24,
     .stride = 4, .colored = true, .colorRow = true, .breaksFloor = true,
     .explosion = EXPLOSION::COLUMN_BREAKER, .madeSound = SOUND_CUE::ColRowBreakerAudio,
     .goal = TARGET_TYPE::COLUMN_ROW_BREAKER, .flyingName = "Flying Column Row Breaker"},
    {.family = KIND_FAMILY::ROW_BREAKER, .word = "row breaker", .first = 5, .last = 25,
     .stride = 4, .colored = true, .colorRow = true, .breaksFloor = true,
     .explosion = EXPLOSION::ROW_BREAKER, .madeSound = SOUND_CUE::ColRowBreakerAudio,
     .goal = TARGET_TYPE::COLUMN_ROW_BREAKER, .flyingName = "Flying Column Row Breaker"},
    {.family = KIND_FAMILY::BOMB_BREAKER, .word = "bomb breaker", .first = 6, .last = 26,
     .stride = 4, .colored = true, .colorRow = true, .breaksFloor = true,
     .explosion = EXPLOSION::BOMB_BREAKER, .madeSound = SOUND_CUE::BombBreakerAudio,
     .goal = TARGET_TYPE::BOMB_BREAKER, .flyingName = "Flying Bomb Breaker"},
    {.family = KIND_FAMILY::X_BREAKER, .word = "X breaker", .first = 48, .last = 53,
     .colored = true, .colorRow = true, .breaksFloor = true, .explosion = EXPLOSION::X_BREAKER,
     .madeSound = SOUND_CUE::BombBreakerAudio, .goal = TARGET_TYPE::X_BREAKER,
     .flyingName = "Flying X Breaker"},
    {.family = KIND_FAMILY::RAINBOW, .word = "rainbow", .first = 2, .last = 2,
     .matchable = false, .breaksFloor = true, .explosion = EXPLOSION::RAINBOW,
     .madeSound = SOUND_CUE::RainbowAudio, .goal = TARGET_TYPE::COLORCONE,
     .flyingName = "Flying Rainbow"},
    {.family = KIND_FAMILY::MARSHMALLOW, .word = "marshmallow", .first = 27, .last = 27,
     .matchable = false, .hurtsNeighbours = false, .hitBy = NEIGHBOUR_HIT::ANY,
     .explosion = EXPLOSION::MARSHMALLOW, .explodeSound = SOUND_CUE::MarshmallowExplodeAudio,
     .burst = BURST::MARSHMALLOW, .goal = TARGET_TYPE::BREAKABLE,
     .flyingName = "Flying Marshmallow"},
    {.family = KIND_FAMILY::GINGERBREAD, .word = "gingerbread", .first = 29, .last = 34,
     .colored = true, .hurtsNeighbours = false, .explosion = EXPLOSION::GINGERBREAD,
     .explodeSound = SOUND_CUE::GingerbreadExplodeAudio, .burst = BURST::COOKIE,
     .goal = TARGET_TYPE::ROCKET, .flyingName = "Flying Gingerbread"},
    {.family = KIND_FAMILY::CHOCOLATE, .word = "chocolate", .first = 35, .last = 40,
     .matchable = false, .movable = false, .hurtsNeighbours = false, .hitBy = NEIGHBOUR_HIT::ANY,
     .layered = true, .explosion = EXPLOSION::CHOCOLATE,
     .explodeSound = SOUND_CUE::ChocolateExplodeAudio, .burst = BURST::CHOCOLATE,
     .goal = TARGET_TYPE::TOYMINE, .flyingName = "Flying Chocolate"},
    {.family = KIND_FAMILY::ROCK_CANDY, .word = "rock candy", .first = 42, .last = 47,
     .colored = true, .matchable = false, .movable = false, .hurtsNeighbours = false,
     .hitBy = NEIGHBOUR_HIT::SAME_COLOR, .explosion = EXPLOSION::ROCK_CANDY,
     .explodeSound = SOUND_CUE::RockCandyExplodeAudio, .burst = BURST::COOKIE,
     .goal = TARGET_TYPE::ROCK_CANDY, .flyingName = "Flying Rock Candy"},
    {.family = KIND_FAMILY::COLLECTIBLE, .word = "collectible", .first = 54, .last = 73,
     .colored = true, .matchable = false, .destroyable = false, .hurtsNeighbours = false,
     .explosion = EXPLOSION::COLLECTIBLE, .explodeSound = SOUND_CUE::CollectibleExplodeAudio,
     .goal = TARGET_TYPE::COLLECTIBLE, .goalByColor = true, .countedAtExit = true,
     .flyingName = "Flying Collectible"},
};
// clang-format on

constexpr int kTableRows = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));

// Inverts the table so that a kind's value leads straight to its row. The loop starts at row 1, so
// a value no row claims keeps 0, the index of the "none" row. The cookie row, for instance, is row
// 4 with first 3, last 23 and stride 4, so 4 is written at 3, 7, 11, 15, 19 and 23.
constexpr std::array<uint8_t, kItemTypeCount> BuildRowOfValue() {
  std::array<uint8_t, kItemTypeCount> rows{};
  for (int r = 1; r < kTableRows; ++r)
    for (int v = kRows[r].first; v <= kRows[r].last; v += kRows[r].stride)
      rows[static_cast<size_t>(v)] = static_cast<uint8_t>(r);
  return rows;
}

// Every value belongs to at most one family, and every family to the ITEM_TYPE values.
constexpr bool RowsAreDisjoint() {
  // Counts claims value by value, because comparing ranges is not enough: cookies (3, 7, ...) and
  // column breakers (4, 8, ...) overlap in range yet share no value. The post-increment yields the
  // old count, so the second claim of a value fails.
  std::array<int, kItemTypeCount> seen{};
  for (int r = 1; r < kTableRows; ++r) {
    const KindTraits& k = kRows[r];
    // Must come before the loop below, which indexes by value and would never end on a stride of
    // 0. Requiring first to be at least 1 keeps value 0 for the "none" row.
    if (k.first < 1 || k.last >= kItemTypeCount || k.first > k.last || k.stride < 1) return false;
    for (int v = k.first; v <= k.last; v += k.stride)
      if (seen[static_cast<size_t>(v)]++) return false;
  }
  return true;
}
// Without this, a value claimed twice would silently take the later row in the lookup. It also
// fails on a range or stride outside the limits, not only on a shared value.
static_assert(RowsAreDisjoint(), "a kind in two rows of the kinds table");

constexpr std::array<uint8_t, kItemTypeCount> kRowOfValue = BuildRowOfValue();
// A namespace-scope const has internal linkage by default; extern on the definition lets other
// source files link to the count.
extern const int kRowCount = kTableRows;

}  // namespace kinds_table

// The names are indexed by the cue's numeric value, so their order must follow SOUND_CUE; an entry
// added in the middle of one and not the other shifts every name after it.
const char* Name(SOUND_CUE cue) {
  static const char* const kNames[] = {
      "NONE",
      "ButtonClickAudio",
      "SwapAudio",
      "CookieCrushAudio",
      "BombBreakerAudio",
      "BombExplodeAudio",
      "ColRowBreakerAudio",
      "ColRowBreakerExplodeAudio",
      "RainbowAudio",
      "RainbowExplodeAudio",
      "DropAudio",
      "WaffleExplodeAudio",
      "CageExplodeAudio",
      "MarshmallowExplodeAudio",
      "ChocolateExplodeAudio",
      "RockCandyExplodeAudio",
      "GingerbreadAudio",
      "GingerbreadExplodeAudio",
      "CollectibleExplodeAudio",
      "CollectTargetAudio",
      "PopupTargetAudio",
      "PopupCompletedAudio",
      "PopupWinAudio",
      "PopupLoseAudio",
      "PopupNoMatchesAudio",
      "SingleBoosterAudio",
      "RowBoosterAudio",
      "ColumnBoosterAudio",
      "RainbowBoosterAudio",
      "OvenBoosterAudio",
      "amazingAudio",
      "exellentAudio",
      "greatAudio",
  };
  // The unsigned cast turns a negative value into a huge one, so the single comparison below
  // covers both ends and anything out of range reads "NONE".
  const auto v = static_cast<size_t>(cue);
  return v < sizeof(kNames) / sizeof(kNames[0]) ? kNames[v] : "NONE";
}

// Decides by family, so all colours of the four breaker families count. A rainbow does not, though
// it has an explosion of its own.
bool KindRules::IsBreaker(ITEM_TYPE check) {
  switch (Traits(check).family) {
    case KIND_FAMILY::COLUMN_BREAKER:
    case KIND_FAMILY::ROW_BREAKER:
    case KIND_FAMILY::BOMB_BREAKER:
    case KIND_FAMILY::X_BREAKER:
      return true;
    default:
      return false;
  }
}

// Colours count from 1, and 0 means the kind has none. Cookie 15 gives (15 - 3) / 4 + 1 = 4, and
// column breaker 16 gives (16 - 4) / 4 + 1 = 4, so indices compare across families.
int KindRules::ColorIndex(ITEM_TYPE type) {
  const KindTraits& k = Traits(type);
  if (!k.colored) return 0;
  return (static_cast<int>(type) - k.first) / k.stride + 1;
}

// Keeps the colour and changes the family: cookie 15 has colour 4, so its bomb breaker is 6 + (4 -
// 1) * 4 = 18.
ITEM_TYPE KindRules::SameColor(ITEM_TYPE check, KIND_FAMILY family) {
  // Being coloured is not enough: gingerbread and rock candy have colours but no colorRow, so they
  // give NONE.
  if (!Traits(check).colorRow) return ITEM_TYPE::NONE;
  const int color = ColorIndex(check);
  for (int r = 0; r < kinds_table::kRowCount; ++r) {
    const KindTraits& to = kinds_table::kRows[r];
    // The result is not checked against the row's last value, so families marked colorRow must all
    // have the same number of colours.
    if (to.family == family && to.colorRow)
      return static_cast<ITEM_TYPE>(to.first + (color - 1) * to.stride);
  }
  return ITEM_TYPE::NONE;
}

// Only the sizes of dx and dy count, not their signs: (-3, 2) gives a row breaker. A tie, (0, 0)
// included, gives a column breaker.
ITEM_TYPE KindRules::GetColRowBreaker(ITEM_TYPE check, float dx, float dy) {
  return std::fabs(dx) > std::fabs(dy) ? GetRowBreaker(check) : GetColumnBreaker(check);
}

ITEM_TYPE KindRules::LeavesBehind(ITEM_TYPE type) {
  const KindTraits& k = Traits(type);
  // The lowest value of a layered row is its last layer and leaves nothing; chocolate 35 ends
  // here. Stepping below it would land in another family's values.
  if (!k.layered || static_cast<int>(type) == k.first) return ITEM_TYPE::NONE;
  return static_cast<ITEM_TYPE>(static_cast<int>(type) - k.stride);
}

// Maps a goal back to the one piece it counts, for goals told apart by colour. A cookie goal of
// colour 3 gives 3 + (3 - 1) * 4 = 11.
ITEM_TYPE KindRules::CountedPiece(TARGET_TYPE goal, int color) {
  for (int r = 0; r < kinds_table::kRowCount; ++r) {
    const KindTraits& k = kinds_table::kRows[r];
    // Goals not split by colour are passed over and end as NONE; the column and row breakers, for
    // example, share one goal and have no single piece to name.
    if (k.goal != goal || !k.goalByColor || !k.colored) continue;
    const int colors = (k.last - k.first) / k.stride + 1;
    // Colours start at 1, so 0 is refused as well as anything past the row's end, such as 7 for
    // cookies, which have (23 - 3) / 4 + 1 = 6.
    if (color < 1 || color > colors) return ITEM_TYPE::NONE;
    return static_cast<ITEM_TYPE>(k.first + (color - 1) * k.stride);
  }
  return ITEM_TYPE::NONE;
}

// Returns the first row of the family, which matters for MARKER with its three rows; null when no
// row has it.
const KindTraits* FamilyRow(KIND_FAMILY family) {
  for (int r = 0; r < kinds_table::kRowCount; ++r)
    if (kinds_table::kRows[r].family == family) return &kinds_table::kRows[r];
  return nullptr;
}

// A marker answers for the family it will turn into, not for itself: the random rock candy marker,
// 41, is not movable because rock candy is not.
bool KindRules::MovableAsLaidOut(ITEM_TYPE type) {
  const KindTraits& k = Traits(type);
  const KindTraits* becomes = k.becomes == KIND_FAMILY::NONE ? nullptr : FamilyRow(k.becomes);
  return becomes ? becomes->movable : k.movable;
}

// Both sides must agree: the destroyed piece has to hurt neighbours and the neighbour has to be
// open to the hit. A destroyed marshmallow therefore never sets off the one beside it, while a
// cookie of colour 2 breaks a rock candy of colour 2 but not of colour 3.
bool KindRules::BreaksNeighbour(ITEM_TYPE destroyed, int destroyedColor, ITEM_TYPE neighbour,
                                int neighbourColor) {
  if (!Traits(destroyed).hurtsNeighbours) return false;
  switch (Traits(neighbour).hitBy) {
    case NEIGHBOUR_HIT::NONE:
      return false;
    case NEIGHBOUR_HIT::ANY:
      return true;
    case NEIGHBOUR_HIT::SAME_COLOR:
      return neighbourColor == destroyedColor;
  }
  return false;
}
