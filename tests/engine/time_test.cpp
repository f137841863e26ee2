// Routine ordering and wait times, end of frame, fixed step, tween end times, and the
// headless jump giving the same results as stepping every frame.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/engine.h"

namespace {

using engine::Engine;
using engine::Routine;

struct Recorder {
  std::vector<std::pair<std::string, float>> events;
  void Mark(const std::string& what) { events.emplace_back(what, engine::Time()); }
};

Routine Waiter(Recorder& r, std::string tag, float seconds) {
  r.Mark(tag + ":begin");
  co_await engine::Wait(seconds);
  r.Mark(tag + ":end");
}

TEST(EngineRoutines, FirstStepRunsInsideStartAndWaitsResumeOnTime) {
  Recorder r;
  Engine eng;
  eng.StartRoutine(Waiter(r, "a", 0.1f));
  ASSERT_EQ(r.events.size(), 1u);  // ran to its first wait at once
  EXPECT_EQ(r.events[0].first, "a:begin");
  for (int i = 0; i < 10; ++i) eng.Step();
  ASSERT_EQ(r.events.size(), 2u);
  // 0.1 s is exactly six frames of 1/60 s.
  EXPECT_NEAR(r.events[1].second, 0.1f, 1e-6);
}

struct WaitCase {
  float seconds;
  int expectedFrame;  // frame on which the routine resumes
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << "wait " << c.seconds << " s";
}

class EngineWaitTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EngineWaitTable, ResumesOnFirstFrameAtOrAfterDeadline) {
  Engine eng;
  int resumedAt = -1;
  auto body = [&]() -> Routine {
    co_await engine::Wait(GetParam().seconds);
    resumedAt = static_cast<int>(engine::E().clock.frameCount);
  };
  eng.StartRoutine(body());
  for (int i = 0; i < 200 && resumedAt < 0; ++i) eng.Step();
  EXPECT_EQ(resumedAt, GetParam().expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Waits, EngineWaitTable,
                         ::testing::Values(WaitCase{0.0f, 1},      // never within the same frame
                                           WaitCase{0.001f, 1},    // first frame is at 1/60 s
                                           WaitCase{1.0f / 60, 1}, WaitCase{0.02f, 2},
                                           WaitCase{0.1f, 6}, WaitCase{0.35f, 21},
                                           WaitCase{1.0f, 60}));

TEST(EngineRoutines, EndOfFrameRunsAfterUpdatesAndDraw) {
  std::vector<std::string> order;
  Engine eng;
  struct U : engine::Component {
    std::vector<std::string>* o;
    explicit U(std::vector<std::string>* x) : o(x) {}
    void Update() override { o->push_back("update"); }
  };
  eng.CreateObject("U")->AddComponent<U>(&order);
  auto body = [&]() -> Routine {
    co_await engine::EndOfFrame();
    order.push_back("end-of-frame");
    co_await engine::NextFrame();
    order.push_back("next-frame");
  };
  eng.StartRoutine(body());
  eng.Step([&] { order.push_back("draw"); });
  eng.Step([&] { order.push_back("draw"); });
  EXPECT_EQ(order, (std::vector<std::string>{"update", "draw", "end-of-frame", "update",
                                             "next-frame", "draw"}));
}

TEST(EngineRoutines, FixedStepFollowsTheTwentyMillisecondGrid) {
  Engine eng;
  std::vector<float> times;
  auto body = [&]() -> Routine {
    for (int i = 0; i < 5; ++i) {
      co_await engine::FixedStep();
      times.push_back(engine::Time());
    }
  };
  eng.Step();  // t = 1/60; fixed step at 0 has passed
  eng.StartRoutine(body());
  for (int i = 0; i < 20; ++i) eng.Step();
  // Fixed steps at 0.02, 0.04, 0.06, 0.08, 0.10 fall in the frames ending 2/60, 3/60, 4/60, 5/60, 6/60.
  ASSERT_EQ(times.size(), 5u);
  const float expect[] = {2 / 60.f, 3 / 60.f, 4 / 60.f, 5 / 60.f, 6 / 60.f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(times[i], expect[i], 1e-5) << i;
}

// A wait for a given fixed step resumes at that step, in the frame a routine waiting step by
// step would reach it, whether the frames between are stepped or jumped over; a step already
// past means the next one.
TEST(EngineRoutines, FixedStepAtResumesAtThatStep) {
  struct Case {
    const char* name;
    int64_t at;  // units
    bool everyFrame;
    int64_t expected;  // units of the frame it resumes in
  };
  // Fixed steps every 6 units, frames every 5: the step at 36 falls in the frame ending at 40.
  const Case cases[] = {
      {"ahead, every frame stepped", 36, true, 40},
      {"ahead, frames jumped over", 36, false, 40},
      {"on a frame's end", 30, false, 30},
      {"already past", 0, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    eng.Step();  // now 5; the step at 6 comes next
    std::vector<int64_t> resumed;
    auto body = [&]() -> Routine {
      co_await engine::FixedStepAt(c.at);
      resumed.push_back(eng.clock.nowUnits);
    };
    eng.StartRoutine(body());
    while (resumed.empty() && eng.clock.nowUnits < 100) {
      if (c.everyFrame)
        eng.Step();
      else
        eng.StepToNextEvent(100);
    }
    EXPECT_EQ(resumed, (std::vector<int64_t>{c.expected}));
  }
}

TEST(EngineRoutines, NestedRoutineAndOwnerDeathEndTheRoutine) {
  Recorder r;
  Engine eng;
  engine::Object* owner = eng.CreateObject("Owner");
  struct C : engine::Component {};
  auto* comp = owner->AddComponent<C>();
  auto outer = [&]() -> Routine {
    r.Mark("outer:begin");
    co_await Waiter(r, "inner", 0.05f);
    r.Mark("outer:after-inner");
    co_await engine::Wait(10.0f);
    r.Mark("outer:never");
  };
  comp->StartCoroutine(outer());
  EXPECT_EQ(eng.RoutineCount(), 1u);
  for (int i = 0; i < 10; ++i) eng.Step();
  eng.Destroy(owner);
  for (int i = 0; i < 700; ++i) eng.Step();
  std::vector<std::string> names;
  for (auto& e : r.events) names.push_back(e.first);
  EXPECT_EQ(names, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:end",
                                             "outer:after-inner"}));
  EXPECT_EQ(eng.RoutineCount(), 0u);
}

// However the owner goes, its waiting routine is gone by the end of that frame, and the
// headless jump no longer stops at the time that routine waited for.
struct OwnerLossCase {
  const char* name;
  // Makes the owner object go (the routine belongs to its component); given parent and owner.
  std::function<void(Engine&, engine::Object* parent, engine::Object* owner)> lose;
  bool routineDestroysOwner;  // the routine itself destroys its owner, then waits
};

TEST(EngineRoutines, RoutineEndsWithItsOwnerHoweverTheOwnerGoes) {
  const std::vector<OwnerLossCase> cases = {
      {"destroyed outside a frame",
       [](Engine& e, engine::Object*, engine::Object* o) { e.Destroy(o); }, false},
      {"parent destroyed", [](Engine& e, engine::Object* p, engine::Object*) { e.Destroy(p); },
       false},
      {"destroyed at once",
       [](Engine& e, engine::Object*, engine::Object* o) { e.DestroyImmediate(o); }, false},
      {"routine destroys its owner, then waits", nullptr, true},
  };
  struct C : engine::Component {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    engine::Object* parent = eng.CreateObject("Parent");
    engine::Object* owner = eng.CreateObject("Owner", parent);
    auto* comp = owner->AddComponent<C>();
    const bool selfDestroy = c.routineDestroysOwner;
    auto body = [&eng, owner, selfDestroy]() -> Routine {
      if (selfDestroy) eng.Destroy(owner);
      co_await engine::Wait(5.0f);
    };
    eng.Step();  // a sweep with nothing to find
    comp->StartCoroutine(body());
    if (c.lose) c.lose(eng, parent, owner);
    eng.Step();
    EXPECT_EQ(eng.RoutineCount(), 0u);
    EXPECT_FALSE(eng.StepToNextEvent(engine::SecondsToUnits(10.0)));
  }
}

// Runs `body` on a thread whose stack is 1 MiB, whatever the process's own limit: a chain of
// routines that piled even a few bytes a routine onto the stack would overflow it.
void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{1} << 20), 0);
  pthread_t thread;
  auto run = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

