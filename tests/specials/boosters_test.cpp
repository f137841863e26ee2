// Boosters: the bar unlocking by level and arming one booster at a time, each in-level booster
// used on the board with its stock taken from saved progress, refused touches, the column's
// pace, the oven's exchange, the purchase popup of an empty stock, and the pre-level boosters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "flow/booster.h"
#include "services/core_data.h"
#include "services/nrbf.h"
#include "tests/turn/turn_fixture.h"

namespace {

namespace fs = std::filesystem;
using Cell = std::pair<int, int>;
using ObjectField = engine::Ref<engine::Object> Booster::*;

// Progress in a folder of this test's own, so that a test reads back what the game saved.
// Every booster starts with a stock of 3.
class ScratchProgress {
 public:
  // Must run inside a test body: gtest's current_test_info() is null when no test is running, and
  // the folder is named after the test it returns.
  ScratchProgress() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests carry slashes in their suite and test names, which would otherwise turn
    // the one folder into nested ones.
    std::replace(name.begin(), name.end(), '/', '_');
    // Test cases run as parallel processes.
    dir = ::testing::TempDir() + "boosters_" + std::to_string(::getpid()) + "_" + name + "/";
    // The folder can be left over from an aborted run that had the same process id; starting from
    // old progress would make the stocks wrong.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // These statics have to be set before a CoreData component is created. Both fixtures below
    // derive from this class first, so this constructor runs before their boards are built.
    CoreData::dataDir = dir;
    CoreData::Defaults = CoreDataValues{};
    CoreData::persist = true;
  }
  // Runs after the parts of a derived fixture are gone, since a base listed first is destroyed
  // last. The folder is therefore still there while the board is taken down.
  ~ScratchProgress() {
    CoreData::dataDir.clear();
    fs::remove_all(dir);
  }
  // Reads the file itself rather than the values in memory, so it shows what was really written.
  // With exceptions off, parse returns a discarded value for text that is not JSON instead of
  // throwing.
  nlohmann::json Saved() const {
    std::ifstream in(dir + Configuration::game_data, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return nlohmann::json::parse(nrbf::DecodeString(bytes.str()).value_or(""), nullptr, false);
  }

  // Ends in a slash, because file names are appended to it directly.
  std::string dir;
};

// One row per booster, holding pointers to members of Booster, so that one test body can run the
// same steps on each button without a branch per kind.
struct Button {
  BOOSTER_TYPE kind;
  void (Booster::*click)();
  // These name fields of the bar, not objects. The objects exist only once a Bar has been built
  // and has filled the fields in.
  ObjectField unlockedLook, lockedLook, active;
  // Serves three ends: the key of the stock in the saved JSON, the suffix of the parameterised
  // test names and the label in failure traces. It must stay made of letters, digits and
  // underscores for gtest to take it as a name.
  const char* stockKey;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Button.
void PrintTo(const Button& c, std::ostream* os) {
  *os << c.stockKey;
}

// The order matters: ButtonOf indexes this table by enum value, so the row at index k must be the
// booster whose value is k + 1. It is not the order of unlocking, where the row booster comes
// before the column one.
const Button kButtons[] = {
    {BOOSTER_TYPE::SINGLE_BREAKER, &Booster::SingleBoosterClick, &Booster::singleBoosterUnlocked,
     &Booster::singleBoosterLocked, &Booster::singleActive, "single_breaker"},
    {BOOSTER_TYPE::COLUMN_BREAKER, &Booster::ColumnBoosterClick, &Booster::columnBoosterUnlocked,
     &Booster::columnBoosterLocked, &Booster::columnActive, "column_breaker"},
    {BOOSTER_TYPE::ROW_BREAKER, &Booster::RowBoosterClick, &Booster::rowBoosterUnlocked,
     &Booster::rowBoosterLocked, &Booster::rowActive, "row_breaker"},
    {BOOSTER_TYPE::RAINBOW_BREAKER, &Booster::RainbowBoosterClick, &Booster::rainbowBoosterUnlocked,
     &Booster::rainbowBoosterLocked, &Booster::rainbowActive, "rainbow_breaker"},
    {BOOSTER_TYPE::OVEN_BREAKER, &Booster::OvenBoosterClick, &Booster::ovenBoosterUnlocked,
     &Booster::ovenBoosterLocked, &Booster::ovenActive, "oven_breaker"},
};

// Subtracts one because the table has no row for NONE. Passing NONE would read outside the table.
const Button& ButtonOf(BOOSTER_TYPE kind) {
  return kButtons[static_cast<int>(kind) - 1];
}

// No two neighbours share a colour, so nothing but a booster destroys anything; three orange.
const std::vector<std::string> kNoPairs = {"BGOP", "GOPR", "OPRY", "PRYB"};

struct BarOptions {
  // Far past the last unlock level, so tests that do not care about unlocking get all five
  // buttons.
  int stage = 999;
  nlohmann::json tunables = nlohmann::json::object();
  // Cells whose piece starts under a lock, as row and column.
  std::vector<Cell> locked;
  std::string colours = "1,1,1,1,1,1";  // the level's colour switches
};

// Sets the goal and the colours on top of the plain test level. Both fixtures below build their
// level here, so a change reaches the in-level and the pre-level tests alike.
fixture::LevelSpec BarLevel(const std::vector<std::string>& rows, const BarOptions& options) {
  fixture::LevelSpec level = turnfix::Level(rows, options.locked);
  level.properties["target_1"] = "2,99,1";  // never met: no end-of-level play interferes
  level.properties["items"] = options.colours;
  return level;
}

// A board waiting for taps with saved progress and the booster bar, whose screen objects are
// plain objects; what the bar tells its hooks is recorded.
class Bar : public ScratchProgress, public turnfix::Turn {
 public:
  // The order of steps counts. Tunables, saved progress, stage, look objects and hooks are all in
  // place before the first RunFor, because the bar starts during it and reports its buttons,
  // stocks and tutorial moment there. A hook set later would miss those first calls.
  explicit Bar(const std::vector<std::string>& rows, const BarOptions& options = {})
      : Turn(BarLevel(rows, options)) {
    Configuration::instance->showHint = false;  // nothing shakes or recolours the board
    EXPECT_EQ(Configuration::instance->ApplyJson(options.tunables, "test"), std::nullopt);
    data = eng.CreateObject("CoreData")->AddComponent<CoreData>();
    loader->Stage = options.stage;
    bar = eng.CreateObject("Booster")->AddComponent<Booster>();
    bar->board = grid;
    // Gives each of the fifteen look fields an object of its own, so a test can tell which one the
    // bar switched on or off.
    for (const Button& b : kButtons)
      for (ObjectField field : {b.unlockedLook, b.lockedLook, b.active})
        bar->*field = eng.CreateObject("Look", bar->gameObject());
    // The hooks capture this, so a Bar must stay where it was built and must not be copied or
    // moved.
    bar->onInteractableChanged = [this](BOOSTER_TYPE k, bool on) { interactable[k] = on; };
    bar->onAmountChanged = [this](BOOSTER_TYPE k, int n) { amounts[k] = n; };
    bar->onTutorial = [this](Booster::TutorialMoment m, BOOSTER_TYPE k) {
      moments.emplace_back(m, k);
    };
    RunFor(2.0);  // the bar starts and the goals popup has come and gone
    // Presses are refused in other states, so a board that is not yet waiting would make later
    // checks fail for the wrong reason.
    EXPECT_EQ(grid->state, GAME_STATE::WAITING_USER_SWAP);
  }

