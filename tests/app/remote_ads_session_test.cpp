// Remote settings and display ads played through scripted sessions: the revenue model a
// remote settings file selects decides what the lose popup sells; interstitials and the
// banner asked for with the session's `ad` command, ads removed, and the app sent to the
// background while an interstitial is up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::Result;
using testutil::Quote;
using testutil::RunCommand;

const std::string kSim = CORAL_SIM_PATH;

class RemoteAds : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    fs::create_directories(dir + "data");
  }
  Result Play(const std::string& script, const std::string& extra = "") {
    // Level 1's tutorial steps are played in sessions of their own.
    return SessionTest::Play(script, "--no-tutorial " + extra);
  }
  // The analytics events of one type ("design", "ad"), their one field that matters.
  static std::vector<std::string> Analytics(const nlohmann::json& events, const std::string& type,
                                            const std::string& field) {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e["type"] == "analytics" && e["name"] == type)
        out.push_back(e.value(field, std::string()));
    return out;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

struct LoseCase {
  const char* name;
  const char* file;   // remote settings text (nullptr: no file)
  bool inDataFolder;  // the file where the game looks by itself, not named by the option
  bool coins;         // the lose popup sells for coins
  // The RevModel events expected, in order. They are what separates a file that asks for Ads from
  // the fallback to Ads, since the popup looks the same in both.
  std::vector<std::string> designs;
};
void PrintTo(const LoseCase& c, std::ostream* os) {
  *os << c.name;
}

class RemoteModel : public RemoteAds, public ::testing::WithParamInterface<LoseCase> {};

// A level of two moves with a goal out of reach is lost after the first taps; the remote
// settings answer while the level is being played.
TEST_P(RemoteModel, TheLosePopupSellsWhatTheRemoteSettingsSay) {
  const LoseCase& c = GetParam();
  std::ifstream in(std::string(CORAL_TEST_DIR) + "/fixtures/levels/bench_9x9.json");
  nlohmann::json level = nlohmann::json::parse(in);
  level["properties"]["moves"] = "2";
  level["properties"]["target_1"] = "2,60,1";
  std::ofstream(dir + "3.json") << level.dump();
  std::string option;
  // When the file is not in the data folder its path is passed with the option even if no file was
  // written, so the NoFileVideos case names a path that does not exist.
  const std::string file = c.inDataFolder ? dir + "data/remote_settings.json" : dir + "remote.json";
  if (c.file) std::ofstream(file, std::ios::binary) << c.file;
  if (!c.inDataFolder) option = " --remote-settings " + Quote(file);
  std::string script = "settle\n";
  // All 81 cells are tapped in turn, so the script need not know where the groups lie; two taps
  // that count use up the moves, and the rest must not fail the script.
  for (int r = 0; r < 9; ++r)
    for (int col = 0; col < 9; ++col)
      script += "tap " + std::to_string(r) + "," + std::to_string(col) + "\n";
  script += "settle\ndump\n";
  auto r = Play(script, "--level-file " + Quote(dir + "3.json") + option);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  const auto& lose = r.dumps[0];
  ASSERT_EQ(lose["popups"], nlohmann::json::array({"LosePopup(Clone)"}));
  // The panel, the price and the wording are checked together, so a popup that mixes the two
  // models fails.
  EXPECT_EQ(Shown(lose, "LosePopup(Clone)/CoinsPanel"), c.coins);
  EXPECT_EQ(Shown(lose, "LosePopup(Clone)/Keep/Price"), c.coins) << "the price of five moves";
  auto text = Element(lose, "LosePopup(Clone)/AddMoves");
  ASSERT_TRUE(text);
  EXPECT_EQ((*text)["text"],
            c.coins ? "Add 5 moves to continue!" : "Watch a video to add 5 moves!");
  // The whole list is compared: a second report of the model would fail as much as a missing one.
  EXPECT_EQ(Analytics(r.events, "design", "eventName"), c.designs);
  // The malformed and unknown files are checked here too: a bad file must be left as it was, not
  // replaced with defaults.
  if (c.file) {
    EXPECT_EQ(ReadFile(file), c.file) << "the file is only read";
  }
}

