// The board game's clock, scheduler and rules. Every timed step keeps the engine's order
// within a frame: fixed steps, taps, timed waits (earliest first, then start order), the
// pieces' shrinks and falls (in the order they began), then the end-of-frame steps.
#include "rules/game.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace rules {

// Weighted draw. A kind's chance is its weight over the sum of the positive weights; kinds without
// a weight, or weights without a kind, are ignored. With weights 2, 0, 3 the total is 5; a pick of
// 3 fails 3 < 2, becomes 1, skips the zero and lands on the third kind.
ITEM_TYPE Draw(const std::vector<ITEM_TYPE>& kinds, const std::vector<int>& weights, Pcg32& random) {
  const size_t n = std::min(kinds.size(), weights.size());
  int64_t total = 0;
  for (size_t k = 0; k < n; ++k)
    if (weights[k] > 0) total += weights[k];
  // Returns before the generator is used, so a draw with no usable weights, or with a sum too big
  // for an int, does not advance the random sequence. Callers must be ready for NONE.
  if (total <= 0 || total > INT_MAX) return ITEM_TYPE::NONE;
  int pick = random.Range(0, static_cast<int>(total));
  for (size_t k = 0; k < n; ++k) {
    if (weights[k] <= 0) continue;
    if (pick < weights[k]) return kinds[k];
    pick -= weights[k];
  }
  return ITEM_TYPE::NONE;
}


// Converts a length in seconds to clock units, rounding up so that a wait never ends early by a
// whole unit.
int64_t SecondsToUnits(double seconds) {
  // Written as a negated test so that NaN also gives 0, along with zero and negative lengths.
  if (!(seconds > 0)) return 0;
  // The cap keeps the later cast to int64_t well defined for huge or infinite settings.
  if (seconds > 1e9) seconds = 1e9;
  // The small subtraction absorbs float noise: a product of 100.0004 units becomes 99.9994 and
  // rounds up to 100, where a plain ceil would give 101.
  return static_cast<int64_t>(std::ceil(seconds * kUnitsPerSecond - 1e-3));
}

namespace {

// Compared with elapsed seconds divided by the flight's speed, so a larger speed value means a
// longer flight: at 2.25 the end is reached after 0.9 seconds.
constexpr float kFlightCurveEnd = 0.4f;
// The waits of the turn routine and of the hint check poll every tenth of a second.
constexpr float kPoll = 0.1f;

// Rounds up to a whole frame; a time already on a frame stays as it is. The integer arithmetic
// expects a time that is not negative.
int64_t FrameAtOrAfter(int64_t units) {
  return (units + kFrameUnits - 1) / kFrameUnits * kFrameUnits;
}

// The division is done in double and narrowed once at the end. Flights, the pre-win star and the
// hint shake all compare these float times, so both sides of such a comparison must come from
// here.
float TimeOf(int64_t units) {
  return static_cast<float>(static_cast<double>(units) / kUnitsPerSecond);
}

// The four wait helpers only record what the routine waits for and which step comes next; the step
// must return straight after. RunFrameRest wants armedUnits to lie before the current frame, so a
// wait of 0 seconds still lasts until a later frame.
void WaitSeconds(Routine& r, int64_t now, float seconds, int nextStep) {
  r.wait = Routine::WAIT::SECONDS;
  r.dueUnits = now + SecondsToUnits(seconds);
  r.armedUnits = now;
  r.step = nextStep;
}

// The due time plays no part in this wait. RunFrameRest picks it up once the clock has moved past
// armedUnits, which keeps a routine from running twice in one frame.
void WaitNextFrame(Routine& r, int64_t now, int nextStep) {
  r.wait = Routine::WAIT::NEXT_FRAME;
  r.dueUnits = now;
  r.armedUnits = now;
  r.step = nextStep;
}

// Runs in the frame that armed it if it was armed before the end-of-frame pass gathers its list.
// Armed during that pass, it runs at the end of the next frame processed.
void WaitEndOfFrame(Routine& r, int64_t now, int nextStep) {
  r.wait = Routine::WAIT::END_OF_FRAME;
  r.dueUnits = now;
  r.armedUnits = now;
  r.step = nextStep;
}

// due is the fixed-step boundary to wait for, not a length. RunFixedSteps resumes the routine at
// the first boundary at or after it.
void WaitFixedStep(Routine& r, int64_t now, int64_t due, int nextStep) {
  r.wait = Routine::WAIT::FIXED_STEP;
  r.dueUnits = due;
  r.armedUnits = now;
  r.step = nextStep;
}

// The kinds the core plays: plain pieces, their specials and the rainbow.
bool Played(ITEM_TYPE t) {
  // The random markers pass as well, since GenerateItem turns them into real kinds. Anything not
  // listed makes Refusal turn the level down.
  return t == ITEM_TYPE::NONE || t == ITEM_TYPE::ITEM_RAMDOM || KindRules::IsCookie(t) ||
         KindRules::IsBreaker(t) || t == ITEM_TYPE::ITEM_COLORCONE || KindRules::IsMarshmallow(t) ||
         KindRules::IsChocolate(t) || KindRules::IsRockCandy(t) || t == ITEM_TYPE::ROCK_CANDY_RANDOM ||
         KindRules::IsGingerbread(t) || t == ITEM_TYPE::ROCKET_RANDOM || KindRules::IsCollectible(t);
}

// Every named goal kind is accepted, so false means a number with no enumerator, as a cast from
// level data can produce.
bool PlayedGoal(TARGET_TYPE g) {
  switch (g) {
    case TARGET_TYPE::NONE:
    case TARGET_TYPE::SCORE:
    case TARGET_TYPE::ITEM:
    case TARGET_TYPE::COLUMN_ROW_BREAKER:
    case TARGET_TYPE::BOMB_BREAKER:
    case TARGET_TYPE::X_BREAKER:
    case TARGET_TYPE::COLORCONE:
    case TARGET_TYPE::WAFFLE:
    case TARGET_TYPE::LOCK:
    case TARGET_TYPE::BREAKABLE:
    case TARGET_TYPE::TOYMINE:
    case TARGET_TYPE::ROCK_CANDY:
    case TARGET_TYPE::ROCKET:
    case TARGET_TYPE::COLLECTIBLE: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- building

std::string Game::Refusal(const StageData& level, const ConfigurationValues& tunables) {
  // Collects the reasons in the order found. The constructor takes an empty result as permission
  // to play, and otherwise puts the text behind "not played yet: ".
  std::vector<std::string> what;
  // A layer may hold the same unsupported kind in many cells; the search keeps its reason from
  // being repeated.
  auto add = [&what](std::string s) {
    if (std::find(what.begin(), what.end(), s) == what.end()) what.push_back(std::move(s));
  };
  for (ITEM_TYPE t : level.itemLayerData)
    if (!Played(t)) add(std::string(Traits(t).word) + " pieces");
  const TARGET_TYPE goals[] = {level.target1Type, level.target2Type, level.target3Type,
                               level.target4Type};
  for (TARGET_TYPE g : goals)
    if (!PlayedGoal(g)) add(std::string("the goal ") + Name(g));
  for (ITEM_TYPE t : level.usingItems)
    if (!KindRules::IsCookie(t)) add(std::string(Traits(t).word) + " pieces in the refill");
  if (tunables.beginFiveMoves || tunables.beginRainbow || tunables.beginBombBreaker)
    add("pre-level boosters");
  // Much of the code divides by width_ to get a row and a column, so a board without columns must
  // never get past this point.
  if (level.column < 1 || level.row < 1) add("a board without cells");
  std::string out;
  for (const std::string& s : what) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Both generators start from the one seed, so a seed fixes the whole game. The gingerbread has its
// own stream, which means its chances and draws do not shift the sequence that fills and refills
// the board.
Game::Game(const StageData& level, const ConfigurationValues& tunables, uint64_t seed,
           int64_t startUnits)
    : width_(level.column),
      height_(level.row),
      usingItems_(level.usingItems),
      itemWeight_(level.itemWeight),
      star1_(level.score_Star_1),
      star2_(level.score_Star_2),
      star3_(level.score_Star_3),
      marshmallowMoreThanTarget_(level.marshmallowMoreThanTarget),
      rocketToys_(level.rocketToys),
      rockettoysWeight_(level.rockettoysWeight),
      rocketToysMarkers_(level.rocketToysMarkers),
      maxRockettoys_(level.maxRockettoys),
      collectColumnMarkers_(level.collectibleCollectColumnMarkers),
      collectNodeMarkers_(level.collectibleCollectNodeMarkers),
      collectibleGenerateMarkers_(level.collectibleGenerateMarkers),
      collectibleMaxOnBoard_(level.collectibleMaxOnBoard),
      tune_(tunables),
      now_(startUnits),
      random_(seed),
      gingerbreadRandom_(seed ^ 0x9e3779b97f4a7c15ull) {
  usingColors_ = level.usingColors;
  slots_[0] = {level.target1Type, level.target1Color, level.target1Amount};
  slots_[1] = {level.target2Type, level.target2Color, level.target2Amount};
  slots_[2] = {level.target3Type, level.target3Color, level.target3Amount};
  slots_[3] = {level.target4Type, level.target4Color, level.target4Amount};
  // The fixed steps of the frames before the start have run.
  nextFixed_ = startUnits / kFixedUnits * kFixedUnits + kFixedUnits;
  // The starting frame counts as having had its fixed steps but not the remainder, which is
  // exactly the point where Tap may act and from which AdvanceTo carries on.
  restPending_ = true;
  // A refused level still gives a usable object: it has no cells and no routines, stopped_ holds
  // the reason, and AdvanceTo merely moves the clock.
  if (const std::string refused = Refusal(level, tunables); !refused.empty()) {
    stopped_ = "not played yet: " + refused;
    return;
  }
  moveLeft = level.moves;
  target1Left = level.target1Amount;
  target2Left = level.target2Amount;
  target3Left = level.target3Amount;
  target4Left = level.target4Amount;
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  cells_.resize(n);
  pieces_.reserve(n * 2);
  // A layer shorter than the board reads as the zero value past its end, which is NONE for tiles,
  // waffles, locks and pieces.
  auto at = [](const auto& layer, size_t k) {
    return k < layer.size() ? layer[k] : typename std::decay_t<decltype(layer)>::value_type{};
  };
  // The tiles must be in place before pieces are made, because CanStoreItem decides which cells
  // get one. The pieces then follow in board order, so the random draws always fall to the same
  // cells for a given seed.
  for (size_t k = 0; k < n; ++k) {
    cells_[k].tile = at(level.tileLayerData, k);
    cells_[k].waffle = at(level.breakableLayerData, k);
    cells_[k].lock = at(level.lockLayerData, k);
  }
  for (size_t k = 0; k < n; ++k)
    if (cells_[k].CanStoreItem()) GenerateItem(static_cast<int>(k), at(level.itemLayerData, k));
  // Start runs the first step at once, so the game already leaves the constructor in OPENING_POPUP
  // and takes no taps until the target popup's routine has ended.
  Start(Routine{.kind = Routine::KIND::TARGET_POPUP});
}

// Draws from the main stream by the level's refill weights. NONE comes back when those weights
// give nothing to draw.
ITEM_TYPE Game::RandomItems() { return Draw(usingItems_, itemWeight_, random_); }

// Pieces are appended and dead ones stay in the list, so an index keeps meaning the same piece for
// timers, routines and the listener. The append may move the storage: a Piece reference or pointer
// held across this call is no longer valid. The cell's former occupant is simply overwritten.
int Game::NewPiece(int cell, ITEM_TYPE type) {
  Piece p;
  p.type = type;
  p.color = KindRules::ColorIndex(type);
  p.cell = cell;
  p.placeRow = cell / width_;
  p.placeCol = cell % width_;
  pieces_.push_back(p);
  const int index = static_cast<int>(pieces_.size()) - 1;
  cells_[static_cast<size_t>(cell)].piece = index;
  if (listener) listener->PieceMade(index, cell);
  return index;
}

// Resolves the random markers and makes the piece. It may make none, for NONE, an unresolved
// marker or a failed draw, and then leaves the cell untouched; a caller that needs to know
// compares pieces_.size() before and after.
void Game::GenerateItem(int cell, ITEM_TYPE type) {
  if (type == ITEM_TYPE::NONE) return;
  if (type == ITEM_TYPE::ITEM_RAMDOM) type = RandomItems();
  if (type == ITEM_TYPE::ROCKET_RANDOM) {
    // Only the colour of the plain draw is used. Colour 3 gives 28 + 3 = 31, which is ROCKET_3; a
    // colour outside 1 to 6 gives no piece.
    const int c = KindRules::ColorIndex(RandomItems());
    type = c >= 1 && c <= 6 ? static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::ROCKET_RANDOM) + c)
                            : ITEM_TYPE::NONE;
  }
  if (type == ITEM_TYPE::ROCK_CANDY_RANDOM) {
    // The colour comes from the plain-piece draw.
    const int c = KindRules::ColorIndex(RandomItems());
    // The same sum as for gingerbread: colour 2 gives 41 + 2 = 43, ROCK_CANDY_2.
    type = c >= 1 && c <= 6 ? static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::ROCK_CANDY_RANDOM) + c)
                            : ITEM_TYPE::NONE;
  }
  if (type == ITEM_TYPE::NONE || Traits(type).family == KIND_FAMILY::MARKER) return;
  NewPiece(cell, type);
}