  // Calls the click handler directly, without a screen button in between. When a locked or
  // inactive button does nothing, the refusal therefore comes from the handler itself.
  void Press(BOOSTER_TYPE kind) { (bar->*ButtonOf(kind).click)(); }
  // Steps the engine after the tap so that its first effects can be checked on return. Tests that
  // count time from the press use Tap and a single Step instead.
  void Touch(int i, int j) {
    Tap(i, j);
    eng.Step();
    eng.Step();
  }
  bool Active(ObjectField field) const { return (bar->*field)->activeSelf(); }
  int StockOf(BOOSTER_TYPE kind) const { return Booster::Stock(kind); }

  CoreData* data = nullptr;
  Booster* bar = nullptr;
  // Last value heard per booster. Reading a booster that was never reported through operator[]
  // gives false here and 0 in amounts, so use count() to tell silence from a reported zero.
  std::map<BOOSTER_TYPE, bool> interactable;
  std::map<BOOSTER_TYPE, int> amounts;
  // In order of arrival, including the moment sent while the constructor runs the bar's start.
  std::vector<std::pair<Booster::TutorialMoment, BOOSTER_TYPE>> moments;
};

// Takes references to the pieces before play. A reference turns empty when its piece is destroyed,
// so the tests can follow the original pieces even after the cells have been refilled with new
// ones.
std::vector<std::vector<engine::Ref<Item>>> AllPieces(const Bar& b, int rows, int columns) {
  std::vector<std::vector<engine::Ref<Item>>> pieces(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) pieces[static_cast<size_t>(i)].emplace_back(b.ItemAt(i, j));
  return pieces;
}

// True from the moment a piece starts to go, not only once it is gone. An empty reference counts
// as hit too, so cells that never held a piece must be skipped by the caller.
bool Hit(const engine::Ref<Item>& piece) {
  return !piece || piece->destroying;
}

// ---------------------------------------------------------------- the bar at start

struct UnlockCase {
  const char* name;
  int stage;
  std::vector<BOOSTER_TYPE> unlocked;
  BOOSTER_TYPE unlockedHere;  // the booster this level introduces, NONE if none
  nlohmann::json tunables = nlohmann::json::object();
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr BOOSTER_TYPE kSingle = BOOSTER_TYPE::SINGLE_BREAKER,
                       kColumn = BOOSTER_TYPE::COLUMN_BREAKER, kRow = BOOSTER_TYPE::ROW_BREAKER,
                       kRainbow = BOOSTER_TYPE::RAINBOW_BREAKER, kOven = BOOSTER_TYPE::OVEN_BREAKER;

// Pairs of levels pin the borders: 11 still has only the single booster and 12 adds the row. The
// last case turns the usual order round through the tunables: at stage 3 the row, set to 3, is
// open while the single, set to 4, is not.
const UnlockCase kUnlocks[] = {
    {"Level6HasNone", 6, {}, BOOSTER_TYPE::NONE},
    {"Level7TheSingle", 7, {kSingle}, kSingle},
    {"Level11OnlyTheSingle", 11, {kSingle}, BOOSTER_TYPE::NONE},
    {"Level12TheRowToo", 12, {kSingle, kRow}, kRow},
    {"Level15TheColumnToo", 15, {kSingle, kColumn, kRow}, kColumn},
    {"Level18TheRainbowToo", 18, {kSingle, kColumn, kRow, kRainbow}, kRainbow},
    {"Level25AllFive", 25, {kSingle, kColumn, kRow, kRainbow, kOven}, kOven},
    {"UnlockLevelsAreTunables",
     3,
     {kRow},
     kRow,
     {{"rowBreakerLevel", 3}, {"singleBreakerLevel", 4}}},
};

class BoosterBarStart : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(BoosterBarStart, ShowsTheUnlockedButtonsWithTheirStocksAndIgnoresTheLockedOnes) {
  const UnlockCase& c = GetParam();
  BarOptions options;
  options.stage = c.stage;
  options.tunables = c.tunables;
  Bar b(kNoPairs, options);
  for (const Button& button : kButtons) {
    const bool unlocked =
        std::find(c.unlocked.begin(), c.unlocked.end(), button.kind) != c.unlocked.end();
    SCOPED_TRACE(button.stockKey);
    EXPECT_EQ(b.bar->IsUnlocked(button.kind), unlocked);
    EXPECT_EQ(b.bar->IsInteractable(button.kind), unlocked);
    // For a locked button this holds whether the bar reported false or nothing at all, since a
    // missing map entry reads as false.
    EXPECT_EQ(b.interactable[button.kind], unlocked);
    EXPECT_EQ(b.Active(button.unlockedLook), unlocked);
    EXPECT_EQ(b.Active(button.lockedLook), !unlocked);
    EXPECT_FALSE(b.Active(button.active));
    if (unlocked) {
      EXPECT_EQ(b.amounts[button.kind], 3);
    } else {
      // Counts entries instead of reading the value, which would insert a zero and hide whether
      // the bar had reported an amount.
      EXPECT_EQ(b.amounts.count(button.kind), 0u);
      b.Press(button.kind);  // a locked button sends nothing
      EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
    }
  }
  // Covers the presses on locked buttons made in the loop: they must not click either.
  EXPECT_EQ(b.Requests("ButtonClickAudio"), 0);
  using Moment = std::pair<Booster::TutorialMoment, BOOSTER_TYPE>;
  // A moment is expected only on the level that introduces a booster. Stage 12 gives one for the
  // row; stage 11, with the single booster long open, gives none.
  std::vector<Moment> expected;
  if (c.unlockedHere != BOOSTER_TYPE::NONE)
    expected.emplace_back(Booster::TutorialMoment::BarShown, c.unlockedHere);
  EXPECT_EQ(b.moments, expected);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterBarStart, ::testing::ValuesIn(kUnlocks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- arming

class BoosterArming : public ::testing::TestWithParam<Button> {};

// Walks the bar through one arming and one disarming, comparing the bar's own answer, the hook's
// last report and the active look at each stage, so that the three cannot drift apart.
TEST_P(BoosterArming, OnlyTheArmedButtonStaysInteractableAndPressingItAgainDisarms) {
  const Button& armed = GetParam();
  Bar b(kNoPairs);
  b.Press(armed.kind);
  EXPECT_EQ(b.grid->booster, armed.kind);
  for (const Button& other : kButtons) {
    SCOPED_TRACE(other.stockKey);
    const bool isArmed = other.kind == armed.kind;
    EXPECT_EQ(b.bar->IsInteractable(other.kind), isArmed);
    EXPECT_EQ(b.interactable[other.kind], isArmed);
    EXPECT_EQ(b.Active(other.active), isArmed);
    if (!isArmed) b.Press(other.kind);  // not interactable: nothing changes
    EXPECT_EQ(b.grid->booster, armed.kind);
  }
  // One click from the arming press; the four presses on the other buttons in the loop added none.
  EXPECT_EQ(b.Requests("ButtonClickAudio"), 1);

  // The same handler both arms and disarms, depending on whether its booster is already the armed
  // one.
  b.Press(armed.kind);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  for (const Button& other : kButtons) {
    EXPECT_TRUE(b.bar->IsInteractable(other.kind));
    EXPECT_TRUE(b.interactable[other.kind]);
    EXPECT_FALSE(b.Active(other.active));
    EXPECT_EQ(b.StockOf(other.kind), 3) << "disarming costs nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterArming, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.stockKey); });

struct BusyCase {
  const char* name;
  // Puts a waiting board into the busy condition by setting fields directly, without playing up to
  // it.
  std::function<void(itemGrid&)> arrange;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const BusyCase& c, std::ostream* os) {
  *os << c.name;
}

// The first case changes only lockSwap and leaves the state at waiting for taps, so the lock has
// to be checked apart from the state. The others change only the state.
const BusyCase kBusy[] = {
    {"DuringATurn", [](itemGrid& g) { g.lockSwap = true; }},
    {"WhileAPopupIsOpen", [](itemGrid& g) { g.state = GAME_STATE::OPENING_POPUP; }},
    {"DuringASameColourSweep", [](itemGrid& g) { g.state = GAME_STATE::DESTROYING_ITEMS; }},
    {"DuringTheWinningPlay", [](itemGrid& g) { g.state = GAME_STATE::PRE_WIN_AUTO_PLAYING; }},
    {"WhileTheBoardIsRefilled", [](itemGrid& g) { g.state = GAME_STATE::NO_MATCHES_REGENERATING; }},
};

class BoosterBusyBoard : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BoosterBusyBoard, PressesDoNothing) {
  Bar b(kNoPairs);
  GetParam().arrange(*b.grid);
  // Starts the timer from a known zero, so that a refused press which still wrote another value to
  // it shows in the last check.
  b.grid->dropTime = 0;
  for (const Button& button : kButtons) b.Press(button.kind);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_EQ(b.Requests("ButtonClickAudio"), 0);
  EXPECT_EQ(b.grid->dropTime, 0);
}

TEST_P(BoosterBusyBoard, TheArmedStripsCancelDoesNothingEither) {
  Bar b(kNoPairs);
  b.Press(BOOSTER_TYPE::ROW_BREAKER);
  ASSERT_EQ(b.grid->booster, BOOSTER_TYPE::ROW_BREAKER);
  // Has to come after the press: on a board that is already busy the booster would not arm, and
  // there would be nothing to cancel.
  GetParam().arrange(*b.grid);
  b.bar->CancelArmedBooster();
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::ROW_BREAKER) << "still armed";
  EXPECT_EQ(b.Requests("ButtonClickAudio"), 1) << "only the press clicked";
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterBusyBoard, ::testing::ValuesIn(kBusy),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- using a booster

struct UseCase {
  const char* name;
  BOOSTER_TYPE kind;
  // Made in this order. The oven needs two, the piece to move and the one to exchange it with; the
  // others need one.
  std::vector<Cell> touches;
  std::vector<Cell> destroyed;  // on kNoPairs
  const char* sound;
};
void PrintTo(const UseCase& c, std::ostream* os) {
  *os << c.name;
}

// On kNoPairs cell (1, 1) is orange, and the other two orange pieces are at (0, 2) and (2, 0),
// which gives the rainbow's three cells. The row and the column each cross four pieces.
const UseCase kUses[] = {
    {"SingleTakesThePiece", BOOSTER_TYPE::SINGLE_BREAKER, {{1, 1}}, {{1, 1}}, "SingleBoosterAudio"},
    {"ColumnTakesTheColumn",
     BOOSTER_TYPE::COLUMN_BREAKER,
     {{1, 1}},
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
     "ColumnBoosterAudio"},
    {"RowTakesTheRow",
     BOOSTER_TYPE::ROW_BREAKER,
     {{1, 1}},
     {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
     "RowBoosterAudio"},
    {"RainbowTakesTheColour",
     BOOSTER_TYPE::RAINBOW_BREAKER,
     {{1, 1}},
     {{0, 2}, {1, 1}, {2, 0}},
     "RainbowBoosterAudio"},
    {"OvenTakesNothing", BOOSTER_TYPE::OVEN_BREAKER, {{0, 0}, {3, 3}}, {}, "OvenBoosterAudio"},
};

class BoosterUse : public ::testing::TestWithParam<UseCase> {};

TEST_P(BoosterUse, DestroysItsPiecesWithoutAMoveTakesOneFromTheSavedStockAndDisarms) {
  const UseCase& c = GetParam();
  Bar b(kNoPairs);
  // Has to be taken before the press; afterwards the cells may hold refilled pieces that look
  // untouched.
  auto pieces = AllPieces(b, 4, 4);
  b.Press(c.kind);
  for (auto [i, j] : c.touches) b.Touch(i, j);
  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));

  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool expected =
          std::find(c.destroyed.begin(), c.destroyed.end(), Cell{i, j}) != c.destroyed.end();
      // An empty reference means the original piece was destroyed. The check runs both ways, so a
      // booster that takes a cell too many fails as well as one that misses a cell.
      EXPECT_EQ(!pieces[static_cast<size_t>(i)][static_cast<size_t>(j)], expected)
          << "cell " << i << "," << j;
    }
  // The level's full count: using a booster costs stock, not a move.
  EXPECT_EQ(b.grid->moveLeft, 20);
  // Each piece scores once, as in a tapped group.
  EXPECT_EQ(b.grid->score, static_cast<int>(c.destroyed.size()) * b.config().scoreItem);
  EXPECT_EQ(b.Requests(c.sound), 1);
  EXPECT_EQ(b.Requests("SwapAudio"), 0) << "no tap was taken";

  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_FALSE(b.Active(ButtonOf(c.kind).active));
  for (const Button& button : kButtons) EXPECT_TRUE(b.bar->IsInteractable(button.kind));
  EXPECT_EQ(b.StockOf(c.kind), 2);
  EXPECT_EQ(b.amounts[c.kind], 2);
  // Read from disk, while StockOf and the hook above show the running game. Checking all five keys
  // also proves that the use did not change another booster's stock.
  const nlohmann::json saved = b.Saved();
  for (const Button& button : kButtons)
    EXPECT_EQ(saved[button.stockKey], button.kind == c.kind ? 2 : 3) << button.stockKey;

  // The next touch is an ordinary tap again.
  ASSERT_NE(b.ItemAt(3, 0), nullptr);
  // A swap sound with an unchanged stock shows that the board read this touch as a tap and not as
  // a second use.
  b.Touch(3, 0);
  EXPECT_EQ(b.Requests("SwapAudio"), 1);
  EXPECT_EQ(b.StockOf(c.kind), 2);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterUse, ::testing::ValuesIn(kUses),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  BOOSTER_TYPE kind;
  Cell touched;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

// Row 0: column breaker, rainbow, marshmallow, 2-layer chocolate, collectible; (1, 0) is a
// plain piece under a lock.
const std::vector<std::string> kOddPieces = {"c*m2T", "BGOPR"};

// The rainbow needs a piece with a colour to sweep, so it has the most refusals. The collectible
// is refused by the three breakers as well, and the oven refuses a piece it may not move, whether
// by its kind or by a lock on it.
const RefusedCase kRefused[] = {
    {"RainbowOnABreaker", BOOSTER_TYPE::RAINBOW_BREAKER, {0, 0}},
    {"RainbowOnARainbow", BOOSTER_TYPE::RAINBOW_BREAKER, {0, 1}},
    {"RainbowOnAMarshmallow", BOOSTER_TYPE::RAINBOW_BREAKER, {0, 2}},
    {"RainbowOnChocolate", BOOSTER_TYPE::RAINBOW_BREAKER, {0, 3}},
    {"RainbowOnACollectible", BOOSTER_TYPE::RAINBOW_BREAKER, {0, 4}},
    {"SingleOnACollectible", BOOSTER_TYPE::SINGLE_BREAKER, {0, 4}},
    {"ColumnOnACollectible", BOOSTER_TYPE::COLUMN_BREAKER, {0, 4}},
    {"RowOnACollectible", BOOSTER_TYPE::ROW_BREAKER, {0, 4}},
    {"OvenOnChocolate", BOOSTER_TYPE::OVEN_BREAKER, {0, 3}},
    {"OvenOnALockedPiece", BOOSTER_TYPE::OVEN_BREAKER, {1, 0}},
};

class BoosterRefusedTouch : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BoosterRefusedTouch, DoesNothingAndKeepsTheBoosterArmed) {
  const RefusedCase& c = GetParam();
  BarOptions options;
  options.locked = {{1, 0}};
  Bar b(kOddPieces, options);
  // Held as a reference so that the checks can tell the same piece still in place from a new one
  // of the same kind in its cell.
  engine::Ref<Item> touched = b.ItemAt(c.touched.first, c.touched.second);
  b.Press(c.kind);
  b.Touch(c.touched.first, c.touched.second);
  // Long enough for a delayed effect to show, such as a row or column being taken piece by piece.
  b.RunFor(1.0);