constexpr int kLongChain = 100000;

// Each routine awaits the next one down; the deepest ends at once or after a frame. Each
// marks its depth as it ends, so the marks go from the deepest up.
Routine Nested(std::vector<int>& ended, int depth, bool deepestWaits) {
  if (depth > 0)
    co_await Nested(ended, depth - 1, deepestWaits);
  else if (deepestWaits)
    co_await engine::NextFrame();
  ended.push_back(depth);
}

Routine EndsAtOnce(std::vector<int>& ended, int i) {
  ended.push_back(i);
  co_return;
}

// One routine awaiting routines that end at once, one after another: each start and each end
// hands over inside the same frame.
Routine InARow(std::vector<int>& ended, int count) {
  for (int i = 0; i < count; ++i) co_await EndsAtOnce(ended, i);
}

// However long the chain, each start and each end of a routine awaited by another hands over
// through one loop, in the order a direct call would give: nothing piles onto the stack.
TEST(EngineRoutines, LongChainsOfRoutinesAwaitingRoutinesKeepTheirOrder) {
  struct Case {
    const char* name;
    std::function<Routine(std::vector<int>&)> make;
    bool endsAfterAFrame;
    std::vector<int> expected;
  };
  std::vector<int> upFromTheDeepest(kLongChain + 1), inOrder(kLongChain);
  std::iota(upFromTheDeepest.begin(), upFromTheDeepest.end(), 0);
  std::iota(inOrder.begin(), inOrder.end(), 0);
  const Case cases[] = {
      {"nested, the deepest ending at once",
       [](std::vector<int>& e) { return Nested(e, kLongChain, false); }, false, upFromTheDeepest},
      {"nested, the deepest waiting a frame",
       [](std::vector<int>& e) { return Nested(e, kLongChain, true); }, true, upFromTheDeepest},
      {"one after another, each ending at once",
       [](std::vector<int>& e) { return InARow(e, kLongChain); }, false, inOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ended;
    size_t endedInStart = 0, leftAfterStart = 0, leftAtTheEnd = 0;
    OnSmallStack([&] {
      auto eng = std::make_unique<Engine>();
      eng->StartRoutine(c.make(ended));
      endedInStart = ended.size();
      leftAfterStart = eng->RoutineCount();
      eng->Step();
      leftAtTheEnd = eng->RoutineCount();
    });
    EXPECT_EQ(endedInStart, c.endsAfterAFrame ? 0u : c.expected.size());
    EXPECT_EQ(leftAfterStart, c.endsAfterAFrame ? 1u : 0u);
    EXPECT_EQ(leftAtTheEnd, 0u);
    EXPECT_TRUE(ended == c.expected) << "ended " << ended.size() << " of " << c.expected.size();
  }
}

// A routine started from inside a chain runs its own chain through to its first wait before
// the one that started it goes on, and the chain it interrupted still hands over as before.
TEST(EngineRoutines, RoutineStartedInsideAChainRunsItsOwnChainFirst) {
  std::vector<std::string> order;
  Engine eng;
  auto leaf = [&](std::string tag) -> Routine {
    order.push_back(tag);
    co_return;
  };
  auto started = [&]() -> Routine {
    order.push_back("started:begin");
    co_await leaf("started's child");
    co_await engine::NextFrame();
    order.push_back("started:end");
  };
  auto child = [&]() -> Routine {
    order.push_back("child:begin");
    eng.StartRoutine(started());
    order.push_back("child:end");
    co_return;
  };
  auto outer = [&]() -> Routine {
    order.push_back("outer:begin");
    co_await child();
    co_await leaf("outer's second child");
    order.push_back("outer:end");
  };
  eng.StartRoutine(outer());
  eng.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"outer:begin", "child:begin", "started:begin",
                                             "started's child", "child:end",
                                             "outer's second child", "outer:end",
                                             "started:end"}));
  EXPECT_EQ(eng.RoutineCount(), 0u);
}

