// Buttons, scroll views, sliders and animators, headless: what they do over game time, and
// that a run that jumps over idle frames sees the same as one that steps every frame.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui_test_util.h"

namespace {

using engine::Object;
using engine::Vector3;
using T = engine::Input::EventType;
using ui_test::Element;

// 540 x 960 pixels, canvas scale 0.5: a canvas unit is half a pixel.
class UiWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    eng_ = std::make_unique<engine::Engine>();
    canvas_ = ui_test::MakeCanvas(*eng_, "Canvas");
  }
  // The tests also call TearDown() and SetUp() themselves to start a case on a fresh engine. Here
  // the engine goes while a derived fixture's members still exist, which matters because
  // UiButton's listeners hold `this` and write to calls_.
  void TearDown() override { eng_.reset(); }
  // Runs frames until `seconds` of game time have passed: every frame, or (headless) only
  // the frames where something is due.
  void Run(float seconds, bool jump = false) {
    // The end is fixed up front in whole clock units, so frame times don't add up as floats. Zero
    // or negative `seconds` runs no frame at all. A length between two frames rounds up: at 60
    // frames a second, 0.075 s is 4.5 frames, so 5 are run.
    const int64_t until = eng_->clock.nowUnits + engine::SecondsToUnits(seconds);
    if (jump) {
      // The loop also ends when StepToNextEvent returns false, so a jumping run doesn't have to
      // reach `until` by stepping.
      while (eng_->clock.nowUnits < until && eng_->StepToNextEvent(until)) {
      }
    } else {
      while (eng_->clock.nowUnits < until) eng_->Step();
    }
  }
  // Owns the scene. canvas_ and the pointers kept by the derived fixtures point into it, so they
  // dangle after TearDown until SetUp assigns them again.
  std::unique_ptr<engine::Engine> eng_;
  engine::Canvas* canvas_ = nullptr;
};

// ---------------------------------------------------------------- button

class UiButton : public UiWidgets {
 protected:
  // The base SetUp has to come first, since it makes the engine and canvas the button is built on.
  // calls_ is cleared because several tests run SetUp more than once on the same fixture object.
  void SetUp() override {
    UiWidgets::SetUp();
    calls_.clear();
    Object* o = Element(*eng_, "Play", canvas_->gameObject(), {0.5f, 0.5f}, {}, {300, 120});
    o->AddComponent<engine::Image>();
    button_ = o->AddComponent<engine::AnimatedButton>();
    button_->AddListener("UI_Level.PlayButtonClick", [this] {
      calls_.push_back({"play", engine::Time()});
    });
    button_->AddListener("UI_Level.Second", [this] {
      calls_.push_back({"second", engine::Time()});
    });
    // One frame passes before the test body, so the button is already part of a running scene when
    // the first press arrives.
    eng_->Step();
  }
  // Presses and releases at the button's centre; returns the time of the press frame.
  float Tap() {
    // Both events are queued before a single Step, so press and release land in the same frame.
    // The button is 300 x 120 units, or 150 x 60 pixels, around the screen's centre at (270, 480).
    eng_->input.Push(T::Down, {270, 480, 0});
    eng_->input.Push(T::Up, {270, 480, 0});
    eng_->Step();
    return engine::Time();
  }
  // One listener call: which listener ran and the game time it saw.
  struct Call {
    std::string what;
    float time;
  };
  engine::AnimatedButton* button_ = nullptr;
  std::vector<Call> calls_;
};

TEST_F(UiButton, ListenersRunInOrderATenthOfASecondAfterThePress) {
  for (bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jumping over idle frames" : "every frame");
    TearDown();
    SetUp();
    const float pressed = Tap();
    // Stops one frame short of the tenth of a second: 0.1 - 1/60 s is 5 frames, and the call is
    // due on the 6th.
    Run(0.1f - 1 / 60.0f, jump);
    EXPECT_TRUE(calls_.empty()) << "called early";
    Run(0.5f, jump);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].what, "play");
    EXPECT_EQ(calls_[1].what, "second");
    // The tolerance is far below a frame's 0.0167 s, so a call one frame early or late fails.
    EXPECT_NEAR(calls_[0].time - pressed, 0.1f, 1e-4f);
    EXPECT_NEAR(calls_[1].time - pressed, 0.1f, 1e-4f);
  }
}