  EXPECT_EQ(b.grid->booster, c.kind);
  EXPECT_TRUE(b.bar->IsInteractable(c.kind));
  EXPECT_FALSE(b.grid->lockSwap);
  ASSERT_TRUE(touched);
  EXPECT_FALSE(touched->destroying);
  EXPECT_EQ(b.ItemAt(c.touched.first, c.touched.second), touched.get());
  // The touched piece alone is not enough: a row booster that spared the collectible could still
  // have taken its neighbours.
  for (int j = 0; j < 5; ++j) EXPECT_TRUE(b.ItemAt(0, j)) << "column " << j;
  // A refused oven touch must not count as the first choice, or the next touch would start an
  // exchange with this piece.
  EXPECT_FALSE(b.grid->ovenTouchItem);
  EXPECT_FALSE(b.At(c.touched.first, c.touched.second)->ovenActive);
  EXPECT_EQ(b.StockOf(c.kind), 3);
  EXPECT_EQ(b.Saved()[ButtonOf(c.kind).stockKey], 3);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterRefusedTouch, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Column 0 has pieces in seven rows and none in rows 2 and 4. The entries are due every 0.1 s from
// the press, empty cells included, so the ninth is due at 0.8 s and the turn routine follows at
// 0.9 s.
TEST(BoosterColumn, NineRowsTakeNineTenthsOfASecondBeforeTheTurnRoutineEvenWithEmptyCells) {
  Bar b({"BG", "GB", ".O", "OP", "..", "PR", "RY", "YB", "BO"});
  std::vector<engine::Ref<Item>> column;
  for (int i = 0; i < 9; ++i) column.emplace_back(b.ItemAt(i, 0));
  b.Press(BOOSTER_TYPE::COLUMN_BREAKER);
  // Tap and one Step instead of Touch, whose second step would shift the times measured below.
  b.Tap(1, 0);
  b.eng.Step();  // the press: the top entry goes at once
  // Midway between two entries, the ones above are going and none below.
  for (int k = 0; k < 9; ++k) {
    // Samples at 0.05 s, 0.15 s and so on. At k = 3, for instance, 0.35 s have passed: the entry
    // due at 0.3 s is going and the one due at 0.4 s is not.
    b.RunFor(k == 0 ? 0.05 : 0.1);
    for (int i = 0; i < 9; ++i) {
      // Hit is true for an empty reference, so row 2 would seem taken already at k = 0.
      if (i == 2 || i == 4) continue;  // the empty cells
      EXPECT_EQ(Hit(column[static_cast<size_t>(i)]), i <= k) << "row " << i << " at " << k;
    }
    // The turn routine must not start while the column is still being taken; the last sample here
    // is at 0.85 s.
    EXPECT_EQ(b.grid->matching, 0) << "at " << k;
  }
  b.RunFor(0.1);  // 0.95 s
  EXPECT_EQ(b.grid->matching, 1);
  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));
  // Row 4 began without a piece in this column too, so it must also have been filled by now.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(b.ItemAt(i, 1)) << "the other column stays";
}

TEST(BoosterRow, ARainbowInTheRowQueuesASweepOfALevelColour) {
  BarOptions options;
  options.colours = "0,0,1,0,0,0";  // orange is the level's only colour
  Bar b({"G*GP", "OPOR", "ROPO"}, options);
  auto pieces = AllPieces(b, 3, 4);
  b.Press(BOOSTER_TYPE::ROW_BREAKER);
  b.Touch(0, 0);
  b.RunFor(0.1);  // the rainbow, second in the row, has been reached
  EXPECT_EQ(b.grid->state, GAME_STATE::DESTROYING_ITEMS);
  // The four orange pieces of rows 1 and 2, two in each; row 0 has none. Every other colour is
  // switched off in this level, so the sweep can only pick orange, whose index is 3.
  ASSERT_EQ(b.grid->sameColorList.size(), 4u);
  for (auto& queued : b.grid->sameColorList) EXPECT_EQ(queued->color, 3);

  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));
  EXPECT_EQ(b.grid->state, GAME_STATE::WAITING_USER_SWAP);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // Repeats the rows the board was built from; the two must be changed together. Row 0 goes to
      // the booster itself and each O below it to the sweep.
      const char code = std::vector<std::string>{
          "G*GP", "OPOR", "ROPO"}[static_cast<size_t>(i)][static_cast<size_t>(j)];
      EXPECT_EQ(!pieces[static_cast<size_t>(i)][static_cast<size_t>(j)], i == 0 || code == 'O')
          << "cell " << i << "," << j;
    }
}

