// Lives: the catch-up of time spent away, the countdown on the map and its text, taking and
// giving lives, saving on pause and quit and reading back, and the lives popup's refill.
#include "services/life.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_template.h"
#include "flow/life_popup.h"
#include "flow/sfx_manager.h"
#include "foundation/configuration.h"
#include "services/core_data.h"

namespace {

namespace fs = std::filesystem;

const std::string kBarTemplate = std::string(CORAL_TEST_DIR) + "/fixtures/ui/LifeBar.json";
// Each run's simulated clock begins here, so a stored date of At(-n) means n seconds away and
// At(n) lies n seconds in the future.
constexpr const char* kStart = "2026-01-05T09:00:00";

// The local date and time that many seconds from the start.
std::string At(int64_t secondsFromStart) {
  // Negative seconds give an earlier moment: At(-900) is 2026-01-05T08:45:00.
  return engine::LocalClock::ToIso(*engine::LocalClock::FromIso(kStart) + secondsFromStart);
}

// A game with its clock, settings file, Configuration (5 lives, one every 30 minutes) and
// progress; the lives bar and the popup are built on demand.
class Lives : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests run side by side out of each other's files.
    // The name of a parameterized test holds a slash, so the folder may be two levels deep, which
    // create_directories allows for.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = ::testing::TempDir() + "lives_" + std::to_string(::getpid()) + "_" + info->name() + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::GetLogSink().toStderr = false;
    // Some tests look for lines in this log, so each starts with none left over from the test
    // before.
    engine::GetLogSink().lines.clear();
    RegisterLivesAndAdsClasses();
    RegisterLifePopupClasses();
    StartGame();
  }
  void TearDown() override {
    // The engine goes first, while its settings file and CoreData's folder are still there.
    eng.reset();
    CoreData::dataDir.clear();
    engine::GetLogSink().toStderr = true;
    fs::remove_all(dir);
  }

  // A fresh run on the same folder; `moved` seconds have passed on the local clock, and the
  // player is `zone` seconds east of where the first run was.
  void StartGame(int64_t moved = 0, int64_t zone = 0) {
    eng.reset();
    eng.emplace();
    // The new engine has a new local clock without the earlier shifts. It is set to kStart again
    // and then moved by the total of all `moved` values so far, not just by this call's.
    eng->localClock.Simulate(*engine::LocalClock::FromIso(kStart), &eng->clock);
    eng->localClock.SetZone(zone);
    localMoved += moved;
    eng->localClock.Move(localMoved);
    // The settings must be open before LoadLifeInfo below reads the lives from them. This is how a
    // run finds what the one before it saved.
    eng->settings.Open(dir + "settings.json");
    eng->CreateObject("Configuration")->AddComponent<Configuration>();
    CoreData::dataDir = dir;
    CoreData::persist = true;
    eng->CreateObject("CoreData")->AddComponent<CoreData>();
    eng->CreateObject("SFXManager")->AddComponent<SFXManager>();
    cfg()->LoadLifeInfo();
  }
  Configuration* cfg() { return Configuration::instance; }

  // Stored lives as a run before this one left them.
  void Store(int life, float timer, const std::string& date) {
    // Only the settings change here: the running Configuration keeps its old values until
    // LoadLifeInfo or StartGame reads them. Only the local date is written, not the UTC moment
    // that a run's own save puts beside it.
    eng->settings.SetInt(Configuration::stringLife, life);
    eng->settings.SetFloat(Configuration::stringTimer, timer);
    eng->settings.SetString(Configuration::exit_date_time, date);
    ASSERT_TRUE(eng->settings.Save());
  }

  // The map's lives bar, started.
  Life* OpenBar() {
    std::string error;
    engine::Object* screen = engine::InstantiateTemplate(kBarTemplate, nullptr, &error);
    // ASSERT macros need a function that returns void, so a failure here is recorded and nullptr
    // handed back; the tests stop on that themselves.
    EXPECT_NE(screen, nullptr) << error;
    if (!screen) return nullptr;
    screen->name = "LifeBarScreen";  // the map finds the bar itself by its name
    // The bar credits the time away on its first frame, so after this step the count, the
    // countdown and both texts are settled.
    eng->Step();
    bar = eng->Find("LifeBar")->GetComponent<Life>();
    return bar;
  }
  void Run(double seconds) {
    // Simulated time: the loop jumps from one due event to the next until the clock reaches the
    // limit, so half an hour costs next to nothing.
    const int64_t limit = eng->clock.nowUnits + engine::SecondsToUnits(seconds);
    while (eng->clock.nowUnits < limit) eng->StepToNextEvent(limit);
  }
  // Read from the disk and not from eng->settings, so a test sees what a later run would find.
  nlohmann::json SavedSettings() {
    std::ifstream in(dir + "settings.json");
    return nlohmann::json::parse(in);
  }

  std::string dir;
  // Optional so that a test can end one run and begin another within its body.
  std::optional<engine::Engine> eng;
  // Sum of the `moved` seconds of every StartGame in this test; it lives outside the engine
  // because each engine's local clock starts over.
  int64_t localMoved = 0;
  // Owned by the engine's objects, so it dangles once StartGame replaces the engine; call OpenBar
  // again before using it.
  Life* bar = nullptr;
};