TEST(EngineRoutines, WaitUntilIsPolledEveryFrame) {
  Engine eng;
  int counter = 0;
  bool done = false;
  auto body = [&]() -> Routine {
    co_await engine::WaitUntil([&] { return counter >= 3; });
    done = true;
  };
  eng.StartRoutine(body());
  for (int i = 0; i < 2; ++i) {
    ++counter;
    eng.Step();
  }
  EXPECT_FALSE(done);
  ++counter;
  eng.Step();
  EXPECT_TRUE(done);
}

TEST(EngineTweens, MoveEndsExactlyAtItsDurationWithCallbacks) {
  Engine eng;
  engine::Object* o = eng.CreateObject("Piece");
  float startedAt = -1, completedAt = -1;
  engine::TweenSpec spec;
  spec.kind = engine::TweenSpec::Kind::MoveLocal;
  spec.to = {0, -2, 0};
  spec.duration = 0.3f;
  spec.delay = 0.1f;
  spec.ease = engine::Ease::OutBack;
  spec.onStart = [&] { startedAt = engine::Time(); };
  spec.onComplete = [&] { completedAt = engine::Time(); };
  eng.tweens.Start(o, spec);
  for (int i = 0; i < 40; ++i) eng.Step();
  EXPECT_NEAR(startedAt, 0.1f, 1e-5);
  EXPECT_NEAR(completedAt, 0.4f, 1e-5);
  EXPECT_TRUE(engine::NearlyEqual(o->localPosition, {0, -2, 0}));
}