// ---------------------------------------------------------------- the oven

TEST(BoosterOven, ChoosingTheSamePieceTwiceOnlyDeselectsIt) {
  Bar b(kNoPairs);
  engine::Ref<Item> piece = b.ItemAt(2, 1);
  b.Press(BOOSTER_TYPE::OVEN_BREAKER);
  b.Touch(2, 1);
  EXPECT_EQ(b.grid->ovenTouchItem, piece);
  // Kept as a reference, so that the check after the second touch sees the marker object destroyed
  // and not merely unlinked from its node.
  engine::Ref<engine::Object> marker = b.At(2, 1)->ovenActive;
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->parent(), b.At(2, 1)->gameObject());
  EXPECT_TRUE(engine::NearlyEqual(marker->position(), piece->gameObject()->position()));

  // The second touch on the chosen piece takes the choice back. It is not an exchange of the piece
  // with itself, so no stock is taken and no sound is played.
  b.Touch(2, 1);
  b.RunFor(0.5);
  EXPECT_FALSE(b.grid->ovenTouchItem);
  EXPECT_FALSE(marker);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::OVEN_BREAKER) << "still armed";
  EXPECT_EQ(b.ItemAt(2, 1), piece.get());
  EXPECT_EQ(b.StockOf(BOOSTER_TYPE::OVEN_BREAKER), 3);
  EXPECT_EQ(b.Requests("OvenBoosterAudio"), 0);

  // Disarming after a choice leaves no mark behind.
  b.Touch(0, 0);
  ASSERT_TRUE(b.At(0, 0)->ovenActive);
  b.Press(BOOSTER_TYPE::OVEN_BREAKER);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_FALSE(b.At(0, 0)->ovenActive);
  EXPECT_FALSE(b.grid->ovenTouchItem);
}

