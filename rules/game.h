// The board game as a value: the board in flat arrays, goals, moves, score, state, the
// generators, and the game's own clock and scheduler. Copying a Game mid-turn is a plain copy
// and the copy plays on exactly as the original. The window and the headless driver hear
// what happened through a GameListener and only show it.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/board_types.h"
#include "rules/kinds.h"
#include "rules/level_data.h"
#include "rules/random.h"
#include "rules/tunables.h"

namespace rules {

// The engine's time units: 300 a second, a frame every 5, a fixed step every 6.
inline constexpr int64_t kUnitsPerSecond = 300;
inline constexpr int64_t kFrameUnits = 5;
inline constexpr int64_t kFixedUnits = 6;
// One uniform draw over the summed positive weights: the same outcome as drawing an index
// into a pool holding each kind `weight` times, without building the pool. NONE when no
// weight is positive.
ITEM_TYPE Draw(const std::vector<ITEM_TYPE>& kinds, const std::vector<int>& weights, Pcg32& random);
// Seconds to units, rounded up as the engine rounds its waits and tweens.
int64_t SecondsToUnits(double seconds);

// The popups the board asks the screens for.
enum class POPUP : uint8_t { TARGET, WIN, LOSE, INSPIRING, NO_MATCHES, COMPLETED };

// What the game tells its view. Every call comes at the game time of the frame it happens in
// (Game::now()); durations are in units.
class GameListener {
 public:
  virtual ~GameListener() = default;
  virtual void PieceMade(int /*piece*/, int /*cell*/) {}
  virtual void DestroyStarted(int /*piece*/) {}
  virtual void DestroyEnded(int /*piece*/) {}
  // The piece falls from its place to its cell's place in `units`.
  virtual void PieceMoved(int /*piece*/, int /*toCell*/, int64_t /*units*/) {}
  virtual void GoalFlightStarted(int /*piece*/, int /*slot*/) {}
  virtual void GoalCounted(int /*slot*/) {}
  virtual void ScoreChanged(int /*score*/) {}
  virtual void MovesTaken(int /*moves*/) {}
  virtual void Sound(SOUND_CUE /*cue*/) {}
  virtual void PopupWanted(POPUP /*popup*/, bool /*open*/) {}
  virtual void StateChanged(GAME_STATE /*state*/) {}
};

struct Piece {
  ITEM_TYPE type = ITEM_TYPE::NONE;
  ITEM_TYPE next = ITEM_TYPE::NONE;
  BREAKER_EFFECT effect = BREAKER_EFFECT::NORMAL;
  int color = 0;
  int cell = -1;  // the cell it belongs to (a piece being destroyed may have lost it)
  // Where it is drawn, in cells (row 0 the top; above the board is negative): its cell's
  // place once its fall is over.
  int placeRow = 0, placeCol = 0;
  bool alive = true;
  bool destroying = false;
  bool dropping = false;
  bool tappedGroup = false;  // a member of the tapped group: it scores once
  bool slides = false;       // its next fall is a slide around cells nothing falls into
  bool nextSound = true;
};

struct Cell {
  TILE_TYPE tile = TILE_TYPE::NONE;
  WAFFLE_TYPE waffle = WAFFLE_TYPE::NONE;
  LOCK_TYPE lock = LOCK_TYPE::NONE;
  int piece = -1;
  bool CanStoreItem() const { return tile == TILE_TYPE::LIGHT_TILE || tile == TILE_TYPE::DARD_TILE; }
  bool CanGoThrough() const { return tile != TILE_TYPE::NONE; }
};

struct GoalSlot {
  TARGET_TYPE type = TARGET_TYPE::NONE;
  int color = 0;
  int amount = 0;
};

// A running timed routine of the board: which, where it stands, and what it waits for.
struct Routine {
  enum class KIND : uint8_t {
    DESTROY_MATCHES,
    TARGET_POPUP,
    FLIGHT,
    INSPIRING_POPUP,
    HINT_CHECK,
    WHOLE_BOARD,  // a rainbow tapped: the board goes column by column
    SAME_COLOR,   // a rainbow caught in a blast: one colour goes piece by piece
    PRE_WIN,      // the goals met with moves left: the moves become breakers, all fire
    LOCK_BROKEN,  // a lock took a hit: its piece stays out of hits for a shrink's time
    SHOW_HINT,    // after the idle delay, the hint shows; then the board is looked at again
  };
  enum class WAIT : uint8_t { NONE, NEXT_FRAME, SECONDS, END_OF_FRAME, FIXED_STEP };
  KIND kind = KIND::DESTROY_MATCHES;
  WAIT wait = WAIT::NONE;
  bool done = false;
  uint64_t id = 0;  // start order: routines due together resume in it
  int step = 0;
  int64_t dueUnits = 0;
  int64_t armedUnits = 0;  // the frame the wait began in: a timed wait spans a frame at least
  int64_t groups = 0;      // DESTROY_MATCHES: pieces in groups at its start
  int slot = 0;            // FLIGHT: the goal slot it flies to; WHOLE_BOARD, SAME_COLOR: where it is
  float startTime = 0, speed = 0;
  int count = 0;  // PRE_WIN: specials fired
  // PRE_WIN: a turn routine it waits for, run within it (its step and groups).
  bool inner = false;
  int innerStep = 0;
  int64_t innerGroups = 0;
};

// A timed change of a piece: its shrink-away (its destruction starts as it begins and ends
// as it completes) or its fall.
struct Timer {
  enum class KIND : uint8_t { SHRINK, FALL };
  KIND kind = KIND::SHRINK;
  bool started = false;
  bool dead = false;
  int piece = -1;
  int64_t startUnits = 0, lengthUnits = 0;
  int toRow = 0, toCol = 0;  // FALL: where it lands
};

class Game {
 public:
  // What this game does not play yet in a level; empty when it plays it all.
  static std::string Refusal(const StageData& level, const ConfigurationValues& tunables);

