// Rewarded videos through the local service: what each outcome hands the caller, the reward
// only for a video watched to the end, the video panel pressed like a finger would, and the
// analytics lines written for each. Interstitials and the banner through the same service.
#include "services/ads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "services/ads_local.h"
#include "services/analytics.h"
#include "services/life.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own directory and a fresh engine with one Analytics and one
// Ads_IS. The outcome, fill, development flag, data directory and listener are statics that
// outlive the engine, so they are set before it is built; a value left by one test would otherwise
// reach the next.
class Videos : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart. A parameterized test has a slash in its name, so
    // this can be a nested path, which create_directories builds whole.
    dir = ::testing::TempDir() + "videos_" + std::to_string(::getpid()) + "_" + info->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::GetLogSink().toStderr = false;
    LocalRewardedVideo::outcome = VideoOutcome::Reward;
    LocalDisplayAds::fill = true;
    Ads_IS::developmentRun = false;
    RegisterLivesAndAdsClasses();
    eng.emplace();
    // The wall clock starts at a fixed time and follows the engine's clock, so tests can compare
    // whole time stamps: after Run(61) a line reads 09:01:01.
    eng->localClock.Simulate(*engine::LocalClock::FromIso("2026-01-05T09:00:00"), &eng->clock);
    // The settings must be open before Ads_IS is added, because the controller reads AdsRemoved as
    // it is created.
    eng->settings.Open(dir + "settings.json");
    Analytics::dataDir = dir;
    Analytics::onEvent = [this](const nlohmann::ordered_json& line) { listed.push_back(line); };
    eng->CreateObject("Analytics")->AddComponent<Analytics>();
    eng->CreateObject("Ads_IS")->AddComponent<Ads_IS>();
    eng->Step();
  }
  void TearDown() override {
    // The engine goes first, while the data directory and the listener its components may use are
    // still set. The listener captures this fixture, so it must be cleared before the fixture is
    // destroyed.
    eng.reset();
    Analytics::dataDir.clear();
    Analytics::onEvent = nullptr;
    LocalRewardedVideo::outcome = VideoOutcome::Reward;
    LocalDisplayAds::fill = true;
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }

  // Returns the controller's immediate answer; what happens to the video later shows in done and
  // closed.
  bool Show() {
    return Ads_IS::ShowRewardAd([this] { ++done; }, [this] { ++closed; });
  }
  // Jumps from event to event on the engine's clock instead of sleeping, with the limit passed
  // along as the bound. It is also used while the app is paused, which works because that clock
  // goes on in the background.
  void Run(double seconds) {
    const int64_t limit = eng->clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng->clock.nowUnits < limit) eng->StepToNextEvent(limit);
  }
  // Looks the panel up anew on each call, so the answer turns null once the panel has closed.
  engine::Object* Panel() { return eng->Find("VideoAd"); }
  // Presses the panel's close button as a finger would: down and up on its centre.
  void PressClose(engine::Object* panel = nullptr) {
    if (!panel) panel = Panel();
    engine::Object* close = panel ? panel->FindChild("Close") : nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // its own checks fail after it.
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->activeInHierarchy()) << "the close button is shown";
    const engine::Vector3 at = close->GetComponent<engine::RectTransform>()->ScreenCenter();
    // The press goes to a screen position, not to the button, so anything lying over the centre
    // would take it instead.
    ASSERT_EQ(engine::RaycastUI(at), close) << "nothing covers the close button";
    eng->input.Push(engine::Input::EventType::Down, at);
    eng->input.Push(engine::Input::EventType::Up, at);
    // The two events are only queued; the engine needs to run for the button to receive them and
    // the panel to close.
    Run(0.2);
  }
  // The ad actions written to analytics.jsonl, in order (of one ad type).
  std::vector<std::string> AdActions(const std::string& type = "rewarded_video") {
    // Reads the file again on each call, so it sees what has been written so far. Every line must
    // be complete JSON, since parse throws on a broken one.
    std::vector<std::string> out;
    std::ifstream in(dir + Analytics::fileName);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["type"] == "ad" && j["adType"] == type) out.push_back(j["adAction"]);
    }
    return out;
  }

  std::string dir;
  // Optional, so that SetUp can build the engine after the statics are set and TearDown can
  // destroy it before they are reset.
  std::optional<engine::Engine> eng;
  int done = 0, closed = 0;
  // Filled by Analytics::onEvent, in the order the events are told.
  std::vector<nlohmann::ordered_json> listed;
};

