// The rules core alone, on small boards written as text: what a tap destroys, what it leaves,
// the marks of the large groups left standing, goals, moves and the end of the level, a copy
// made mid-turn, and the levels it does not play yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/game.h"

namespace {

using rules::Game;

ITEM_TYPE KindOf(char c) {
  switch (c) {
    case 'b': return ITEM_TYPE::BlueBox;
    case 'g': return ITEM_TYPE::GreenBox;
    case 'o': return ITEM_TYPE::ORANGEBOX;
    case 'p': return ITEM_TYPE::PURPLEBOX;
    case 'r': return ITEM_TYPE::REDBOX;
    case 'y': return ITEM_TYPE::YELLOWBOX;
    case '?': return ITEM_TYPE::ITEM_RAMDOM;
    case 'C': return ITEM_TYPE::BlueBox_COLUMN;
    case 'R': return ITEM_TYPE::BlueBox_ROW;
    case 'B': return ITEM_TYPE::BlueBox_BOMB;
    case 'X': return ITEM_TYPE::BlueBox_Cross;
    case '*': return ITEM_TYPE::ITEM_COLORCONE;
    case 'm': return ITEM_TYPE::BREAKABLE;
    case '2': return ITEM_TYPE::MINE_2_LAYER;
    default: return ITEM_TYPE::NONE;
  }
}

// A level from rows of letters (b g o p r y a plain piece, ? a random one, . no cell; blue
// specials: C column, R row, B bomb, X cross; * rainbow), refilled
// with the kinds in `refill`, one goal and the moves.
StageData Level(const std::vector<std::string>& rows, std::vector<ITEM_TYPE> refill, int moves,
                TARGET_TYPE goal = TARGET_TYPE::SCORE, int goalColor = 0, int goalAmount = 1000000) {
  StageData d;
  d.row = static_cast<int>(rows.size());
  d.column = static_cast<int>(rows[0].size());
  d.moves = moves;
  for (const std::string& r : rows)
    for (char c : r) {
      d.tileLayerData.push_back(c == '.' ? TILE_TYPE::NONE : TILE_TYPE::LIGHT_TILE);
      d.itemLayerData.push_back(KindOf(c));
      d.breakableLayerData.push_back(WAFFLE_TYPE::NONE);
      d.lockLayerData.push_back(LOCK_TYPE::NONE);
    }
  d.usingItems = refill;
  d.itemWeight.assign(refill.size(), 1);
  d.usingColors = {1, 2, 3, 4, 5, 6};  // the hint looks for pairs of every colour
  d.target1Type = goal;
  d.target1Color = goalColor;
  d.target1Amount = goalAmount;
  d.score_Star_1 = 10;
  d.score_Star_2 = 50;
  d.score_Star_3 = 100;
  return d;
}

Game Started(const StageData& level, uint64_t seed = 1) {
  Game g(level, ConfigurationValues{}, seed, 0);
  EXPECT_EQ(g.stopped(), "");
  EXPECT_TRUE(g.RunUntilReady());
  return g;
}

const std::vector<ITEM_TYPE> kBlueAndGreen = {ITEM_TYPE::BlueBox, ITEM_TYPE::GreenBox};

TEST(Game, ATappedGroupGoesScoresOnceAPieceAndIsRefilled) {
  Game g = Started(Level({"bbg", "gpg", "ogr"}, kBlueAndGreen, 5));
  EXPECT_EQ(g.state, GAME_STATE::WAITING_USER_SWAP);
  ASSERT_TRUE(g.Tap(0));
  EXPECT_FALSE(g.TakesTap()) << "a turn is running";
  ASSERT_TRUE(g.RunUntilReady());
  EXPECT_EQ(g.moveLeft, 4);
  EXPECT_EQ(g.score, 20);
  for (int cell = 0; cell < 9; ++cell) EXPECT_NE(g.PieceIn(cell), nullptr) << cell;
  // The pieces under the group stay; the row above the board came down into it.
  EXPECT_EQ(g.PieceIn(2)->type, ITEM_TYPE::GreenBox);
  EXPECT_EQ(g.PieceIn(4)->type, ITEM_TYPE::PURPLEBOX);
}

TEST(Game, ALonePieceTakesNoMove) {
  Game g = Started(Level({"bgb", "gbg", "bgg"}, kBlueAndGreen, 5));
  ASSERT_TRUE(g.Tap(4));
  ASSERT_TRUE(g.RunUntilReady());
  EXPECT_EQ(g.moveLeft, 5);
  EXPECT_EQ(g.score, 0);
  EXPECT_EQ(g.Ascii(), Started(Level({"bgb", "gbg", "bgg"}, kBlueAndGreen, 5)).Ascii());
}

// The cells a tap takes effect on: the groups (two joined only further down the board among
// them) and a special alone; none while a turn runs.
TEST(Game, UsefulTapsAreTheGroupsAndTheSpecials) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<int> useful;
  };
  const Case cases[] = {
      {{"bbg", "gpg", "ogr"}, {0, 1, 2, 5}},
      // the two arms of the U are one group once the bottom row joins them
      {{"bpb", "bbb", "ogo"}, {0, 2, 3, 4, 5}},
      {{"bgo", "pBr", "ogp"}, {4}},
      {{"bgb", "gbg", "bgg"}, {5, 7, 8}},
  };
  for (const Case& c : cases) {
    Game g = Started(Level(c.rows, {ITEM_TYPE::REDBOX}, 5));
    EXPECT_EQ(g.UsefulTaps(), c.useful) << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2];
    ASSERT_TRUE(g.Tap(c.useful[0]));
    EXPECT_EQ(g.UsefulTaps(), std::vector<int>{}) << "a turn is running";
  }
}

