// The effect operations: which clip each plays, the burst throttle and its window, the
// "sound_on" switch, the request log, and the one surviving manager.
#include "flow/sfx_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

namespace {

using Op = void (SFXManager::*)();

class SfxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetAudioBackend(nullptr);
    engine::AudioListener::SetVolume(1);
    engine::SilentAudio().Clear();
    eng.settings.SetInt("sound_on", 1);
    sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
    eng.Step();
  }
  void TearDown() override { engine::SilentAudio().Clear(); }

  // How many times the clip actually reached the sound system.
  static int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& r : engine::SilentAudio().requests())
      if (r.kind == "oneshot" && r.clip == clip) ++n;
    return n;
  }
  // Through a local pointer: GCC 12's sanitizer misreads `(sfx->*op)()` on a fixture member.
  void Call(Op op) {
    SFXManager* manager = sfx;
    (manager->*op)();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Step();
  }

  engine::Engine eng;
  SFXManager* sfx = nullptr;
};

// ---------------------------------------------------------------- throttle

struct ThrottledCase {
  const char* name;
  Op op;
  const char* clip;
};

const ThrottledCase kThrottled[] = {
    {"CookieCrushAudio", &SFXManager::CookieCrushAudio, "itemCrush"},
    {"BombBreakerAudio", &SFXManager::BombBreakerAudio, "bomb"},
    {"BombExplodeAudio", &SFXManager::BombExplodeAudio, "bombExplode"},
    {"ColRowBreakerAudio", &SFXManager::ColRowBreakerAudio, "colRowBreaker"},
    {"ColRowBreakerExplodeAudio", &SFXManager::ColRowBreakerExplodeAudio, "colRowBreakerExplode"},
    {"RainbowAudio", &SFXManager::RainbowAudio, "rainbow"},
    {"RainbowExplodeAudio", &SFXManager::RainbowExplodeAudio, "rainbowExplode"},
    {"DropAudio", &SFXManager::DropAudio, "drop"},
    {"WaffleExplodeAudio", &SFXManager::WaffleExplodeAudio, "waffleExplode"},
    {"CageExplodeAudio", &SFXManager::CageExplodeAudio, "cageExplode"},
    {"MarshmallowExplodeAudio", &SFXManager::MarshmallowExplodeAudio, "marshmallowExplode"},
    {"ChocolateExplodeAudio", &SFXManager::ChocolateExplodeAudio, "chocolateExplode"},
    {"RockCandyExplodeAudio", &SFXManager::RockCandyExplodeAudio, "rockCandyExplode"},
};

TEST_F(SfxFixture, SfxThrottleTwentyCrushesInOneFramePlayOnceAndAllAreLogged) {
  for (int i = 0; i < 20; ++i) sfx->CookieCrushAudio();
  EXPECT_EQ(Plays("itemCrush"), 1);
  ASSERT_EQ(sfx->requests().size(), 20u);
  EXPECT_TRUE(sfx->requests()[0].played);
  for (size_t i = 1; i < 20; ++i) EXPECT_FALSE(sfx->requests()[i].played) << i;
  EXPECT_EQ(sfx->requests()[5].name, "CookieCrushAudio");
  EXPECT_EQ(sfx->requests()[5].clip, "itemCrush");
}

// Frames after a crush at which the next crush is tried (1/60 s each; the window is 0.3 s).
struct WindowCase {
  int framesLater;
  bool plays;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << "framesLater " << c.framesLater;
}