// ---------------------------------------------------------------- catch-up

struct CatchUp {
  const char* name;
  bool stored;  // false: a first run, nothing stored
  int life;
  float timer;
  std::string date;  // the stored date and time
  int wantLife;
  float wantTimer;
  const char* wantText;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const CatchUp& c, std::ostream* os) {
  *os << c.name;
}

// The interval is 1800 s. With 600 s on the countdown and 900 s away, the third life comes at 600
// s and the other 300 s come off the next interval: 1500 s, shown as 25:00. A full stock has a
// countdown of 0 and shows the count instead. Impossible counts become a full stock, and
// impossible countdowns one whole interval.
const CatchUp kCatchUps[] = {
    {"NothingStoredIsAFullStock", false, 0, 0, "", 5, 0, "5/5"},
    {"NoTimeAway", true, 2, 1800, kStart, 2, 1800, "30:00"},
    {"LessThanTheCountdown", true, 2, 1800, At(-1200), 2, 600, "10:00"},
    {"PastTheCountdownWithinAnInterval", true, 2, 600, At(-900), 3, 1500, "25:00"},
    // A life at 100 s, another at 1900 s: 1950 s away leaves 1750 s of the third.
    {"SeveralIntervalsEachBringALife", true, 1, 100, At(-1950), 3, 1750, "29:10"},
    {"ExactlyWhatIsMissingFillsThroughTheCountdown", true, 2, 1800, At(-5400), 5, 0, "5/5"},
    {"LongerThanWhatIsMissing", true, 2, 1800, At(-3 * 3600), 5, 0, "5/5"},
    {"AClockTurnedBackCountsAsNoTime", true, 2, 600, At(3600), 2, 600, "10:00"},
    {"AnUnreadableDateIsNeverSet", true, 2, 600, "yesterday at nine", 2, 600, "10:00"},
    {"TheNeverSetDateCreditsNothing", true, 3, 700, Configuration::zeroDateTime, 3, 700, "11:40"},
    {"TooManyLivesIsAFullStock", true, 57, 300, kStart, 5, 0, "5/5"},
    {"NegativeLivesIsAFullStock", true, -2, 300, kStart, 5, 0, "5/5"},
    {"ACountdownLongerThanAnIntervalIsOneInterval", true, 2, 99999, kStart, 2, 1800, "30:00"},
    {"ANegativeCountdownStartsAfresh", true, 2, -40, kStart, 2, 1800, "30:00"},
};

// WithParamInterface and not TestWithParam, because Lives already derives from ::testing::Test and
// a second such base would make the class ambiguous.
class LivesCatchUp : public Lives, public ::testing::WithParamInterface<CatchUp> {};