// Null for an empty cell and for a number off the board, so callers can pass an unchecked cell.
// The pointer holds only until the next piece is made.
const Piece* Game::PieceIn(int cell) const {
  if (cell < 0 || static_cast<size_t>(cell) >= cells_.size()) return nullptr;
  const int p = cells_[static_cast<size_t>(cell)].piece;
  return p >= 0 ? &pieces_[static_cast<size_t>(p)] : nullptr;
}

// ---------------------------------------------------------------- the clock

void Game::Stop(const std::string& why) {
  // The first reason is kept, since later ones may merely follow from it. A non-empty text halts
  // the clock and refuses taps.
  if (stopped_.empty()) stopped_ = why;
}

// The state is stored before the listener hears of it, so a listener that reads the game back sees
// the new value.
void Game::SetState(GAME_STATE s) {
  state = s;
  if (listener) listener->StateChanged(s);
}

// The new routine's first step is over when this returns: counters it raises and states it sets
// are visible to the caller's next line. It may even be done already; it then stays in the list
// until AfterFrame.
uint64_t Game::Start(Routine r) {
  r.id = nextRoutineId_++;
  r.step = 0;
  r.wait = Routine::WAIT::NONE;
  routines_.push_back(r);
  // A routine runs at once up to its first wait.
  Resume(routines_.size() - 1);
  return r.id;
}

// The index stays good throughout a frame because routines are only appended until AfterFrame. The
// copy is written back afterwards, so a step must change its own routine through r and not through
// routines_.
void Game::Resume(size_t index) {
  // Worked on as a copy: the step may start routines, which moves the list.
  Routine r = routines_[index];
  r.wait = Routine::WAIT::NONE;
  StepRoutine(r);
  routines_[index] = r;
}

void Game::StepRoutine(Routine& r) {
  switch (r.kind) {
    case Routine::KIND::DESTROY_MATCHES: DestroyMatchesStep(r); break;
    case Routine::KIND::TARGET_POPUP: TargetPopupStep(r); break;
    case Routine::KIND::FLIGHT: FlightStep(r); break;
    case Routine::KIND::INSPIRING_POPUP: InspiringPopupStep(r); break;
    case Routine::KIND::HINT_CHECK: HintCheckStep(r); break;
    case Routine::KIND::WHOLE_BOARD: WholeBoardStep(r); break;
    case Routine::KIND::SAME_COLOR: SameColorStep(r); break;
    case Routine::KIND::PRE_WIN: PreWinStep(r); break;
    case Routine::KIND::LOCK_BROKEN: LockBrokenStep(r); break;
    case Routine::KIND::SHOW_HINT: ShowHintStep(r); break;
  }
}

// Catches up one boundary at a time, as a long frame can cover several. The clock already stands
// at the frame, so steps see now_ and not the boundary's own time.
void Game::RunFixedSteps(int64_t upTo) {
  std::vector<size_t>& due = dueScratch_;
  while (nextFixed_ <= upTo) {
    const int64_t boundary = nextFixed_;
    // Moved on before the routines run: a step that waits for nextFixed_ then gets the following
    // boundary and not the one being processed.
    nextFixed_ += kFixedUnits;
    due.clear();
    for (size_t k = 0; k < routines_.size(); ++k)
      if (!routines_[k].done && routines_[k].wait == Routine::WAIT::FIXED_STEP &&
          routines_[k].dueUnits <= boundary)
        due.push_back(k);
    // The list was gathered beforehand, so a routine that arms a fixed-step wait during this loop
    // is left for a later boundary. dueScratch_ is shared with RunFrameRest; no step may call
    // either function.
    for (size_t k : due)
      if (!routines_[k].done && routines_[k].wait == Routine::WAIT::FIXED_STEP) Resume(k);
  }
}

// The part of a frame that follows the fixed steps and any tap. The order of its four passes
// decides what a routine sees: timed waits read the counters before this frame's shrinks and falls
// finish, end-of-frame steps read them afterwards.
void Game::RunFrameRest() {
  std::vector<size_t>& due = dueScratch_;
  due.clear();
  for (size_t k = 0; k < routines_.size(); ++k)
    if (!routines_[k].done && routines_[k].wait == Routine::WAIT::NEXT_FRAME && routines_[k].armedUnits < now_)
      due.push_back(k);
  for (size_t k : due)
    if (!routines_[k].done && routines_[k].wait == Routine::WAIT::NEXT_FRAME) Resume(k);
  due.clear();
  for (size_t k = 0; k < routines_.size(); ++k) {
    const Routine& r = routines_[k];
    // The armedUnits test leaves out waits set earlier in this same frame, for instance by a
    // next-frame routine just above.
    if (!r.done && r.wait == Routine::WAIT::SECONDS && r.dueUnits <= now_ && r.armedUnits < now_)
      due.push_back(k);
  }
  // Indices were gathered in start order, and the stable sort keeps that order among equal due
  // times. With a plain sort, ties could change the random draws.
  std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    return routines_[a].dueUnits < routines_[b].dueUnits;
  });
  for (size_t k : due)
    if (!routines_[k].done && routines_[k].wait == Routine::WAIT::SECONDS) Resume(k);

  AdvanceTimers();

  // Gathered only now, so that end-of-frame waits armed by the passes above still run within this
  // frame.
  due.clear();
  for (size_t k = 0; k < routines_.size(); ++k)
    if (!routines_[k].done && routines_[k].wait == Routine::WAIT::END_OF_FRAME) due.push_back(k);
  for (size_t k : due)
    if (!routines_[k].done && routines_[k].wait == Routine::WAIT::END_OF_FRAME) Resume(k);
}

// Works in two passes. The first updates the timers and notes what must be called; the second
// makes the calls. They cannot be mixed, because a call may destroy further pieces and so append
// to timers_ while it is being walked.
void Game::AdvanceTimers() {
  std::vector<Call>& calls = callScratch_;
  calls.clear();
  for (Timer& t : timers_) {
    if (t.dead) continue;
    Piece& p = pieces_[static_cast<size_t>(t.piece)];
    // A piece destroyed in mid-fall leaves its fall timer behind; dropping it here keeps END_FALL
    // from being called for it in a later frame.
    if (!p.alive) {
      t.dead = true;
      continue;
    }
    if (now_ < t.startUnits) continue;
    // The start of a shrink is reported on the timer's first pass, not from Destroy itself. The
    // code that asked for the destruction can therefore still change the piece's effect, as Tap
    // does for line breakers.
    if (!t.started) {
      t.started = true;
      if (t.kind == Timer::KIND::SHRINK) calls.push_back({Call::START_DESTROY, t.piece});
    }
    // A length of 0 starts and ends in the same pass, and START_DESTROY is queued ahead of
    // END_DESTROY, so both still happen in order.
    if (t.lengthUnits <= 0 || now_ - t.startUnits >= t.lengthUnits) {
      t.dead = true;
      if (t.kind == Timer::KIND::FALL) {
        p.placeRow = t.toRow;
        p.placeCol = t.toCol;
        calls.push_back({Call::END_FALL, t.piece});
      } else {
        calls.push_back({Call::END_DESTROY, t.piece});
      }
    }
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                timers_.end());
  // By index: a call-back never advances the timers again, but keep to the list's place.
  for (size_t k = 0; k < calls.size(); ++k) {
    const Call c = calls[k];
    switch (c.what) {
      case Call::START_DESTROY: OnStartDestroy(c.piece); break;
      case Call::END_DESTROY: OnCompleteDestroy(c.piece); break;
      case Call::END_FALL: {
        Piece& p = pieces_[static_cast<size_t>(c.piece)];
        // An earlier call in this list may have finished destroying the piece, and
        // OnCompleteDestroy then gave back its share of droppingItems. Without this test it would
        // be subtracted twice.
        if (!p.dropping) break;
        Cue(SOUND_CUE::DropAudio);
        p.slides = false;
        --droppingItems;
        p.dropping = false;
        break;
      }
    }
  }
}

void Game::AfterFrame() {
  // Finished routines are removed only here, between frames, because Resume and the due lists work
  // with indices into routines_.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const Routine& r) { return r.done; }),
                  routines_.end());
  // readySince_ keeps the time of the frame in which the board became tappable and does not move
  // while it stays so; -1 means a tap is not possible now.
  if (TakesTap()) {
    if (readySince_ < 0) readySince_ = now_;
  } else {
    readySince_ = -1;
  }
}

// Finds the next frame in which something can happen, so AdvanceTo and RunUntilReady can jump over
// idle frames. INT64_MAX means nothing is waiting.
int64_t Game::NextEventUnits() const {
  const int64_t next = now_ + kFrameUnits;
  if (restPending_) return now_;
  int64_t best = INT64_MAX;
  for (const Routine& r : routines_) {
    if (r.done) continue;
    switch (r.wait) {
      // Mirrors the rule in RunFrameRest: however short the wait, it cannot end in the frame that
      // armed it.
      case Routine::WAIT::SECONDS: best = std::min(best, std::max(r.dueUnits, r.armedUnits + kFrameUnits)); break;
      case Routine::WAIT::END_OF_FRAME:
      case Routine::WAIT::NEXT_FRAME: best = std::min(best, next); break;
      case Routine::WAIT::FIXED_STEP: best = std::min(best, r.dueUnits); break;
      case Routine::WAIT::NONE: break;
    }
  }
  for (const Timer& t : timers_) {
    if (t.dead) continue;
    // A running timer matters next when it ends, one not yet started when it starts.
    best = std::min(best, t.started ? t.startUnits + t.lengthUnits : t.startUnits);
  }
  if (best == INT64_MAX) return best;
  // Never earlier than the next frame, as the present one has run, and rounded up because events
  // are handled on whole frames. An event half a frame beyond the next one is thus met two frames
  // from now.
  return FrameAtOrAfter(std::max(best, next));
}

// Moves the clock to the last whole frame at or before units. That frame gets its fixed steps but
// not its remainder, which leaves the gap in which Tap is accepted; the remainder runs on the next
// call or in FinishFrame.
void Game::AdvanceTo(int64_t units) {
  units = units / kFrameUnits * kFrameUnits;
  if (units < now_ || (units == now_ && restPending_)) return;
  for (;;) {
    if (!stopped_.empty()) {
      // Standing still: the clock only follows.
      now_ = std::max(now_, units);
      restPending_ = true;
      return;
    }
    // The frame left open last time must be completed before the clock moves, or its waits and
    // timers would be handled at the wrong time.
    if (restPending_) {
      RunFrameRest();
      restPending_ = false;
      AfterFrame();
    }
    const int64_t due = NextEventUnits();
    // Jumps to the next event but not past the target. If the next event lies ten frames off and
    // the target four, the clock goes to the fourth and stops there.
    const int64_t frame = std::min(due, units);
    if (frame <= now_) return;  // `units` is the frame just run
    now_ = frame;
    RunFixedSteps(now_);
    restPending_ = true;
    if (frame == units) return;
  }
}

// Completes the open frame without moving the clock. A second call does nothing, since
// restPending_ is then false. Afterwards a tap is refused until the clock has moved on.
void Game::FinishFrame() {
  if (!restPending_ || !stopped_.empty()) return;
  RunFrameRest();
  restPending_ = false;
  AfterFrame();
}

// Jumps from event to event until a tap would be accepted. False means that the game ended or
// stopped, that nothing is left to wait for, or that the next event lies beyond limitUnits.
bool Game::RunUntilReady(int64_t limitUnits) {
  for (;;) {
    if (restPending_ && stopped_.empty()) {
      RunFrameRest();
      restPending_ = false;
      AfterFrame();
    }
    // The frame that made the board ready is already complete, so one more is opened to give Tap
    // its place. The state is asked again because that frame's fixed steps may have changed it.
    if (TakesTap()) {
      AdvanceTo(now_ + kFrameUnits);
      return TakesTap();
    }
    if (ended_ || !stopped_.empty()) return false;
    const int64_t due = NextEventUnits();
    if (due == INT64_MAX || due > limitUnits) return false;
    now_ = due;
    RunFixedSteps(now_);
    restPending_ = true;
  }
}