class SfxThrottleWindow : public SfxFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SfxThrottleWindow, SecondCrushPlaysOnlyOnceTheWindowHasPassed) {
  sfx->CookieCrushAudio();
  Frames(GetParam().framesLater);
  sfx->CookieCrushAudio();
  EXPECT_EQ(Plays("itemCrush"), GetParam().plays ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sfx, SfxThrottleWindow,
                         ::testing::Values(WindowCase{1, false},
                                           WindowCase{17, false},   // 0.283 s: still inside
                                           WindowCase{18, true},    // 0.300 s: a new window
                                           WindowCase{19, true}));  // 0.317 s, the 0.31 s case

TEST_F(SfxFixture, SfxThrottleEachBurstEffectHasItsOwnWindow) {
  // Every throttled operation twice in the same frame: each clip plays once, none blocks
  // another (a crush and a drop in the same frame both sound).
  for (const auto& c : kThrottled) {
    Call(c.op);
    Call(c.op);
  }
  for (const auto& c : kThrottled) EXPECT_EQ(Plays(c.clip), 1) << c.name;

  Frames(19);
  for (const auto& c : kThrottled) Call(c.op);
  for (const auto& c : kThrottled) EXPECT_EQ(Plays(c.clip), 2) << c.name << " never reopened";
}

TEST_F(SfxFixture, SfxThrottleWindowLastsDelaySeconds) {
  sfx->delay = 1.0f;
  sfx->DropAudio();
  Frames(40);  // 0.67 s
  sfx->DropAudio();
  EXPECT_EQ(Plays("drop"), 1);
  Frames(21);
  sfx->DropAudio();
  EXPECT_EQ(Plays("drop"), 2);
}

// ---------------------------------------------------------------- sound switch

TEST_F(SfxFixture, SfxSoundOffSilencesEverythingButStillOpensTheWindow) {
  eng.settings.SetInt("sound_on", 0);
  sfx->CookieCrushAudio();
  sfx->SwapAudio();
  sfx->PlaySingleSound(sfx->Click);
  EXPECT_TRUE(engine::SilentAudio().requests().empty());
  ASSERT_EQ(sfx->requests().size(), 3u);
  for (const auto& r : sfx->requests()) EXPECT_FALSE(r.played) << r.name;

  // Switched back on inside the window: the burst that is already under way stays quiet.
  eng.settings.SetInt("sound_on", 1);
  sfx->CookieCrushAudio();
  EXPECT_EQ(Plays("itemCrush"), 0);
  Frames(19);
  sfx->CookieCrushAudio();
  EXPECT_EQ(Plays("itemCrush"), 1);
}

TEST_F(SfxFixture, SfxSoundOnlyPlaysWhenTheSwitchIsExactlyOne) {
  for (int value : {0, 2, -1}) {
    eng.settings.SetInt("sound_on", value);
    sfx->SwapAudio();
  }
  eng.settings.DeleteKey("sound_on");
  sfx->SwapAudio();
  EXPECT_EQ(Plays("tap"), 0);
  eng.settings.SetInt("sound_on", 1);
  sfx->SwapAudio();
  EXPECT_EQ(Plays("tap"), 1);
}

// ---------------------------------------------------------------- one clip per event

struct PlainCase {
  const char* name;
  Op op;
  const char* clip;
};

const PlainCase kPlain[] = {
    {"ButtonClickAudio", &SFXManager::ButtonClickAudio, "Click"},
    {"CoinPayAudio", &SFXManager::CoinPayAudio, "coinPay"},
    {"CoinAddAudio", &SFXManager::CoinAddAudio, "coinAdd"},
    {"SwapAudio", &SFXManager::SwapAudio, "tap"},
    {"SwapBackAudio", &SFXManager::SwapBackAudio, "tapBck"},
    {"GingerbreadAudio", &SFXManager::GingerbreadAudio, "gingerbread"},
    {"GingerbreadExplodeAudio", &SFXManager::GingerbreadExplodeAudio, "gingerbreadExplode"},
    {"CollectibleExplodeAudio", &SFXManager::CollectibleExplodeAudio, "collectibleExplode"},
    {"CollectTargetAudio", &SFXManager::CollectTargetAudio, "collectTarget"},
    {"PopupTargetAudio", &SFXManager::PopupTargetAudio, "Target"},
    {"PopupCompletedAudio", &SFXManager::PopupCompletedAudio, "completed"},
    {"PopupWinAudio", &SFXManager::PopupWinAudio, "Win"},
    {"PopupLoseAudio", &SFXManager::PopupLoseAudio, "Lose"},
    {"PopupLevelSkippedAudio", &SFXManager::PopupLevelSkippedAudio, "UIPopupLevelSkipped"},
    {"PopupNoMatchesAudio", &SFXManager::PopupNoMatchesAudio, "NoMatch"},
    {"SingleBoosterAudio", &SFXManager::SingleBoosterAudio, "singleBooster"},
    {"RowBoosterAudio", &SFXManager::RowBoosterAudio, "rowBooster"},
    {"ColumnBoosterAudio", &SFXManager::ColumnBoosterAudio, "columnBooster"},
    {"RainbowBoosterAudio", &SFXManager::RainbowBoosterAudio, "rainbowBooster"},
    {"OvenBoosterAudio", &SFXManager::OvenBoosterAudio, "ovenBooster"},
    {"amazingAudio", &SFXManager::amazingAudio, "amazing"},
    {"exellentAudio", &SFXManager::exellentAudio, "exellent"},
    {"greatAudio", &SFXManager::greatAudio, "great"},
    {"Star1Audio", &SFXManager::Star1Audio, "star1"},
    {"Star2Audio", &SFXManager::Star2Audio, "star2"},
    {"Star3Audio", &SFXManager::Star3Audio, "star3"},
};

TEST_F(SfxFixture, SfxEventsPlayTheirOwnClipEveryTimeWithoutThrottle) {
  for (const auto& c : kPlain) {
    engine::SilentAudio().Clear();
    sfx->ClearRequests();
    Call(c.op);
    Call(c.op);
    EXPECT_EQ(Plays(c.clip), 2) << c.name;
    ASSERT_EQ(engine::SilentAudio().requests().size(), 2u) << c.name << " played something else";
    ASSERT_EQ(sfx->requests().size(), 2u);
    EXPECT_EQ(sfx->requests()[0].name, c.name);
    EXPECT_TRUE(sfx->requests()[1].played);
  }
}

// A play no one hears (the bot's) asks the sound system for nothing, logs nothing and opens
// no throttle window, whose ending would be one more frame to step.
TEST_F(SfxFixture, SfxAPlayNoOneHearsPlaysLogsAndWaitsForNothing) {
  eng.watched = false;
  const size_t routines = eng.RoutineCount();
  for (const auto& c : kThrottled) Call(c.op);
  for (const auto& c : kPlain) Call(c.op);
  sfx->PlaySingleSound(sfx->Click);
  EXPECT_TRUE(engine::SilentAudio().requests().empty());
  EXPECT_TRUE(sfx->requests().empty());
  EXPECT_EQ(eng.RoutineCount(), routines);
  eng.watched = true;
  Call(kThrottled[0].op);
  EXPECT_EQ(Plays(kThrottled[0].clip), 1) << "heard again once someone listens";
}

TEST_F(SfxFixture, SfxClipsPointAtTheirSoundFiles) {
  std::vector<const engine::AudioClip*> clips = sfx->AllClips();
  EXPECT_EQ(clips.size(), 39u);
  for (const engine::AudioClip* c : clips) EXPECT_EQ(c->path, "sounds/" + c->name + ".ogg");
}

// ---------------------------------------------------------------- log for the simulator

TEST_F(SfxFixture, SfxRequestsCarryGameTimeAndReachTheListener) {
  std::vector<SfxRequest> seen;
  sfx->onRequest = [&](const SfxRequest& r) { seen.push_back(r); };
  Frames(5);
  sfx->DropAudio();
  sfx->DropAudio();
  sfx->PlaySingleSound(sfx->coinPay);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0].t, 6.0 / 60, 1e-6);  // the set-up frame and five more
  EXPECT_EQ(seen[1].name, "DropAudio");
  EXPECT_FALSE(seen[1].played);
  EXPECT_EQ(seen[2].name, "PlaySingleSound");
  EXPECT_EQ(seen[2].clip, "coinPay");
  EXPECT_EQ(sfx->requests().size(), 3u);

  sfx->ClearRequests();
  EXPECT_TRUE(sfx->requests().empty());
  // The sound system saw the same plays, stamped with the same time.
  ASSERT_EQ(engine::SilentAudio().requests().size(), 2u);
  EXPECT_NEAR(engine::SilentAudio().requests()[0].t, seen[0].t, 1e-9);
}