TEST(BoosterOven, ExchangesPiecesAtOppositeCornersWithoutDestroyingAnything) {
  // As kNoPairs but with green in the last corner, so the two exchanged pieces differ in colour.
  // Once green sits at (0, 0) it touches the greens at (0, 1) and (1, 0), which the last part of
  // the test relies on.
  const std::vector<std::string> rows = {"BGOP", "GOPR", "OPRY", "PRYG"};
  Bar b(rows);
  auto pieces = AllPieces(b, 4, 4);
  engine::Ref<Item> blue = b.ItemAt(0, 0), green = b.ItemAt(3, 3);
  const engine::Vector3 blueAt = blue->gameObject()->position();
  const engine::Vector3 greenAt = green->gameObject()->position();
  b.Press(BOOSTER_TYPE::OVEN_BREAKER);
  b.Touch(0, 0);
  b.Touch(3, 3);
  EXPECT_TRUE(b.At(0, 0)->ovenActive);
  EXPECT_TRUE(b.At(3, 3)->ovenActive);
  b.Touch(1, 1);  // a third touch during the exchange changes nothing
  // Halfway through the exchange the blue piece should be between the two corners. The margin of
  // 0.1 rules out a piece that has not left or one that jumped straight to its end.
  b.RunFor(b.config().swapTime / 2);
  const float x = blue->gameObject()->position().x;
  EXPECT_GT(x, blueAt.x + 0.1f) << "on its way";
  EXPECT_LT(x, greenAt.x - 0.1f);

  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));
  // An exchange has to update several links together: the node's piece, the piece's node, the
  // object's parent and its position. If one were left behind, a later tap or drop would act on
  // the wrong cell.
  EXPECT_EQ(b.ItemAt(0, 0), green.get());
  EXPECT_EQ(b.ItemAt(3, 3), blue.get());
  EXPECT_EQ(blue->node, b.At(3, 3));
  EXPECT_EQ(green->node, b.At(0, 0));
  EXPECT_EQ(blue->gameObject()->parent(), b.At(3, 3)->gameObject());
  EXPECT_EQ(green->gameObject()->parent(), b.At(0, 0)->gameObject());
  EXPECT_TRUE(engine::NearlyEqual(blue->gameObject()->position(), greenAt));
  EXPECT_TRUE(engine::NearlyEqual(green->gameObject()->position(), blueAt));
  for (auto& row : pieces)
    for (auto& piece : row) EXPECT_TRUE(piece && !piece->destroying);
  for (Node* node : b.grid->nodes) EXPECT_FALSE(node->ovenActive);
  EXPECT_FALSE(b.grid->ovenTouchItem);
  EXPECT_EQ(b.Requests("OvenBoosterAudio"), 1);
  EXPECT_EQ(b.StockOf(BOOSTER_TYPE::OVEN_BREAKER), 2);

  // The moved pieces are the board's: the green one now pairs with its new neighbours.
  b.Touch(0, 0);
  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));
  // The tap takes the three greens, the exchanged one among them, and costs the first move of the
  // level: 20 becomes 19, as the oven used none.
  EXPECT_FALSE(green);
  EXPECT_FALSE(pieces[0][1]);
  EXPECT_FALSE(pieces[1][0]);
  EXPECT_EQ(b.grid->moveLeft, 19);
}