  // The board built from the level as the engine builds it (random kinds drawn from `seed`
  // in board order), started at the frame `startUnits`: the goals popup's wait begins there.
  Game(const StageData& level, const ConfigurationValues& tunables, uint64_t seed,
       int64_t startUnits);

  // Runs every frame before `units` and the start of the frame at `units` (its fixed steps),
  // so that a tap given next lands in that frame as a finger's press would.
  void AdvanceTo(int64_t units);
  // Runs the rest of the frame at now() when only its start has run.
  void FinishFrame();
  // Runs the frames until the board takes a tap, then starts the next frame, where a tap
  // given next lands (as a finger's press lands on the frame after the board is ready).
  // False when the game ends, stops, or nothing takes a tap before `limitUnits`.
  bool RunUntilReady(int64_t limitUnits = INT64_MAX);
  // The next frame at which something happens; INT64_MAX when nothing ever will.
  int64_t NextEventUnits() const;
  // Whether a tap would be taken now, and the frame since which it has been.
  bool TakesTap() const;
  int64_t readySince() const { return readySince_; }
  // A tap on the cell (row * columns + column) in the current frame. False when the board
  // does not take it.
  bool Tap(int cell);
  // The cells where a tap takes effect now (a group to take, or a special that fires), in
  // board order.
  std::vector<int> UsefulTaps() const;

  int64_t now() const { return now_; }
  // Set when play reached something this game does not play yet; the game then stands still.
  const std::string& stopped() const { return stopped_; }
  bool ended() const { return ended_; }
  bool won() const { return won_; }

  // The board as text, a line per row: each cell as kind/colour/becoming/floor/lock.
  std::string Ascii() const;
  int columns() const { return width_; }
  int rows() const { return height_; }
  const Piece* PieceIn(int cell) const;

