// The end-of-level show (the goals met with moves to spare: "Level Complete!", then every move
// left turned into a breaker and fired) hurried by a press on the board: the same score, stars
// and coins arrive within a second, headless and in the window alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_command.h"
#include "session_fixture.h"

namespace {

using sessiontest::Result;
using sessiontest::SessionTest;

class EndShow : public SessionTest {
 protected:
  // Level 1 with a goal of three blue pieces and twelve moves: at seed 1 the blue group at
  // the top (row 0, columns 2 and 3, and row 1, column 3) meets it on the first move, and
  // eleven moves are left for the show.
  std::string ShortLevel() {
    std::ifstream in(std::string(CORAL_ASSET_DIR) + "/Levels/1.json");
    nlohmann::json level = nlohmann::json::parse(in);
    level["properties"]["target_1"] = "2,3,1";
    level["properties"]["moves"] = "12";
    const std::string path = dir + "short.json";
    std::ofstream(path) << level.dump();
    return path;
  }
  Result PlayShow(const std::string& script) {
    return Play(script, "--no-tutorial --level-file " + testutil::Quote(ShortLevel()));
  }
  static bool WinShown(const nlohmann::json& dump) {
    for (const auto& p : dump["popups"])
      if (p == "WinPopup(Clone)") return true;
    return false;
  }
};

// The move that meets the goals, then, some time into the show, a press on the board (or
// none), a second, and the rest.
struct Hurry {
  const char* name;
  double into;        // seconds after the move
  const char* press;  // the press-cell argument, or "" for none
  bool hurried;       // the win popup is up a second after the press
};
const Hurry kHurries[] = {
    {"no press", 2, "", false},
    {"on the completed popup's words", 2, "2,2", true},
    {"on a corner of the board under the completed popup", 2, "5,0", true},
    {"while the moves turn into breakers", 5, "3,3", true},
    {"while the breakers fire", 7, "5,5", true},
};

TEST_F(EndShow, APressOnTheBoardHurriesTheShowToTheSameResult) {
  nlohmann::json result;  // of the show played out at its own pace
  for (const Hurry& h : kHurries) {
    SCOPED_TRACE(h.name);
    std::filesystem::remove_all(dir + "data");  // each from the same coins
    std::string script = "settle\npress-cell 0,2\nwait " + std::to_string(h.into) + "\ndump\n";
    if (*h.press) script += std::string("press-cell ") + h.press + "\n";
    script += "wait 1\ndump\nsettle\ndump\n";
    auto r = PlayShow(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_FALSE(WinShown(r.dumps[0])) << "the show is still on when the press comes";
    EXPECT_EQ(WinShown(r.dumps[1]), h.hurried);
    const nlohmann::json end = {r.dumps[2]["board"]["score"], r.dumps[2]["board"]["star"],
                                r.dumps[2]["progress"]["coins"], r.dumps[2]["board"]["items"]};
    ASSERT_TRUE(WinShown(r.dumps[2]));
    if (result.is_null())
      result = end;
    else
      EXPECT_EQ(end, result) << "score, stars, coins and the board as without the hurry";
    if (h.hurried) {
      EXPECT_EQ(r.dumps[1]["board"]["score"], result[0]) << "the whole score within the second";
      // Held back while hurried, the breakers' din; the win popup's own sounds play.
      int winHeard = 0;
      const double pressed = r.dumps[0]["t"].get<double>();
      for (const auto& e : r.events)
        if (e["type"] == "sound" && e["t"].get<double>() > pressed && e["played"].get<bool>()) {
          const std::string name = e["name"];
          winHeard += name == "PopupWinAudio";
          EXPECT_TRUE(name == "PopupWinAudio" || name.rfind("Star", 0) == 0) << name << " at " << e["t"];
        }
      EXPECT_EQ(winHeard, 1);
    }
  }
}

TEST_F(EndShow, BeforeTheGoalsAreMetAPressOnACellIsAnOrdinaryTap) {
  // The yellow group at the right: one move, no goal piece, the board ready again.
  auto r = PlayShow("settle\npress-cell 4,5\nwait 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["board"]["state"], "WAITING_USER_SWAP");
  EXPECT_EQ(r.dumps[0]["board"]["moveLeft"], 11) << "the press was one move";
  EXPECT_EQ(r.dumps[0]["board"]["targetLeft"][0], 3) << "not of the goal's colour";
}

TEST_F(EndShow, TheWindowHurriesAsHeadlessDoes) {
  const std::string script = "settle\npress-cell 0,2\nwait 5\npress-cell 3,3\nwait 1\ndump\nsettle\ndump\n";
  std::ofstream(dir + "show.txt") << script;
  const std::string args = " --no-tutorial --level-file " + testutil::Quote(ShortLevel());
  auto headless = testutil::RunCommand(testutil::Quote(CORAL_SIM_PATH) + " play " + testutil::Quote(dir + "show.txt") +
                                       args + " --data-dir " + testutil::Quote(dir + "a"));
  auto window = testutil::RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                     testutil::Quote(CORAL_RUSH_PATH) + " --script " +
                                     testutil::Quote(dir + "show.txt") + args + " --data-dir " +
                                     testutil::Quote(dir + "b"));
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  ASSERT_EQ(window.exitCode, 0) << window.err;
  EXPECT_EQ(window.out, headless.out);
}

TEST_F(EndShow, PressCellNeedsACellOfTheBoard) {
  const char* bad[] = {"press-cell\n", "press-cell 3\n", "press-cell a,b\n"};
  for (const char* line : bad) {
    auto r = PlayShow(std::string("settle\n") + line);
    EXPECT_EQ(r.exitCode, 2) << line;
    EXPECT_NE(r.err.find("press-cell"), std::string::npos) << r.err;
  }
  auto r = PlayShow("settle\npress-cell 40,40\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no cell 40,40"), std::string::npos) << r.err;
}

}  // namespace