TEST_F(UiButton, ClickOnReleaseWaitsForTheFingerToLiftOverTheButton) {
  struct Case {
    const char* name;
    float hold;    // seconds between press and release
    Vector3 up;    // where the finger lifts
    float callAt;  // seconds after the press; < 0: never
  };
  const Case cases[] = {
      {"a quick tap: 0.1 s after the press", 1 / 60.0f, {270, 480, 0}, 0.1f},
      {"a long press: at the release", 0.5f, {270, 480, 0}, 0.5f},
      {"lifted elsewhere: no call", 1 / 60.0f, {20, 20, 0}, -1},
  };
  // Over the two taps on the button, the call comes at the later of the release and 0.1 s after
  // the press: a hold of 1/60 s gives 0.1, a hold of 0.5 s gives 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    button_->clickOnRelease = true;
    eng_->input.Push(T::Down, {270, 480, 0});
    eng_->Step();
    const float pressed = engine::Time();
    // The release is handled in the first frame of the next Run, so this wait is one frame shorter
    // than the hold. For the quick tap it is zero: no frame runs here and the finger lifts on the
    // frame right after the press.
    Run(c.hold - 1 / 60.0f);
    eng_->input.Push(T::Up, c.up);
    Run(1);
    if (c.callAt < 0) {
      EXPECT_TRUE(calls_.empty());
    } else {
      ASSERT_EQ(calls_.size(), 2u);
      EXPECT_NEAR(calls_[0].time - pressed, c.callAt, 1e-4f);
    }
  }
}

TEST_F(UiButton, PressGivesAndComesBack) {
  Tap();
  // By this point 5 frames have passed since the press, about 0.083 s, and the button is still
  // visibly shrunk. The next Run adds 6 more, by which time the scale must be back at exactly 1.
  Run(0.075f);
  EXPECT_LT(button_->gameObject()->localScale.x, 0.92f);
  Run(0.1f);
  EXPECT_FLOAT_EQ(button_->gameObject()->localScale.x, 1.0f);
}