  // --- the fields of the board, by the game's names ---
  GAME_STATE state = GAME_STATE::PREPARING_LEVEL;
  bool lockSwap = false;
  int moveLeft = 0;
  int dropTime = 0;
  int score = 0;
  int star = 0;
  int target1Left = 0, target2Left = 0, target3Left = 0, target4Left = 0;
  int destroyingItems = 0;
  int droppingItems = 0;
  int flyingItems = 0;
  int matching = 0;
  bool showingInspiringPopup = false;
  int checkHintCall = 0;
  int showHintCall = 0;
  // Game time until which the hint just shown keeps shaking; -1 none.
  float hintShownUntil = -1;
  bool generatingGingerbread = false;
  int skipGingerbreadCount = 0;
  // Same-colour sweeps running now, and the state the first of them found.
  int sameColorSweeps = 0;
  GAME_STATE stateBeforeSameColor = GAME_STATE::WAITING_USER_SWAP;

  // Not copied into look-ahead games by their users: set it to nullptr on a copy.
  GameListener* listener = nullptr;

 private:
  // --- scheduler ---
  void RunFrameRest();
  void RunFixedSteps(int64_t upTo);
  uint64_t Start(Routine r);
  void Resume(size_t index);
  void StepRoutine(Routine& r);
  void AdvanceTimers();
  void AfterFrame();
  void Stop(const std::string& why);
  void SetState(GAME_STATE s);
  void Cue(SOUND_CUE cue) {
    if (listener) listener->Sound(cue);
  }

  // --- routines ---
  // Polls every tenth of a second while `count` is above 0 (at step `self`), then waits for
  // the end of the frame and goes on at `next`: how a routine waits for shrinks, falls, flights.
  void PollWhile(Routine& r, int count, int self, int next);
  void DestroyMatchesStep(Routine& r);
  void TargetPopupStep(Routine& r);
  void FlightStep(Routine& r);
  void InspiringPopupStep(Routine& r);
  void HintCheckStep(Routine& r);
  void WholeBoardStep(Routine& r);
  void SameColorStep(Routine& r);
  void PreWinStep(Routine& r);
  void LockBrokenStep(Routine& r);
  void ShowHintStep(Routine& r);
  void HideHint() {
    hintShownUntil = -1;
    hintPending_ = false;
  }
  // The hint searches, as the hint finds a move: a movable rainbow beside a movable piece, two
  // movable breakers side by side, a pair of one colour in play (the first movable), or a
  // movable special that fires alone.
  bool HintByColor() const;
  bool AnyHint() const;
  void NoMoveRegenerate();
  void LaunchFlight(int slot);
  void DestroyNeighborItems(int piece);
  bool CheckGenerateMarshmallow() const;
  bool GenerateGingerbread();
  void SweepColor(int color);
  void FindMatches() { Start(Routine{.kind = Routine::KIND::DESTROY_MATCHES}); }
  // Every piece of the area goes, a rainbow among them taking one random colour with it first.
  void DestroyArea(const std::vector<int>& pieces);
  std::vector<int> Area(EXPLOSION kind, int cell) const;
  void ReadyForMove();

