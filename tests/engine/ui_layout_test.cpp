// Canvas scaling and rect transform layout: one layout on a small window, a tall phone and a
// tablet keeps its elements at the same canvas-unit distances from the edges they anchor to.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/ui_test_util.h"

namespace {

using engine::RectTransform;
using engine::UIRect;
using engine::Vector3;

void ExpectRect(const UIRect& got, const UIRect& want, float eps = 0.05f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.w, want.w, eps);
  EXPECT_NEAR(got.h, want.h, eps);
}

// The scale is (w/1080)^(1-match) * (h/1920)^match. A 540 x 960 screen has both ratios at 0.5, so
// it gives 0.5 for each match; on 1080 x 2340, match 0 takes the width ratio 1 and match 1 takes
// the height ratio 2340/1920 = 1.21875.
TEST(UiCanvas, ScaleFactorBlendsWidthAndHeightInLogSpace) {
  struct Case {
    int w, h;
    float match, scale;
  };
  const Case cases[] = {
      {1080, 1920, 0.5f, 1.0f},     {540, 960, 0.5f, 0.5f},
      {1080, 2340, 0.5f, 1.10397f},  // a tall phone: sqrt(1 * 2340/1920)
      {1080, 2340, 0.0f, 1.0f},     {1080, 2340, 1.0f, 1.21875f},
      {1536, 2048, 0.5f, 1.23168f},  // a tablet: sqrt(1536/1080 * 2048/1920)
      {1080, 1920, 7.0f, 1.0f},      // match is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    engine::Engine eng;
    eng.screenWidth = c.w;
    eng.screenHeight = c.h;
    engine::Canvas* canvas = ui_test::MakeCanvas(eng, "Canvas");
    canvas->matchWidthOrHeight = c.match;
    // The expected scales are rounded to five decimals, so the tolerance has to be wider than that
    // rounding.
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // The canvas covers the screen.
    const RectTransform* rt = canvas->gameObject()->GetComponent<RectTransform>();
    ExpectRect(rt->ScreenRect(), {0, 0, static_cast<float>(c.w), static_cast<float>(c.h)});
  }
}