// ---------------------------------------------------------------- one manager

TEST_F(SfxFixture, SfxManagerFirstOneWinsAndSurvivesSceneChanges) {
  eng.RegisterScene("map", [] {
    // Every scene carries its own manager; only the first may stay.
    engine::E().CreateObject("SFXManager")->AddComponent<SFXManager>();
  });
  eng.LoadScene("map");
  eng.Step();
  EXPECT_EQ(SFXManager::instance, sfx);
  int managers = 0;
  for (const auto& root : eng.roots())
    if (root->GetComponent<SFXManager>()) ++managers;
  EXPECT_EQ(managers, 1);

  // The copy disappears without taking the shared one with it.
  SFXManager::instance->SwapAudio();
  EXPECT_EQ(Plays("tap"), 1);

  eng.Destroy(sfx->gameObject());
  EXPECT_EQ(SFXManager::instance, nullptr);
}

TEST_F(SfxFixture, SfxManagerThrottleRoutinesEndWithTheManager) {
  sfx->CookieCrushAudio();
  EXPECT_GT(eng.RoutineCount(), 0u);
  eng.Destroy(sfx->gameObject());
  Frames(20);  // the reset routine must not touch the deleted manager
  EXPECT_EQ(eng.RoutineCount(), 0u);
}

}  // namespace
