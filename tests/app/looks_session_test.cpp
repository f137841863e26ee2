// What the screens show, read from scripted sessions' dumps: the level popup's goals, the strip
// of an armed booster and its cancel, the level a locked booster opens at, and the places of
// elements that must not cover one another, on a 16:9 phone and a tall one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "session_fixture.h"

namespace {

using sessiontest::SessionTest;

// Plays scripted sessions and checks their dumps, which list each shown element with its path,
// rectangle and other properties. Element finds an entry by the end of its path and RectOf turns
// it into a rectangle; the Looks fixture adds files that a session takes as arguments. Four
// parameterised suites build on these: goals in the popup against those in play, the armed
// booster's strip, the labels of locked boosters, and a table of placement rules run at two screen
// sizes. Files in dir must exist before Play, and dumps are read by their order in the script.
const std::string kBench = std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json";
// Two presses lead from the start to the map, with a settle around each so that the next press
// meets a screen at rest. Scripts that go on from the map are appended to this, hence the closing
// newline.
const std::string kToMap = "settle\npress PlayButton\nsettle\npress Menu/PlayButton\nsettle\n";

// A dumped rectangle in pixels. The vertical axis grows downwards, so Bottom is the larger value
// and a thing above another has the smaller y.
struct Rect {
  float x, y, w, h;
  float Right() const { return x + w; }
  float Bottom() const { return y + h; }
};

// The first listed element whose path ends so, if any.
const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
  // Only the end of the path is compared and the first match wins, so a suffix needs enough
  // parents to tell like-named elements apart, as in "UITop/Goals/Goal1/Icon1" against the same
  // icon in the popup. The pointer returned leads into the dump and is good only while the dump
  // lives.
  for (auto& e : dump["ui"]) {
    const std::string p = e["path"];
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) return &e;
  }
  return nullptr;
}