struct Outcome {
  const char* name;
  VideoOutcome outcome;
  // Counted from the call to Show, so it includes the first second the test runs before it looks
  // for the panel.
  double closeAfter;  // seconds before the player presses close; < 0: never presses
  // True for a video that fails to show as well: the failure arrives after the call has answered.
  // Only having no video at all gives false.
  bool shown;         // ShowRewardAd's answer
  int done, closed;
  std::vector<std::string> actions;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const Outcome& c, std::ostream* os) {
  *os << c.name;
}

// The countdown starts at 5 seconds, so closing after 6 earns the reward and closing after 2 does
// not. A failed show calls neither callback, and no fill writes no analytics line.
const Outcome kOutcomes[] = {
    {"WatchedToTheEnd", VideoOutcome::Reward, 6, true, 1, 0, {"show", "reward_received"}},
    {"PlayerClosesEarly", VideoOutcome::Reward, 2, true, 0, 1, {"show"}},
    {"ViewerClosesEarly", VideoOutcome::Close, -1, true, 0, 1, {"show"}},
    {"FailsToShow", VideoOutcome::Fail, -1, true, 0, 0, {"show", "failed_show"}},
    {"NoFill", VideoOutcome::None, -1, false, 0, 0, {}},
};

// Videos already brings in testing::Test, so only the parameter interface is added.
class VideoOutcomes : public Videos, public ::testing::WithParamInterface<Outcome> {};

TEST_P(VideoOutcomes, TheRewardOnlyForAFullWatch) {
  const Outcome& c = GetParam();
  LocalRewardedVideo::outcome = c.outcome;
  EXPECT_EQ(Ads_IS::IsRVLoaded(), c.outcome != VideoOutcome::None);
  EXPECT_EQ(Show(), c.shown);
  Run(1);
  // A failed show has answered true by now but has no panel, so the panel is expected from the
  // outcome and not from c.shown.
  const bool panel = c.outcome == VideoOutcome::Reward || c.outcome == VideoOutcome::Close;
  EXPECT_EQ(Panel() != nullptr, panel);
  if (c.closeAfter >= 0) {
    // One second has already run: for closeAfter 6 this runs 5 more, for 2 one more.
    Run(c.closeAfter - 1);
    EXPECT_EQ(done, 0) << "nothing before the video closes";
    PressClose();
  } else {
    // Makes 11 seconds in all, long enough for the viewer to close the video by itself.
    Run(10);
  }
  EXPECT_EQ(done, c.done);
  EXPECT_EQ(closed, c.closed);
  EXPECT_EQ(Panel(), nullptr) << "the panel is gone";
  EXPECT_FALSE(Ads_IS::instance->rewardAdShowing);
  EXPECT_EQ(AdActions(), c.actions);
  // Equal sizes also show that nothing besides these ad actions was reported, not even at
  // start-up.
  EXPECT_EQ(listed.size(), c.actions.size()) << "each line is also told to the listener";
  // Whatever happened, the next video plays.
  LocalRewardedVideo::outcome = VideoOutcome::Reward;
  EXPECT_TRUE(Ads_IS::IsRVLoaded());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Services, VideoOutcomes, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Videos, ThePanelCountsDownAndSaysWhenTheRewardIsEarned) {
  ASSERT_TRUE(Show());
  Run(0.1);
  ASSERT_NE(Panel(), nullptr);
  auto* number =
      Panel()->FindChild("Countdown")->FindChild("Number")->GetComponent<engine::Label>();
  // The seconds left are rounded up: 4.9 left shows 5, and at 2.1 seconds 2.9 left shows 3.
  EXPECT_EQ(number->text, "5");
  Run(2);
  EXPECT_EQ(number->text, "3");
  Run(3);
  EXPECT_EQ(number->text, "0");
  EXPECT_TRUE(Ads_IS::instance->rewarded);
  EXPECT_NE(
      Panel()->FindChild("Message")->GetComponent<engine::Label>()->text.find("Reward earned"),
      std::string::npos);
  EXPECT_EQ(done, 0) << "granted when the video closes, not before";
}

// On screen the video gets 2 and then 4 seconds, 6 in all, which passes the 5 it needs. Had the 10
// in the background counted, the reward would already be there at the first check.
TEST_F(Videos, TheCountdownStopsWhileTheAppIsInTheBackground) {
  ASSERT_TRUE(Show());
  Run(2);
  eng->Pause(true);
  Run(10);
  eng->Pause(false);
  EXPECT_FALSE(Ads_IS::instance->rewarded);
  Run(4);
  EXPECT_TRUE(Ads_IS::instance->rewarded);
  // The time in the background is not counted as time on screen.
  EXPECT_NEAR(Analytics::instance->StopTimer(Ads_IS::rewardedVideoAdUnit), 0, 1e-9)
      << "the reward already stopped the timer";
}