// An ended game needs no test of its own: the steps that set ended_ also put the state at
// OPENING_POPUP.
bool Game::TakesTap() const {
  return stopped_.empty() && state == GAME_STATE::WAITING_USER_SWAP && !lockSwap && moveLeft >= 1;
}

// ---------------------------------------------------------------- a tap

bool Game::Tap(int cell) {
  // A tap belongs between a frame's fixed steps and its remainder. Accepting it elsewhere would
  // break the order in which the routines it starts are run.
  if (!TakesTap() || !restPending_) return false;
  const Piece* tapped = PieceIn(cell);
  if (!tapped) return false;
  const int piece = cells_[static_cast<size_t>(cell)].piece;
  readySince_ = -1;
  HideHint();
  generatingGingerbread = false;
  Cue(SOUND_CUE::SwapAudio);
  // Held from here until a turn routine reaches its last step, so a second tap cannot come in
  // while pieces are still being cleared.
  lockSwap = true;
  dropTime = 1;

  Piece& p = pieces_[static_cast<size_t>(piece)];
  // Measured before anything is destroyed, since pieces being destroyed no longer count as group
  // members. Kinds that do not match give 0.
  const int n1 = KindRules::Matchable(p.type) ? static_cast<int>(FindGroup(cell).size()) : 0;
  if (TapRules::Fires(p.type, p.type)) {
    // The activations of a pair, each acting when the pair fits it; the tapped piece is its
    // own partner.
    const ITEM_TYPE type = p.type;
    // The sweep's first step runs inside Start and may already hit the rainbow if it stands in the
    // first column. The Destroy below then returns early, so it is not counted twice.
    if (type == ITEM_TYPE::ITEM_COLORCONE) {
      Start(Routine{.kind = Routine::KIND::WHOLE_BOARD});
      Destroy(piece);
    }
    // Destroy merely queues the shrink here. The effect set to NONE would mean no explosion, but
    // it is replaced further down before the shrink's start is reported.
    const bool colRow = KindRules::IsColumnBreaker(type) || KindRules::IsRowBreaker(type);
    if (colRow) {
      // CROSS, then NONE: on a lone breaker the second write stands.
      pieces_[static_cast<size_t>(piece)].effect = BREAKER_EFFECT::NONE;
      Destroy(piece);
      FindMatches();
    }
    if (KindRules::IsBombBreaker(type) || KindRules::IsXBreaker(type)) {
      Destroy(piece);
      FindMatches();
    }
    // Read when its shrink starts, after every run of the tap has begun.
    if (KindRules::IsColumnBreaker(type)) {
      pieces_[static_cast<size_t>(piece)].effect = BREAKER_EFFECT::COLUMN_EFFECT;
      FindMatches();
    }
    if (KindRules::IsRowBreaker(type)) {
      pieces_[static_cast<size_t>(piece)].effect = BREAKER_EFFECT::ROW_EFFECT;
      FindMatches();
    }
    return true;
  }
  // The tapped piece is its own partner: the direction between them is none, so a group of
  // five always leaves a column breaker.
  if (n1 == 5)
    p.next = KindRules::GetColRowBreaker(p.type, 0, 0);
  else if (n1 >= 7)
    p.next = KindRules::GetXBreaker(p.type);
  else if (n1 == 6)
    p.next = KindRules::GetBombBreaker(p.type);
  // next has to be set before Start, whose first step marks groups and takes the tapped one.
  // MarkGroup leaves a group alone when a member already has a next kind, so the tap's choice
  // wins: a tapped group of six leaves its bomb and no line breaker.
  Routine r{.kind = Routine::KIND::DESTROY_MATCHES};
  // Stored plus one so that 0, the value in a routine started without a tap, means that no piece
  // was tapped.
  r.slot = piece + 1;  // the tapped piece, for the routine's first step only
  Start(r);
  return true;
}

// ---------------------------------------------------------------- groups

bool Game::Groupable(int cell, int color) const {
  // A piece on its way out belongs to no group, so a later scan cannot take it a second time.
  const Piece* p = PieceIn(cell);
  return p && !p->destroying && KindRules::Matchable(p->type) && p->color == color;
}

std::vector<int> Game::GroupSizes() const {
  std::vector<int> size, first;
  LabelGroups(size, first);
  return size;
}

// On return, size holds for each cell the size of its group and first the group's lowest cell
// number. Cells outside a large enough group get 0 and -1. Both vectors are indexed by cell and
// are overwritten entirely.
void Game::LabelGroups(std::vector<int>& size, std::vector<int>& first) const {
  // One scan in board order joining each cell to its left and upper neighbours of the same
  // colour; a group's root is its first cell, as the smaller root always wins a join.
  const size_t n = cells_.size();
  size.assign(n, 0);
  first.assign(n, -1);
  // first doubles as the parent table of a union-find, which is why it changes meaning during the
  // passes below.
  std::vector<int>& parent = first;
  auto root = [&parent](int c) {
    while (parent[static_cast<size_t>(c)] != c) {
      const int up = parent[static_cast<size_t>(parent[static_cast<size_t>(c)])];
      parent[static_cast<size_t>(c)] = up;  // halve the path as it is walked
      c = up;
    }
    return c;
  };
  // Letting the smaller cell win makes the root the first cell in board order, which
  // DESTROY_MATCHES relies on to start its search. On a board two wide with colours 1 2 over 1 1,
  // cell 2 joins cell 0 from above, cell 3 joins cell 2 on its left, and root 0 ends up with three
  // members.
  auto join = [&](int a, int b) {
    const int ra = root(a), rb = root(b);
    if (ra < rb) parent[static_cast<size_t>(rb)] = ra;
    else if (rb < ra) parent[static_cast<size_t>(ra)] = rb;
  };
  std::vector<int> color(n, -1);  // -1: not in any group
  for (size_t k = 0; k < n; ++k) {
    const int piece = cells_[k].piece;
    if (piece < 0) continue;
    const Piece& p = pieces_[static_cast<size_t>(piece)];
    if (p.destroying || !KindRules::Matchable(p.type)) continue;
    color[k] = p.color;
    const int c = static_cast<int>(k);
    parent[k] = c;
    const int j = c % width_;
    // Looking left and up is enough: the right and lower neighbours make the same test when their
    // own turn comes. j > 0 stops a row from joining the end of the one above.
    if (j > 0 && color[k - 1] == p.color) join(c, c - 1);
    if (c >= width_ && color[k - static_cast<size_t>(width_)] == p.color) join(c, c - width_);
  }
  // Every cell straight to its root (roots come first in board order), counted there.
  for (size_t k = 0; k < n; ++k) {
    if (color[k] < 0) continue;
    const int r = root(static_cast<int>(k));
    parent[k] = r;
    ++size[static_cast<size_t>(r)];
  }
  // A root's count is read before any later member of its group rewrites it.
  for (size_t k = 0; k < n; ++k) {
    if (color[k] < 0) continue;
    const int r = parent[k];
    const int members = size[static_cast<size_t>(r)];
    // For a group that is too small the root's count becomes 0, and its later members read that 0
    // and fail the same test.
    if (members < TapRules::kSmallestGroup) {
      first[k] = -1;
      size[k] = 0;
    } else {
      first[k] = r;
      size[k] = members;
    }
  }
}

// The cells where a tap would have an effect now. Empty while taps are refused, even if the board
// holds groups.
std::vector<int> Game::UsefulTaps() const {
  std::vector<int> cells;
  if (!TakesTap()) return cells;
  const std::vector<int> sizes = GroupSizes();
  for (size_t k = 0; k < cells_.size(); ++k) {
    const Piece* p = PieceIn(static_cast<int>(k));
    if (p && !p->destroying && TapRules::TakesEffect(p->type, sizes[k])) cells.push_back(static_cast<int>(k));
  }
  return cells;
}

// Lists the group's cells in a fixed order, starting with the given cell. The order matters, as
// MarkGroup picks the third member for a rainbow. Empty for a cell without a matchable piece and
// for a group below the smallest size.
std::vector<int> Game::FindGroup(int cell) const {
  const Piece* start = PieceIn(cell);
  std::vector<int> members;
  if (!start || start->destroying || !KindRules::Matchable(start->type)) return members;
  const int color = start->color;
  auto fits = [&](int c) -> bool { return Groupable(c, color); };
  // Most pieces of a board have no neighbour of their colour: no search for them.
  {
    const int i = cell / width_, j = cell % width_;
    const int around[] = {CellIndex(i, j - 1), CellIndex(i, j + 1), CellIndex(i - 1, j), CellIndex(i + 1, j)};
    bool any = false;
    for (int c : around) any = any || (c >= 0 && fits(c));
    // Gives the same answer as the full search only as long as the smallest group has at least two
    // members.
    if (!any) return members;
  }
  std::vector<bool> seen(cells_.size(), false);
  auto searchable = [&](int c) -> bool { return fits(c) && !seen[static_cast<size_t>(c)]; };
  // Depth first in the game's listing order: along the row first, then the column, each
  // turn of direction trying the other axis next. Each visit lists the cell, then its four
  // neighbours in order.
  auto extend = [&](auto&& self, int c, bool rowDirection) -> void {
    if (c < 0 || !searchable(c)) return;
    // Marked before going deeper, or two neighbours would call each other without end. On a full
    // two-by-two group the order is 0, 1, 3, 2: right, then down, then back left along the lower
    // row.
    seen[static_cast<size_t>(c)] = true;
    members.push_back(c);
    const int i = c / width_, j = c % width_;
    if (rowDirection) {
      self(self, CellIndex(i, j - 1), true);
      self(self, CellIndex(i, j + 1), true);
      self(self, CellIndex(i - 1, j), false);
      self(self, CellIndex(i + 1, j), false);
    } else {
      self(self, CellIndex(i - 1, j), false);
      self(self, CellIndex(i + 1, j), false);
      self(self, CellIndex(i, j - 1), true);
      self(self, CellIndex(i, j + 1), true);
    }
  };
  extend(extend, cell, true);
  if (members.size() < static_cast<size_t>(TapRules::kSmallestGroup)) members.clear();
  return members;
}

// Picks the member that will turn into a special once the group is destroyed; nothing changes on
// the board yet. The group must not be empty. A mark set earlier by a tap or another scan is
// respected, so repeated scans do not move it.
void Game::MarkGroup(const std::vector<int>& group, bool rainbow) {
  for (int c : group)
    if (PieceIn(c)->next != ITEM_TYPE::NONE) return;
  // The first member in board order is where the search began.
  const int first = *std::min_element(group.begin(), group.end());
  const int i = first / width_, j = first % width_;
  const int right = CellIndex(i, j + 1), below = CellIndex(i + 1, j);
  // The search tries the right neighbour before the one below, so a group that spreads both ways
  // counts as horizontal.
  int neighbour = 0;  // 1 right, 2 below
  for (int c : group) {
    if (right >= 0 && c == right) {
      neighbour = 1;
      break;
    }
    if (below >= 0 && c == below) {
      neighbour = 2;
      break;
    }
  }
  Piece& p = pieces_[static_cast<size_t>(cells_[static_cast<size_t>(first)].piece)];
  if (!rainbow) {
    // For a group of six, a start that runs to the right marks a column breaker and one that runs
    // down marks a row breaker, on the group's first cell.
    if (neighbour == 1) p.next = KindRules::GetColumnBreaker(p.type);
    if (neighbour == 2) p.next = KindRules::GetRowBreaker(p.type);
  } else {
    // With the right neighbour in the group, the search order puts the rainbow on the third
    // member.
    if (neighbour == 1 && group.size() > 2)
      pieces_[static_cast<size_t>(cells_[static_cast<size_t>(group[2])].piece)].next = ITEM_TYPE::ITEM_COLORCONE;
    if (neighbour == 2) p.next = ITEM_TYPE::ITEM_COLORCONE;
  }
}

