// The kinds of piece as one table: a row per family of kinds (plain pieces, each breaker, the
// rainbow, each obstacle, collectibles, the level-file markers) with everything the rules and
// the screens ask of a kind. A new kind is a row here plus its rule where it has one.
#pragma once

#include <array>
#include <cstdint>

#include "rules/board_types.h"

enum class KIND_FAMILY : uint8_t {
  NONE,
  MARKER,  // a level-file marker that never stays on the board
  COOKIE,
  COLUMN_BREAKER,
  ROW_BREAKER,
  BOMB_BREAKER,
  X_BREAKER,
  RAINBOW,
  MARSHMALLOW,
  GINGERBREAD,
  CHOCOLATE,
  ROCK_CANDY,
  COLLECTIBLE,
};

// The explosion a piece runs when its destruction starts (with its effect still NORMAL).
// BURST is an obstacle's plain going: its sound and its burst from the table.
enum class EXPLOSION : uint8_t {
  NONE,
  COOKIE,
  BOMB_BREAKER,
  X_BREAKER,
  RAINBOW,
  COLUMN_BREAKER,
  ROW_BREAKER,
  GINGERBREAD,
  MARSHMALLOW,
  CHOCOLATE,
  ROCK_CANDY,
  COLLECTIBLE,
  BURST,
};

// Which destruction next to a piece breaks it (besides explosions, which break anything).
enum class NEIGHBOUR_HIT : uint8_t { NONE, ANY, SAME_COLOR };

// What the board asks the sound to play, named after the SFXManager operation that plays it.
enum class SOUND_CUE : uint8_t {
  NONE,
  ButtonClickAudio,
  SwapAudio,
  CookieCrushAudio,
  BombBreakerAudio,
  BombExplodeAudio,
  ColRowBreakerAudio,
  ColRowBreakerExplodeAudio,
  RainbowAudio,
  RainbowExplodeAudio,
  DropAudio,
  WaffleExplodeAudio,
  CageExplodeAudio,
  MarshmallowExplodeAudio,
  ChocolateExplodeAudio,
  RockCandyExplodeAudio,
  GingerbreadAudio,
  GingerbreadExplodeAudio,
  CollectibleExplodeAudio,
  CollectTargetAudio,
  PopupTargetAudio,
  PopupCompletedAudio,
  PopupWinAudio,
  PopupLoseAudio,
  PopupNoMatchesAudio,
  SingleBoosterAudio,
  RowBoosterAudio,
  ColumnBoosterAudio,
  RainbowBoosterAudio,
  OvenBoosterAudio,
  amazingAudio,
  exellentAudio,
  greatAudio,
};
// The operation's name ("MarshmallowExplodeAudio"); "NONE" for NONE and unknown values.
const char* Name(SOUND_CUE cue);

// The burst effect shown where a piece goes; the resource catalogue names its template.
enum class BURST : uint8_t {
  NONE,
  COOKIE,  // the plain piece's burst of the piece's colour
  MARSHMALLOW,
  CHOCOLATE,
};