// ---------------------------------------------------------------- an empty stock

TEST(BoosterOven, ItsExchangeUnderWayIsNotCancelledAndTheStripGoesOnceItIsDone) {
  const std::vector<std::string> rows = {"BGOP", "GOPR", "OPRY", "PRYG"};
  Bar b(rows);
  engine::Ref<engine::Object> strip = b.eng.CreateObject("Strip");
  // Hidden to begin with, so that the check after the press shows the bar switching it on.
  strip->SetActive(false);
  b.bar->armedStrip = strip;
  engine::Ref<Item> blue = b.ItemAt(0, 0), green = b.ItemAt(3, 3);
  b.Press(BOOSTER_TYPE::OVEN_BREAKER);
  EXPECT_TRUE(strip->activeSelf()) << "shown while armed";
  b.Touch(0, 0);
  b.Touch(3, 3);
  // Makes sure the cancel below falls within the exchange; without this the test could pass with
  // nothing under way.
  ASSERT_TRUE(b.grid->ovenSwapping);
  b.bar->CancelArmedBooster();
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::OVEN_BREAKER) << "the exchange is part of the use";
  EXPECT_TRUE(strip->activeSelf());
  ASSERT_TRUE(b.RunUntil([&] { return b.Idle(); }));
  EXPECT_EQ(b.ItemAt(0, 0), green.get());
  EXPECT_EQ(b.ItemAt(3, 3), blue.get());
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_FALSE(strip->activeSelf());
  EXPECT_EQ(b.StockOf(BOOSTER_TYPE::OVEN_BREAKER), 2);
}