TEST_F(Videos, AClickOnTheVideoIsAnAdEvent) {
  ASSERT_TRUE(Show());
  Run(0.5);
  // Calls the handler directly instead of pressing a screen position, so this covers the event and
  // not the hit test.
  Panel()->GetComponent<VideoAdPanel>()->VideoClick();
  EXPECT_EQ(AdActions(), (std::vector<std::string>{"show", "clicked"}));
}

// The handlers are called by hand without running the engine. The reward is handed over once, and
// the close that follows a reward does not count as an early one.
TEST_F(Videos, ASecondRewardEventForTheSameVideoIsIgnored) {
  ASSERT_TRUE(Show());
  Ads_IS::instance->HandleRVDone("DefaultRewardedVideo");
  Ads_IS::instance->HandleRVDone("DefaultRewardedVideo");
  Ads_IS::instance->HandleRVClosed();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(AdActions(), (std::vector<std::string>{"show", "reward_received"}));
}

TEST_F(Videos, ADevelopmentRunOrBruteForceGrantsAtOnce) {
  EXPECT_TRUE(Ads_IS::ShowRewardAd([this] { ++done; }, [this] { ++closed; }, /*bruteForce=*/true));
  // No time has run, so the callback was called before ShowRewardAd returned.
  EXPECT_EQ(done, 1);
  Ads_IS::developmentRun = true;
  // With no video to be had, only the development flag can make the next calls succeed.
  LocalRewardedVideo::outcome = VideoOutcome::None;
  EXPECT_TRUE(Ads_IS::IsRVLoaded());
  EXPECT_TRUE(Show());
  EXPECT_EQ(done, 2);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(Panel(), nullptr);
  Ads_IS::developmentRun = false;
}

TEST_F(Videos, WithoutAControllerNothingShows) {
  eng->Destroy(eng->Find("Ads_IS"));
  // The step lets the destruction take effect, so that the static calls below find no controller.
  eng->Step();
  EXPECT_FALSE(Ads_IS::IsRVLoaded());
  EXPECT_FALSE(Show());
  Run(1);
  EXPECT_EQ(done + closed, 0);
}

TEST_F(Videos, AdsRemovedIsReadFromTheSettings) {
  eng->settings.SetInt(Ads_IS::Prefs::AdsRemoved, 1);
  // The old controller has to be gone first, because a second one beside it would remove itself.
  eng->Destroy(eng->Find("Ads_IS"));
  eng->Step();
  eng->CreateObject("Ads_IS")->AddComponent<Ads_IS>();
  EXPECT_TRUE(Ads_IS::instance->adsRemoved);
}

TEST_F(Videos, ASecondControllerRemovesItself) {
  Ads_IS* first = Ads_IS::instance;
  // A Ref turns false when its object is gone, where a plain pointer would be left dangling.
  engine::Ref<engine::Object> second = eng->CreateObject("Ads_IS");
  second->AddComponent<Ads_IS>();
  eng->Step();
  EXPECT_EQ(Ads_IS::instance, first);
  EXPECT_FALSE(second) << "its object is gone";
}

// ---------------------------------------------------------------- analytics lines

TEST_F(Videos, AnalyticsLinesCarryTheTimeTheTypeAndTheFields) {
  Analytics& a = *Analytics::instance;
  a.ProgressEvent(Analytics::ProgressionStatus::Start, "12", 3);
  Run(61);
  a.ProgressEvent(Analytics::ProgressionStatus::Complete, "12", 2);
  a.DesignEvent("RevModel:Ads");
  std::ifstream in(dir + Analytics::fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Exactly three lines, so neither start-up nor the 61 seconds wrote one of their own. Comparing
  // whole strings below also fixes the order of the fields.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(
      lines[0],
      R"({"time":"2026-01-05T09:00:00","type":"progression","status":"start","progression01":"12","score":3})");
  EXPECT_EQ(
      lines[1],
      R"({"time":"2026-01-05T09:01:01","type":"progression","status":"complete","progression01":"12","score":2})");
  EXPECT_EQ(lines[2],
            R"({"time":"2026-01-05T09:01:01","type":"design","eventName":"RevModel:Ads"})");
}

