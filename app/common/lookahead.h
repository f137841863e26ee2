// The look-ahead player: chooses each tap by playing the game on ahead from every likely tap
// and keeping the one whose plays went best for the goals.
//
// The search only ever asks a PlayAhead for games after a line of taps; how such a game is
// made (today: the level replayed from its seed, tap for tap) is that class's business.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/common/bot.h"
#include "app/common/cli.h"

struct AheadTap {
  int row = 0, col = 0;
  bool operator==(const AheadTap&) const = default;
};

// The game after a line of taps, at rest, as the player sees it.
struct AheadPosition {
  bool ended = false;  // the level is over (won or lost), or the game cannot go on
  bool won = false;
  int score = 0, star = 0;
  int movesLeft = 0;  // on a win: when the goals were met, before the win spends them
  int tapsPlayed = 0;
  int levelMoves = 0;  // the moves the level gives
  // The taps worth trying, one per group (the special a group makes lands where it is
  // tapped, but which cell of a group matters far less than which group), best first by the
  // one-tap goal value (GreedyValue), ties in board order.
  std::vector<AheadTap> choices;
};

// Where a play ahead ended.
struct AheadOutcome {
  bool won = false;
  int movesLeft = 0;       // when the goals were met, on a win; the moves unplayed otherwise
  double goalsLeft = 1.0;  // the share of the goals' amounts still wanted, 0 on a win
  int taps = 0;            // taps the play ahead made, the first one included
};

// Games of one level from one seed, played along lines of taps.
class PlayAhead {
 public:
  virtual ~PlayAhead() = default;
  // The game after `line` from the level's start.
  virtual AheadPosition At(const std::vector<AheadTap>& line) = 0;
  // The game after `line`, then, as a player who cannot know the pieces to come: the
  // chance from here on drawn from `chance` rather than the level's seed, `first` tapped,
  // and the greedy player (ties broken by `chance`) tapping on until the level is won or
  // lost or `horizon` more taps are made (0: no limit).
  virtual AheadOutcome Try(const std::vector<AheadTap>& line, AheadTap first, uint64_t chance,
                           int horizon) = 0;
  // Games made so far (At and Try), for the cost per decision.
  long long games = 0;
  // Why a game could not be made or went another way than before (empty while all is well);
  // the play stops there.
  std::string fault;
};

// The PlayAhead of today: every game is the level set up afresh and replayed from the seed
// with the line's taps (same seed and same taps give the same game).
std::unique_ptr<PlayAhead> MakeReplayAhead(const GameOptions& options, uint64_t seed,
                                           std::string* error);

struct LookaheadSettings {
  int budget = kDefaultLookaheadBudget;  // plays ahead per decision
  int horizon = 0;  // taps a play ahead makes after its first (0: to the level's end)
};
inline constexpr int kMinLookaheadBudget = 2, kMaxLookaheadBudget = 4096;

// How good an outcome is for the player: any win above any loss, more moves left above
// fewer; among losses, the closer to the goals the better.
double AheadValue(const AheadOutcome& outcome, int levelMoves);

// The tap the look-ahead player makes at `at` (after `line`): the likeliest taps by the
// one-tap value each played ahead, the worse half dropped after every round, until the
// budget is spent. `decision` numbers the choice within the play (its chance draws differ).
AheadTap ChooseAhead(PlayAhead& ahead, const std::vector<AheadTap>& line, const AheadPosition& at,
                     const LookaheadSettings& settings, uint64_t seed, int decision);

// One play of the level from the seed by the look-ahead player.
BotPlay PlayLookahead(const GameOptions& options, uint64_t seed, const LookaheadSettings& settings,
                      std::string* error, long long* games = nullptr);