TEST(BoosterPurchase, AnEmptyStockOpensThePurchasePopupAndTheBoardWaitsInIt) {
  Bar b(kNoPairs);
  // Emptied after the bar has already shown 3, so the press has to look at the current stock and
  // not at what the bar showed at its start.
  b.data->SaveRowBreaker(0);
  // An empty template is enough: the test looks only for the object made from it, which is found
  // under the template's name with "(Clone)" added.
  b.eng.resources.Register("RowBoosterPopup", [](engine::Object&) {});
  auto* opener = b.eng.CreateObject("Openers")->AddComponent<PopupOpener>();
  opener->popupPrefab = "RowBoosterPopup";
  b.bar->rowBoosterPopup = opener;

  b.Press(BOOSTER_TYPE::ROW_BREAKER);
  EXPECT_EQ(b.grid->state, GAME_STATE::OPENING_POPUP);
  engine::Object* popup = b.eng.Find("RowBoosterPopup(Clone)");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  // Only its address is compared later; it is not read through, so it may dangle if the piece
  // goes.
  Item* piece = b.ItemAt(1, 1);
  b.Touch(1, 1);
  b.RunFor(1.0);
  EXPECT_EQ(b.ItemAt(1, 1), piece) << "the board takes no touch under the popup";
  EXPECT_EQ(b.grid->state, GAME_STATE::OPENING_POPUP);
}

struct NoPopupCase {
  const char* name;
  bool opener;  // an opener is set, but its popup has no template
};
void PrintTo(const NoPopupCase& c, std::ostream* os) {
  *os << c.name;
}

class BoosterNoPurchasePopup : public ::testing::TestWithParam<NoPopupCase> {};