  // --- board ---
  int CellIndex(int i, int j) const { return (i < 0 || j < 0 || i >= height_ || j >= width_) ? -1 : i * width_ + j; }
  int NewPiece(int cell, ITEM_TYPE type);
  void GenerateItem(int cell, ITEM_TYPE type);
  ITEM_TYPE RandomItems();
  std::vector<int> FindGroup(int cell) const;  // in the game's listing order; empty when none
  // Whether the piece in the cell could be in a group, with the colour it would match by.
  bool Groupable(int cell, int color) const;
  // One pass over the board: each cell's group size (0 for a cell in none, and for a group
  // smaller than a tap takes), the same groups FindGroup finds.
  std::vector<int> GroupSizes() const;
  // The same pass, also naming each cell's group by its first cell in board order.
  void LabelGroups(std::vector<int>& size, std::vector<int>& first) const;
  // Collectibles leave only through their exits, which force it.
  void Destroy(int piece, bool forced = false);
  void CollectCollectible();
  // What the refill owes the collectible goals, one entry per piece; empty when nothing.
  std::vector<ITEM_TYPE> CollectiblesOwed() const;
  bool HasCollectibleGoal() const;
  void OnStartDestroy(int piece);
  void OnCompleteDestroy(int piece);
  void CollectItem(int piece);
  int TakeGoalSlot(TARGET_TYPE type, bool byColor, int color);
  int* Left(int slot);
  void UpdateScoreGoals();
  bool GoalsMet() const { return target1Left == 0 && target2Left == 0 && target3Left == 0 && target4Left == 0; }
  bool AnyMove() const;
  void MarkGroup(const std::vector<int>& group, bool rainbow);

  // --- gravity ---
  void Drop();
  void SetDropTargets();
  // New pieces for the empty cells that can have one, placed stacked above their column or,
  // with `fromRow`/`fromCol`, one cell above that place.
  void GenerateNewItems(bool fromPlace = false, int fromRow = 0, int fromCol = 0);
  void Move();
  int SourceOf(int cell, std::vector<int>& memo) const;
  bool CanGenerateNewItem(int cell) const;
  bool Movable(int piece) const;
  void MoveToCell(int piece, int target);
  void DropItems();

  // the level
  int width_ = 0, height_ = 0;
  std::vector<ITEM_TYPE> usingItems_;
  std::vector<int> itemWeight_;
  GoalSlot slots_[4];
  int star1_ = 0, star2_ = 0, star3_ = 0;
  int marshmallowMoreThanTarget_ = 0;
  std::vector<ITEM_TYPE> rocketToys_;
  std::vector<int> rockettoysWeight_, rocketToysMarkers_;
  int maxRockettoys_ = 0;
  std::vector<int> collectColumnMarkers_, collectNodeMarkers_, collectibleGenerateMarkers_;
  int collectibleMaxOnBoard_ = 0;
  ConfigurationValues tune_;

  // the board
  std::vector<Cell> cells_;
  std::vector<Piece> pieces_;  // every piece ever made; indices stay valid
  std::vector<int> sameColorList_;  // the pieces the same-colour sweeps take, in order
  std::vector<int> preWinChosen_;   // the pieces the moves left turn into breakers
  std::vector<int> usingColors_;
  bool hintPending_ = false;   // the last look found a hint, and no tap has hidden it since
  bool noMatchesOpen_ = false;

  // the clock
  int64_t now_ = 0;
  int64_t nextFixed_ = 0;
  bool restPending_ = false;  // the frame at now_ has run only up to its taps
  int64_t readySince_ = -1;
  uint64_t nextRoutineId_ = 1;
  std::vector<Routine> routines_;
  std::vector<Timer> timers_;
  // Buffers of one frame's work, kept to spare the allocations.
  struct Call {
    enum : uint8_t { START_DESTROY, END_DESTROY, END_FALL } what;
    int piece;
  };
  std::vector<size_t> dueScratch_;
  std::vector<Call> callScratch_;

  Pcg32 random_;
  // Gingerbread gets its chances while the board idles; its draws come from a generator of
  // its own, leaving the refills to depend on the taps alone.
  Pcg32 gingerbreadRandom_;
  std::string stopped_;
  bool ended_ = false, won_ = false;
};

}  // namespace rules

namespace rules {
// One cell as Game::Ascii writes it, for any board the same way: kind:colour>becoming,
// floor layers and lock ("03:1>00w0L0"), or a dot for a cell that is not played.
std::string CellText(bool playable, ITEM_TYPE type, int color, ITEM_TYPE next, WAFFLE_TYPE waffle,
                     LOCK_TYPE lock);
}  // namespace rules