TEST_F(Videos, AnAnalyticsLineCutShortByACrashIsKeptAndTheNextStartsAfreshLine) {
  { std::ofstream(dir + Analytics::fileName) << R"({"time":"2026-01-04T10:00:00","type":"des)"; }
  // The file now ends in the middle of a line with no line break. Appended straight after it, this
  // event would run into the torn text and neither could be parsed.
  Analytics::instance->DesignEvent("after");
  std::ifstream in(dir + Analytics::fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"time":"2026-01-04T10:00:00","type":"des)");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["eventName"], "after");
}

TEST_F(Videos, AnAdTimerLeavesOutTimeInTheBackground) {
  Analytics& a = *Analytics::instance;
  a.StartTimer("unit");
  Run(2);
  eng->Pause(true);
  Run(30);
  eng->Pause(false);
  Run(1);
  // 2 seconds before the pause and 1 after it; the 30 between are left out.
  EXPECT_NEAR(a.StopTimer("unit"), 3, 0.05);
  EXPECT_EQ(a.StopTimer("unit"), 0) << "a stopped timer is forgotten";
}

// ---------------------------------------------------------------- interstitials and banner

// Counts what the controller asks of its interstitial and banner service.
class CountingDisplayAds : public DisplayAdService {
 public:
  // Points to a counter in the test, which can still read it after handing the service to the
  // controller.
  int* calls;
  explicit CountingDisplayAds(int* c) : calls(c) {}
  void Init(const std::string&, Events) override {}
  void LoadInterstitial(const std::string&) override { ++*calls; }
  bool IsInterstitialReady() const override {
    // Allowed in a const method because the pointer is const here, not the int it points to.
    // Asking for readiness counts as a call too, and the answer true would let a controller that
    // asked go on to show.
    ++*calls;
    return true;
  }
  void ShowInterstitial(const std::string&) override { ++*calls; }
  void LoadBanner(const std::string&) override {}
  void DestroyBanner() override {}
  void OnPause(bool) override {}
  std::string Name() const override { return "Counting"; }
};

class Interstitials : public Videos {
 protected:
  // True means an interstitial was shown. The controller keeps the callbacks for later calls of
  // ShowAd that bring none.
  bool ShowInterstitial() {
    return Ads_IS::ShowAd([this] { ++intClosed; }, [this] { ++intFailed; });
  }
  engine::Object* Interstitial() { return eng->Find("InterstitialAd"); }
  engine::Object* Banner() { return eng->Find("BannerAd"); }
  // False both when the button is hidden and when there is no interstitial, so a test expecting
  // false should know which it has.
  bool CloseShown() {
    engine::Object* close = Interstitial() ? Interstitial()->FindChild("Close") : nullptr;
    return close && close->activeInHierarchy();
  }
  int intClosed = 0, intFailed = 0;
};

TEST_F(Interstitials, OneLoadedAheadShowsClosesAfterItsCountdownAndTheNextLoads) {
  // The controller asks for its first interstitial by itself; this only waits out the load.
  Run(LocalDisplayAds::kLoadSeconds + 0.1);
  ASSERT_TRUE(ShowInterstitial()) << "loaded at start";
  Run(0.1);
  ASSERT_NE(Interstitial(), nullptr);
  EXPECT_FALSE(CloseShown()) << "not before the countdown";
  EXPECT_FALSE(ShowInterstitial()) << "one at a time";
  Run(LocalDisplayAds::kSkipSeconds);
  ASSERT_TRUE(CloseShown());
  PressClose(Interstitial());
  EXPECT_EQ(Interstitial(), nullptr);
  EXPECT_EQ(intClosed, 1);
  EXPECT_EQ(intFailed, 0);
  EXPECT_FALSE(Ads_IS::instance->interstitialShowing);
  // One show only: the call refused while the ad was up wrote no line.
  EXPECT_EQ(AdActions("interstitial"), std::vector<std::string>{"show"});
  // The next one loaded while this one showed; the callbacks given before still stand.
  ASSERT_TRUE(Ads_IS::ShowAd());
  Run(LocalDisplayAds::kSkipSeconds + 0.1);
  PressClose(Interstitial());
  // ShowAd was called without callbacks this time, yet the one given earlier is counted again.
  EXPECT_EQ(intClosed, 2);
}