struct KindTraits {
  KIND_FAMILY family = KIND_FAMILY::NONE;
  const char* word = "none";  // the rules' word for the family
  // The ITEM_TYPE values of the family: first, first + stride, ... up to last.
  int first = 0, last = 0, stride = 1;
  // Its kinds carry a colour index: 1 for the first value, 2 for the next, and so on.
  bool colored = false;
  // A colour row of the kind tables (plain piece and its breakers): the same-colour
  // conversions lead from any of them to any other.
  bool colorRow = false;
  // A level-file marker: the family of the piece it is replaced with when the board is laid
  // out. Where a level's layout is read before that (its paths, say), it has that family's
  // traits.
  KIND_FAMILY becomes = KIND_FAMILY::NONE;
  bool matchable = true;
  bool movable = true;          // the kind's half; a lock holds any piece
  bool destroyable = true;      // false: it leaves only through an exit
  bool hurtsNeighbours = true;  // its destruction hits the obstacles beside it
  // Rows hit by neighbours are hit in the table's order: all of one row's pieces beside a
  // destroyed piece, then the next row's.
  NEIGHBOUR_HIT hitBy = NEIGHBOUR_HIT::NONE;
  bool breaksFloor = false;  // its destruction takes a layer off the floor under it
  // Goes one layer a hit: leaves the kind numbered one lower in its cell, down to the first.
  bool layered = false;
  EXPLOSION explosion = EXPLOSION::NONE;
  SOUND_CUE explodeSound = SOUND_CUE::NONE;  // the sound of its BURST-like going
  BURST burst = BURST::NONE;
  SOUND_CUE madeSound = SOUND_CUE::NONE;  // when a destroyed piece leaves one in its cell
  TARGET_TYPE goal = TARGET_TYPE::NONE;   // the goal kind that counts it
  bool goalByColor = false;               // a goal of that kind names a colour
  bool countedAtExit = false;        // counted when it leaves at an exit, not when it is destroyed
  const char* flyingName = nullptr;  // the object that carries a counted one to its goal slot
};

namespace kinds_table {
extern const KindTraits kRows[];                   // NONE's row first
extern const std::array<uint8_t, kItemTypeCount> kRowOfValue;  // ITEM_TYPE value -> row
extern const int kRowCount;
}  // namespace kinds_table

// The first row of a family; nullptr for a family the table has no row for.
const KindTraits* FamilyRow(KIND_FAMILY family);

// The row of a kind; NONE's row for values outside the ITEM_TYPE values. Asked on every step of a turn, so
// inline.
inline const KindTraits& Traits(ITEM_TYPE type) {
  const auto v = static_cast<uint32_t>(type);
  return kinds_table::kRows[v < kItemTypeCount ? kinds_table::kRowOfValue[v] : 0];
}

// The piece-kind rules, each answered from the table for every value (outside the ITEM_TYPE
// values as NONE).
struct KindRules {
  static bool IsCookie(ITEM_TYPE type) { return Is(type, KIND_FAMILY::COOKIE); }
  static bool IsMarshmallow(ITEM_TYPE type) { return Is(type, KIND_FAMILY::MARSHMALLOW); }
  static bool IsGingerbread(ITEM_TYPE type) { return Is(type, KIND_FAMILY::GINGERBREAD); }
  static bool IsChocolate(ITEM_TYPE type) { return Is(type, KIND_FAMILY::CHOCOLATE); }
  static bool IsRockCandy(ITEM_TYPE type) { return Is(type, KIND_FAMILY::ROCK_CANDY); }
  static bool IsCollectible(ITEM_TYPE type) { return Is(type, KIND_FAMILY::COLLECTIBLE); }
  static bool Destroyable(ITEM_TYPE type) { return Traits(type).destroyable; }
  // Rainbow, marshmallow, chocolate, rock candy and every collectible (1 to 20) stay out of
  // groups. Collectibles 10 to 20 are left out too: they can never be destroyed by a match,
  // so a "group" of two identical ones would cost a move and clear nothing.
  static bool Matchable(ITEM_TYPE type) { return Traits(type).matchable; }
  // The kind half of Item::Movable; the lock half depends on the cell.
  static bool MovableKind(ITEM_TYPE type) { return Traits(type).movable; }
  // The same for a kind in a level's layout, where a marker moves as the piece it becomes.
  static bool MovableAsLaidOut(ITEM_TYPE type);
  // Whether the destruction of a piece breaks a piece beside it (explosions aside, which
  // break anything): the destroyed kind hurts its neighbours, and the neighbour's row is hit
  // by any such destruction or only by one of its own colour. The colours are the pieces'.
  static bool BreaksNeighbour(ITEM_TYPE destroyed, int destroyedColor, ITEM_TYPE neighbour,
                              int neighbourColor);