std::optional<Rect> RectOf(const nlohmann::json& dump, const std::string& suffix) {
  // An element that is not listed gives nullopt, not an empty rectangle, so a caller can tell "not
  // shown" from "shown with no size". The dump's array holds x, y, width and height in that order.
  const nlohmann::json* e = Element(dump, suffix);
  if (!e) return std::nullopt;
  const auto& r = (*e)["rect"];
  return Rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

class Looks : public SessionTest {
 protected:
  // Writes the values to config.json and returns the argument that points a session at it. The
  // file has one fixed name, so a second call in the same test replaces the first one's values.
  std::string Config(const nlohmann::json& values) {
    std::ofstream(dir + "config.json") << values.dump();
    return "--config " + testutil::Quote(dir + "config.json");
  }
  // A copy of the 9 x 9 fixture level that is lost after its two moves.
  std::string LosingLevel() {
    // Only two properties of the bench level are changed and the rest is copied, so the board
    // stays that of the fixture. Both values are written as strings, not as numbers.
    std::ifstream in(kBench);
    nlohmann::json level = nlohmann::json::parse(in);
    level["properties"]["moves"] = "2";
    level["properties"]["target_1"] = "2,60,1";
    std::ofstream(dir + "lose.json") << level.dump();
    return dir + "lose.json";
  }
};

// ---------------------------------------------------------------- the level popup's goals

struct GoalsCase {
  const char* name;
  int level;
  int before;  // a level whose popup is opened and closed first, with other goals
  // The length matters as well as the contents: a slot past the end of this list must not be shown
  // at all.
  std::vector<const char*> counts;  // of the goals shown, slot by slot
};

class LevelPopupGoals : public Looks, public ::testing::WithParamInterface<GoalsCase> {};

TEST_P(LevelPopupGoals, ListTheLevelsGoalsAsTheTopDisplayThenShowsThem) {
  const GoalsCase& c = GetParam();
  // Saved before Play so that the session starts with this level reached and its button can be
  // pressed on the map.
  SaveProgress(c.level);
  const std::string n = std::to_string(c.level);
  // The popup of another level closing behind this one must not lend it its counts.
  auto r = Play(kToMap + "press Level " + std::to_string(c.before) +
                    "\nsettle\npress LevelPopup(Clone)/Close\nwait 0.2\npress Level " + n +
                    "\nsettle\ndump\npress @UI_Level.PlayButtonClick\nsettle\ndump\n",
                "--no-tutorial");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first dump has the popup open over the map, the second the level after its play button was
  // pressed. Indexing past the end would be undefined, so a wrong count stops the test here.
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& popup = r.dumps[0];
  const auto& play = r.dumps[1];
  ASSERT_EQ(popup["popups"], nlohmann::json::array({"LevelPopup(Clone)"}));
  ASSERT_EQ(play["scene"], "Play");
  // Slots are numbered from 1 while counts starts at 0, hence counts[k - 1]. With one goal, slot 1
  // is compared in both places and slots 2 to 4 must be missing from both.
  for (size_t k = 1; k <= 4; ++k) {
    const std::string slot = "/Goal" + std::to_string(k) + "/";
    const std::string icon = slot + "Icon" + std::to_string(k), amount = slot + "Amount" + std::to_string(k);
    const nlohmann::json* shownIcon = Element(popup, "LevelPopup(Clone)/Goals" + icon);
    const nlohmann::json* topIcon = Element(play, "UITop/Goals" + icon);
    if (k > c.counts.size()) {
      EXPECT_EQ(shownIcon, nullptr) << "slot " << k << " is not one of the level's goals";
      EXPECT_EQ(topIcon, nullptr) << k;
      continue;
    }
    ASSERT_NE(shownIcon, nullptr) << "slot " << k;
    ASSERT_NE(topIcon, nullptr) << k;
    EXPECT_EQ(Text(popup, "LevelPopup(Clone)/Goals" + amount), c.counts[k - 1]) << k;
    EXPECT_EQ(Text(play, "UITop/Goals" + amount), c.counts[k - 1]) << k;
    // The expected pictures are not written in the table; the popup and the top display only have
    // to agree with each other.
    EXPECT_EQ((*shownIcon)["sprite"], (*topIcon)["sprite"]) << "slot " << k << ": the same picture";
  }
}

// The cases run from one goal to all four slots filled. Where before differs from level, the popup
// closed first has other goals, so counts left over from it would show. The case's name becomes
// part of the test's name.
INSTANTIATE_TEST_SUITE_P(App, LevelPopupGoals,
                         ::testing::Values(GoalsCase{"OneGoal", 1, 1, {"12"}},
                                           GoalsCase{"ThreeColours", 5, 4, {"14", "14", "14"}},
                                           GoalsCase{"Gingerbread", 42, 41, {"2"}},
                                           GoalsCase{"FourKinds", 100, 99, {"18", "9", "2", "1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- an armed booster

struct ArmedCase {
  const char* name;
  const char* button;  // under Canvas/BoosterBar/
  const char* operation;
  const char* kind;
  const char* stock;
  // Run between arming and the dump of the armed state; an empty string adds nothing. The oven
  // uses it to choose a first piece before the cancel.
  const char* beforeCancel;  // more of the script while armed
};

const ArmedCase kArmed[] = {
    {"Single", "SingleBooster", "SingleBoosterClick", "SINGLE_BREAKER", "singleBreaker", ""},
    {"Row", "RowBooster", "RowBoosterClick", "ROW_BREAKER", "rowBreaker", ""},
    {"Column", "ColumnBooster", "ColumnBoosterClick", "COLUMN_BREAKER", "columnBreaker", ""},
    {"Rainbow", "RainbowBooster", "RainbowBoosterClick", "RAINBOW_BREAKER", "rainbowBreaker", ""},
    {"Oven", "OvenBooster", "OvenBoosterClick", "OVEN_BREAKER", "ovenBreaker", ""},
    {"OvenWithAPieceChosen", "OvenBooster", "OvenBoosterClick", "OVEN_BREAKER", "ovenBreaker", "tap 0,0\n"},
};

class ArmedStrip : public Looks, public ::testing::WithParamInterface<ArmedCase> {};

TEST_P(ArmedStrip, SaysTapAPieceAndItsCancelDisarmsForNothing) {
  const ArmedCase& c = GetParam();
  // Pressing by operation name still goes through what lies on screen: a button under another
  // element is refused and the script ends with an error. The first session relies on this and
  // presses the same button twice.
  const std::string press = std::string("press @Booster.") + c.operation + "\n";
  auto r = Play("settle\ndump\n" + press + c.beforeCancel + "dump\n" + press +  // covered by the strip
                    "press @Booster.CancelArmedBooster\ndump\n",
                "--no-tutorial --level-file " + testutil::Quote(kBench) + " --stage 25");
  EXPECT_EQ(r.exitCode, 2) << "the strip covers the bar's buttons";
  EXPECT_NE(r.err.find(std::string("@Booster.") + c.operation + " is covered"), std::string::npos) << r.err;
  // Again, without the refused press.
  r = Play("settle\ndump\n" + press + c.beforeCancel + "dump\npress @Booster.CancelArmedBooster\ndump\n" +
               // the board takes taps as moves again; the oven, armed again, starts from no choice
               (std::string(c.kind) == "OVEN_BREAKER" ? press + "tap 0,0\ntap 8,8\nsettle\ndump\n"
                                                      : std::string("tap 4,4\nsettle\ndump\n")),
           "--no-tutorial --level-file " + testutil::Quote(kBench) + " --stage 25");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One dump each for the untouched level, the armed booster, the cancel, and the taps made after
  // it.
  ASSERT_EQ(r.dumps.size(), 4u);
  const auto& before = r.dumps[0];
  const auto& armed = r.dumps[1];
  const auto& cancelled = r.dumps[2];
  const auto& after = r.dumps[3];
  EXPECT_EQ(Element(before, "Canvas/ArmedStrip"), nullptr) << "no strip before a booster is armed";

  EXPECT_EQ(armed["board"]["booster"], c.kind);
  EXPECT_EQ(Text(armed, "Canvas/ArmedStrip/Text"), "Tap a piece");
  // The expected picture is read from the bar's own button in the same dump, so the table need not
  // name it.
  EXPECT_EQ(Text(armed, "Canvas/ArmedStrip/Icon"),
            Text(armed, std::string("Canvas/BoosterBar/") + c.button + "/Unlocked/Icon"))
      << "the strip shows the armed booster's picture";
  const nlohmann::json* cancel = Element(armed, "Canvas/ArmedStrip/Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE((*cancel)["interactable"].get<bool>());

  EXPECT_EQ(cancelled["board"]["booster"], "NONE");
  EXPECT_EQ(Element(cancelled, "Canvas/ArmedStrip"), nullptr) << "the strip goes with the booster";
  // Stage 25 has every booster open, and the session starts with three of each and 25 moves. After
  // the cancel all of that must be unchanged, along with the pieces on the board.
  EXPECT_EQ(cancelled["progress"][c.stock], 3) << "a cancel costs nothing";
  EXPECT_EQ(cancelled["board"]["moveLeft"], 25);
  EXPECT_EQ(cancelled["board"]["items"], before["board"]["items"]);
  for (const char* b : {"SingleBooster", "RowBooster", "ColumnBooster", "RainbowBooster", "OvenBooster"}) {
    const nlohmann::json* button = Element(cancelled, std::string("Canvas/BoosterBar/") + b);
    ASSERT_NE(button, nullptr) << b;
    EXPECT_TRUE((*button)["interactable"].get<bool>()) << b << " takes a press again";
  }

  // The oven needs two pieces and swaps them. In the case that had already chosen 0,0 before the
  // cancel, a choice that survived would make the new tap on 0,0 the second one; the swap of the
  // two opposite corners shows that both taps counted afresh. It is really used here, so the stock
  // goes from 3 to 2.
  if (std::string(c.kind) == "OVEN_BREAKER") {
    const auto& items = before["board"]["items"];
    EXPECT_EQ(after["board"]["items"][0][0], items[8][8]) << "a fresh choice, then the swap";
    EXPECT_EQ(after["board"]["items"][8][8], items[0][0]);
    EXPECT_EQ(after["progress"][c.stock], 2);
  } else {
    EXPECT_EQ(after["board"]["booster"], "NONE");
    EXPECT_EQ(after["progress"][c.stock], 3) << "the tap after a cancel is a move, not the booster";
  }
}

INSTANTIATE_TEST_SUITE_P(App, ArmedStrip, ::testing::ValuesIn(kArmed),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- locked boosters

struct LockedCase {
  const char* name;
  int stage;
  // Written to the config file for the session; an empty object leaves the built-in levels in
  // force.
  nlohmann::json tunables;
  std::vector<const char*> labels;  // single, row, column, rainbow, oven: "" for an open one
};

class LockedBoosters : public Looks, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedBoosters, NameTheLevelEachOpensAt) {
  const LockedCase& c = GetParam();
  auto r = Play("settle\ndump\n", "--no-tutorial --level-file " + testutil::Quote(kBench) + " --stage " +
                                      std::to_string(c.stage) + " " + Config(c.tunables));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  // This order is the one the labels are written in, and the two lists are matched by index.
  const char* buttons[] = {"SingleBooster", "RowBooster", "ColumnBooster", "RainbowBooster", "OvenBooster"};
  for (size_t k = 0; k < 5; ++k) {
    const std::string locked = std::string("Canvas/BoosterBar/") + buttons[k] + "/Locked/LockedText";
    // An open booster must have no label element at all, so an empty text on screen would fail
    // too.
    if (std::string(c.labels[k]).empty()) {
      EXPECT_EQ(Element(r.dumps[0], locked), nullptr) << buttons[k] << " is open";
    } else {
      EXPECT_EQ(Text(r.dumps[0], locked), c.labels[k]) << buttons[k];
    }
  }
}

// At stage 13 the boosters of levels 7 and 12 are open. Moving the row booster to 14 locks it
// again at the same stage, which shows that the label and the lock both follow the tunable.
// AllOpen plays stage 25, the oven's own level, so a booster is open from its level on and not
// from the one after.
INSTANTIATE_TEST_SUITE_P(
    App, LockedBoosters,
    ::testing::Values(
        LockedCase{"AllLocked", 1, nlohmann::json::object(),
                   {"Level 7", "Level 12", "Level 15", "Level 18", "Level 25"}},
        LockedCase{"TwoOpen", 13, nlohmann::json::object(), {"", "", "Level 15", "Level 18", "Level 25"}},
        LockedCase{"LevelsFromTheTunables", 13, {{"rowBreakerLevel", 14}, {"ovenBreakerLevel", 30}},
                   {"", "Level 14", "Level 15", "Level 18", "Level 30"}},
        LockedCase{"AllOpen", 25, nlohmann::json::object(), {"", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- places that must not clash

enum class Check {
  Apart,    // the two rects share no area
  Inside,   // the first lies within the second ("" for the screen)
  Across,   // the first lies within the second's left and right ends
  // Compares the horizontal ends only, so the two may stand at different heights; Above does the
  // same for the vertical ends.
  LeftOf,   // the first ends where the second starts or before
  Above,    // the first ends where the second starts or before
  Centred,  // the first's middle is the screen's
};

struct Placement {
  Check check;
  const char* a;
  // An empty string stands for the whole screen. Centred measures against the screen whatever is
  // given here.
  const char* b;
};

struct PlacesCase {
  const char* size;
  std::string script;  // ends with one dump, or several that are all checked
  // May hold the words LOSE and IAP, which the test replaces with the losing level's path and a
  // config argument. Both are files in the fixture's dir, which is not there yet when the table is
  // built.
  std::string args;
  std::vector<Placement> places;
};

class Places : public Looks, public ::testing::WithParamInterface<PlacesCase> {
 public:
  // Static and public because the suite's instantiation calls it from outside, with no fixture
  // object.
  static std::vector<PlacesCase> Cases();
};

TEST_P(Places, OfElementsThatMustNotCoverOneAnother) {
  const PlacesCase& c = GetParam();
  std::string args = c.args;
  if (args.find("LOSE") != std::string::npos) args.replace(args.find("LOSE"), 4, testutil::Quote(LosingLevel()));
  if (args.find("IAP") != std::string::npos) args.replace(args.find("IAP"), 3, Config({{"revModel", "IAP"}}));
  auto r = Play(c.script, "--no-tutorial --size " + std::string(c.size) + " " + args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Without a dump the loop below would check nothing and the test would pass.
  ASSERT_FALSE(r.dumps.empty());
  // stoi stops at the first character that is not a digit, so "540x960" gives 540 for the width,
  // and the text after the x gives 960 for the height.
  const int w = std::stoi(c.size), h = std::stoi(std::string(c.size).substr(std::string(c.size).find('x') + 1));
  const float slack = 0.5f;  // rects are rounded to tenths of a pixel
  for (size_t d = 0; d < r.dumps.size(); ++d) {
    const auto& dump = r.dumps[d];
    for (const Placement& p : c.places) {
      const auto a = RectOf(dump, p.a);
      // A missing element has to fail by name; otherwise a misspelt path or a hidden element could
      // pass for one that covers nothing.
      ASSERT_TRUE(a) << p.a << " is not shown (dump " << d << ")";
      const auto b = std::string(p.b).empty() ? std::optional<Rect>(Rect{0, 0, float(w), float(h)}) : RectOf(dump, p.b);
      ASSERT_TRUE(b) << p.b << " is not shown (dump " << d << ")";
      const std::string what = std::string(p.a) + " / " + (*p.b ? p.b : "the screen") + " (dump " +
                               std::to_string(d) + ")";
      switch (p.check) {
        case Check::Apart:
          // Two rectangles are apart as soon as one ends before the other starts on either axis,
          // so one true side of the four is enough. Edges that touch count as apart.
          EXPECT_TRUE(a->Right() <= b->x + slack || b->Right() <= a->x + slack || a->Bottom() <= b->y + slack ||
                      b->Bottom() <= a->y + slack)
              << what << " overlap";
          break;
        case Check::Inside:
          EXPECT_TRUE(a->x >= b->x - slack && a->y >= b->y - slack && a->Right() <= b->Right() + slack &&
                      a->Bottom() <= b->Bottom() + slack)
              << what << ": sticks out";
          break;
        case Check::Across:
          // The heights are left out on purpose of the rule: the first may stick out above or
          // below, as a star may on its bar.
          EXPECT_TRUE(a->x >= b->x - slack && a->Right() <= b->Right() + slack) << what << ": sticks out";
          break;
        case Check::LeftOf:
          EXPECT_LE(a->Right(), b->x + slack) << what;
          break;
        case Check::Above:
          EXPECT_LE(a->Bottom(), b->y + slack) << what;
          break;
        case Check::Centred:
          // Half the width is added to the left edge to get the middle, which on a 540 pixel wide
          // screen must lie within one pixel of 270.
          EXPECT_NEAR(a->x + a->w / 2, w / 2.0f, 1.0f) << what;
          EXPECT_NEAR(a->y + a->h / 2, h / 2.0f, 1.0f) << what;
          break;
      }
    }
  }
}

std::vector<PlacesCase> Places::Cases() {
  // Ends in "--stage " so that each case only adds its number, as in board + "25".
  const std::string board = "--level-file " + testutil::Quote(kBench) + " --stage ";
  // Goes over the whole 9 x 9 board, more than enough to use up the losing level's two moves, and
  // dumps once the lose popup has come to rest.
  const std::string lose = "settle\n" + EveryCell(9, 9) + "settle\ndump\n";
  const std::vector<Placement> losePopup = {
      {Check::LeftOf, "LosePopup(Clone)/Keep/ContinueIcon", "LosePopup(Clone)/Keep/ContinueText"},
      {Check::Inside, "LosePopup(Clone)/Keep/ContinueText", "LosePopup(Clone)/Keep"},
  };
  // The coins version keeps the rules of the video version and adds those for the price, which
  // must neither overlap the Keep button nor reach down to Skip.
  std::vector<Placement> losePopupCoins = losePopup;
  losePopupCoins.push_back({Check::Apart, "LosePopup(Clone)/Keep/Price", "LosePopup(Clone)/Keep"});
  losePopupCoins.push_back({Check::Above, "LosePopup(Clone)/Keep/Price", "LosePopup(Clone)/Skip"});
  // Played at stage 1, where the oven is still locked; at a stage where it is open its label would
  // not be listed and the rules on LockedText would fail.
  const std::vector<Placement> playScreen = {
      {Check::Inside, "Canvas/BoosterBar", ""},
      {Check::Across, "UITop/LevelWell/StarBar/Star3", "UITop/LevelWell/StarBar"},
      {Check::Apart, "UITop/LevelWell/StarBar/Star2", "UITop/LevelWell/StarBar/Star3"},
      {Check::Inside, "Canvas/BoosterBar/SingleBooster", "Canvas/BoosterBar"},
      {Check::Inside, "Canvas/BoosterBar/OvenBooster", "Canvas/BoosterBar"},
      {Check::Apart, "Canvas/BoosterBar/OvenBooster/Locked/LockedText", "Canvas/BoosterBar/OvenBooster/Locked/Lock"},
      {Check::Inside, "Canvas/BoosterBar/OvenBooster/Locked/LockedText", "Canvas/BoosterBar/OvenBooster"},
  };
  // Needs a stage at which the row booster is open, since the script arms it; the case uses 25.
  const std::vector<Placement> armed = {
      {Check::Inside, "Canvas/ArmedStrip", ""},
      {Check::Apart, "Canvas/ArmedStrip", "UITop/Settings"},
      {Check::LeftOf, "Canvas/ArmedStrip/Disc", "Canvas/ArmedStrip/Text"},
      {Check::LeftOf, "Canvas/ArmedStrip/Text", "Canvas/ArmedStrip/Cancel"},
      {Check::Inside, "Canvas/ArmedStrip/Cancel", "Canvas/ArmedStrip"},
  };
  // The first five rules form a chain from top to bottom: stars, goals, caption, booster slots,
  // play button. The last three keep the parts within the popup and the popup within the screen.
  const std::vector<Placement> levelPopup = {
      {Check::Above, "LevelPopup(Clone)/Stars/Silver1", "LevelPopup(Clone)/Goals"},
      {Check::Above, "LevelPopup(Clone)/Stars/Silver3", "LevelPopup(Clone)/Goals"},
      {Check::Above, "LevelPopup(Clone)/Goals", "LevelPopup(Clone)/Caption"},
      {Check::Above, "LevelPopup(Clone)/Caption", "LevelPopup(Clone)/Boosters/Slot1/Bg"},
      {Check::Above, "LevelPopup(Clone)/Boosters/Slot1/Name", "LevelPopup(Clone)/Play"},
      {Check::Inside, "LevelPopup(Clone)/Goals", "Canvas/LevelPopup(Clone)"},
      {Check::Inside, "LevelPopup(Clone)/Play", "Canvas/LevelPopup(Clone)"},
      {Check::Inside, "Canvas/LevelPopup(Clone)", ""},
  };
  // Level 1 won, back on the map: level 2 is the current one, with the pin over it.
  // From the start again, the way that reaches the map whatever the layer shown first.
  const std::string mapAfterWin = kToMap + "press Level 1\nsettle\npress @UI_Level.PlayButtonClick\nsettle\n" +
                                  EveryCell(6, 6) + "settle\nrestart\n" + kToMap +
                                  "wait 0.3\ndump\nwait 0.5\ndump\n";  // the pin bobs
  // Checked in both dumps, half a second apart, so the pin has to clear the level's button and
  // number at more than one point of its movement.
  const std::vector<Placement> pin = {{Check::Above, "Levels/TargetPointer", "Levels/Level 2"},
                                      {Check::Apart, "Levels/TargetPointer", "Levels/Level 2/Number"}};
  // The spinner over a scene change, as it turns and shrinks.
  const std::string loading = "settle\npress PlayButton\nwait 0.05\ndump\nwait 0.1\ndump\nwait 0.1\ndump\n";
  // Three dumps, at about 0.05, 0.15 and 0.25 seconds after the press, must all find the spinner's
  // middle in place; turning or shrinking about another point would move it.
  const std::vector<Placement> spinner = {{Check::Centred, "TransitionCanvas/LoadingImage", ""}};

  std::vector<PlacesCase> cases;
  // In the order of kPlacesNames, for each size.
  for (const char* size : {"540x960", "1080x2340"}) {
    // The losing level is named by its placeholder, since LosingLevel needs a running fixture.
    cases.push_back({size, lose, "--level-file LOSE", losePopup});
    cases.push_back({size, lose, "--level-file LOSE IAP", losePopupCoins});
    cases.push_back({size, "settle\ndump\n", board + "1", playScreen});
    cases.push_back({size, "settle\npress @Booster.RowBoosterClick\ndump\n", board + "25", armed});
    cases.push_back({size, kToMap + "press Level 1\nsettle\ndump\n", "", levelPopup});
    cases.push_back({size, mapAfterWin, "", pin});
    cases.push_back({size, loading, "", spinner});
  }
  return cases;
}

// Names go by position, so a case added to the loop above needs its name at the same place here.
// If the counts differ, the later cases get the wrong names.
const char* const kPlacesNames[] = {"LosePopupVideo", "LosePopupCoins", "PlayScreen", "ArmedStrip",
                                    "LevelPopup",     "MapAfterAWin",   "LoadingSpinner"};

INSTANTIATE_TEST_SUITE_P(App, Places, ::testing::ValuesIn(Places::Cases()), [](const auto& info) {
  // With seven names, index 9 gives 9 % 7 = 2, the PlayScreen, and as 9 is not below 7 it belongs
  // to the second size: PlayScreen_TallPhone.
  const size_t per = std::size(kPlacesNames);
  return std::string(kPlacesNames[info.index % per]) + (info.index < per ? "_Phone" : "_TallPhone");
});

}  // namespace