// Each case places one element on the canvas (or under a parent) and says where it must be in
// screen pixels on a screen W x H pixels with canvas scale k.
TEST(UiLayout, AnchorsPivotPositionAndSizeResolveOnEveryScreen) {
  struct Screen {
    int w, h;
  };
  // The expected rectangle is a function of the screen and the scale, so one case serves every
  // screen. Distances to a far edge are written from W or H, and offsets and sizes are multiplied
  // by k.
  struct Case {
    const char* name;
    std::function<engine::Object*(engine::Engine&, engine::Object* canvas)> build;
    std::function<UIRect(float W, float H, float k)> want;
  };
  using ui_test::Element;
  const Case cases[] = {
      {"top-left corner, pivot top-left",
       [](engine::Engine& e, engine::Object* c) {
         // Anchors and positions count y upwards, screen rectangles count it downwards from the
         // top. An anchor of y = 1 with a position of -30 therefore lands at y = 30 * k.
         return Element(e, "A", c, {0, 1}, {20, -30}, {200, 100}, {0, 1});
       },
       [](float, float, float k) {
         return UIRect{20 * k, 30 * k, 200 * k, 100 * k};
       }},
      {"bottom-right corner, pivot bottom-right",
       [](engine::Engine& e, engine::Object* c) {
         // The pivot corner sits 10 units in from both edges. The left edge is then 10 + 50 = 60
         // units from the right of the screen and the top 10 + 40 = 50 units above the bottom.
         return Element(e, "A", c, {1, 0}, {-10, 10}, {50, 40}, {1, 0});
       },
       [](float W, float H, float k) {
         return UIRect{W - 60 * k, H - 50 * k, 50 * k, 40 * k};
       }},
      {"centre anchor, pivot at the bottom-left",
       [](engine::Engine& e, engine::Object* c) {
         // With its bottom-left corner pinned to the centre, the box grows right and up, so its
         // top is a full 100 units above H / 2.
         return Element(e, "A", c, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0});
       },
       [](float W, float H, float k) {
         return UIRect{W / 2, H / 2 - 100 * k, 100 * k, 100 * k};
       }},
      {"stretched with margins",
       [](engine::Engine& e, engine::Object* c) {
         engine::Object* o = e.CreateObject("A", c);
         // The margins come off in pairs: the width loses 20 + 40 = 60 units and the height 30 +
         // 50 = 80. The screen y is the top margin, 50.
         engine::AddRect(o)->Stretch(20, 30, 40, 50);  // left, bottom, right, top
         return o;
       },
       [](float W, float H, float k) {
         return UIRect{20 * k, 50 * k, W - 60 * k, H - 80 * k};
       }},
      {"anchors spanning the middle half, inside a top bar",
       [](engine::Engine& e, engine::Object* c) {
         engine::Object* bar = Element(e, "Bar", c, {0, 1}, {}, {0, 200}, {0.5f, 1});
         auto* rt = engine::AddRect(bar);
         // The bar already has a rect transform, and this changes that one. With the x anchors
         // apart, a size of 0 means exactly the parent's width, while the y anchors still
         // coincide, so 200 stays a plain height.
         rt->anchorMax = {1, 1, 0};  // full width, 200 tall, at the top
         engine::Object* o = e.CreateObject("A", bar);
         auto* a = engine::AddRect(o);
         a->anchorMin = {0.25f, 0, 0};
         a->anchorMax = {0.75f, 1, 0};
         // Where the anchors are apart the size is added to the span between them: 200 - 40 = 160
         // tall, with 20 left over at the top and at the bottom.
         a->sizeDelta = {0, -40, 0};
         return o;
       },
       [](float W, float, float k) {
         return UIRect{W / 4, 20 * k, W / 2, 160 * k};
       }},
      {"scaled to half about its pivot, with a child",
       [](engine::Engine& e, engine::Object* c) {
         engine::Object* p = Element(e, "P", c, {0.5f, 0.5f}, {}, {400, 200});
         p->localScale = {0.5f, 0.5f, 1};
         // The shrunken parent's bottom-left corner is at W/2 - 100k, H/2 + 50k. The child's 100
         // units become 50, which puts its top exactly at H/2.
         return Element(e, "A", p, {0, 0}, {}, {100, 100}, {0, 0});  // at the parent's corner
       },
       [](float W, float H, float k) {
         // The parent shrinks to 200 x 100 about the centre; the child with it.
         return UIRect{W / 2 - 100 * k, H / 2, 50 * k, 50 * k};
       }},
      {"turned a quarter about its pivot: the box around it",
       [](engine::Engine& e, engine::Object* c) {
         // The pivot is the middle of the left edge, so the unturned box runs 200 units to the
         // right. After the turn it is 100 wide, centred on W/2, and reaches 200 units up.
         engine::Object* o = Element(e, "A", c, {0.5f, 0.5f}, {}, {200, 100}, {0, 0.5f});
         o->localEulerAngles.z = 90;  // counter-clockwise: it now points up from the centre
         return o;
       },
       [](float W, float H, float k) { return UIRect{W / 2 - 50 * k, H / 2 - 200 * k, 100 * k, 200 * k}; }},
      {"an object without a rect transform passes its parent's rectangle on",
       [](engine::Engine& e, engine::Object* c) {
         engine::Object* p = Element(e, "P", c, {0, 0}, {100, 100}, {300, 300}, {0, 0});
         engine::Object* plain = e.CreateObject("Plain", p);
         // P spans 100 to 400 units both ways. Pinned to its top-right corner, A covers 390 to 400
         // across and has its top 400 units above the screen's bottom.
         return Element(e, "A", plain, {1, 1}, {}, {10, 10}, {1, 1});
       },
       [](float, float H, float k) {
         return UIRect{390 * k, H - 400 * k, 10 * k, 10 * k};
       }},
  };
  for (const Screen s : {Screen{540, 960}, Screen{1080, 2340}, Screen{1536, 2048}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << ": " << c.name);
      engine::Engine eng;
      eng.screenWidth = s.w;
      eng.screenHeight = s.h;
      engine::Canvas* canvas = ui_test::MakeCanvas(eng, "Canvas");
      engine::Object* o = c.build(eng, canvas->gameObject());
      const RectTransform* rt = o->GetComponent<RectTransform>();
      // The scale is taken from the canvas, so these cases check placement alone.
      const float k = canvas->scaleFactor();
      ExpectRect(rt->ScreenRect(), c.want(static_cast<float>(s.w), static_cast<float>(s.h), k));
      // Canvas units are the same rectangle, y up from the bottom.
      const UIRect cr = rt->CanvasRect(), sr = rt->ScreenRect();
      EXPECT_NEAR(cr.x * k, sr.x, 0.05f);
      // The canvas rectangle's y is its bottom edge, so the top is y + h, flipped against the
      // screen height. The first case on 540 x 960 gives 960 - (1790 + 100) * 0.5 = 15, which is
      // 30 * 0.5.
      EXPECT_NEAR(s.h - (cr.y + cr.h) * k, sr.y, 0.05f);
      const Vector3 centre = rt->ScreenCenter();
      EXPECT_TRUE(rt->ContainsScreenPoint(centre));
      // One pixel beyond the left side must miss for the scaled and the turned element as well.
      EXPECT_FALSE(rt->ContainsScreenPoint({sr.x - 1, centre.y, 0}));
    }
  }
}

TEST(UiLayout, ScreenSizeChangesAreFollowedWithoutRebuilding) {
  engine::Engine eng;
  eng.screenWidth = 540;
  eng.screenHeight = 960;
  engine::Canvas* canvas = ui_test::MakeCanvas(eng, "Canvas");
  engine::Object* o =
      ui_test::Element(eng, "A", canvas->gameObject(), {1, 1}, {-20, -20}, {100, 100}, {1, 1});
  // At scale 0.5 the left edge is (20 + 100) * 0.5 = 60 pixels from the right, and the top is 20 *
  // 0.5 = 10.
  ExpectRect(o->GetComponent<RectTransform>()->ScreenRect(), {540 - 60, 10, 50, 50});
  // No frame is stepped after the change, so the next rectangle has to come from the screen size
  // at the time of the call.
  eng.screenWidth = 1080;
  eng.screenHeight = 1920;
  ExpectRect(o->GetComponent<RectTransform>()->ScreenRect(), {1080 - 120, 20, 100, 100});
}

}  // namespace