TEST(EngineTweens, KillByNameStopsOnlyThatTweenAndCanComplete) {
  Engine eng;
  engine::Object* o = eng.CreateObject("Piece");
  int completions = 0;
  engine::TweenSpec shake;
  shake.kind = engine::TweenSpec::Kind::ShakeRotation;
  shake.to = {0, 0, 50};
  shake.duration = 0.2f;
  shake.name = "HintAnimation";
  shake.onComplete = [&] { ++completions; };
  engine::TweenSpec grow;
  grow.kind = engine::TweenSpec::Kind::Scale;
  grow.to = {2, 2, 1};
  grow.duration = 1.0f;
  eng.tweens.Start(o, shake);
  eng.tweens.Start(o, grow);
  eng.Step();
  eng.Step();
  eng.tweens.Kill(o, "HintAnimation");
  EXPECT_FALSE(eng.tweens.IsTweening(o, "HintAnimation"));
  EXPECT_TRUE(eng.tweens.IsTweening(o));
  for (int i = 0; i < 70; ++i) eng.Step();
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(engine::NearlyEqual(o->localScale, {2, 2, 1}));

  o->localEulerAngles = {0, 0, 10};
  eng.tweens.Start(o, shake);
  eng.Step();
  eng.tweens.Kill(o, "HintAnimation", /*complete=*/true);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(o->localEulerAngles.z, 10, 1e-4);  // a shake ends where it began
}

// A path is travelled at one speed over all its segments, a segment of no length included,
// from where the object stood when the tween began.
TEST(EngineTweens, PathIsTravelledAtOneSpeedOverItsSegments) {
  Engine eng;
  engine::Object* o = eng.CreateObject("Piece");
  o->localPosition = {0, 0, 0};
  engine::TweenSpec spec;
  spec.kind = engine::TweenSpec::Kind::Path;
  spec.path = {{1, 0, 0}, {1, 0, 0}, {1, 3, 0}};  // 1 + 0 + 3 long
  spec.duration = 1.0f;
  eng.tweens.Start(o, spec);
  int frames = 0;
  for (; frames < 90 && engine::Time() < 1.2f; ++frames) {
    eng.Step();
    const float along = std::min(engine::Time(), 1.0f) * 4;
    const engine::Vector3 expected{std::min(along, 1.0f), std::max(0.0f, along - 1), 0};
    SCOPED_TRACE("t = " + std::to_string(engine::Time()));
    EXPECT_NEAR(o->position().x, expected.x, 1e-4);
    EXPECT_NEAR(o->position().y, expected.y, 1e-4);
  }
  EXPECT_GT(frames, 30);
  EXPECT_TRUE(engine::NearlyEqual(o->position(), {1, 3, 0}));
}

TEST(EngineTweens, TweenOnDestroyedObjectIsDroppedSilently) {
  Engine eng;
  engine::Object* o = eng.CreateObject("Piece");
  bool completed = false;
  engine::TweenSpec spec;
  spec.kind = engine::TweenSpec::Kind::Scale;
  spec.duration = 0.5f;
  spec.onComplete = [&] { completed = true; };
  eng.tweens.Start(o, spec);
  eng.Destroy(o);
  for (int i = 0; i < 60; ++i) eng.Step();
  EXPECT_FALSE(completed);
  EXPECT_EQ(eng.tweens.Count(), 0u);
}