// Records the states the board goes through.
struct States : rules::GameListener {
  std::vector<GAME_STATE> seen;
  void StateChanged(GAME_STATE s) override { seen.push_back(s); }
};

TEST(Game, ABoardWithoutAMoveIsRecolouredUntilItHasOneOrTheLevelIsLost) {
  const struct {
    std::vector<std::string> rows;
    bool playable;
  } cases[] = {
      {{"bgb", "gbg", "bgb"}, true},   // recoloured from blue and green until a pair shows
      {{"b.b", ".g.", "b.b"}, false},  // no two cells side by side: no colouring gives a pair
  };
  for (const auto& c : cases) {
    Game g(Level(c.rows, kBlueAndGreen, 5), ConfigurationValues{}, 1, 0);
    States states;
    g.listener = &states;
    EXPECT_EQ(g.RunUntilReady(), c.playable) << c.rows[0];
    EXPECT_NE(std::find(states.seen.begin(), states.seen.end(), GAME_STATE::NO_MATCHES_REGENERATING),
              states.seen.end());
    EXPECT_EQ(g.ended(), !c.playable);
    EXPECT_FALSE(g.won());
  }
}

TEST(Game, TheSizeOfATappedGroupDecidesTheSpecialItLeaves) {
  struct Case {
    std::vector<std::string> rows;
    ITEM_TYPE left;  // in the tapped cell (the top left) once the group has gone
  };
  const Case cases[] = {
      {{"bbbbg", "gpgpo", "opopg"}, ITEM_TYPE::NONE},                       // 4: nothing
      {{"bbbbb", "gpgpo", "opopg"}, ITEM_TYPE::BlueBox_COLUMN},             // 5: column breaker
      {{"bbbbb", "bpgpo", "opopg"}, ITEM_TYPE::BlueBox_BOMB},               // 6: bomb breaker
      {{"bbbbb", "bbgpo", "opopg"}, ITEM_TYPE::BlueBox_Cross},              // 7: X breaker
      {{"bbbbb", "bbbbb", "opopg"}, ITEM_TYPE::BlueBox_Cross},              // 10: X breaker
  };
  for (const Case& c : cases) {
    // Refilled with purple only, so a special is the one blue-coloured piece left.
    Game g = Started(Level(c.rows, {ITEM_TYPE::PURPLEBOX}, 5));
    ASSERT_TRUE(g.Tap(0));
    ASSERT_TRUE(g.RunUntilReady());
    // The special falls like any piece: find it wherever it landed.
    ITEM_TYPE found = ITEM_TYPE::NONE;
    for (int cell = 0; cell < g.columns() * g.rows(); ++cell)
      if (const auto* p = g.PieceIn(cell); p && p->color == 1) found = p->type;
    EXPECT_EQ(found, c.left) << c.rows[0] << "/" << c.rows[1];
  }
}