// Stops at the first possible move and so needs no full labelling. A special that fires by itself
// counts without any neighbour.
bool Game::AnyMove() const {
  for (size_t k = 0; k < cells_.size(); ++k) {
    const Piece* p = PieceIn(static_cast<int>(k));
    if (!p) continue;
    if (TapRules::Fires(p->type, p->type)) return true;
    if (!KindRules::Matchable(p->type) || p->destroying) continue;
    // A group of two or more is a piece with a neighbour it matches.
    const int i = static_cast<int>(k) / width_, j = static_cast<int>(k) % width_;
    for (int c : {CellIndex(i, j - 1), CellIndex(i, j + 1), CellIndex(i - 1, j), CellIndex(i + 1, j)})
      if (c >= 0 && Groupable(c, p->color)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- destruction

void Game::Destroy(int piece, bool forced) {
  Piece& p = pieces_[static_cast<size_t>(piece)];
  if (KindRules::IsCollectible(p.type) && !forced) return;  // only its exit takes it
  // Repeated hits are normal, as blast areas overlap. The flag makes the later ones harmless and
  // keeps destroyingItems at one count per piece.
  if (p.destroying) return;
  p.destroying = true;
  // The lock takes the hit instead; the piece can be hit again a shrink's time later.
  if (p.cell >= 0 && cells_[static_cast<size_t>(p.cell)].lock != LOCK_TYPE::NONE) {
    p.tappedGroup = false;  // it stays; a later hit scores as any other
    Cell& c = cells_[static_cast<size_t>(p.cell)];
    // The lock's goal is charged as it breaks. The piece keeps destroying set until LockBrokenStep
    // clears it, so another hit of the same blast does not go through to it.
    if (const int slot = TakeGoalSlot(TARGET_TYPE::LOCK, false, 0)) LaunchFlight(slot);
    Cue(SOUND_CUE::CageExplodeAudio);
    c.lock = LOCK_TYPE::NONE;
    if (c.piece >= 0) {
      Routine r{.kind = Routine::KIND::LOCK_BROKEN};
      r.slot = c.piece;
      Start(r);
    }
    return;
  }
  // Turn routines wait until this count is back to zero before they let pieces fall.
  // OnCompleteDestroy gives it back, so each raise must come with a shrink timer.
  ++destroyingItems;
  Timer t;
  t.kind = Timer::KIND::SHRINK;
  t.piece = piece;
  t.startUnits = now_;
  t.lengthUnits = SecondsToUnits(tune_.destroyTime);
  timers_.push_back(t);
}

// Runs as a shrink begins. The floor and the goal are settled first, then neighbouring obstacles
// are hit, and finally the piece's own explosion goes off. Each part may start further shrinks,
// which begin on a later timer pass.
void Game::OnStartDestroy(int piece) {
  // The floor under the cell loses a layer when what stands there now breaks floors.
  if (const int cell = pieces_[static_cast<size_t>(piece)].cell; cell >= 0) {
    Cell& c = cells_[static_cast<size_t>(cell)];
    // Looks at the cell's present occupant, which need not be the piece that is shrinking.
    if (c.waffle != WAFFLE_TYPE::NONE && c.piece >= 0 &&
        Traits(pieces_[static_cast<size_t>(c.piece)].type).breaksFloor) {
      Cue(SOUND_CUE::WaffleExplodeAudio);
      if (const int slot = TakeGoalSlot(TARGET_TYPE::WAFFLE, false, 0)) LaunchFlight(slot);
      // The enum's number is the layers left, so WAFFLE_3 becomes WAFFLE_2 and WAFFLE_1 becomes
      // NONE. The goal counts single layers and not whole waffles.
      c.waffle = static_cast<WAFFLE_TYPE>(static_cast<int>(c.waffle) - 1);
    }
  }
  CollectItem(piece);
  DestroyNeighborItems(piece);
  if (listener) listener->DestroyStarted(piece);
  const Piece& p = pieces_[static_cast<size_t>(piece)];
  // The explosion is chosen now, not when the destruction was asked for: a lone column or
  // row breaker has its effect rewritten in between.
  EXPLOSION explosion = Traits(p.type).explosion;
  // The two line effects override the kind's own explosion, NORMAL keeps it, and the remaining
  // effects end here without a blast or a sound.
  switch (p.effect) {
    case BREAKER_EFFECT::NORMAL: break;
    case BREAKER_EFFECT::COLUMN_EFFECT: explosion = EXPLOSION::COLUMN_BREAKER; break;
    case BREAKER_EFFECT::ROW_EFFECT: explosion = EXPLOSION::ROW_BREAKER; break;
    default: return;
  }
  switch (explosion) {
    case EXPLOSION::NONE: break;
    case EXPLOSION::COOKIE: Cue(SOUND_CUE::CookieCrushAudio); break;
    case EXPLOSION::RAINBOW: Cue(SOUND_CUE::RainbowExplodeAudio); break;
    case EXPLOSION::BOMB_BREAKER:
      Cue(SOUND_CUE::BombExplodeAudio);
      DestroyArea(Area(explosion, p.cell));
      break;
    case EXPLOSION::X_BREAKER:
    case EXPLOSION::COLUMN_BREAKER:
    case EXPLOSION::ROW_BREAKER:
      Cue(SOUND_CUE::ColRowBreakerExplodeAudio);
      DestroyArea(Area(explosion, p.cell));
      break;
    case EXPLOSION::MARSHMALLOW:
    case EXPLOSION::CHOCOLATE:
    case EXPLOSION::ROCK_CANDY:
    case EXPLOSION::GINGERBREAD:
    case EXPLOSION::COLLECTIBLE:
    case EXPLOSION::BURST: Cue(Traits(p.type).explodeSound); break;
    default: Stop(std::string("not played yet: the explosion of a ") + Traits(p.type).word); break;
  }
}

// Hits the obstacles on the four sides of a shrinking piece. A hit only queues the obstacle's own
// shrink, so damage spreads from one timer pass to the next and not by recursion.
void Game::DestroyNeighborItems(int piece) {
  // Obstacles never hurt each other; the pre-win play clears the board with its own breakers.
  const Piece& p = pieces_[static_cast<size_t>(piece)];
  if (state == GAME_STATE::PRE_WIN_AUTO_PLAYING || !Traits(p.type).hurtsNeighbours || p.cell < 0) return;
  const ITEM_TYPE type = p.type;
  const int color = p.color;
  const int i = p.cell / width_, j = p.cell % width_;
  const int around[] = {CellIndex(i - 1, j), CellIndex(i, j + 1), CellIndex(i + 1, j), CellIndex(i, j - 1)};
  // The table's rows are hit in its order; all of a row's pieces are picked before any is hit.
  for (int r = 0; r < kinds_table::kRowCount; ++r) {
    const KindTraits* row = &kinds_table::kRows[r];
    if (row->hitBy == NEIGHBOUR_HIT::NONE) continue;
    int hit[4];
    int n = 0;
    for (int c : around) {
      if (c < 0 || cells_[static_cast<size_t>(c)].piece < 0) continue;
      const Piece& q = pieces_[static_cast<size_t>(cells_[static_cast<size_t>(c)].piece)];
      // Compares addresses, which works because Traits hands out rows of this same table. hit
      // needs four places, one for each side.
      if (&Traits(q.type) == row && KindRules::BreaksNeighbour(type, color, q.type, q.color))
        hit[n++] = cells_[static_cast<size_t>(c)].piece;
    }
    for (int k = 0; k < n; ++k)
      if (pieces_[static_cast<size_t>(hit[k])].alive) Destroy(hit[k]);
  }
}

bool Game::HasCollectibleGoal() const {
  for (const GoalSlot& s : slots_)
    if (s.type == TARGET_TYPE::COLLECTIBLE) return true;
  return false;
}

// Lists the collectibles the refill may still bring in, one entry for each missing piece. With 5
// left to collect and 2 of that colour on the board it holds three entries, so an even draw from
// the list favours the colour that lacks most.
std::vector<ITEM_TYPE> Game::CollectiblesOwed() const {
  std::vector<ITEM_TYPE> owed;
  if (!HasCollectibleGoal()) return owed;
  auto onBoard = [this](int color) {
    int n = 0;
    for (const Cell& c : cells_)
      if (c.piece >= 0) {
        const Piece& p = pieces_[static_cast<size_t>(c.piece)];
        if (KindRules::IsCollectible(p.type) && (color == 0 || p.color == color)) ++n;
      }
    return n;
  };
  // Colour 0 counts collectibles of every colour against the level's limit; once that is reached
  // nothing is owed, whatever the goals still need.
  if (onBoard(0) >= collectibleMaxOnBoard_) return owed;
  for (int k = 0; k < 4; ++k) {
    const GoalSlot& s = slots_[k];
    if (s.type != TARGET_TYPE::COLLECTIBLE) continue;
    const int left = *const_cast<Game*>(this)->Left(k + 1);
    const int there = onBoard(s.color);
    if (there >= left) continue;
    // A board holds at most 32 x 32 cells: owing more of one can never all be on it.
    const int missing = std::min(left - there, 32 * 32);
    // A goal colour outside 1 to 20 has no matching kind. It is listed as NONE, and if that entry
    // is drawn GenerateItem makes no piece.
    if (s.color >= 1 && s.color <= 20)
      owed.insert(owed.end(), static_cast<size_t>(missing),
                  static_cast<ITEM_TYPE>(static_cast<int>(ITEM_TYPE::COLLECTIBLE_1) + s.color - 1));
    else
      owed.insert(owed.end(), static_cast<size_t>(missing), ITEM_TYPE::NONE);
  }
  return owed;
}

void Game::CollectCollectible() {
  // Called once per step of a turn, after every destruction of the step has scored and just
  // before the turn is decided: score goals must be current by then.
  UpdateScoreGoals();
  if (!HasCollectibleGoal()) return;
  auto contains = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  // Takes at most one collectible per call, the first in board order that stands at an exit and is
  // still wanted.
  for (int cell = 0; cell < static_cast<int>(cells_.size()); ++cell) {
    const int piece = cells_[static_cast<size_t>(cell)].piece;
    if (piece < 0) continue;
    const Piece& p = pieces_[static_cast<size_t>(piece)];
    if (!KindRules::IsCollectible(p.type) || p.destroying) continue;
    const int i = cell / width_, j = cell % width_;
    // An exit is either the bottom row of a marked column or a single marked cell anywhere on the
    // board.
    const bool atExit = (i == height_ - 1 && contains(collectColumnMarkers_, j)) || contains(collectNodeMarkers_, cell);
    if (!atExit) continue;
    const int slot = TakeGoalSlot(TARGET_TYPE::COLLECTIBLE, true, p.color);
    if (slot == 0) continue;  // its colour is done: it stays where it is
    if (listener) listener->GoalFlightStarted(piece, slot);
    LaunchFlight(slot);
    // Forced, because Destroy turns away collectibles otherwise. The goal has been charged by now,
    // and CollectItem does not charge it again.
    Destroy(piece, true);
    return;
  }
}

// Limits the marshmallows in play. With 4 still to break and an allowance of 2, a new one may come
// as long as fewer than 6 are on the board. Without a marshmallow goal none are added.
bool Game::CheckGenerateMarshmallow() const {
  bool any = false;
  int64_t sum = 0;
  for (int k = 0; k < 4; ++k)
    if (slots_[k].type == TARGET_TYPE::BREAKABLE) {
      any = true;
      sum += *const_cast<Game*>(this)->Left(k + 1);
    }
  if (!any) return false;
  int onBoard = 0;
  for (const Cell& c : cells_)
    if (c.piece >= 0 && KindRules::IsMarshmallow(pieces_[static_cast<size_t>(c.piece)].type)) ++onBoard;
  return onBoard < sum + marshmallowMoreThanTarget_;
}

// Gives the pieces in reach as indices, not cells, skipping empty cells and those off the board.
// The order is the order in which they are hit. The centre piece is included, and Destroy ignores
// it as it is already going.
std::vector<int> Game::Area(EXPLOSION kind, int cell) const {
  std::vector<int> out;
  if (cell < 0) return out;
  const int ci = cell / width_, cj = cell % width_;
  auto add = [&](int i, int j) {
    if (const int c = CellIndex(i, j); c >= 0 && cells_[static_cast<size_t>(c)].piece >= 0)
      out.push_back(cells_[static_cast<size_t>(c)].piece);
  };
  switch (kind) {
    case EXPLOSION::BOMB_BREAKER:
      for (int i = ci - 1; i <= ci + 1; ++i)
        for (int j = cj - 1; j <= cj + 1; ++j) add(i, j);
      break;
    case EXPLOSION::X_BREAKER:
      for (int r = 0; r < height_; ++r) {
        // d is the distance from the centre row, and the arms lie that far to either side: two
        // rows away they are at columns cj - 2 and cj + 2. The centre row has a single cell, which
        // is added once.
        const int d = r > ci ? r - ci : ci - r;
        if (d == 0) {
          add(r, cj);
        } else {
          add(r, cj - d);
          add(r, cj + d);
        }
      }
      break;
    case EXPLOSION::COLUMN_BREAKER:
      for (int i = 0; i < height_; ++i) add(i, cj);
      break;
    case EXPLOSION::ROW_BREAKER:
      for (int j = 0; j < width_; ++j) add(ci, j);
      break;
    default: break;
  }
  return out;
}

void Game::DestroyArea(const std::vector<int>& area) {
  for (int piece : area) {
    if (!pieces_[static_cast<size_t>(piece)].alive) continue;
    // A rainbow caught in a blast sweeps a random colour as well. One that is already being
    // destroyed does not, so overlapping blasts cannot set it off again.
    if (pieces_[static_cast<size_t>(piece)].type == ITEM_TYPE::ITEM_COLORCONE &&
        !pieces_[static_cast<size_t>(piece)].destroying) {
      // The colour comes from the plain-piece draw; a draw of another kind sweeps nothing.
      const ITEM_TYPE drawn = RandomItems();
      SweepColor(KindRules::IsCookie(drawn) ? KindRules::ColorIndex(drawn) : 0);
    }
    if (pieces_[static_cast<size_t>(piece)].alive) Destroy(piece);
  }
}

// Queues the pieces that have this colour now and starts a routine that destroys them one after
// another. They are chosen by colour alone; a collectible among them is later turned away by
// Destroy.
void Game::SweepColor(int color) {
  // Colour 0 is no colour (rainbows): there is nothing to sweep.
  if (color <= 0) return;
  for (size_t k = 0; k < cells_.size(); ++k) {
    const int held = cells_[k].piece;
    if (held >= 0 && pieces_[static_cast<size_t>(held)].color == color) sameColorList_.push_back(held);
  }
  Start(Routine{.kind = Routine::KIND::SAME_COLOR});
}

// Clears the board from left to right, one column every 0.2 seconds, with r.slot as the next
// column. On nine columns the last is hit after about 1.6 seconds, and the closing search follows
// 0.2 seconds later.
void Game::WholeBoardStep(Routine& r) {
  if (r.slot < width_) {
    for (int i = 0; i < height_; ++i) {
      const int piece = cells_[static_cast<size_t>(i * width_ + r.slot)].piece;
      if (piece >= 0 && KindRules::Destroyable(pieces_[static_cast<size_t>(piece)].type)) Destroy(piece);
    }
    ++r.slot;
    return WaitSeconds(r, now_, 0.2f, 1);
  }
  FindMatches();
  r.done = true;
}

// Destroys one queued piece per tenth of a second. r.slot is this sweep's own place in the shared
// queue, so a sweep that comes later passes over what another has already hit.
void Game::SameColorStep(Routine& r) {
  if (r.step == 0) {
    // Sweeps overlap when a rainbow is caught while another runs: only the first sees the
    // state to give back, only the last to end gives it back.
    if (sameColorSweeps++ == 0) stateBeforeSameColor = state;
    SetState(GAME_STATE::DESTROYING_ITEMS);
    return WaitSeconds(r, now_, kPoll, 1);
  }
  // One queue for every sweep: the first to reach its end empties it, which ends the others.
  for (; static_cast<size_t>(r.slot) < sameColorList_.size(); ++r.slot) {
    const int piece = sameColorList_[static_cast<size_t>(r.slot)];
    const Piece& p = pieces_[static_cast<size_t>(piece)];
    if (!p.alive || p.destroying) continue;
    Destroy(piece);
    ++r.slot;
    return WaitSeconds(r, now_, kPoll, 1);
  }
  sameColorList_.clear();
  // The old state returns only if it is still the sweep's own. If something else, such as a popup,
  // has changed it meanwhile, that newer state stands.
  if (--sameColorSweeps == 0 && state == GAME_STATE::DESTROYING_ITEMS) SetState(stateBeforeSameColor);
  FindMatches();
  r.done = true;
}

// Runs when a shrink ends: scores the piece, fills or empties its cell, then releases the counters
// that turn routines wait for.
void Game::OnCompleteDestroy(int piece) {
  {
    const Piece& p = pieces_[static_cast<size_t>(piece)];
    if (state == GAME_STATE::PRE_WIN_AUTO_PLAYING) {
      score += tune_.finishedScoreItem;
    } else {
      // Pieces of the tapped group score once; others are multiplied by dropTime. With scoreItem
      // at 10 and dropTime at 2, a tapped piece brings 10 and a piece caught in a blast 20.
      score += (p.tappedGroup ? 1 : dropTime) * tune_.scoreItem;
    }
    UpdateScoreGoals();
    if (listener) listener->ScoreChanged(score);
  }
  // A copy, because GenerateItem may append to pieces_ and move the storage. For the same reason
  // the piece is looked up again as q below.
  const Piece p = pieces_[static_cast<size_t>(piece)];
  // A marked special comes first, then whatever the kind leaves behind. In both cases the new
  // piece takes over the cell. Otherwise the cell is emptied, but only if this piece still
  // occupies it.
  if (p.next != ITEM_TYPE::NONE) {
    if (p.nextSound) Cue(Traits(p.next).madeSound);
    if (p.cell >= 0) GenerateItem(p.cell, p.next);
  } else if (const ITEM_TYPE left = KindRules::LeavesBehind(p.type); left != ITEM_TYPE::NONE) {
    if (p.cell >= 0) GenerateItem(p.cell, left);
  } else if (p.cell >= 0 && cells_[static_cast<size_t>(p.cell)].piece == piece) {
    cells_[static_cast<size_t>(p.cell)].piece = -1;
  }
  Piece& q = pieces_[static_cast<size_t>(piece)];
  if (q.destroying) {
    --destroyingItems;
    // A piece destroyed while falling still holds a share of droppingItems. Giving it back here
    // keeps the turn from waiting for a fall that will never be reported.
    if (q.dropping) --droppingItems;
    q.dropping = false;
    q.alive = false;
  }
  if (listener) listener->DestroyEnded(piece);
}

// ---------------------------------------------------------------- goals

int* Game::Left(int slot) {
  // Slots are numbered from 1 to match what TakeGoalSlot returns; every number other than 1, 2 and
  // 3 ends up at the fourth counter.
  switch (slot) {
    case 1: return &target1Left;
    case 2: return &target2Left;
    case 3: return &target3Left;
    default: return &target4Left;
  }
}

// Charges one unit to the first matching slot that still needs something and returns its number, 1
// to 4, or 0 if none does. When two slots want the same thing, the second starts counting after
// the first is full. Score goals are left out, as they follow from the score.
int Game::TakeGoalSlot(TARGET_TYPE type, bool byColor, int color) {
  if (type == TARGET_TYPE::NONE || type == TARGET_TYPE::SCORE) return 0;
  for (int k = 0; k < 4; ++k) {
    const GoalSlot& s = slots_[k];
    int* left = Left(k + 1);
    if (s.type != type || (byColor && s.color != color) || *left <= 0) continue;
    *left -= 1;
    return k + 1;
  }
  return 0;
}

// Worked out afresh from the score instead of counted down, so calling it again does no harm. A
// goal of 1000 with 1200 scored leaves 0, not a negative number.
void Game::UpdateScoreGoals() {
  for (int k = 0; k < 4; ++k)
    if (slots_[k].type == TARGET_TYPE::SCORE) *Left(k + 1) = std::max(0, slots_[k].amount - score);
}

// Charges the piece to its goal as its shrink starts. Kinds counted at their exit are skipped,
// since CollectCollectible has charged them already.
void Game::CollectItem(int piece) {
  const Piece& p = pieces_[static_cast<size_t>(piece)];
  const KindTraits& kind = Traits(p.type);
  if (kind.goal == TARGET_TYPE::NONE || kind.countedAtExit) return;
  const int slot = TakeGoalSlot(kind.goal, kind.goalByColor, p.color);
  if (slot == 0) return;
  if (listener) listener->GoalFlightStarted(piece, slot);
  LaunchFlight(slot);
}

// The goal's counter is already lowered when the flight starts. The routine just carries the slot
// number so that the listener can be told on landing.
void Game::LaunchFlight(int slot) {
  Routine r{.kind = Routine::KIND::FLIGHT};
  r.slot = slot;
  Start(r);
}

void Game::LockBrokenStep(Routine& r) {
  // Waits as long as a shrink would take, then makes the freed piece hittable again. Until then
  // its destroying flag also keeps it out of groups.
  if (r.step == 0) return WaitSeconds(r, now_, tune_.destroyTime, 1);
  // A routine of the piece: gone with it.
  if (pieces_[static_cast<size_t>(r.slot)].alive) pieces_[static_cast<size_t>(r.slot)].destroying = false;
  r.done = true;
}

void Game::FlightStep(Routine& r) {
  // The fixed step at which a flight that took off at startTime has come to the end of its
  // curve: the first whose frame's time, as the flight reads it, is far enough.
  auto landing = [this, &r] {
    // Looks ahead for the landing step so that the clock can jump to it without waking the routine
    // at every step. The guard bounds the search; if it runs out, the next step is used.
    int64_t step = nextFixed_;
    for (int guard = 0; guard < 100000; ++guard, step += kFixedUnits) {
      const float t = (TimeOf(FrameAtOrAfter(step)) - r.startTime) / r.speed;
      if (!(t < kFlightCurveEnd)) return step;
    }
    return nextFixed_;
  };
  switch (r.step) {
    case 0:
      // The flight takes off at a fixed step, and flyingItems rises only then, not when the goal
      // is charged.
      WaitFixedStep(r, now_, nextFixed_, 1);
      return;
    case 1:
      // Counts this flight too, so the first one gets speed 2.25 and lasts about 0.9 seconds, and
      // a third in the air gets 2.75 and about 1.1 seconds.
      flyingItems += 1;
      // The more pieces in the air, the slower each new one flies.
      r.speed = 2.0f + 0.25f * static_cast<float>(flyingItems);
      r.startTime = TimeOf(now_);
      WaitFixedStep(r, now_, std::max(nextFixed_, landing()), 2);
      return;
    case 2: {
      // Measured again on arrival with the real frame time; if the curve is not finished after
      // all, the flight waits once more.
      const float t = (TimeOf(now_) - r.startTime) / r.speed;
      if (t < kFlightCurveEnd)
        WaitFixedStep(r, now_, std::max(nextFixed_, landing()), 2);
      else
        WaitFixedStep(r, now_, nextFixed_, 3);  // the last step shows it at its slot
      return;
    }
    default:
      Cue(SOUND_CUE::CollectTargetAudio);
      if (listener) listener->GoalCounted(r.slot);
      // Lowered at the very end, as the turn is not decided while something is still flying.
      flyingItems -= 1;
      r.done = true;
      return;
  }
}

// ---------------------------------------------------------------- gravity and refill

bool Game::Movable(int piece) const {
  // A movable kind under a lock stays put, and gravity and refill treat it as an obstacle.
  const Piece& p = pieces_[static_cast<size_t>(piece)];
  if (!KindRules::MovableKind(p.type)) return false;
  return !(p.cell >= 0 && cells_[static_cast<size_t>(p.cell)].lock == LOCK_TYPE::LOCK_1);
}

// Changes which cell holds the piece but not placeRow and placeCol, which still tell where it is
// seen. DropItems uses that difference to start the fall. The target must be empty, since its
// occupant would be overwritten.
void Game::MoveToCell(int piece, int target) {
  Piece& p = pieces_[static_cast<size_t>(piece)];
  const int old = p.cell;
  cells_[static_cast<size_t>(target)].piece = piece;
  p.cell = target;
  if (old >= 0 && old != target && cells_[static_cast<size_t>(old)].piece == piece)
    cells_[static_cast<size_t>(old)].piece = -1;
}

// True when a new piece could come straight down to this cell from the top. A movable piece above
// does not block the way; a fixed piece or an impassable cell does, and such cells are filled by
// Move from the side.
bool Game::CanGenerateNewItem(int cell) const {
  if (!cells_[static_cast<size_t>(cell)].CanStoreItem()) return false;
  const int i = cell / width_, j = cell % width_;
  for (int row = i - 1; row >= 0; --row) {
    const Cell& above = cells_[static_cast<size_t>(row * width_ + j)];
    if (!above.CanGoThrough()) return false;
    if (above.piece >= 0 && !Movable(above.piece)) return false;
  }
  return true;
}

// Settles where every piece ends up in one go, then starts all the falls together. The order is
// fixed: straight falls free the upper cells, new pieces fill those, and slides reach what is
// left.
void Game::Drop() {
  bool anyEmpty = false;
  for (const Cell& c : cells_)
    if (c.piece < 0 && c.CanStoreItem()) anyEmpty = true;
  if (anyEmpty) {
    SetDropTargets();
    GenerateNewItems();
    Move();
  }
  DropItems();
  // The COLLECT step raises this again, so pieces destroyed between the two earn nothing through
  // the multiplier.
  dropTime = 0;
}

// Goes through each column from the bottom up, so a lower piece leaves its cell before the one
// above looks for room. With two pieces over two empty cells, the lower moves from row 1 to row 3
// and the upper from row 0 to row 2.
void Game::SetDropTargets() {
  for (int j = 0; j < width_; ++j)
    for (int i = height_ - 1; i >= 0; --i) {
      const int cell = i * width_ + j;
      const int piece = cells_[static_cast<size_t>(cell)].piece;
      if (piece < 0 || !Movable(piece)) continue;
      if (i + 1 >= height_) continue;
      int target = cell + width_;
      if (!cells_[static_cast<size_t>(target)].CanGoThrough()) continue;
      if (cells_[static_cast<size_t>(target)].piece < 0) {
        // Through cells that cannot hold a piece to the lowest free one below.
        for (int r = i + 2; r < height_; ++r) {
          const int below = r * width_ + j;
          const Cell& b = cells_[static_cast<size_t>(below)];
          if (b.piece < 0 && b.CanStoreItem()) target = below;
          if (!b.CanGoThrough() || (b.piece >= 0 && !Movable(b.piece))) break;
        }
      }
      const Cell& t = cells_[static_cast<size_t>(target)];
      // Checked again because the cell straight below may be one that lets pieces through but
      // cannot hold them; if no free cell was found further down, the piece stays.
      if (t.piece < 0 && t.CanStoreItem()) MoveToCell(piece, target);
    }
}

void Game::GenerateNewItems(bool fromPlace, int fromRow, int fromCol) {
  // At most one marshmallow is made per call, however many cells are empty.
  bool marshmallowCreated = false;
  for (int j = 0; j < width_; ++j) {
    int lowest = -1;
    for (int i = height_ - 1; i >= 0; --i) {
      const int cell = i * width_ + j;
      if (cells_[static_cast<size_t>(cell)].piece >= 0 || !CanGenerateNewItem(cell)) continue;
      // Counts the pass-through cells at the top of the column, so that new pieces start directly
      // above its first real row and not above the board.
      int skip = 0;
      for (int r = 0; r < height_; ++r) {
        if (cells_[static_cast<size_t>(r * width_ + j)].tile != TILE_TYPE::PASS_THROUGH) break;
        ++skip;
      }
      std::vector<ITEM_TYPE> owed;
      bool collectibleHere = false;
      // Collectibles enter through the top row only, and if the level marks entry columns, only
      // there.
      if (i == 0) {
        owed = CollectiblesOwed();
        collectibleHere = !owed.empty() && (collectibleGenerateMarkers_.empty() ||
                                            std::find(collectibleGenerateMarkers_.begin(),
                                                      collectibleGenerateMarkers_.end(), j) !=
                                                collectibleGenerateMarkers_.end());
      }
      const bool marshmallowAllowed = CheckGenerateMarshmallow();
      // The scan runs upwards, so the column's first filled cell sets this for good. If rows 2, 1
      // and 0 are empty and nothing is skipped, the new pieces start at rows -1, -2 and -3: each
      // falls three rows and they keep their order.
      lowest = std::max(lowest, i);
      ITEM_TYPE type = ITEM_TYPE::ITEM_RAMDOM;
      // An even chance, and the draw is made only when a collectible is possible. The order of
      // these conditions is part of the random sequence: swapping them would change the boards
      // that a seed gives.
      if (collectibleHere && random_.Range(0, 2) == 1) {
        type = owed[static_cast<size_t>(random_.Range(0, static_cast<int>(owed.size())))];
      } else if (marshmallowAllowed && random_.Range(0, 2) == 1 && !marshmallowCreated) {
        type = ITEM_TYPE::BREAKABLE;
        marshmallowCreated = true;
      }
      const size_t before = pieces_.size();
      GenerateItem(cell, type);
      // GenerateItem may make nothing, and then the last piece in the list is an older one whose
      // place must not be touched.
      if (pieces_.size() > before) {
        Piece& p = pieces_.back();
        if (fromPlace) {
          p.placeRow = fromRow - 1;
          p.placeCol = fromCol;
        } else {
          // The new pieces of a column come in stacked above its first real row, in order.
          p.placeRow = i - (lowest - skip + 1);
        }
      }
    }
  }
}

// Finds the piece that can slide into an empty cell, searching upwards through empty passable
// cells. The cell above is tried first, then upper left, then upper right. Every step goes up one
// row, so the recursion ends at the top. -1 means that no piece can reach the cell.
int Game::SourceOf(int cell, std::vector<int>& memo) const {
  // -2: not asked yet. The search looks up three ways from every empty cell it passes; each
  // cell is answered once.
  if (memo[static_cast<size_t>(cell)] != -2) return memo[static_cast<size_t>(cell)];
  const int i = cell / width_, j = cell % width_;
  auto emptyAndPassable = [this](int c) {
    return c >= 0 && cells_[static_cast<size_t>(c)].piece < 0 && cells_[static_cast<size_t>(c)].CanGoThrough();
  };
  auto holdsMovable = [this](int c) {
    return c >= 0 && cells_[static_cast<size_t>(c)].piece >= 0 && Movable(cells_[static_cast<size_t>(c)].piece);
  };
  int found = -1;
  const int up = CellIndex(i - 1, j), upLeft = CellIndex(i - 1, j - 1), upRight = CellIndex(i - 1, j + 1);
  // A piece straight above is never a source here: straight falls were settled before.
  if (emptyAndPassable(up)) found = SourceOf(up, memo);
  for (int side : {upLeft, upRight}) {
    // The right side is asked only if the left gave nothing, so ties go to the left.
    if (found >= 0 || side < 0) continue;
    if (emptyAndPassable(side))
      found = SourceOf(side, memo);
    else if (holdsMovable(side))
      found = side;
  }
  memo[static_cast<size_t>(cell)] = found;
  return found;
}

// Fills the cells that straight falls could not reach, from the bottom row up and from left to
// right. After each slide the columns fall and refill before the next cell is examined, so a slide
// can draw on pieces that have just been made.
void Game::Move() {
  std::vector<int> memo;
  for (int i = height_ - 1; i >= 0; --i)
    for (int j = 0; j < width_; ++j) {
      const int cell = i * width_ + j;
      if (cells_[static_cast<size_t>(cell)].piece >= 0 || !cells_[static_cast<size_t>(cell)].CanStoreItem()) continue;
      // Emptied for every cell, since the previous slide and its refill have changed the answers.
      memo.assign(cells_.size(), -2);
      const int source = SourceOf(cell, memo);
      if (source < 0 || cells_[static_cast<size_t>(source)].piece < 0) continue;
      const int piece = cells_[static_cast<size_t>(source)].piece;
      // New pieces come in just above the place of the first piece of the source's column
      // (none there: stacked above their own column).
      bool fromPlace = false;
      int fromRow = 0, fromCol = 0;
      // Done before the piece is moved, as the topmost piece of the source column may be the very
      // one that is about to slide.
      for (int r = 0; r < height_; ++r) {
        const int held = cells_[static_cast<size_t>(r * width_ + source % width_)].piece;
        if (held < 0) continue;
        // Part-way down its fall the piece is between cells, and the new pieces would start
        // from there.
        for (const Timer& t : timers_)
          if (t.piece == held && !t.dead && t.kind == Timer::KIND::FALL && t.started && now_ > t.startUnits)
            Stop("not played yet: new pieces above a piece part-way down its fall");
        fromPlace = true;
        fromRow = pieces_[static_cast<size_t>(held)].placeRow;
        fromCol = pieces_[static_cast<size_t>(held)].placeCol;
        break;
      }
      MoveToCell(piece, cell);
      // It slides from the source cell along the empty cells to this one; a slide is timed
      // by its height like any fall.
      pieces_[static_cast<size_t>(piece)].slides = true;
      SetDropTargets();
      GenerateNewItems(fromPlace, fromRow, fromCol);
    }
}

// Starts a fall for each piece whose cell differs from the place where it is seen.
void Game::DropItems() {
  for (int j = 0; j < width_; ++j)
    for (int i = height_ - 1; i >= 0; --i) {
      const int cell = i * width_ + j;
      const int piece = cells_[static_cast<size_t>(cell)].piece;
      if (piece < 0) continue;
      Piece& p = pieces_[static_cast<size_t>(piece)];
      // A piece already falling keeps its running timer and is not counted a second time. slides
      // makes sure that a piece that went sideways gets a timer.
      if (p.dropping || (!p.slides && p.placeRow == i && p.placeCol == j)) continue;
      p.dropping = true;
      ++droppingItems;
      Timer t;
      t.kind = Timer::KIND::FALL;
      t.piece = piece;
      t.startUnits = now_;
      // Length grows with the rows covered: from row -1 to row 2 takes three times dropTime.
      t.lengthUnits = SecondsToUnits(static_cast<float>(i - p.placeRow) * tune_.dropTime);
      t.toRow = i;
      t.toCol = j;
      timers_.push_back(t);
      if (listener) listener->PieceMoved(piece, cell, t.lengthUnits);
    }
}

// ---------------------------------------------------------------- the turn

void Game::PollWhile(Routine& r, int count, int self, int next) {
  // Looks at the counter every tenth of a second. Once it is zero, the next step waits for the end
  // of the frame, after that frame's timers, and so sees a settled board.
  if (count > 0)
    WaitSeconds(r, now_, kPoll, self);
  else
    WaitEndOfFrame(r, now_, next);
}

// One run of a turn: take the tapped group, let things shrink, fall and fly, then decide what
// comes next. Several runs can be alive together. matching counts them, and every way out of this
// function lowers it once.
void Game::DestroyMatchesStep(Routine& r) {
  enum {
    FIRST,
    WAIT_DESTROYED,
    DROP,
    WAIT_DROPPED,
    COLLECT,
    WAIT_FLOWN,
    DECIDE,
    PAUSED,
    PAUSED_AGAIN,
    GINGERBREAD_MADE,
    FINISH
  };
  // Steps that need no wait set r.step and break, which brings them round to the next one at once;
  // the others return with a wait armed.
  for (;;) {
    switch (r.step) {
      case FIRST: {
        ++matching;
        const int tapped = r.slot - 1;
        r.slot = 0;
        // Each group once, from its first cell in board order. One labelling pass finds them
        // all; only the groups that are marked or taken need their members in listing order.
        std::vector<int> size, first;
        LabelGroups(size, first);
        // LabelGroups also uses -1 for a piece without a group. k never equals that, so tapping a
        // single piece destroys nothing and takes no move.
        int tappedGroup = -1;
        if (tapped >= 0) {
          const int cell = pieces_[static_cast<size_t>(tapped)].cell;
          if (cell >= 0 && cells_[static_cast<size_t>(cell)].piece == tapped) tappedGroup = first[static_cast<size_t>(cell)];
        }
        bool moveTaken = false;
        for (int k = 0; k < static_cast<int>(cells_.size()); ++k) {
          if (first[static_cast<size_t>(k)] != k) continue;
          const int members = size[static_cast<size_t>(k)];
          // Adds up cells, not groups: two groups of three give 6. The last step compares this sum
          // with 4.
          r.groups += members;
          const bool isTapped = k == tappedGroup;
          // Other groups just count. Those of six or of ten and more are marked even if they were
          // not tapped.
          if (members != 6 && members < 10 && !isTapped) continue;
          const std::vector<int> group = FindGroup(k);
          if (members == 6) MarkGroup(group, false);
          else if (members >= 10) MarkGroup(group, true);
          if (!isTapped) continue;
          if (!moveTaken) {
            moveTaken = true;
            --moveLeft;
            if (listener) listener->MovesTaken(1);
          }
          for (int c : group) {
            const int piece = cells_[static_cast<size_t>(c)].piece;
            // Makes these pieces score once each, whatever dropTime is by the time their shrink
            // ends.
            pieces_[static_cast<size_t>(piece)].tappedGroup = true;
            Destroy(piece);
          }
        }
        r.step = WAIT_DESTROYED;
        break;
      }
      case WAIT_DESTROYED:
        return PollWhile(r, destroyingItems, WAIT_DESTROYED, DROP);
      case DROP:
        Drop();
        r.step = WAIT_DROPPED;
        break;
      case WAIT_DROPPED:
        return PollWhile(r, droppingItems, WAIT_DROPPED, COLLECT);
      case COLLECT:
        CollectCollectible();
        ++dropTime;
        r.step = WAIT_FLOWN;
        break;
      case WAIT_FLOWN:
        return PollWhile(r, flyingItems, WAIT_FLOWN, DECIDE);
      case DECIDE:
        // Another run is alive: it carries on and makes the end-of-turn decision.
        if (matching >= 2) {
          --matching;
          r.done = true;
          return;
        }
        // Set in advance, so each break below leads to the last step; the branches that go on
        // waiting name their own step.
        r.step = FINISH;
        if (state != GAME_STATE::WAITING_USER_SWAP) break;
        if (moveLeft < 1) {
          if (moveLeft == 0 && GoalsMet()) {
            // One star for each threshold reached. With thresholds of 100, 200 and 300, a score of
            // 200 gives two stars and 99 gives none.
            star = score < star1_ ? 0 : score < star2_ ? 1 : score < star3_ ? 2 : 3;
            SetState(GAME_STATE::OPENING_POPUP);
            if (listener) listener->PopupWanted(POPUP::WIN, true);
            Cue(SOUND_CUE::PopupWinAudio);
            ended_ = won_ = true;
          } else if (moveLeft == 0) {
            SetState(GAME_STATE::OPENING_POPUP);
            if (listener) listener->PopupWanted(POPUP::LOSE, true);
            Cue(SOUND_CUE::PopupLoseAudio);
            ended_ = true;
          }
        } else if (GoalsMet()) {
          // Goals met with moves to spare: the remaining moves are played out by the pre-win
          // routine. Its first step changes the state at once, so no tap gets in when this run
          // releases the lock.
          Start(Routine{.kind = Routine::KIND::PRE_WIN});
        } else {
          return WaitSeconds(r, now_, tune_.swapTime, PAUSED);
        }
        break;
      case PAUSED:
        return WaitSeconds(r, now_, 0.2f, PAUSED_AGAIN);
      case PAUSED_AGAIN:
        // Looks over the settled board for groups to mark. The new run adds itself to matching
        // before this one leaves. If moves remain and the goals are still open, it comes back to
        // this point in its turn, so the board is looked at repeatedly while it waits for a tap.
        Start(Routine{.kind = Routine::KIND::DESTROY_MATCHES});
        if (GenerateGingerbread()) return WaitSeconds(r, now_, 0.2f, GINGERBREAD_MADE);
        ReadyForMove();
        r.step = FINISH;
        break;
      case GINGERBREAD_MADE:
        // The changed piece may have broken up a group, so the board is searched once more before
        // hints are considered.
        Start(Routine{.kind = Routine::KIND::DESTROY_MATCHES});
        ReadyForMove();
        r.step = FINISH;
        break;
      default:
        --matching;
        // Praises a large enough chain, but not while an earlier popup is up or just closed, nor
        // once the state has left the player's turn.
        if (dropTime >= tune_.encouragingPopup && state == GAME_STATE::WAITING_USER_SWAP &&
            !showingInspiringPopup && r.groups >= 4)
          Start(Routine{.kind = Routine::KIND::INSPIRING_POPUP});
        lockSwap = false;
        r.done = true;
        return;
    }
  }
}

// Plays out a won level: turns the moves left into line breakers, fires the specials one by one
// until none remain, and shows the win.
void Game::PreWinStep(Routine& r) {
  enum {
    FIRST,
    COMPLETED_POPUP,
    CLOSED,
    CHOOSE,
    STAR_FLYING,
    NEXT_CHOSEN,
    FIRE,
    WAIT_DESTROYED,
    DROP,
    WAIT_DROPPED,
    LOOK_AGAIN,
    END_DESTROYED,
    END_DROP_WAIT,
    END_PAUSE,
    WIN
  };
  auto specials = [this] {
    std::vector<int> out;
    for (const Cell& c : cells_)
      if (c.piece >= 0) {
        const ITEM_TYPE t = pieces_[static_cast<size_t>(c.piece)].type;
        if (t == ITEM_TYPE::ITEM_COLORCONE || KindRules::IsBreaker(t)) out.push_back(c.piece);
      }
    return out;
  };
  // The nested turn keeps its step and cell count in innerStep and innerGroups. Its wait is copied
  // to this routine, so the scheduler sees a single routine and wakes it when the nested one is
  // due.
  if (r.inner) {
    // The turn routine it waits for runs as part of it; its end hands straight back.
    Routine d{.kind = Routine::KIND::DESTROY_MATCHES};
    d.id = r.id;
    d.step = r.innerStep;
    d.groups = r.innerGroups;
    DestroyMatchesStep(d);
    r.wait = d.wait;
    r.dueUnits = d.dueUnits;
    r.armedUnits = d.armedUnits;
    r.innerStep = d.step;
    r.innerGroups = d.groups;
    if (!d.done) return;
    r.inner = false;
    r.wait = Routine::WAIT::NONE;
  }
  for (;;) {
    switch (r.step) {
      case FIRST:
        HideHint();
        dropTime = 1;
        SetState(GAME_STATE::OPENING_POPUP);
        return WaitSeconds(r, now_, 0.5f, COMPLETED_POPUP);
      case COMPLETED_POPUP:
        Cue(SOUND_CUE::PopupCompletedAudio);
        return WaitSeconds(r, now_, 1.0f, CLOSED);
      case CLOSED:
        return WaitSeconds(r, now_, 0.5f, CHOOSE);
      case CHOOSE: {
        SetState(GAME_STATE::PRE_WIN_AUTO_PLAYING);
        // Every move left becomes a breaker on a plain piece drawn at random.
        std::vector<int> candidates;
        for (const Cell& c : cells_)
          if (c.piece >= 0 && KindRules::IsCookie(pieces_[static_cast<size_t>(c.piece)].type))
            candidates.push_back(c.piece);
        preWinChosen_.clear();
        // Draws without repeats: a chosen piece leaves the candidates. With 5 moves left and 3
        // plain pieces on the board, three are chosen and two moves stay unused.
        while (static_cast<int>(preWinChosen_.size()) < moveLeft && !candidates.empty()) {
          const int k = random_.Range(0, static_cast<int>(candidates.size()));
          preWinChosen_.push_back(candidates[static_cast<size_t>(k)]);
          candidates.erase(candidates.begin() + k);
        }
        r.slot = 0;
        r.step = NEXT_CHOSEN;
        break;
      }
      case NEXT_CHOSEN: {
        // Pieces that died since the choice are passed over without taking a move.
        while (static_cast<size_t>(r.slot) < preWinChosen_.size() &&
               !pieces_[static_cast<size_t>(preWinChosen_[static_cast<size_t>(r.slot)])].alive)
          ++r.slot;
        if (static_cast<size_t>(r.slot) >= preWinChosen_.size()) return WaitSeconds(r, now_, 0.5f, FIRE);
        Piece& p = pieces_[static_cast<size_t>(preWinChosen_[static_cast<size_t>(r.slot)])];
        if (KindRules::IsCookie(p.type))
          p.next = random_.Range(0, 2) == 0 ? KindRules::GetColumnBreaker(p.type) : KindRules::GetRowBreaker(p.type);
        // The breaker then appears without its usual sound, which is meant for those made in play.
        p.nextSound = false;
        moveLeft -= 1;
        if (listener) listener->MovesTaken(1);
        // A star flies from the moves counter to it for 0.2 s.
        r.startTime = TimeOf(now_);
        r.step = STAR_FLYING;
        [[fallthrough]];
      }
      case STAR_FLYING: {
        // Checked once per frame, so the breaker is made in the first frame at or after 0.2
        // seconds.
        if ((TimeOf(now_) - r.startTime) / 0.2f < 1.0f) return WaitNextFrame(r, now_, STAR_FLYING);
        const int piece = preWinChosen_[static_cast<size_t>(r.slot)];
        if (pieces_[static_cast<size_t>(piece)].alive) Destroy(piece);
        ++r.slot;
        return WaitSeconds(r, now_, kPoll, NEXT_CHOSEN);
      }
      case FIRE: {
        const std::vector<int> left = specials();
        if (left.empty()) {
          r.step = END_DESTROYED;
          break;
        }
        // The limit covers a special that survives its hit or keeps being replaced: after 1000
        // rounds the win is shown with it still on the board.
        if (r.count++ == 1000) {
          // A special that refuses to go away must not hold the win back for ever.
          r.step = END_DESTROYED;
          break;
        }
        const int special = left[static_cast<size_t>(random_.Range(0, static_cast<int>(left.size())))];
        // A rainbow has no area of its own in OnStartDestroy, so its colour sweep has to be
        // started here.
        if (pieces_[static_cast<size_t>(special)].type == ITEM_TYPE::ITEM_COLORCONE) {
          const ITEM_TYPE drawn = RandomItems();
          SweepColor(KindRules::IsCookie(drawn) ? KindRules::ColorIndex(drawn) : 0);
        }
        Destroy(special);
        r.step = WAIT_DESTROYED;
        break;
      }
      case WAIT_DESTROYED:
        return PollWhile(r, destroyingItems, WAIT_DESTROYED, DROP);
      case DROP:
        Drop();
        r.step = WAIT_DROPPED;
        break;
      case WAIT_DROPPED:
        return PollWhile(r, droppingItems, WAIT_DROPPED, LOOK_AGAIN);
      case LOOK_AGAIN:
        r.step = FIRE;
        // With no special left, a nested turn runs first. Then FIRE looks again and goes on to the
        // end if there is still none.
        if (specials().empty()) {
          // Large groups get marked before the next look.
          r.inner = true;
          r.innerStep = 0;
          r.innerGroups = 0;
          Routine d{.kind = Routine::KIND::DESTROY_MATCHES};
          d.id = r.id;
          DestroyMatchesStep(d);
          r.wait = d.wait;
          r.dueUnits = d.dueUnits;
          r.armedUnits = d.armedUnits;
          r.innerStep = d.step;
          r.innerGroups = d.groups;
          if (!d.done) return;
          r.inner = false;
        }
        break;
      case END_DESTROYED:
        return PollWhile(r, destroyingItems, END_DESTROYED, END_DROP_WAIT);
      case END_DROP_WAIT:
        return PollWhile(r, droppingItems, END_DROP_WAIT, END_PAUSE);
      case END_PAUSE:
        return WaitSeconds(r, now_, 0.5f, WIN);
      default:
        SetState(GAME_STATE::OPENING_POPUP);
        star = score < star1_ ? 0 : score < star2_ ? 1 : score < star3_ ? 2 : 3;
        Cue(SOUND_CUE::PopupWinAudio);
        if (listener) listener->PopupWanted(POPUP::WIN, true);
        ended_ = won_ = true;
        r.done = true;
        return;
    }
  }
}

// Turns a bottom-row piece into gingerbread. The result tells the turn whether to pause and search
// once more, not whether a piece changed: several paths below return true and leave the board as
// it was.
bool Game::GenerateGingerbread() {
  int owed = 0;
  bool goal = false;
  for (int k = 0; k < 4; ++k)
    if (slots_[k].type == TARGET_TYPE::ROCKET) {
      goal = true;
      owed += *Left(k + 1);
    }
  if (!goal || owed <= 0) return false;
  int onBoard = 0;
  for (const Cell& c : cells_)
    if (c.piece >= 0 && KindRules::IsGingerbread(pieces_[static_cast<size_t>(c.piece)].type)) ++onBoard;
  if (onBoard >= maxRockettoys_) return false;
  // One attempt for each tap; Tap clears the flag.
  if (generatingGingerbread) return false;
  // Roughly every other chance, but never three missed in a row.
  if (gingerbreadRandom_.Range(0, 2) == 0 && skipGingerbreadCount < 2) {
    // The chance is drawn even when two misses have already been counted, so the stream moves on
    // equally either way. The third attempt then always goes ahead.
    ++skipGingerbreadCount;
    return false;
  }
  skipGingerbreadCount = 0;
  generatingGingerbread = true;
  if (rocketToysMarkers_.empty()) return false;
  const int column = rocketToysMarkers_[static_cast<size_t>(
      gingerbreadRandom_.Range(0, static_cast<int>(rocketToysMarkers_.size())))];
  const int cell = CellIndex(height_ - 1, column);
  if (cell < 0 || cells_[static_cast<size_t>(cell)].piece < 0) return false;
  // The kind drawn by the gingerbread weights.
  const ITEM_TYPE kind = Draw(rocketToys_, rockettoysWeight_, gingerbreadRandom_);
  Piece& p = pieces_[static_cast<size_t>(cells_[static_cast<size_t>(cell)].piece)];
  if (KindRules::IsGingerbread(p.type)) return true;
  // Two gingerbread never stack in one column as they rise: the piece above, or the one just
  // under the nearest cell above that holds none that can fall.
  for (int row = height_ - 2; row >= 0; --row) {
    const int above = row * width_ + column;
    if (!cells_[static_cast<size_t>(above)].CanStoreItem()) continue;
    const int held = cells_[static_cast<size_t>(above)].piece;
    int upper = -1;
    if (held >= 0 && Movable(held))
      upper = held;
    else
      upper = cells_[static_cast<size_t>(above + width_)].piece;
    if (upper >= 0 && KindRules::IsGingerbread(pieces_[static_cast<size_t>(upper)].type)) return true;
    break;
  }
  Cue(SOUND_CUE::GingerbreadAudio);
  if (!KindRules::IsGingerbread(kind)) return true;
  // ROCKET_3 is 31 and ROCKET_1 is 29, so the colour is 3. The piece is changed in place and keeps
  // its index, and the listener gets no PieceMade call.
  p.color = static_cast<int>(kind) - static_cast<int>(ITEM_TYPE::ROCKET_1) + 1;
  p.type = kind;
  p.effect = BREAKER_EFFECT::NORMAL;
  return true;
}

// Opens the level. Taps are possible after about 1.7 seconds: 0.5 before the popup, 1.0 while it
// shows and 0.2 after it closes.
void Game::TargetPopupStep(Routine& r) {
  switch (r.step) {
    case 0:
      SetState(GAME_STATE::OPENING_POPUP);
      return WaitSeconds(r, now_, 0.5f, 1);
    case 1:
      Cue(SOUND_CUE::PopupTargetAudio);
      if (listener) listener->PopupWanted(POPUP::TARGET, true);
      return WaitSeconds(r, now_, 1.0f, 2);
    case 2:
      if (listener) listener->PopupWanted(POPUP::TARGET, false);
      return WaitSeconds(r, now_, 0.2f, 3);
    default:
      SetState(GAME_STATE::WAITING_USER_SWAP);
      ReadyForMove();
      r.done = true;
      return;
  }
}

void Game::InspiringPopupStep(Routine& r) {
  switch (r.step) {
    case 0:
      showingInspiringPopup = true;
      if (listener) listener->PopupWanted(POPUP::INSPIRING, true);
      return WaitSeconds(r, now_, 1.0f, 1);
    case 1:
      if (listener) listener->PopupWanted(POPUP::INSPIRING, false);
      // The flag stays up for a second after the popup has closed, so two popups never follow each
      // other directly.
      return WaitSeconds(r, now_, 1.0f, 2);
    default:
      showingInspiringPopup = false;
      r.done = true;
      return;
  }
}

void Game::ReadyForMove() { Start(Routine{.kind = Routine::KIND::HINT_CHECK}); }

// Looks for a possible move once the board is the player's. If there is one, a hint is scheduled;
// otherwise the board is recoloured behind a popup, and the level is lost if that does not help.
void Game::HintCheckStep(Routine& r) {
  enum { FIRST, WAIT_STATE, POPUP_SHOWN, POPUP_CLOSED, SLID_AWAY, LOOK, SLID_BACK };
  switch (r.step) {
    case FIRST:
      // Lets one check run at a time. A second caller undoes its own raise and leaves; the first
      // lowers the counter when it ends.
      if (checkHintCall++ >= 1) {
        --checkHintCall;
        r.done = true;
        return;
      }
      // Hints off or no moves: the counter stays raised and no check runs again.
      if (!tune_.showHint || moveLeft < 1) {
        r.done = true;
        return;
      }
      if (TimeOf(now_) < hintShownUntil) {
        // A hint is shaking and its own cycle looks again once it is over.
        --checkHintCall;
        r.done = true;
        return;
      }
      HideHint();
      [[fallthrough]];
    case WAIT_STATE:
      // Both at once: the pre-win play may take the board while the lock is still held, and
      // the board is not looked at behind it.
      if (state != GAME_STATE::WAITING_USER_SWAP || lockSwap) return WaitSeconds(r, now_, kPoll, WAIT_STATE);
      if (AnyHint()) {
        hintPending_ = true;
        Start(Routine{.kind = Routine::KIND::SHOW_HINT});
        --checkHintCall;
        r.done = true;
        return;
      }
      if (noMatchesOpen_) {
        --checkHintCall;
        r.done = true;
        return;
      }
      // No move left: the board is recoloured behind the popup until a pair shows.
      SetState(GAME_STATE::NO_MATCHES_REGENERATING);
      // Taps stay locked until the turn routine started in the last step lets go, or until the
      // loss below.
      lockSwap = true;
      Cue(SOUND_CUE::PopupNoMatchesAudio);
      noMatchesOpen_ = true;
      if (listener) listener->PopupWanted(POPUP::NO_MATCHES, true);
      return WaitSeconds(r, now_, 1.0f, POPUP_SHOWN);
    case POPUP_SHOWN:
      noMatchesOpen_ = false;
      if (listener) listener->PopupWanted(POPUP::NO_MATCHES, false);
      return WaitSeconds(r, now_, 0.5f, POPUP_CLOSED);
    case POPUP_CLOSED:
      return WaitSeconds(r, now_, 0.5f, SLID_AWAY);
    case SLID_AWAY:
      NoMoveRegenerate();
      r.count = 1;
      [[fallthrough]];
    case LOOK:
      // Looked at once recoloured, and again after the end of each frame that recolours.
      r.groups = HintByColor() ? 1 : 0;
      // groups serves here as a yes-or-no flag. One recolouring has been done before the first
      // look, and at most 100 are made in total, one per frame.
      if (r.groups == 0 && r.count < 100) {
        NoMoveRegenerate();
        ++r.count;
        return WaitEndOfFrame(r, now_, LOOK);
      }
      return WaitSeconds(r, now_, 0.2f, SLID_BACK);
    default:
      if (r.groups != 0) {
        SetState(GAME_STATE::WAITING_USER_SWAP);
        Start(Routine{.kind = Routine::KIND::DESTROY_MATCHES});  // its last step gives the board back
      } else {
        // Nothing the player could tap would ever clear a group: the level is lost.
        SetState(GAME_STATE::OPENING_POPUP);
        lockSwap = false;
        if (listener) listener->PopupWanted(POPUP::LOSE, true);
        Cue(SOUND_CUE::PopupLoseAudio);
        ended_ = true;
      }
      --checkHintCall;
      r.done = true;
      return;
  }
}

// Waits for the hint delay and the player's turn, lets the hint show, then hands over to a new
// check, which may schedule the next hint.
void Game::ShowHintStep(Routine& r) {
  switch (r.step) {
    case 0:
      if (showHintCall++ >= 1) {
        --showHintCall;
        r.done = true;
        return;
      }
      if (!tune_.showHint) {
        r.done = true;
        return;
      }
      return WaitSeconds(r, now_, tune_.hintDelay, 1);
    case 1:
      if (state != GAME_STATE::WAITING_USER_SWAP) return WaitSeconds(r, now_, kPoll, 1);
      [[fallthrough]];
    case 2:
      if (lockSwap) return WaitSeconds(r, now_, kPoll, 2);
      if (hintPending_) {
        hintShownUntil = TimeOf(now_) + 1.0f;  // the shake's length
        // Longer than the one-second shake, so the check that follows no longer finds a hint on
        // show and does not leave early.
        return WaitSeconds(r, now_, 1.5f, 3);
      }
      [[fallthrough]];
    default:
      // Must come before the check is started: that check can start the next hint routine within
      // the same call, and it would give up if the counter were still raised.
      --showHintCall;
      Start(Routine{.kind = Routine::KIND::HINT_CHECK});
      r.done = true;
      return;
  }
}

// Looks for two adjacent matchable pieces of one colour, of which at least one can move. Only the
// level's own colours are searched.
bool Game::HintByColor() const {
  auto matchableOf = [this](int i, int j, int color) {
    const int c = CellIndex(i, j);
    if (c < 0 || cells_[static_cast<size_t>(c)].piece < 0) return false;
    const Piece& p = pieces_[static_cast<size_t>(cells_[static_cast<size_t>(c)].piece)];
    return p.color == color && KindRules::Matchable(p.type);
  };
  for (int color : usingColors_)
    for (int c = 0; c < width_; ++c)
      for (int r = 0; r < height_; ++r) {
        const int piece = cells_[static_cast<size_t>(r * width_ + c)].piece;
        if (piece < 0 || !Movable(piece) || !matchableOf(r, c, color)) continue;
        if (matchableOf(r + 1, c, color) || matchableOf(r - 1, c, color) ||
            matchableOf(r, c + 1, color) || matchableOf(r, c - 1, color))
          return true;
      }
  return false;
}

bool Game::AnyHint() const {
  auto movable = [this](int i, int j) {
    const int c = CellIndex(i, j);
    return c >= 0 && cells_[static_cast<size_t>(c)].piece >= 0 && Movable(cells_[static_cast<size_t>(c)].piece);
  };
  // Reads the piece without testing for an empty cell, so movable must have been asked about the
  // same cell first, as each caller does.
  auto typeAt = [this](int i, int j) { return pieces_[static_cast<size_t>(cells_[static_cast<size_t>(i * width_ + j)].piece)].type; };
  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c) {
      // A rainbow counts here with any movable neighbour. The passes after it accept two breakers
      // side by side, a colour pair, and finally a special that fires alone.
      if (!movable(r, c) || typeAt(r, c) != ITEM_TYPE::ITEM_COLORCONE) continue;
      if (movable(r, c - 1) || movable(r, c + 1) || movable(r - 1, c) || movable(r + 1, c)) return true;
    }
  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c) {
      if (!movable(r, c) || !KindRules::IsBreaker(typeAt(r, c))) continue;
      const int around[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
      for (const auto& o : around)
        if (movable(o[0], o[1]) && KindRules::IsBreaker(typeAt(o[0], o[1]))) return true;
    }
  if (HintByColor()) return true;
  for (int r = 0; r < height_; ++r)
    for (int c = 0; c < width_; ++c)
      if (movable(r, c) && TapRules::Fires(typeAt(r, c), typeAt(r, c))) return true;
  return false;
}

// Redraws the colour of plain pieces that can move. Locked pieces, specials and obstacles keep
// theirs, and no piece is added or moved, so indices and cells stay as they are.
void Game::NoMoveRegenerate() {
  for (Cell& cell : cells_) {
    if (cell.piece < 0) continue;
    Piece& p = pieces_[static_cast<size_t>(cell.piece)];
    if (!Movable(cell.piece) || !KindRules::IsCookie(p.type)) continue;
    const ITEM_TYPE drawn = RandomItems();
    const int color = KindRules::IsCookie(drawn) ? KindRules::ColorIndex(drawn) : 0;
    if (color < 1) continue;  // a level without drawable colours keeps its pieces
    p.color = color;
    // Plain kinds are four numbers apart: colour 1 gives 3, BlueBox, and colour 6 gives 23,
    // YELLOWBOX.
    p.type = static_cast<ITEM_TYPE>(4 * color - 1);
  }
}

// ---------------------------------------------------------------- text

std::string CellText(bool playable, ITEM_TYPE type, int color, ITEM_TYPE next, WAFFLE_TYPE waffle,
                     LOCK_TYPE lock) {
  // Eleven characters wide, like a normal cell such as "03:1>00w0L0", so the columns of a dump
  // line up. Colours of two digits make a cell one wider.
  if (!playable) return "     .     ";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%d>%02dw%dL%d", static_cast<int>(type), color,
                static_cast<int>(next), static_cast<int>(waffle), static_cast<int>(lock));
  return buf;
}

// One line per board row, the top row first. A hole prints as a dot, while an empty playable cell
// prints with type 00 and its waffle and lock.
std::string Game::Ascii() const {
  std::string out;
  for (int i = 0; i < height_; ++i) {
    for (int j = 0; j < width_; ++j) {
      const Cell& c = cells_[static_cast<size_t>(i * width_ + j)];
      const Piece* p = PieceIn(i * width_ + j);
      if (j) out += ' ';
      out += CellText(c.tile != TILE_TYPE::NONE, p ? p->type : ITEM_TYPE::NONE, p ? p->color : 0,
                      p ? p->next : ITEM_TYPE::NONE, c.waffle, c.lock);
    }
    out += '\n';
  }
  return out;
}

}  // namespace rules