TEST_P(BoosterNoPurchasePopup, AnEmptyStockLeavesTheBoardWaitingForTaps) {
  Bar b(kNoPairs);
  b.data->SaveSingleBreaker(0);
  if (GetParam().opener) {
    auto* opener = b.eng.CreateObject("Openers")->AddComponent<PopupOpener>();
    opener->popupPrefab = "NoSuchBoosterPopup";  // a name no template ships under
    b.bar->singleBoosterPopup = opener;
  }
  // Drops what was logged while the board was being built, so that a match below must come from
  // the press.
  engine::GetLogSink().lines.clear();
  b.Press(BOOSTER_TYPE::SINGLE_BREAKER);
  // The state must not stay at OPENING_POPUP when no popup came up: the board takes no touches in
  // that state and no popup would be there to end it.
  EXPECT_EQ(b.grid->state, GAME_STATE::WAITING_USER_SWAP);
  EXPECT_EQ(b.grid->booster, BOOSTER_TYPE::NONE);
  EXPECT_EQ(b.eng.Find("SingleBoosterPopup(Clone)"), nullptr);
  EXPECT_EQ(b.eng.Find("NoSuchBoosterPopup(Clone)"), nullptr);
  const auto& lines = engine::GetLogSink().lines;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("no purchase popup") != std::string::npos;
  }));
  EXPECT_EQ(b.StockOf(BOOSTER_TYPE::SINGLE_BREAKER), 0);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterNoPurchasePopup,
                         ::testing::Values(NoPopupCase{"NoOpener", false},
                                           NoPopupCase{"NoTemplate", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the tutorial's hook

TEST(BoosterTutorialHook, HearsThePressAndTheUseOnTheUnlockLevelOnly) {
  using M = Booster::TutorialMoment;
  using Moment = std::pair<M, BOOSTER_TYPE>;
  {
    BarOptions options;
    options.stage = 12;
    Bar b(kNoPairs, options);
    // Level 12 introduces the row booster, so the bar's start has already sent its BarShown; it is
    // dropped to leave only the press and the use.
    b.moments.clear();
    b.Press(BOOSTER_TYPE::ROW_BREAKER);
    b.Touch(1, 1);
    EXPECT_EQ(b.moments, (std::vector<Moment>{{M::ButtonPressed, BOOSTER_TYPE::ROW_BREAKER},
                                              {M::BoosterUsed, BOOSTER_TYPE::ROW_BREAKER}}));
  }
  {
    BarOptions options;
    // One level later the row booster is still open and works, but the hook stays silent. The list
    // is not cleared here, so the check covers the bar's start as well.
    options.stage = 13;
    Bar b(kNoPairs, options);
    b.Press(BOOSTER_TYPE::ROW_BREAKER);
    b.Touch(1, 1);
    EXPECT_TRUE(b.moments.empty());
  }
}

// ---------------------------------------------------------------- pre-level boosters

struct Choice {
  // Which of the three boosters the player took into the level; none by default.
  bool fiveMoves = false, rainbow = false, bomb = false;
};

// A board built with the given pre-level boosters chosen and saved progress of 3 each.
class PreLevel : public ScratchProgress {
 public:
  // The choices go in through the board's set-up callback. This constructor's body would be too
  // late, as it runs only after the board member has been built.
  PreLevel(const std::vector<std::string>& rows, Choice choice, std::vector<Cell> locked = {},
           int plusMoves = 7)
      : board(BarLevel(rows, BarOptions{999, nlohmann::json::object(), locked}), 1,
              [=] {
                Configuration& config = *Configuration::instance;
                config.beginFiveMoves = choice.fiveMoves;
                config.beginRainbow = choice.rainbow;
                config.beginBombBreaker = choice.bomb;
                config.plusMoves = plusMoves;
                // Reaches the engine through the global accessor, because the board member is
                // still under construction when this runs.
                engine::E().CreateObject("CoreData")->AddComponent<CoreData>();
              }),
        rows_(rows) {}

  // Cells whose piece is now of another kind than the level placed.
  std::vector<Cell> Changed() const {
    std::vector<Cell> changed;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
      for (int j = 0; j < static_cast<int>(rows_[0].size()); ++j)
        if (board.TypeAt(i, j) != Placed({i, j})) changed.emplace_back(i, j);
    return changed;
  }
  // The layer data is a flat list in node order, so the cell is turned into its index first.
  ITEM_TYPE Placed(Cell c) const {
    return board.loader
        ->itemLayerData[static_cast<size_t>(board.grid->NodeOrder(c.first, c.second))];
  }

  fixture::Board board;

 private:
  std::vector<std::string> rows_;
};

TEST(BoosterPreLevel, AllThreeGiveMovesARainbowAndABombOnPlainPiecesAndTakeOneOfEach) {
  PreLevel p({"BGOP", "GOmR", "Oc2Y", "PRY*"}, Choice{true, true, true});
  EXPECT_EQ(p.board.grid->moveLeft, 20 + 7);

  std::vector<Cell> changed = p.Changed();
  // Exactly two changed cells also means that the rainbow and the bomb did not land on the same
  // one.
  ASSERT_EQ(changed.size(), 2u);
  int rainbows = 0, bombs = 0;
  for (Cell c : changed) {
    SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
    const ITEM_TYPE before = p.Placed(c);
    // The level mixes in a marshmallow, a breaker, chocolate and a rainbow, and none of these may
    // be replaced.
    EXPECT_TRUE(ItemKind::IsCookie(before));
    const Item* now = p.board.At(c.first, c.second)->item.get();
    if (now->type == ITEM_TYPE::ITEM_COLORCONE) {
      ++rainbows;
      // Index 0 stands for no colour: a rainbow does not keep the colour of the piece it replaced.
      EXPECT_EQ(now->color, 0);
    } else {
      ++bombs;
      EXPECT_EQ(now->type, Item::GetBombBreaker(before)) << "a bomb of the piece's colour";
      EXPECT_EQ(now->color, ItemKind::ColorIndex(before));
    }
  }
  EXPECT_EQ(rainbows, 1);
  EXPECT_EQ(bombs, 1);

  const nlohmann::json saved = p.Saved();
  EXPECT_EQ(saved["begin_five_moves"], 2);
  EXPECT_EQ(saved["begin_rainbow"], 2);
  EXPECT_EQ(saved["begin_bomb_breaker"], 2);
  // The copy in memory has to agree with the file, or the next save would bring the spent booster
  // back.
  EXPECT_EQ(CoreData::instance->beginRainbow, 2);
  // The two pieces are placed once; the extra moves' flag waits for its popup.
  EXPECT_FALSE(Configuration::instance->beginRainbow);
  EXPECT_FALSE(Configuration::instance->beginBombBreaker);
  EXPECT_TRUE(Configuration::instance->beginFiveMoves);
}

TEST(BoosterPreLevel, NothingChosenChangesNothing) {
  PreLevel p(kNoPairs, Choice{});
  EXPECT_EQ(p.board.grid->moveLeft, 20);
  EXPECT_TRUE(p.Changed().empty());
  const nlohmann::json saved = p.Saved();
  for (const char* key : {"begin_five_moves", "begin_rainbow", "begin_bomb_breaker"})
    EXPECT_EQ(saved[key], 3) << key;
}

struct NoRoomCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<Cell> locked;
  // What is expected to be placed; each one placed also takes one from its stock, so the same
  // flags decide the saved numbers.
  bool rainbowPlaced, bombPlaced;
};
void PrintTo(const NoRoomCase& c, std::ostream* os) {
  *os << c.name;
}

const NoRoomCase kNoRoom[] = {
    {"NoPlainPiece", {"m2", "cT"}, {}, false, false},
    {"TheOnlyPlainPieceIsLocked", {"Bm"}, {{0, 0}}, false, false},
    // The rainbow takes the only plain piece; the bomb finds none left.
    {"OnePlainPiece", {"Bm"}, {}, true, false},
};

class BoosterPreLevelNoRoom : public ::testing::TestWithParam<NoRoomCase> {};

TEST_P(BoosterPreLevelNoRoom, PlacesNothingAndKeepsTheStock) {
  const NoRoomCase& c = GetParam();
  PreLevel p(c.rows, Choice{false, true, true}, c.locked);
  const std::vector<Cell> changed = p.Changed();
  // The flags add up as 0 or 1 each, so OnePlainPiece expects one changed cell and the other two
  // cases none.
  EXPECT_EQ(changed.size(), static_cast<size_t>(c.rainbowPlaced + c.bombPlaced));
  const nlohmann::json saved = p.Saved();
  // Stock is taken for a piece that was placed, not for the choice: with one plain piece the
  // rainbow goes from 3 to 2 and the bomb stays at 3.
  EXPECT_EQ(saved["begin_rainbow"], c.rainbowPlaced ? 2 : 3);
  EXPECT_EQ(saved["begin_bomb_breaker"], c.bombPlaced ? 2 : 3);
  EXPECT_FALSE(Configuration::instance->beginRainbow) << "the choice is used up all the same";
  EXPECT_FALSE(Configuration::instance->beginBombBreaker);
}

INSTANTIATE_TEST_SUITE_P(Boosters, BoosterPreLevelNoRoom, ::testing::ValuesIn(kNoRoom),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