// SetUp has already loaded the lives once, before anything was stored, so they are loaded again
// after Store. The first run without stored values takes the same path.
TEST_P(LivesCatchUp, TheBarCreditsTheTimeAwayOnItsFirstFrame) {
  const CatchUp& c = GetParam();
  if (c.stored) Store(c.life, c.timer, c.date);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(cfg()->life, c.wantLife);
  EXPECT_FLOAT_EQ(cfg()->timer, c.wantTimer);
  EXPECT_EQ(bar->lifeText->text, std::to_string(c.wantLife));
  EXPECT_EQ(bar->timerText->text, c.wantText);
  // The countdown runs only while a life is missing.
  EXPECT_EQ(bar->runTimer, c.wantLife < 5);
  // Holds also for the rows whose stored date was unreadable or never set: the first frame
  // replaces it with a real one, from which the next time away can be measured.
  EXPECT_TRUE(engine::LocalClock::FromIso(cfg()->exitDateTime)) << "the reference is a date again";
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Services, LivesCatchUp, ::testing::ValuesIn(kCatchUps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lives, DamagedStoredValuesAreReportedInTheLog) {
  Store(57, 300, "not a date");
  cfg()->LoadLifeInfo();
  int lines = 0;
  // Each matching line adds one. 57 lives and the unreadable date give a line each, while the
  // valid countdown of 300 s gives none.
  for (const std::string& line : engine::GetLogSink().lines)
    lines += line.find("Lives: the stored") != std::string::npos;
  EXPECT_EQ(lines, 2) << "the count and the date";
}

// ---------------------------------------------------------------- the countdown on the map

TEST_F(Lives, ACountdownReachingZeroOnTheMapAddsALifeAndRestartsAtTheInterval) {
  // The fourth life comes after 2 s; the third second already belongs to the new interval, hence
  // 1799 s and 29:59.
  Store(3, 2, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  Run(3);
  EXPECT_EQ(cfg()->life, 4);
  EXPECT_FLOAT_EQ(cfg()->timer, 1800 - 1);
  EXPECT_EQ(bar->lifeText->text, "4");
  EXPECT_EQ(bar->timerText->text, "29:59");
}

TEST_F(Lives, ACountdownThatFillsTheStockStopsAtFull) {
  // The fifth life comes after 5 s. The other 5 s must not start a new interval, so the countdown
  // stays at 0.
  Store(4, 5, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  Run(10);
  EXPECT_EQ(cfg()->life, 5);
  EXPECT_EQ(cfg()->timer, 0);
  EXPECT_FALSE(bar->runTimer);
  EXPECT_EQ(bar->timerText->text, "5/5");
}

TEST_F(Lives, TurningTheClockBackOnTheMapNeverLengthensTheCountdown) {
  Store(2, 600, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  Run(10);
  ASSERT_FLOAT_EQ(cfg()->timer, 590);
  // Move is relative to where the clock stands, so the later Move(7200) takes back exactly this
  // step.
  eng->localClock.Move(-7200);
  Run(5);
  // The second in which the clock went back counts as nothing; the rest runs on as before.
  EXPECT_LE(cfg()->timer, 590);
  EXPECT_GE(cfg()->timer, 585);
  eng->localClock.Move(7200);
  // At most 590 s and two intervals of 1800 s, 4190 s in all, bring the three missing lives, well
  // within the 7200 s.
  Run(1);
  EXPECT_EQ(cfg()->life, 5) << "turning it forward again is time away like any other";
}

TEST_F(Lives, TheBarShowsTheCountdownEverySecondHeadless) {
  Store(2, 65, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(bar->timerText->text, "01:05");
  // Headless runs jump over idle frames; the bar still changes on each second.
  eng->StepToNextEvent(eng->clock.nowUnits + engine::SecondsToUnits(10));
  EXPECT_EQ(bar->timerText->text, "01:04");
}

TEST_F(Lives, EveryFrameOrOnlyItsEventsTheBarShowsTheSame) {
  // The window runs every frame, a headless run only those where something is due: the bar
  // must read the same whenever a script looks, also around a change of the clock.
  struct Look {
    float timer;
    int life;
    std::string text;
    bool operator==(const Look&) const = default;
  };
  // Plays the same waits and clock changes in a fresh run and notes what the bar shows after each
  // wait. Store writes through the engine still running; StartGame then replaces it and reads
  // those values back from the file.
  auto play = [&](bool everyFrame) {
    Store(2, 65, kStart);
    localMoved = 0;
    StartGame();
    EXPECT_NE(OpenBar(), nullptr);
    std::vector<Look> looks;
    const double waits[] = {0.37, 1.9, 0.02, 30, 40.5, 0.6, 3};
    int k = 0;
    for (double w : waits) {
      const int64_t limit = eng->clock.nowUnits + engine::SecondsToUnits(w);
      // A frame is run only if it fits whole before the limit, so neither way of running goes past
      // the moment of the look.
      while (eng->clock.nowUnits + engine::kFrameUnits <= limit) {
        if (everyFrame)
          eng->Step();
        else if (!eng->StepToNextEvent(limit))
          break;
      }
      // The clock changes after the third and the fifth wait. The look taken right after still
      // shows the state before the change, as no frame has run since.
      if (++k == 3) eng->localClock.Move(-50);  // as a session's `clock -50`
      if (k == 5) eng->localClock.Move(1800);
      // Without this a headless run could jump on to its next due event and notice the new time
      // later than a run of every frame does.
      if (k == 3 || k == 5) eng->RequestNextFrame();
      looks.push_back({cfg()->timer, cfg()->life, bar->timerText->text});
    }
    return looks;
  };
  const std::vector<Look> window = play(true);
  const std::vector<Look> headless = play(false);
  ASSERT_EQ(window.size(), headless.size());
  for (size_t k = 0; k < window.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(window[k].text, headless[k].text);
    // Compared exactly, not within a tolerance: skipping idle frames must not change even the
    // rounding of the countdown.
    EXPECT_EQ(window[k].timer, headless[k].timer);
    EXPECT_EQ(window[k].life, headless[k].life);
  }
  // The 65 s run out during the fifth wait, which gives life 3 and starts a new interval. Some
  // seconds of it are gone when the clock jumps 1800 s, so the jump completes it and gives life 4.
  EXPECT_EQ(window.back().life, 4) << "the minute ran out, then half an hour went by";
}

struct TimerText {
  float timer;
  int hours;  // lifeRecoveryHour
  int life;
  const char* text;
};

// Seconds are cut, not rounded: 599.5 shows 09:59. The hours field depends on the interval's hours
// and not on the time left, so 59 s shows 00:00:59 when the interval has hours. 5045 s is 1 h, 24
// min and 5 s. With a full stock the countdown is ignored, even at 1234.
TEST_F(Lives, TheCountdownTextHasTwoDigitFields) {
  const TimerText cases[] = {
      {600, 0, 2, "10:00"},  {845, 0, 2, "14:05"},     {599.5f, 0, 2, "09:59"},
      {0.4f, 0, 2, "00:00"}, {5045, 1, 2, "01:24:05"}, {59, 2, 2, "00:00:59"},
      {0, 0, 5, "5/5"},      {1234, 0, 5, "5/5"},
  };
  for (const TimerText& c : cases) {
    SCOPED_TRACE(c.text);
    // No frame runs between setting these fields and reading the text, so nothing else can alter
    // them.
    cfg()->timer = c.timer;
    cfg()->lifeRecoveryHour = c.hours;
    cfg()->life = c.life;
    EXPECT_EQ(cfg()->LifeTimerText(), c.text);
  }
}

TEST_F(Lives, AZeroIntervalCountsAsOneSecond) {
  cfg()->lifeRecoveryMinute = 0;
  cfg()->lifeRecoverySecond = 0;
  // With one second to a life, two seconds add two: 1 + 2 = 3.
  Store(1, 0, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  Run(2);
  EXPECT_EQ(cfg()->life, 3);
}

// ---------------------------------------------------------------- taking and giving

TEST_F(Lives, TakingALifeFromAFullStockStartsTheCountdownAndIsSavedAtOnce) {
  ASSERT_EQ(cfg()->life, 5);
  EXPECT_TRUE(cfg()->TakeLife());
  EXPECT_EQ(cfg()->life, 4);
  EXPECT_FLOAT_EQ(cfg()->timer, 1800);
  // No pause or quit came before this, so the file can hold the new values only if TakeLife saved
  // them itself.
  auto saved = SavedSettings();
  EXPECT_EQ(saved[Configuration::stringLife], 4);
  EXPECT_EQ(saved[Configuration::stringTimer], 1800.0);
  EXPECT_EQ(saved[Configuration::exit_date_time], kStart);
}

TEST_F(Lives, WithNoLifeLeftNothingIsTaken) {
  Store(0, 900, kStart);
  cfg()->LoadLifeInfo();
  EXPECT_FALSE(cfg()->TakeLife());
  EXPECT_EQ(cfg()->life, 0);
  EXPECT_FLOAT_EQ(cfg()->timer, 900);
}

// The argument does not matter: ReduceLife(3) takes one of the two lives. The last call finds none
// left and must not go below zero.
TEST_F(Lives, ReduceLifeTakesOneWhateverTheCountAndStopsAtZero) {
  Store(2, 900, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  bar->ReduceLife(3);
  EXPECT_EQ(cfg()->life, 1);
  EXPECT_EQ(bar->lifeText->text, "1");
  bar->ReduceLife(1);
  bar->ReduceLife(1);
  EXPECT_EQ(cfg()->life, 0);
}

TEST_F(Lives, AWonLevelGivesOneBackNeverBeyondTheMaximum) {
  Store(4, 900, kStart);
  cfg()->LoadLifeInfo();
  // The fifth life fills the stock, so the 900 s still on the countdown are dropped. The second
  // call finds it full and changes nothing.
  cfg()->GiveLife();
  EXPECT_EQ(cfg()->life, 5);
  EXPECT_EQ(cfg()->timer, 0);
  cfg()->GiveLife();
  EXPECT_EQ(cfg()->life, 5);
  EXPECT_EQ(SavedSettings()[Configuration::stringLife], 5);
}

// ---------------------------------------------------------------- saving and reading back

TEST_F(Lives, PauseSavesTheCountdownAndResumeMeasuresTheTimeAway) {
  Store(2, 600, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  // 100 s on the map leave 500 s to save.
  Run(100);
  eng->Pause(true);
  auto saved = SavedSettings();
  EXPECT_EQ(saved[Configuration::stringLife], 2);
  EXPECT_EQ(saved[Configuration::stringTimer], 500.0);
  EXPECT_EQ(saved[Configuration::exit_date_time], At(100));
  // Of the 700 s away, 500 s finish the countdown and bring a life; the other 200 s come off the
  // next interval, leaving 1600 s or 26:40.
  eng->localClock.Move(700);
  eng->Pause(false);
  EXPECT_EQ(cfg()->life, 3);
  EXPECT_FLOAT_EQ(cfg()->timer, 1600);
  EXPECT_EQ(bar->timerText->text, "26:40");
}

// The local date is stored as before, and beside it the same moment in UTC, which the time
// away is counted from: 20 minutes away are 20 minutes in any time zone the player lands in.
struct ZoneTrip {
  const char* name;
  int64_t zone;  // seconds east of the zone the lives were saved in
};

class LivesAcrossZones : public Lives, public ::testing::WithParamInterface<ZoneTrip> {};

// 1200 s away leave 600 of the 1800 s in every zone. Local dates alone would go wrong: three hours
// east would look like 12000 s away, enough to fill the stock, and an hour west like a clock
// turned back, which credits nothing.
TEST_P(LivesAcrossZones, TimeAwayIsTheSameWhateverZoneTheNextStartIsIn) {
  Store(2, 1800, kStart);
  cfg()->LoadLifeInfo();
  ASSERT_NE(OpenBar(), nullptr);
  // The pause is needed because Store writes only the local date; the run's own save adds the UTC
  // moment that the next start counts from.
  eng->Pause(true);
  EXPECT_EQ(SavedSettings()[Configuration::exit_date_time], kStart) << "the local text as before";
  StartGame(/*moved=*/1200, GetParam().zone);
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(cfg()->life, 2);
  EXPECT_FLOAT_EQ(cfg()->timer, 600);
  EXPECT_EQ(bar->timerText->text, "10:00");
  EXPECT_EQ(cfg()->exitDateTime, At(1200 + GetParam().zone)) << "the local date where the player is now";
}

INSTANTIATE_TEST_SUITE_P(Services, LivesAcrossZones,
                         ::testing::Values(ZoneTrip{"SameZone", 0}, ZoneTrip{"ThreeHoursEast", 3 * 3600},
                                           ZoneTrip{"OneHourWest", -3600},
                                           ZoneTrip{"HalfAWorldWest", -11 * 3600 - 1800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lives, QuittingAwayFromTheMapStillCreditsTheTimeSpentThere) {
  Store(2, 600, kStart);
  cfg()->LoadLifeInfo();  // no lives bar: a level being played
  // No bar is there to credit the life at 600 s, so the quit has to: one life, and 100 s off the
  // next interval leave 1700 s.
  Run(700);
  eng->Quit();
  auto saved = SavedSettings();
  EXPECT_EQ(saved[Configuration::stringLife], 3);
  EXPECT_EQ(saved[Configuration::stringTimer], 1700.0);
  StartGame(/*moved=*/0);
  EXPECT_EQ(cfg()->life, 3);
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(bar->timerText->text, "28:20") << "read back and measured from the quit";
}

TEST_F(Lives, ALifeTakenIsNotHandedBackByARestart) {
  ASSERT_NE(OpenBar(), nullptr);
  ASSERT_TRUE(cfg()->TakeLife());
  // The countdown of 1800 s was saved with the taken life, so 60 s later 1740 s remain, shown as
  // 29:00.
  StartGame(/*moved=*/60);  // killed, not quit: nothing more was saved
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(cfg()->life, 4);
  EXPECT_EQ(bar->timerText->text, "29:00");
}

// ---------------------------------------------------------------- the lives popup

struct Refill {
  const char* name;
  int life;
  int coins;
  int wantLife;
  int wantCoins;
  bool buttonShown;  // after the press
};
void PrintTo(const Refill& c, std::ostream* os) {
  *os << c.name;
}

// Each missing life costs 30 coins. From 2 lives the refill costs 90: 500 coins leave 410, while
// 89 are one short and nothing is spent. From 4 lives it costs 30, which 30 coins just cover.
const Refill kRefills[] = {
    {"EnoughCoinsFillsTheStock", 2, 500, 5, 410, false},
    {"ExactlyEnough", 4, 30, 5, 0, false},
    {"TooFewCoinsSpendNothing", 2, 89, 2, 89, true},
    {"AFullStockCostsNothing", 5, 500, 5, 500, false},
};

class LivesRefill : public Lives, public ::testing::WithParamInterface<Refill> {};

TEST_P(LivesRefill, RefillForCoins) {
  const Refill& c = GetParam();
  Store(c.life, 900, kStart);
  cfg()->LoadLifeInfo();
  CoreData::instance->SavePlayerCoin(c.coins);
  ASSERT_NE(OpenBar(), nullptr);
  std::string error;
  // The popup is placed under the screen that holds the lives bar, so the test can also check that
  // a refill updates the bar's text.
  engine::Object* popup =
      engine::InstantiateTemplate("LifePopup", eng->Find("LifeBarScreen"), &error);
  ASSERT_NE(popup, nullptr) << error;
  eng->Step();
  auto* lives = popup->GetComponent<LifePopup>();
  ASSERT_NE(lives, nullptr);
  EXPECT_EQ(lives->lifeRemain->text, "Life: " + std::to_string(c.life) + "/5");
  EXPECT_EQ(lives->recoveryButton->activeSelf(), c.life < 5);
  if (c.life < 5) {
    EXPECT_EQ(lives->recoveryCost->text, std::to_string((5 - c.life) * 30));
  }

  // Forget the sounds asked for while the screens opened, so that a coinPay found below comes from
  // this press.
  SFXManager::instance->ClearRequests();
  // Called directly, so the full stock is tried too, although its button is hidden: the handler
  // itself must refuse to charge.
  lives->RecoveryButtonClick();
  EXPECT_EQ(cfg()->life, c.wantLife);
  EXPECT_EQ(CoreData::instance->playerCoin, c.wantCoins);
  EXPECT_EQ(lives->recoveryButton->activeSelf(), c.buttonShown);
  // The price's parent object is shown and hidden together with the button.
  EXPECT_EQ(lives->recoveryCost->gameObject()->parent()->activeSelf(), c.buttonShown);
  const bool paid = c.wantCoins != c.coins;
  bool coinSound = false;
  for (auto& r : SFXManager::instance->requests()) coinSound |= r.clip == "coinPay";
  EXPECT_EQ(coinSound, paid);
  if (paid) {
    EXPECT_EQ(lives->lifeRemain->text, "Life: 5/5");
    EXPECT_EQ(bar->timerText->text, "5/5");
    EXPECT_EQ(SavedSettings()[Configuration::stringLife], 5) << "a paid refill survives a crash";
  }
  // A refusal for lack of coins must leave a line in the log; a full stock needs none.
  if (c.life < 5 && !paid) {
    bool logged = false;
    for (const std::string& line : engine::GetLogSink().lines)
      logged |= line.find("the refill costs") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

INSTANTIATE_TEST_SUITE_P(Services, LivesRefill, ::testing::ValuesIn(kRefills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lives, TheRefillButtonOfThePopupPays) {
  Store(1, 900, kStart);
  cfg()->LoadLifeInfo();
  CoreData::instance->SavePlayerCoin(200);
  ASSERT_NE(OpenBar(), nullptr);
  ASSERT_NE(engine::InstantiateTemplate("LifePopup", eng->Find("LifeBarScreen")), nullptr);
  eng->Step();
  // The button is found by the name of the handler it calls, so this test also covers the link
  // from the template to the popup, which the direct calls above pass by.
  engine::Object* button = engine::FindClickElement("LifePopup.RecoveryButtonClick");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetComponent<engine::AnimatedButton>()->Press());
  Run(0.2);
  // Four missing lives cost 120 of the 200 coins.
  EXPECT_EQ(CoreData::instance->playerCoin, 80);
  EXPECT_EQ(cfg()->life, 5);
  EXPECT_FALSE(button->activeSelf());
}

TEST_F(Lives, ThePriceIsWhatIsMissingWhenThePlayerPays) {
  Store(3, 5, kStart);
  cfg()->LoadLifeInfo();
  CoreData::instance->SavePlayerCoin(500);
  ASSERT_NE(OpenBar(), nullptr);
  engine::Object* popup = engine::InstantiateTemplate("LifePopup", eng->Find("LifeBarScreen"));
  ASSERT_NE(popup, nullptr);
  eng->Step();
  auto* lives = popup->GetComponent<LifePopup>();
  // Two lives are missing as the popup opens: 2 * 30.
  ASSERT_EQ(lives->cost, 60);
  Run(10);  // a life comes in while the popup is open
  ASSERT_EQ(cfg()->life, 4);
  lives->RecoveryButtonClick();
  // Only one life is still missing at the press, so 30 coins are taken; the 60 worked out at
  // opening would have left 440.
  EXPECT_EQ(CoreData::instance->playerCoin, 470);
}

}  // namespace