TEST(Game, LargeGroupsLeftStandingAreMarkedForTheSpecialTheyWouldLeave) {
  struct Case {
    std::vector<std::string> rows;
    int markedCell;
    ITEM_TYPE mark;
  };
  // Each board has a green pair at the bottom right to tap; the blue group stands.
  const Case cases[] = {
      // six with the first member's right neighbour in the group: a column breaker on it
      {{"bbbbp", "bbpop", "opogg"}, 0, ITEM_TYPE::BlueBox_COLUMN},
      // six whose first member has only the one below it: a row breaker
      {{"bpopo", "bbbbb", "opogg"}, 0, ITEM_TYPE::BlueBox_ROW},
      // ten, right neighbour in the group: the rainbow goes on the third member listed
      {{"bbbbb", "bbbbb", "opogg"}, 2, ITEM_TYPE::ITEM_COLORCONE},
      // seven to nine are not marked
      {{"bbbbp", "bbbpo", "opogg"}, 0, ITEM_TYPE::NONE},
  };
  for (const Case& c : cases) {
    Game g = Started(Level(c.rows, {ITEM_TYPE::REDBOX}, 5));
    ASSERT_TRUE(g.Tap(14));
    ASSERT_TRUE(g.RunUntilReady());
    for (int cell = 0; cell < 15; ++cell) {
      const auto* p = g.PieceIn(cell);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->next, cell == c.markedCell ? c.mark : ITEM_TYPE::NONE)
          << c.rows[0] << "/" << c.rows[1] << " cell " << cell;
    }
  }
}

TEST(Game, AColourGoalCountsItsColourAndTheLastMoveDecidesTheLevel) {
  struct Case {
    int goalAmount;
    int moves;
    bool ended, won;
    int goalLeft;
  };
  const Case cases[] = {
      {3, 1, true, true, 0},    // met on the last move: won
      {4, 1, true, false, 1},   // not met on the last move: lost
      {4, 2, false, false, 1},  // moves left: play on
  };
  for (const Case& c : cases) {
    // Refilled with green: the three blues are the only blues.
    Game g(Level({"bbbg", "gpgp", "pgpg"}, {ITEM_TYPE::GreenBox}, c.moves, TARGET_TYPE::ITEM, 1,
                 c.goalAmount),
           ConfigurationValues{}, 1, 0);
    ASSERT_TRUE(g.RunUntilReady());
    ASSERT_TRUE(g.Tap(0));
    const bool ready = g.RunUntilReady();
    EXPECT_EQ(ready, !c.ended);
    EXPECT_EQ(g.ended(), c.ended) << c.goalAmount << " " << c.moves;
    EXPECT_EQ(g.won(), c.won) << c.goalAmount << " " << c.moves;
    EXPECT_EQ(g.target1Left, c.goalLeft);
    EXPECT_EQ(g.state, c.ended ? GAME_STATE::OPENING_POPUP : GAME_STATE::WAITING_USER_SWAP);
  }
}

TEST(Game, TheWinsStarsComeFromTheScore) {
  // 2 pieces: 20 points, one star; 4 pieces: 40, still one; 6 pieces: 60, two.
  const struct {
    std::vector<std::string> rows;
    int stars;
  } cases[] = {{{"bbgp", "gpgo"}, 1}, {{"bbbb", "gpgo"}, 1}, {{"bbbb", "bbgo"}, 2}};
  for (const auto& c : cases) {
    Game g(Level(c.rows, {ITEM_TYPE::REDBOX}, 1, TARGET_TYPE::SCORE, 0, 20), ConfigurationValues{}, 1, 0);
    ASSERT_TRUE(g.RunUntilReady());
    ASSERT_TRUE(g.Tap(0));
    g.RunUntilReady();
    EXPECT_TRUE(g.won());
    EXPECT_EQ(g.star, c.stars) << g.score;
  }
}