// A little scene of overlapping routines and tweens, played once frame by frame and once
// with headless jumps; both must produce the same event log.
std::vector<std::string> PlayScene(bool jump) {
  std::vector<std::string> log;
  Engine eng;
  auto mark = [&](const std::string& s) {
    log.push_back(s + "@" + std::to_string(eng.clock.nowUnits));
  };
  engine::Object* piece = eng.CreateObject("Piece");
  int counter = 0;
  auto poller = [&]() -> Routine {
    while (counter < 3) co_await engine::Wait(0.1f);
    mark("poller-done");
  };
  auto driver = [&]() -> Routine {
    for (int i = 0; i < 3; ++i) {
      engine::TweenSpec t;
      t.kind = engine::TweenSpec::Kind::MoveLocal;
      t.to = {0, static_cast<float>(-i), 0};
      t.duration = 0.25f + 0.1f * i;
      t.onComplete = [&, i] {
        ++counter;
        mark("tween" + std::to_string(i));
      };
      eng.tweens.Start(piece, t);
      co_await engine::Wait(0.07f);
      mark("step" + std::to_string(i));
      co_await engine::FixedStep();
      mark("fixed" + std::to_string(i));
    }
    co_await engine::EndOfFrame();
    mark("eof");
  };
  eng.StartRoutine(poller());
  eng.StartRoutine(driver());
  const int64_t limit = 3 * engine::kUnitsPerSecond;
  if (jump) {
    while (eng.StepToNextEvent(limit)) {
    }
  } else {
    while (eng.clock.nowUnits < limit) eng.Step();
  }
  return log;
}

TEST(EngineHeadless, JumpingGivesTheSameEventsAsSteppingEveryFrame) {
  auto stepped = PlayScene(false);
  auto jumped = PlayScene(true);
  EXPECT_FALSE(stepped.empty());
  EXPECT_EQ(stepped, jumped);
}

}  // namespace

namespace {

// Frames run unseen ahead of each shown one: the game's times are those of a plain run, the
// shown clock moves one frame a step, and a headless run to a shown limit stops at it.
TEST(EngineFastForward, TheGameRunsItsOwnFramesAheadOfTheShownClock) {
  std::vector<std::pair<std::string, float>> plain, hurried;
  for (auto* out : {&plain, &hurried}) {
    Recorder r;
    Engine eng;
    eng.StartRoutine(Waiter(r, "a", 0.5f));
    eng.StartRoutine(Waiter(r, "b", 1.25f));
    const bool hurry = out == &hurried;
    if (hurry) eng.fastForward = 9;
    // Half a shown second: five seconds of game when hurried.
    const int64_t limit = eng.clock.shownUnits() + engine::SecondsToUnits(0.5);
    while (eng.StepToNextEvent(limit)) {
    }
    EXPECT_EQ(eng.clock.shownUnits(), limit);
    EXPECT_EQ(eng.clock.nowUnits, hurry ? 10 * limit : limit);
    EXPECT_EQ(eng.clock.aheadUnits, hurry ? 9 * limit : 0);
    if (!hurry) {
      // The plain run gets to see the second waiter end too, later.
      while (eng.StepToNextEvent(engine::SecondsToUnits(5.0))) {
      }
    }
    *out = r.events;
  }
  EXPECT_EQ(hurried, plain) << "the same waits end at the same game times";
  ASSERT_EQ(hurried.size(), 4u);
}

TEST(EngineFastForward, EndingTheHurryMidStepStopsItThere) {
  Engine eng;
  int frames = 0;
  auto body = [&]() -> Routine {
    for (;;) {
      ++frames;
      if (frames == 3) eng.fastForward = 0;  // the show ends on its third frame
      co_await engine::NextFrame();
    }
  };
  eng.StartRoutine(body());
  frames = 0;
  eng.fastForward = 20;
  eng.Step();
  EXPECT_EQ(frames, 4) << "three frames ahead (the last one ends it), then the shown one";
  EXPECT_EQ(eng.clock.aheadUnits, 3 * engine::kFrameUnits);
}

}  // namespace