INSTANTIATE_TEST_SUITE_P(
    App, RemoteModel,
    ::testing::Values(
        LoseCase{"IAPNamedByTheOption", R"({"revModel": "IAP"})", false, true, {"RevModel:IAP"}},
        LoseCase{"IAPInTheDataFolder", R"({"revModel": "IAP"})", true, true, {"RevModel:IAP"}},
        LoseCase{"AdsSaysVideos", R"({"revModel": "Ads"})", false, false, {"RevModel:Ads"}},
        LoseCase{"NoFileVideos", nullptr, false, false, {}},
        LoseCase{"MalformedFileVideos", "{\"revModel\": IAP}", false, false, {}},
        LoseCase{"UnknownModelVideos", R"({"revModel": "Coins"})", true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteAds, TheStartScreensCoinPanelAppearsWhenTheRemoteSettingsAnswer) {
  std::ofstream(dir + "data/remote_settings.json") << R"({"revModel": "IAP"})";
  // The first dump is taken before any waiting, while the answer is still out; two seconds are
  // enough for it to arrive.
  auto r = Play("dump\nwait 2\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["scene"], "Start");
  EXPECT_FALSE(Shown(r.dumps[0], "Canvas/CoinsPanel")) << "Ads until the answer";
  EXPECT_TRUE(Shown(r.dumps[1], "Canvas/CoinsPanel"));
  EXPECT_EQ(Analytics(r.events, "design", "eventName"), std::vector<std::string>{"RevModel:IAP"});
}

struct InterstitialCase {
  const char* name;
  bool adsRemoved;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const InterstitialCase& c, std::ostream* os) {
  *os << c.name;
}

class SessionInterstitial : public RemoteAds,
                            public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(SessionInterstitial, AnInterstitialWaitsOutItsCountdownInFrontOnlyUnlessAdsAreRemoved) {
  const InterstitialCase& c = GetParam();
  // Written before the simulator starts, as if the purchase had been saved by an earlier session.
  if (c.adsRemoved) std::ofstream(dir + "data/settings.json") << R"({"AdsRemoved": 1})";
  // Two seconds watched, thirty in the background, then the last second.
  auto r =
      Play("settle\nad interstitial\ndump\nwait 2\npause\nwait 30\nresume\ndump\nwait 1.1\ndump\n" +
           std::string(c.adsRemoved ? "" : "press InterstitialAd/Close\n") + "dump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The case without ads has no close button to press, so that line is left out of its script;
  // both cases still make four dumps.
  ASSERT_EQ(r.dumps.size(), 4u);
  if (c.adsRemoved) {
    for (auto& d : r.dumps) EXPECT_FALSE(Element(d, "InterstitialAd"));
    // A request refused because ads are removed must leave no ad event either.
    EXPECT_TRUE(Analytics(r.events, "ad", "adAction").empty());
    return;
  }
  EXPECT_TRUE(Shown(r.dumps[0], "InterstitialAd/Card/Headline"));
  // The countdown starts at 3. Two seconds watched leave 1, the thirty in the background take
  // nothing off, and the final 1.1 seconds pass the end with a little to spare.
  EXPECT_EQ((*Element(r.dumps[0], "InterstitialAd/Countdown"))["text"], "You can close this in 3");
  // Until the countdown ends the button is absent from the dump, not just hidden.
  EXPECT_FALSE(Element(r.dumps[0], "InterstitialAd/Close"));
  EXPECT_EQ((*Element(r.dumps[1], "InterstitialAd/Countdown"))["text"], "You can close this in 1")
      << "the background does not count";
  EXPECT_FALSE(Element(r.dumps[1], "InterstitialAd/Close"));
  EXPECT_TRUE(Shown(r.dumps[2], "InterstitialAd/Close"));
  EXPECT_FALSE(Element(r.dumps[3], "InterstitialAd"));
  // Showing, waiting out and closing the ad add up to one ad event.
  EXPECT_EQ(Analytics(r.events, "ad", "adType"), std::vector<std::string>{"interstitial"});
}

INSTANTIATE_TEST_SUITE_P(App, SessionInterstitial,
                         ::testing::Values(InterstitialCase{"Shown", false},
                                           InterstitialCase{"AdsRemoved", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteAds, TheBannerStaysAlongTheBottomAcrossAScreenChangeUntilTakenAway) {
  // The size is fixed because the banner's place is checked in pixels.
  auto r = Play("settle\nad banner\ndump\npress PlayButton\nsettle\ndump\nad banner-off\ndump\n",
                "--size 540x960");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  auto strip = Element(r.dumps[0], "BannerAd/Strip");
  ASSERT_TRUE(strip);
  // Left, top, width and height, with the top measured downwards: 875 + 85 = 960, the height of
  // the screen.
  EXPECT_EQ((*strip)["rect"], nlohmann::json::array({0, 875, 540, 85}))
      << "the width of the screen, on its bottom";
  EXPECT_TRUE(Shown(r.dumps[0], "Canvas/PlayButton")) << "the title's play button is above it";
  EXPECT_EQ(r.dumps[1]["scene"], "Map");
  // The banner was asked for once, on the start screen, so it has to survive the loading of the
  // map.
  EXPECT_TRUE(Shown(r.dumps[1], "BannerAd/Strip/Line"));
  // Taken away means gone from the dump, so Element is used here rather than Shown.
  EXPECT_FALSE(Element(r.dumps[2], "BannerAd"));
}

TEST_F(RemoteAds, TheAdCommandRefusesWhatItDoesNotKnow) {
  auto r = Play("settle\nad video\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("script.txt:2: usage: ad interstitial|banner|banner-off|fill|nofill"),
            std::string::npos)
      << r.err;
}

}  // namespace