// The cells a tap on a special clears, read from which pieces are still the ones laid out: the
// refill is all yellow, and no laid-out piece is yellow.
std::string Cleared(const std::vector<std::string>& rows, int tapped) {
  Game g = Started(Level(rows, {ITEM_TYPE::YELLOWBOX}, 5));
  EXPECT_TRUE(g.Tap(tapped));
  g.RunUntilReady();
  std::string out;
  for (int cell = 0; cell < g.columns() * g.rows(); ++cell) {
    if (cell && cell % g.columns() == 0) out += '/';
    const auto* p = g.PieceIn(cell);
    out += p && p->type == ITEM_TYPE::YELLOWBOX ? 'x' : '.';
  }
  return out;
}

TEST(Game, ATappedSpecialClearsItsArea) {
  const struct {
    std::vector<std::string> rows;
    int tapped;
    const char* cleared;
  } cases[] = {
      // What falls in from above is yellow: each column shows as many x at its top as the
      // blast took from it.
      {{"gopgo", "opCop", "gopgo"}, 7, "..x../..x../..x.."},                 // its column
      {{"gopgo", "opRop", "gopgo"}, 7, "xxxxx/...../....."},                 // its row
      {{"gopgo", "opBop", "gopgo", "opgop"}, 7, ".xxx./.xxx./.xxx./....."},  // 3 x 3
      {{"gopgo", "opXop", "gopgo", "opgop"}, 7, "xxxxx/.x.x./...../....."},  // diagonals
      {{"gop", "o*p", "gop"}, 4, "xxx/xxx/xxx"},                             // the board
      // A breaker caught in the blast fires its own: the row breaker above takes row 0.
      {{"gRpgo", "oCgop", "gopgo"}, 6, "xxxxx/.x.../.x..."},
  };
  for (const auto& c : cases) EXPECT_EQ(Cleared(c.rows, c.tapped), c.cleared) << c.rows[1];
}

TEST(Game, AWinWithMovesLeftTurnsThemIntoBreakersThatFireForTheBonus) {
  const StageData level =
      Level({"bbgo", "pgop", "gopg", "opgo"}, {ITEM_TYPE::REDBOX, ITEM_TYPE::GreenBox}, 3,
            TARGET_TYPE::ITEM, 1, 2);
  Game g = Started(level, 3);
  ASSERT_TRUE(g.Tap(0));
  EXPECT_FALSE(g.RunUntilReady());
  EXPECT_TRUE(g.won());
  EXPECT_EQ(g.moveLeft, 0) << "every move left became a breaker";
  EXPECT_EQ(g.state, GAME_STATE::OPENING_POPUP);
  // The tap's two pieces score 10 each; everything the two breakers take pays the bonus
  // worth of 50: at least the two breakers' lines of four.
  EXPECT_EQ((g.score - 20) % 50, 0);
  EXPECT_GE(g.score, 20 + 50 * 8);
  for (int cell = 0; cell < 16; ++cell) {
    const auto* p = g.PieceIn(cell);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(KindRules::IsBreaker(p->type)) << "no special is left at the end";
  }
}

TEST(Game, ObstaclesFloorsAndLocksTakeTheirHits) {
  const struct {
    std::vector<std::string> rows;
    const char* floor;  // a digit per cell: waffle layers
    const char* locks;  // L: a lock
    TARGET_TYPE goal;
    int left;  // of the goal of 5, after one tap on the top-left pair
  } cases[] = {
      // Beside the pair: the marshmallow goes, chocolate loses a layer.
      {{"bbm", "gpg"}, "000000", "......", TARGET_TYPE::BREAKABLE, 4},
      {{"bb2", "gpg"}, "000000", "......", TARGET_TYPE::TOYMINE, 4},
      // Under the pair: two layers of floor, one each.
      {{"bbg", "gpg"}, "210000", "......", TARGET_TYPE::WAFFLE, 3},
      // A locked member loses its lock and stays; the other goes.
      {{"bbg", "gpg"}, "000000", ".L....", TARGET_TYPE::LOCK, 4},
  };
  for (const auto& c : cases) {
    StageData d = Level(c.rows, {ITEM_TYPE::REDBOX}, 5, c.goal, 0, 5);
    for (size_t k = 0; k < d.breakableLayerData.size(); ++k) {
      d.breakableLayerData[k] = static_cast<WAFFLE_TYPE>(c.floor[k] - '0');
      d.lockLayerData[k] = c.locks[k] == 'L' ? LOCK_TYPE::LOCK_1 : LOCK_TYPE::NONE;
    }
    Game g = Started(d);
    ASSERT_TRUE(g.Tap(0));
    ASSERT_TRUE(g.RunUntilReady()) << g.stopped();
    EXPECT_EQ(g.target1Left, c.left) << Name(c.goal);
  }
  // The locked blue stayed where it was, free now, and a tap takes it with a new pair.
  StageData d = Level({"bbg", "gpg"}, {ITEM_TYPE::REDBOX}, 5, TARGET_TYPE::LOCK, 0, 5);
  d.lockLayerData[1] = LOCK_TYPE::LOCK_1;
  Game g = Started(d);
  ASSERT_TRUE(g.Tap(0));
  ASSERT_TRUE(g.RunUntilReady());
  EXPECT_EQ(g.PieceIn(1)->type, ITEM_TYPE::BlueBox);
  EXPECT_EQ(g.score, 10);
}