TEST_F(Interstitials, NoneLoadedYetAsksForOneAndANoFillReportsTheFailure) {
  Run(LocalDisplayAds::kLoadSeconds + 0.1);
  ASSERT_TRUE(ShowInterstitial());
  Run(LocalDisplayAds::kSkipSeconds + 0.1);
  // Set only now, after the second load has had its time, so the third load is the first to find
  // nothing.
  LocalDisplayAds::fill = false;
  PressClose(Interstitial());
  // The next load, asked for when the first showed, had an ad: it still shows.
  ASSERT_TRUE(ShowInterstitial());
  Run(LocalDisplayAds::kSkipSeconds + 0.1);
  PressClose(Interstitial());
  // Drops earlier lines, so the message looked for below must come from the load that the next
  // call asks for.
  engine::GetLogSink().lines.clear();
  EXPECT_FALSE(ShowInterstitial()) << "the load after it found none";
  Run(LocalDisplayAds::kLoadSeconds + 0.1);
  // At least one, since more than one load may have failed by now.
  EXPECT_GE(intFailed, 1);
  bool logged = false;
  for (const std::string& line : engine::GetLogSink().lines)
    logged |= line.find("no fill (code 509)") != std::string::npos;
  EXPECT_TRUE(logged) << "the log says why, with the code";
  LocalDisplayAds::fill = true;
  // An ad can be had again, but none is loaded yet: the call returns false and starts the load
  // that the last call here uses.
  EXPECT_FALSE(ShowInterstitial()) << "this one only asks again";
  Run(LocalDisplayAds::kLoadSeconds + 0.1);
  EXPECT_TRUE(ShowInterstitial());
}

TEST_F(Interstitials, AdsRemovedShowsNoneAndAsksNothingOfTheService) {
  eng->settings.SetInt(Ads_IS::Prefs::AdsRemoved, 1);
  eng->Destroy(eng->Find("Ads_IS"));
  eng->Step();
  int calls = 0;
  auto* ads = eng->CreateObject("Ads_IS")->AddComponent<Ads_IS>();
  // Put in before the engine runs again, so whatever the controller asks from its next step on is
  // counted.
  ads->displayService = std::make_unique<CountingDisplayAds>(&calls);
  // Time for a load at start, which would be counted; the second run does the same for a load
  // after the refused call.
  Run(5);
  EXPECT_FALSE(ShowInterstitial());
  Run(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Interstitial(), nullptr);
  EXPECT_TRUE(AdActions("interstitial").empty());
  // Rewarded videos are no interstitials: they still show.
  EXPECT_TRUE(Show());
}

TEST_F(Interstitials, TheCountdownAndTheTimerStopWhileTheAppIsInTheBackground) {
  Run(LocalDisplayAds::kLoadSeconds + 0.1);
  ASSERT_TRUE(ShowInterstitial());
  Run(1.05);
  eng->Pause(true);
  Run(20);
  eng->Pause(false);
  EXPECT_FALSE(CloseShown()) << "the countdown stood still in the background";
  // Together with the 1.05 seconds before the pause this makes kSkipSeconds + 0.05 on screen, just
  // past the countdown. The timer below must give the same time, without the 20 seconds in the
  // background.
  Run(LocalDisplayAds::kSkipSeconds - 1);
  EXPECT_TRUE(CloseShown());
  EXPECT_NEAR(Analytics::instance->StopTimer(Ads_IS::interstitialAdUnit), LocalDisplayAds::kSkipSeconds + 0.05,
              0.1)
      << "time on screen, the background left out";
}

TEST_F(Interstitials, TheBannerShowsAlongTheBottomUntilTakenAwayAndGoesWithTheController) {
  Ads_IS::instance->RequestBanner();
  Run(0.1);
  ASSERT_NE(Banner(), nullptr);
  engine::Object* strip = Banner()->FindChild("Strip");
  ASSERT_NE(strip, nullptr);
  const engine::UIRect r = strip->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.x, 0, 0.5);
  EXPECT_NEAR(r.w, static_cast<float>(eng->screenWidth), 0.5) << "the screen's width";
  // Screen y grows downwards, so top plus height is the lower edge.
  EXPECT_NEAR(r.y + r.h, static_cast<float>(eng->screenHeight), 0.5) << "on its bottom edge";
  Ads_IS::instance->RequestBanner();
  Run(0.1);
  int banners = 0;
  // Counts all roots of that name, because Find would return one even if there were two. Objects
  // already destroyed but still listed are left out.
  for (const auto& root : eng->roots()) banners += root->name == "BannerAd" && !root->destroyed();
  EXPECT_EQ(banners, 1) << "asking again keeps the one banner";
  Ads_IS::instance->HideBanner();
  Run(0.1);
  EXPECT_EQ(Banner(), nullptr);
  Ads_IS::instance->RequestBanner();
  Run(0.1);
  ASSERT_NE(Banner(), nullptr);
  // The banner is an object of its own, so its going here shows that the controller takes it down
  // with itself.
  eng->Destroy(eng->Find("Ads_IS"));
  Run(0.1);
  EXPECT_EQ(Banner(), nullptr);
}

}  // namespace
