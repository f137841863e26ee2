// The booster bar played through scripted sessions, as a player would: press a booster's
// button, touch the board, and read the dump and the saved progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "session_fixture.h"

namespace {

using sessiontest::SessionTest;

// 9 x 9 plain pieces, no obstacles: what a booster takes is plain to see.
const std::string kLevel = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";

// Sessions run on the fixed 9 x 9 board, while the stage number passed to Play decides which
// boosters are unlocked: at 25 the tests can press every button they need, at 11 the row breaker
// is still locked.
class BoosterSessions : public SessionTest {
 protected:
  sessiontest::Result Play(const std::string& script, int stage, const std::string& extra = "") {
    // The booster levels' tutorial steps would hold the other buttons; they have sessions of
    // their own.
    return SessionTest::Play(script, "--no-tutorial --level-file " + testutil::Quote(kLevel) + " --stage " +
                                         std::to_string(stage) + " " + extra);
  }
  // Reads the progress back through a second process on the same data directory, so it sees what
  // reached the disk and not merely what the game held in memory. Call it after Play has returned.
  // Output that is not JSON makes the parse throw, which fails the test.
  nlohmann::json SavedProgress() {
    auto r = testutil::RunCommand(testutil::Quote(CORAL_SIM_PATH) + " progress --data-dir " + testutil::Quote(dir + "data"));
    return nlohmann::json::parse(r.out);
  }
};

// One row per booster that is used up by a single tap. The name does double duty: it is the test's
// suffix, so letters and digits only, and it builds the badge's path, as in Row giving RowBooster.
struct UseCase {
  const char* name;
  const char* operation;  // the button's binding
  const char* stock;      // the saved stock it draws on
  const char* armed;      // the board's booster while armed
  const char* sound;
  int atLeast;  // pieces it takes from the touched cell (4,4)
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const UseCase& c, std::ostream* os) {
  *os << c.name;
}

// Row and Column take 9 because the board is 9 cells each way. Rainbow's 5 is only a lower bound.
const UseCase kUses[] = {
    {"Single", "SingleBoosterClick", "singleBreaker", "SINGLE_BREAKER", "SingleBoosterAudio", 1},
    {"Row", "RowBoosterClick", "rowBreaker", "ROW_BREAKER", "RowBoosterAudio", 9},
    {"Column", "ColumnBoosterClick", "columnBreaker", "COLUMN_BREAKER", "ColumnBoosterAudio", 9},
    {"Rainbow", "RainbowBoosterClick", "rainbowBreaker", "RAINBOW_BREAKER", "RainbowBoosterAudio", 5},
};

class BoosterBarUse : public BoosterSessions, public ::testing::WithParamInterface<UseCase> {};

// The first dump falls between the press and the tap, so it shows the armed state; the second
// comes after the board has settled.
TEST_P(BoosterBarUse, ArmedItTakesWhatItShouldCostsNoMoveAndOneFromTheStock) {
  const UseCase& c = GetParam();
  auto r = Play(std::string("settle\npress @Booster.") + c.operation +
                    "\ndump\ntap 4,4\nsettle\ndump\n",
                25);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Must stop the test here, since both dumps are indexed next.
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& armed = r.dumps[0];
  const auto& after = r.dumps[1];
  EXPECT_EQ(armed["board"]["booster"], c.armed);
  for (auto& e : armed["ui"]) {
    const std::string path = e["path"];
    // Two slashes pick the buttons themselves: Canvas/BoosterBar/RowBooster passes, its children
    // such as Unlocked/Badge/Amount do not.
    if (path.rfind("Canvas/BoosterBar/", 0) != 0 || std::count(path.begin(), path.end(), '/') != 2) continue;
    const bool own = e["onClick"][0] == std::string("Booster.") + c.operation;
    EXPECT_EQ(e["interactable"].get<bool>(), own) << path << ": only the armed button takes a press";
  }
  EXPECT_EQ(after["board"]["booster"], "NONE") << "disarmed once used";
  EXPECT_EQ(after["board"]["moveLeft"], 25) << "a booster costs no move";
  // A minimum, at 10 points a piece: the row breaker's 9 pieces need a score of 90 or more.
  EXPECT_GE(after["board"]["score"].get<int>(), c.atLeast * 10) << "each piece it took scored";
  EXPECT_EQ(after["progress"][c.stock], 2);
  EXPECT_EQ(SavedProgress()[c.stock], 2) << "the stock is saved";
  EXPECT_EQ(Sounds(r.events, c.sound), 1);
  // Counted because the loop alone would pass if the badge were missing from the dump.
  int badges = 0;
  for (auto& e : after["ui"]) {
    if (e["path"] == std::string("Canvas/BoosterBar/") + c.name + "Booster/Unlocked/Badge/Amount") {
      EXPECT_EQ(e["text"], "2") << "the button shows the new stock";
      ++badges;
    }
  }
  EXPECT_EQ(badges, 1);
}

INSTANTIATE_TEST_SUITE_P(App, BoosterBarUse, ::testing::ValuesIn(kUses),
                         [](const auto& info) { return std::string(info.param.name); });

// The second tap on 0,0 undoes the choice, so the piece has to be tapped again before 8,8
// completes the swap. Only the swap draws on the stock, 3 to 2.
TEST_F(BoosterSessions, TheOvenSwapsTwoDistantPiecesAndTheSamePieceTwiceDeselects) {
  auto r = Play(
      "settle\ndump\n"
      "press @Booster.OvenBoosterClick\ntap 0,0\ntap 0,0\ndump\n"  // chosen, then deselected
      "tap 0,0\ntap 8,8\nsettle\ndump\n",
      25);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  const auto& before = r.dumps[0]["board"]["items"];
  const auto& deselected = r.dumps[1];
  const auto& swapped = r.dumps[2];
  // With equal pieces a swap would look the same as no swap.
  ASSERT_NE(before[0][0], before[8][8]) << "the fixture puts two colours there";
  EXPECT_EQ(deselected["board"]["booster"], "OVEN_BREAKER") << "still armed after the deselect";
  EXPECT_EQ(deselected["board"]["items"], before);
  EXPECT_EQ(deselected["progress"]["ovenBreaker"], 3);
  EXPECT_EQ(swapped["board"]["items"][0][0], before[8][8]);
  EXPECT_EQ(swapped["board"]["items"][8][8], before[0][0]);
  EXPECT_EQ(swapped["board"]["booster"], "NONE");
  EXPECT_EQ(swapped["board"]["moveLeft"], 25);
  EXPECT_EQ(swapped["progress"]["ovenBreaker"], 2);
  // Counted over the whole session, so choosing, deselecting and choosing again must not add a
  // second sound.
  EXPECT_EQ(Sounds(r.events, "OvenBoosterAudio"), 1);
}

TEST_F(BoosterSessions, BelowItsUnlockLevelAButtonIsLockedAndTakesNoPress) {
  // Level 11: the single breaker (7) is open, the row breaker (12) not yet.
  auto r = Play("settle\ndump\npress @Booster.RowBoosterClick\n", 11);
  EXPECT_EQ(r.exitCode, 2);
  // The press is the script's third line, after settle and dump. The dump goes first so that there
  // is one to read although the press ends the run with code 2.
  EXPECT_NE(r.err.find(":3: @Booster.RowBoosterClick is not interactable"), std::string::npos) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  for (auto& e : r.dumps[0]["ui"]) {
    const std::string path = e["path"];
    if (path == "Canvas/BoosterBar/RowBooster/Locked") {
      EXPECT_TRUE(e["visible"].get<bool>());
    }
    if (path == "Canvas/BoosterBar/RowBooster/Unlocked") ADD_FAILURE() << "an inactive look is not listed";
  }
  // The same stage with an open booster shows that the level holds back the row button, not the
  // whole bar.
  auto single = Play("settle\npress @Booster.SingleBoosterClick\ndump\n", 11);
  ASSERT_EQ(single.exitCode, 0) << single.err;
  EXPECT_EQ(single.dumps[0]["board"]["booster"], "SINGLE_BREAKER");
}

TEST_F(BoosterSessions, PreLevelBoostersGiveMovesARainbowAndABombEachFromItsStock) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it.
  std::ofstream(dir + "begin.json") << R"({"beginFiveMoves": true, "beginRainbow": true, "beginBombBreaker": true})";
  // Dumps before settling, so the boosters must already have taken effect: 25 moves plus 5 make
  // 30.
  auto r = Play("dump\nsettle\n", 25, "--config " + testutil::Quote(dir + "begin.json"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto& first = r.dumps[0];
  EXPECT_EQ(first["board"]["moveLeft"], 30);
  int labels = 0;
  for (auto& e : first["ui"]) {
    if (e["path"] == "Canvas/UITop/Moves/Number") {
      EXPECT_EQ(e["text"], "30") << "from the first frame";
      ++labels;
    }
  }
  EXPECT_EQ(labels, 1);
  int rainbows = 0, bombs = 0;
  for (auto& row : first["board"]["items"])
    for (int kind : row) {
      rainbows += kind == 2;
      // Kinds 3 to 26 run in fours, one four per colour, and the last of each is the bomb: 6 gives
      // (6 - 3) % 4 = 3, while the plain piece 3 gives 0.
      bombs += kind >= 3 && kind <= 26 && (kind - 3) % 4 == 3;
    }
  EXPECT_EQ(rainbows, 1);
  EXPECT_EQ(bombs, 1);
  for (const char* stock : {"beginFiveMoves", "beginRainbow", "beginBombBreaker"})
    EXPECT_EQ(first["progress"][stock], 2) << stock;
}

}  // namespace