// Plays `g` to its end by always tapping the first cell whose group would go.
void PlayOut(Game& g) {
  for (int taps = 0; taps < 200 && g.RunUntilReady(); ++taps) {
    int cell = 0;
    for (; cell < g.columns() * g.rows(); ++cell) {
      const auto* p = g.PieceIn(cell);
      const int right = cell % g.columns() + 1 < g.columns() ? cell + 1 : -1;
      const int below = cell + g.columns() < g.columns() * g.rows() ? cell + g.columns() : -1;
      auto same = [&](int other) { return other >= 0 && g.PieceIn(other) && g.PieceIn(other)->color == p->color; };
      if (p && KindRules::IsCookie(p->type) && (same(right) || same(below))) break;
    }
    if (cell == g.columns() * g.rows()) return;
    g.Tap(cell);
  }
}

TEST(Game, ACopyMadeMidTurnEndsExactlyAsTheOriginal) {
  const StageData level = Level({"????", "????", "????", "????", "????"},
                                {ITEM_TYPE::BlueBox, ITEM_TYPE::GreenBox, ITEM_TYPE::REDBOX}, 12);
  Game original = Started(level, 42);
  ASSERT_TRUE(original.Tap(0) || original.Tap(1) || original.Tap(5));
  // Part-way through the turn: pieces shrinking, falling, flights and waits pending.
  original.AdvanceTo(original.now() + 40 * rules::kFrameUnits);
  Game copy = original;
  PlayOut(original);
  PlayOut(copy);
  EXPECT_EQ(copy.Ascii(), original.Ascii());
  EXPECT_EQ(copy.score, original.score);
  EXPECT_EQ(copy.moveLeft, original.moveLeft);
  EXPECT_EQ(copy.now(), original.now());
  EXPECT_EQ(copy.ended(), original.ended());
  EXPECT_TRUE(original.ended() || !original.stopped().empty());
}

TEST(Game, RefusesALevelWithAMechanicItDoesNotPlayYetNamingIt) {
  const struct {
    void (*change)(StageData&, ConfigurationValues&);
    const char* named;
  } cases[] = {
      {[](StageData&, ConfigurationValues& t) { t.beginFiveMoves = true; }, "pre-level boosters"},
      {[](StageData&, ConfigurationValues& t) { t.beginRainbow = true; }, "pre-level boosters"},
      {[](StageData&, ConfigurationValues& t) { t.beginBombBreaker = true; }, "pre-level boosters"},
      {[](StageData& d, ConfigurationValues&) { d.column = 0; }, "a board without cells"},
  };
  for (const auto& c : cases) {
    StageData d = Level({"bbg", "gpg"}, kBlueAndGreen, 5);
    ConfigurationValues tunables;
    c.change(d, tunables);
    EXPECT_NE(Game::Refusal(d, tunables).find(c.named), std::string::npos) << c.named;
    Game g(d, tunables, 1, 0);
    EXPECT_NE(g.stopped().find(c.named), std::string::npos);
    EXPECT_FALSE(g.RunUntilReady());
  }
  EXPECT_EQ(Game::Refusal(Level({"bbg", "gpg"}, kBlueAndGreen, 5), ConfigurationValues{}), "");
}

}  // namespace