TEST_F(UiButton, NotInteractableButtonDoesNothingButStillTakesThePress) {
  struct Case {
    const char* name;
    void (*disable)(engine::AnimatedButton&);
  };
  const Case cases[] = {
      {"its own flag", [](engine::AnimatedButton& b) { b.interactable = false; }},
      {"a canvas group above it",
       [](engine::AnimatedButton& b) {
         // The group goes on the button's parent, the canvas object, so this case shows that the
         // flag reaches down to children.
         b.gameObject()->parent()->AddComponent<engine::CanvasGroup>()->interactable = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.disable(*button_);
    Tap();
    // The press counts as consumed even though no listener runs and the scale doesn't move.
    EXPECT_TRUE(eng_->input.pressConsumed());
    Run(0.5f);
    EXPECT_TRUE(calls_.empty());
    EXPECT_FLOAT_EQ(button_->gameObject()->localScale.x, 1.0f);
  }
}

TEST_F(UiButton, AnAnimatorWithAPressedStatePlaysIt) {
  auto* animator = button_->gameObject()->AddComponent<engine::Animator>();
  animator->AddPressed();
  // The animator was added after SetUp's frame, so it gets a frame of its own before the tap.
  eng_->Step();
  Tap();
  EXPECT_EQ(animator->currentState(), "Pressed");
  EXPECT_TRUE(animator->IsPlaying());
  Run(0.2f);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(button_->gameObject()->localScale.x, 1.0f);
  // Playing the state doesn't replace the click: both listeners still ran.
  EXPECT_EQ(calls_.size(), 2u);
}

// ---------------------------------------------------------------- scroll view

// A 400 x 400 view (200 pixels, centred on the screen: pixels 170..370 by 380..580) over a
// list 1000 tall anchored at its top: it scrolls 600 units.
class UiScroll : public UiWidgets {
 protected:
  void SetUp() override {
    UiWidgets::SetUp();
    view_ = Element(*eng_, "View", canvas_->gameObject(), {0.5f, 0.5f}, {}, {400, 400});
    view_->AddComponent<engine::Image>();
    view_->AddComponent<engine::RectMask>();
    // Anchor and pivot are both at the top centre, so an anchoredPosition.y of 0 shows the top of
    // the list and larger values scroll towards its end. The range is content height minus view
    // height: 1000 - 400 = 600.
    content_ = Element(*eng_, "Content", view_, {0.5f, 1}, {}, {400, 1000}, {0.5f, 1});
    scroll_ = view_->AddComponent<engine::ScrollView>();
    scroll_->content = content_;
    eng_->Step();
  }
  // 2000 tall: a flick glides to a stop before the end.
  void Longer() { content_->GetComponent<engine::RectTransform>()->sizeDelta.y = 2000; }
  float Offset() const {
    return content_->GetComponent<engine::RectTransform>()->anchoredPosition.y;
  }
  // A drag upwards of `pixels` in steps of `perFrame`, then `wait` seconds still, then release.
  void Drag(float pixels, float perFrame, float wait = 0, bool jump = false) {
    Vector3 at{270, 550, 0};
    eng_->input.Push(T::Down, at);
    eng_->Step();
    for (float moved = 0; moved < pixels; moved += perFrame) {
      at.y -= perFrame;
      eng_->input.Push(T::Move, at);
      eng_->Step();
    }
    if (wait > 0) Run(wait, jump);
    // The finger lifts where the last move left it, so the release itself adds no distance.
    eng_->input.Push(T::Up, at);
    eng_->Step();
  }
  Object* view_ = nullptr;
  Object* content_ = nullptr;
  engine::ScrollView* scroll_ = nullptr;
};

TEST_F(UiScroll, NormalizedPositionIsClampedToTheContent) {
  struct Case {
    float set, offset, read;
  };
  // Normalized y is 1 at the top and 0 at the end, so offset = (1 - y) * 600: 0.5 gives 300.
  // Values outside 0..1 land on the nearer end and read back clamped.
  const Case cases[] = {{1, 0, 1}, {0, 600, 0}, {0.5f, 300, 0.5f}, {-1, 600, 0}, {2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    scroll_->SetNormalizedPosition({0, c.set, 0});
    EXPECT_NEAR(Offset(), c.offset, 1e-3f);
    EXPECT_NEAR(scroll_->normalizedPosition().y, c.read, 1e-4f);
  }
  scroll_->SetContentPosition({0, 5000, 0});
  EXPECT_NEAR(Offset(), 600, 1e-3f);
  scroll_->SetContentPosition({0, -5, 0});
  EXPECT_NEAR(Offset(), 0, 1e-3f);
}

TEST_F(UiScroll, DraggingMovesTheContentWithThePointerAndNeverPastItsEnds) {
  Drag(100, 20, /*wait=*/0.3f);  // 100 pixels = 200 units, held still before release
  EXPECT_NEAR(Offset(), 200, 1e-3f);
  Run(1);
  EXPECT_NEAR(Offset(), 200, 1e-3f) << "held still before the release: no glide";
  // 2000 pixels is 4000 units, far beyond the 400 left to scroll, and takes the pointer well off
  // the screen; the offset must stop at 600.
  Drag(2000, 100, 0.3f);
  EXPECT_NEAR(Offset(), 600, 1e-3f);
  EXPECT_NEAR(scroll_->normalizedPosition().y, 0, 1e-4f);
  // Back down past the top.
  Vector3 at{270, 400, 0};
  eng_->input.Push(T::Down, at);
  eng_->Step();
  // 20 moves of 50 pixels make 2000 units downwards, more than the 600 there are. The finger lifts
  // while still moving, so the Run afterwards also checks that no glide carries the list past its
  // top.
  for (int k = 0; k < 20; ++k) {
    at.y += 50;
    eng_->input.Push(T::Move, at);
    eng_->Step();
  }
  eng_->input.Push(T::Up, at);
  eng_->Step();
  Run(2);
  EXPECT_NEAR(Offset(), 0, 1e-3f);
}

TEST_F(UiScroll, ContentSmallerThanTheViewStaysAtTheTop) {
  // 300 units of content in a 400 unit view leave nothing to scroll. The normalized position must
  // then read 1, the top, although there is no range to divide by.
  content_->GetComponent<engine::RectTransform>()->sizeDelta.y = 300;
  Drag(100, 20);
  Run(1);
  EXPECT_NEAR(Offset(), 0, 1e-3f);
  EXPECT_FLOAT_EQ(scroll_->normalizedPosition().y, 1);
}

TEST_F(UiScroll, AFlickGlidesSlowingDownAndStops) {
  Longer();
  Drag(60, 20);  // 40 units a frame, 120 in all; the glide starts on the frame of the release
  const float released = Offset();
  EXPECT_GT(released, 120);
  // 40 units a frame is 2400 units a second at 60 frames a second, so 1000 is a loose lower bound.
  EXPECT_GT(scroll_->velocity.y, 1000);
  eng_->Step();
  const float speed1 = scroll_->velocity.y;
  Run(0.2f);
  const float speed2 = scroll_->velocity.y;
  EXPECT_GT(Offset(), released);
  EXPECT_LT(speed2, speed1);
  Run(5);
  // Compared with exactly zero: the glide has to come to a full stop, not merely become very slow.
  EXPECT_EQ(scroll_->velocity.y, 0);
  EXPECT_LT(Offset(), 1600) << "the glide should end on its own, not at the edge";
  EXPECT_GT(Offset(), released + 100);

  // Without inertia the content stops at the release.
  TearDown();
  SetUp();
  // The rebuilt list is the 1000-tall one again, which is enough here: the drag covers 120 of its
  // 600 units.
  scroll_->inertia = false;
  Drag(60, 20);
  Run(1);
  EXPECT_NEAR(Offset(), 120, 1e-3f);
}

TEST_F(UiScroll, AGlideSeenHeadlessEndsWhereTheWindowsDoes) {
  Longer();
  // The pause is short enough to leave some speed for a glide, unlike the 0.3 s used in the
  // dragging test. It is jumped over in the second run, so speed lost while the finger rests has
  // to match as well as the glide itself.
  Drag(60, 20, /*wait=*/0.05f, /*jump=*/false);
  Run(5, /*jump=*/false);
  const float everyFrame = Offset();
  TearDown();
  SetUp();
  Longer();
  Drag(60, 20, /*wait=*/0.05f, /*jump=*/true);
  Run(5, /*jump=*/true);
  EXPECT_FLOAT_EQ(Offset(), everyFrame);
  // The drag alone gives 120 units, so these bounds prove that a glide took place and that it
  // ended before the edge at 1600. Without them, two runs that both failed to glide would agree
  // too.
  EXPECT_GT(everyFrame, 300);
  EXPECT_LT(everyFrame, 1600);
}

// ---------------------------------------------------------------- slider

TEST_F(UiWidgets, SliderFillFollowsItsValueClamped) {
  Object* track = Element(*eng_, "Track", canvas_->gameObject(), {0.5f, 0.5f}, {}, {800, 60});
  Object* fill = eng_->CreateObject("Fill", track);
  engine::AddRect(fill)->Stretch();
  Object* handle = Element(*eng_, "Handle", track, {0, 0.5f}, {}, {40, 40});
  auto* slider = track->AddComponent<engine::Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  struct Case {
    float set, value;
  };
  // NAN needs its own case because every ordered comparison with it is false, so a plain min/max
  // clamp can let it through. It has to end up as 0.
  const Case cases[] = {{0.25f, 0.25f}, {0, 0}, {1, 1}, {-0.5f, 0}, {3, 1}, {NAN, 0}};
  const engine::UIRect t = track->GetComponent<engine::RectTransform>()->CanvasRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // No frame has run since the slider was added, so SetValue must move the fill and handle by
    // itself at once.
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value, c.value);
    const engine::UIRect f = fill->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_NEAR(f.x, t.x, 1e-3f);
    EXPECT_NEAR(f.w, 800 * c.value, 1e-3f);
    EXPECT_NEAR(f.h, 60, 1e-3f);
    const engine::UIRect h = handle->GetComponent<engine::RectTransform>()->CanvasRect();
    // The handle's centre, not its left edge, sits at the value: 0.25 puts it 200 units from the
    // track's left end.
    EXPECT_NEAR(h.x + h.w / 2, t.x + 800 * c.value, 1e-3f);
  }
  // A value written into the field is picked up on the next frame.
  slider->value = 0.5f;
  eng_->Step();
  EXPECT_NEAR(fill->GetComponent<engine::RectTransform>()->CanvasRect().w, 400, 1e-3f);
}

TEST_F(UiWidgets, NativeSizeComesFromThePicturesOwnWidthAndHeight) {
  eng_->resources.SetAssetDir(CORAL_TEST_DIR "/engine/fixtures");
  Object* o = Element(*eng_, "Icon", canvas_->gameObject(), {0.5f, 0.5f}, {}, {1, 1});
  auto* image = o->AddComponent<engine::Image>();
  image->picture = "white_wide.svg";
  image->SetNativeSize();
  const Vector3 size = o->GetComponent<engine::RectTransform>()->sizeDelta;
  EXPECT_FLOAT_EQ(size.x, 180);  // the SVG is 180 x 10
  EXPECT_FLOAT_EQ(size.y, 10);
  image->picture = "missing.svg";  // logged; the size stays
  image->SetNativeSize();
  EXPECT_EQ(o->GetComponent<engine::RectTransform>()->sizeDelta.x, size.x);
}

// ---------------------------------------------------------------- animator

TEST_F(UiWidgets, OpenAndCloseAnimateScaleAndAlphaAndReportTheirEnd) {
  for (bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jumping over idle frames" : "every frame");
    TearDown();
    SetUp();
    Object* popup = Element(*eng_, "Popup", canvas_->gameObject(), {0.5f, 0.5f}, {}, {600, 800});
    auto* animator = popup->AddComponent<engine::Animator>();
    animator->AddOpenClose();
    std::vector<std::pair<std::string, float>> ends;
    // The callback refers to `ends`, a local of this loop pass, so no frame may run between the
    // end of the pass and the TearDown that starts the next one.
    animator->onStateEnd = [&](const std::string& s) { ends.push_back({s, engine::Time()}); };
    eng_->Step();
    const float start = engine::Time();
    animator->SetTrigger("Open");
    EXPECT_TRUE(animator->IsPlaying());
    // The trigger applies the state's first pose immediately, before any Step: scale 0.6 and alpha
    // 0. The test never adds a CanvasGroup itself, yet one must be there by now to carry the
    // alpha.
    EXPECT_FLOAT_EQ(popup->localScale.x, 0.6f);
    auto* group = popup->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Run(0.15f, jump);
    // A jumping run need not step any frame in the middle of the animation, so the in-between
    // values are checked only when every frame is run.
    if (!jump) {
      EXPECT_GT(popup->localScale.x, 0.6f);
      EXPECT_GT(group->alpha, 0);
      EXPECT_LT(group->alpha, 1);
    }
    Run(0.5f, jump);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(popup->localScale.x, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, "Open");
    EXPECT_NEAR(ends[0].second - start, 0.3f, 1.0f / 60);

    // Close, interrupted by a new Close: only the second one ends.
    animator->SetTrigger("Close");
    Run(0.1f, jump);
    animator->SetTrigger("Close");
    Run(0.5f, jump);
    EXPECT_EQ(animator->currentState(), "Close");
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(popup->localScale.x, 0.6f);
    // One entry from Open and one from Close; a third would mean the interrupted Close had
    // reported an end as well.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].first, "Close");
  }
}

TEST_F(UiWidgets, DefaultStatePlaysWhenTheAnimatorStarts) {
  Object* popup = Element(*eng_, "Popup", canvas_->gameObject(), {0.5f, 0.5f}, {}, {600, 800});
  auto* animator = popup->AddComponent<engine::Animator>();
  animator->AddOpenClose();
  animator->defaultState = "Open";
  // Setting defaultState starts nothing by itself; the state begins with the animator's first
  // frame.
  EXPECT_FALSE(animator->IsPlaying());
  eng_->Step();
  EXPECT_EQ(animator->currentState(), "Open");
  EXPECT_TRUE(animator->IsPlaying());
  Run(0.4f, /*jump=*/true);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(popup->localScale.x, 1);
}

TEST_F(UiWidgets, UnknownTriggerIsLoggedAndChangesNothing) {
  Object* popup = Element(*eng_, "Popup", canvas_->gameObject(), {0.5f, 0.5f}, {}, {600, 800});
  auto* animator = popup->AddComponent<engine::Animator>();
  animator->AddOpenClose();
  // Earlier lines are dropped so that the last one checked below must come from this trigger.
  engine::GetLogSink().lines.clear();
  animator->SetTrigger("Wobble");
  EXPECT_EQ(animator->currentState(), "");
  EXPECT_FALSE(animator->IsPlaying());
  // Fatal on purpose, since back() on an empty list is undefined.
  ASSERT_FALSE(engine::GetLogSink().lines.empty());
  EXPECT_NE(engine::GetLogSink().lines.back().find("Wobble"), std::string::npos);
}

}  // namespace