  static bool IsColumnBreaker(ITEM_TYPE check) { return Is(check, KIND_FAMILY::COLUMN_BREAKER); }
  static bool IsRowBreaker(ITEM_TYPE check) { return Is(check, KIND_FAMILY::ROW_BREAKER); }
  static bool IsBombBreaker(ITEM_TYPE check) { return Is(check, KIND_FAMILY::BOMB_BREAKER); }
  static bool IsXBreaker(ITEM_TYPE check) { return Is(check, KIND_FAMILY::X_BREAKER); }
  static bool IsBreaker(ITEM_TYPE check);  // the rainbow is not a breaker

  // Same-colour conversions for the colour-row kinds (plain, column, row, bomb, X);
  // everything else, gingerbread and rock candy included, gives NONE.
  static ITEM_TYPE GetCookie(ITEM_TYPE check) { return SameColor(check, KIND_FAMILY::COOKIE); }
  static ITEM_TYPE GetColumnBreaker(ITEM_TYPE check) {
    return SameColor(check, KIND_FAMILY::COLUMN_BREAKER);
  }
  static ITEM_TYPE GetRowBreaker(ITEM_TYPE check) {
    return SameColor(check, KIND_FAMILY::ROW_BREAKER);
  }
  static ITEM_TYPE GetBombBreaker(ITEM_TYPE check) {
    return SameColor(check, KIND_FAMILY::BOMB_BREAKER);
  }
  static ITEM_TYPE GetXBreaker(ITEM_TYPE check) { return SameColor(check, KIND_FAMILY::X_BREAKER); }
  // Row breaker when |dx| > |dy|, else (ties and zero included) column breaker.
  static ITEM_TYPE GetColRowBreaker(ITEM_TYPE check, float dx, float dy);

  // The colour index a newly placed piece of this kind receives: c (1 blue .. 6 yellow) for
  // every kind in a colour's row, gingerbread and rock candy included; n for collectible n;
  // 0 for the rainbow, marshmallow, chocolate, the markers and NONE.
  static int ColorIndex(ITEM_TYPE type);
  // The kind a destroyed piece of this kind leaves in its cell by itself: one layer less for
  // a layered kind, NONE otherwise.
  static ITEM_TYPE LeavesBehind(ITEM_TYPE type);
  // For a goal that names a colour, the piece of that colour it counts (what its slot and its
  // flights show); NONE for any other goal and for a colour the goal's kind does not have.
  static ITEM_TYPE CountedPiece(TARGET_TYPE goal, int color);

 private:
  static bool Is(ITEM_TYPE type, KIND_FAMILY family) { return Traits(type).family == family; }
  static ITEM_TYPE SameColor(ITEM_TYPE check, KIND_FAMILY family);
};

// What a tap does. The board's tap handling, its hints and the bot's choice of taps all ask
// these, so a tap that does nothing is never offered and one that does is never missed.
struct TapRules {
  // The smallest group of one colour a tap destroys.
  static constexpr int kSmallestGroup = 2;
  // A tap fires specials instead of destroying a group when either piece of the pair is a
  // rainbow or both are breakers. The tapped piece is its own partner, so on the board this
  // reads: a rainbow or a breaker.
  static bool Fires(ITEM_TYPE tapped, ITEM_TYPE partner) {
    return tapped == ITEM_TYPE::ITEM_COLORCONE || partner == ITEM_TYPE::ITEM_COLORCONE ||
           (KindRules::IsBreaker(tapped) && KindRules::IsBreaker(partner));
  }
  // Whether a tap on a piece does anything, given the size of the group the board's search
  // finds from it: a special fires, or a group of kSmallestGroup or more goes.
  static bool TakesEffect(ITEM_TYPE tapped, int groupSize) {
    return Fires(tapped, tapped) || groupSize >= kSmallestGroup;
  }
};
