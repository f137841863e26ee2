// Screen canvases drawn for real with the software renderer: nine-sliced panels keep their
// corners, labels land inside their rectangles in their colours, masks clip, and a sample
// screen (written to a PNG when CORAL_UI_PREVIEW names a file) to look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "tests/engine/sdl_test_video.h"
#include "tests/engine/ui_sample_screen.h"
#include "tests/engine/ui_test_util.h"

namespace {

using engine::Image;
using engine::Label;
using engine::Object;
using engine::Vector3;
using sdl_test::Rgb;
using ui_test::Element;

const Rgb kBackground{0, 0, 128}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class SdlUiRender : public ::testing::Test {
 protected:
  void Open(int w, int h) {
    if (std::string why = sdl_test::UseHeadlessVideo(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    videoStarted_ = true;
    window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    eng_ = std::make_unique<engine::Engine>();
    eng_->screenWidth = w;
    eng_->screenHeight = h;
    eng_->resources.SetAssetDir(CORAL_TEST_DIR "/engine/fixtures");
    auto* camera = eng_->CreateObject("Main Camera")->AddComponent<engine::Camera>();
    camera->background = {0, 0, 128 / 255.0f, 1};
    scene_ = std::make_unique<engine::sdl::SceneRenderer>(renderer_);
  }
  void TearDown() override {
    scene_.reset();
    eng_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void StepAndDraw() {
    eng_->Step([&] { scene_->Draw(*eng_); });
  }
  Rgb At(int x, int y) {
    uint32_t p = 0;
    SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
    return sdl_test::FromArgb(p);
  }
  // Pixels of the box whose colour is near c.
  int Count(const SDL_Rect& box, const Rgb& c, int tolerance = 40) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) n += At(x, y).Near(c, tolerance);
    return n;
  }
  // A canvas whose units are screen pixels times `scale`.
  engine::Canvas* PixelCanvas(float scale) {
    engine::Canvas* c = ui_test::MakeCanvas(*eng_, "Canvas");
    c->referenceResolution = {eng_->screenWidth / scale, eng_->screenHeight / scale, 0};
    return c;
  }

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<engine::Engine> eng_;
  std::unique_ptr<engine::sdl::SceneRenderer> scene_;
};

// slice_test.svg is 30 x 30: red 10 x 10 corners, green edges, a blue middle. Sliced at 10 on
// every side, whatever the panel's size and the canvas's scale, the corners stay 10 units.
TEST_F(SdlUiRender, SlicedImageKeepsItsCornersAndStretchesEdgesAndMiddle) {
  struct Case {
    float scale;
    Vector3 size;  // canvas units
  };
  for (const Case& c : {Case{1, {100, 60, 0}}, Case{2, {70, 40, 0}}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    TearDown();
    Open(200, 200);
    engine::Canvas* canvas = PixelCanvas(c.scale);
    Object* panel = Element(*eng_, "Panel", canvas->gameObject(), {0.5f, 0.5f}, {}, c.size);
    auto* img = panel->AddComponent<Image>();
    img->picture = "ui/slice_test.svg";
    img->type = Image::Type::Sliced;
    img->border = {10, 10, 10, 10};
    StepAndDraw();
    const int w = static_cast<int>(c.size.x * c.scale), h = static_cast<int>(c.size.y * c.scale);
    const int x0 = 100 - w / 2, y0 = 100 - h / 2, corner = static_cast<int>(10 * c.scale);
    const struct {
      int x, y;
      Rgb want;
    } probes[] = {
        {x0 + 1, y0 + 1, kRed},                     // top-left corner
        {x0 + corner - 2, y0 + corner - 2, kRed},   // its inner edge: not stretched
        {x0 + w - 2, y0 + h - 2, kRed},             // bottom-right corner
        {x0 + w - corner + 1, y0 + 1, kRed},        // top-right corner
        {x0 + corner + 2, y0 + 2, kGreen},          // top edge, just past the corner
        {100, y0 + 1, kGreen},                      // top edge, middle
        {x0 + 1, 100, kGreen},                      // left edge
        {100, 100, kBlue},                          // middle, stretched
        {x0 + corner + 1, y0 + corner + 1, kBlue},  // middle begins where the corners end
        {x0 - 2, 100, kBackground},                 // outside
        {100, y0 + h + 1, kBackground},
    };
    for (const auto& p : probes)
      EXPECT_TRUE(At(p.x, p.y).Near(p.want, 8))
          << "pixel " << p.x << "," << p.y << " is " << At(p.x, p.y);
  }
}

// A sliced panel is put together once for the size it is drawn at: grown, recoloured or
// faded on a later frame, it shows as it is now, not as it was put together.
TEST_F(SdlUiRender, ASlicedPanelChangedBetweenFramesShowsAsItIsNow) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  Object* panel = Element(*eng_, "Panel", canvas->gameObject(), {0.5f, 0.5f}, {}, {100, 60, 0});
  auto* img = panel->AddComponent<Image>();
  img->picture = "ui/slice_test.svg";
  img->type = Image::Type::Sliced;
  img->border = {10, 10, 10, 10};
  StepAndDraw();
  ASSERT_TRUE(At(148, 128).Near(kRed, 8)) << At(148, 128);  // bottom-right corner, 100 x 60
  panel->GetComponent<engine::RectTransform>()->sizeDelta = {140, 80, 0};
  StepAndDraw();
  EXPECT_TRUE(At(168, 138).Near(kRed, 8)) << "the corner of the grown panel: " << At(168, 138);
  EXPECT_TRUE(At(148, 128).Near(kBlue, 8))
      << "its middle where the old corner was: " << At(148, 128);
  img->color = {1, 1, 1, 0.5f};
  StepAndDraw();
  EXPECT_TRUE(At(168, 138).Near({128, 0, 64}, 8)) << "the corner at half: " << At(168, 138);
}

// Tiled, slice_test.svg repeats at its native size (30 units) from the rectangle's top-left
// corner, on either canvas scale, and the copy at the edge is cut rather than squeezed.
TEST_F(SdlUiRender, TiledImageRepeatsAtItsOwnSizeAndCutsTheLastCopy) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    TearDown();
    Open(240, 240);
    engine::Canvas* canvas = PixelCanvas(scale);
    Object* strip = Element(*eng_, "Strip", canvas->gameObject(), {0.5f, 0.5f}, {}, {100, 60});
    auto* img = strip->AddComponent<Image>();
    img->picture = "ui/slice_test.svg";
    img->type = Image::Type::Tiled;
    StepAndDraw();
    const auto px = [&](float units) { return static_cast<int>(units * scale); };
    const int x0 = 120 - px(50), y0 = 120 - px(30);
    const struct {
      float x, y;  // canvas units from the strip's top-left corner
      Rgb want;
    } probes[] = {
        {1, 1, kRed},     {15, 15, kBlue},   {15, 1, kGreen},      // the first copy
        {31, 1, kRed},    {45, 15, kBlue},   {45, 45, kBlue},      // the next ones
        {61, 31, kRed},   {91, 1, kRed},     {99, 15, kGreen},     // the cut copy: its left part
        {102, 15, kBackground}, {15, 62, kBackground},
    };
    for (const auto& p : probes) {
      const int x = x0 + px(p.x), y = y0 + px(p.y);
      EXPECT_TRUE(At(x, y).Near(p.want, 8)) << "at " << p.x << "," << p.y << ": " << At(x, y);
    }
  }
}

TEST_F(SdlUiRender, FilledImageShowsItsLeftPartAndTintsMultiplyWithTheGroupAlpha) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  Object* bar = Element(*eng_, "Bar", canvas->gameObject(), {0.5f, 0.5f}, {}, {100, 20});
  auto* img = bar->AddComponent<Image>();
  img->picture = "white_square.svg";
  img->type = Image::Type::Filled;
  img->fillAmount = 0.3f;
  img->color = {1, 0, 0, 1};
  StepAndDraw();
  EXPECT_TRUE(At(52, 100).Near(kRed)) << At(52, 100);
  EXPECT_TRUE(At(78, 100).Near(kRed)) << At(78, 100);
  EXPECT_TRUE(At(82, 100).Near(kBackground)) << At(82, 100);
  EXPECT_TRUE(At(148, 100).Near(kBackground)) << At(148, 100);
  // Half alpha from a group over half alpha of the colour: a quarter of the red over the blue.
  img->color.a = 0.5f;
  canvas->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
  StepAndDraw();
  EXPECT_TRUE(At(60, 100).Near({64, 0, 96}, 4)) << At(60, 100);
}

TEST_F(SdlUiRender, TurnedImagesAndFlatColoursAreDrawnTurned) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat colour" : "picture");
    Object* bar = Element(*eng_, "Bar", canvas->gameObject(), {0.5f, 0.5f}, {}, {160, 20});
    auto* img = bar->AddComponent<Image>();
    if (!flat) img->picture = "white_square.svg";
    img->color = {1, 0, 0, 1};
    bar->localEulerAngles.z = 90;  // now upright
    StepAndDraw();
    EXPECT_TRUE(At(100, 30).Near(kRed)) << At(100, 30);
    EXPECT_TRUE(At(100, 170).Near(kRed)) << At(100, 170);
    EXPECT_TRUE(At(40, 100).Near(kBackground)) << At(40, 100);
    EXPECT_TRUE(At(160, 100).Near(kBackground)) << At(160, 100);
    engine::Destroy(bar);
  }
}

TEST_F(SdlUiRender, LabelDrawsInsideItsRectInItsRichColoursAndCanvasGroupFadesIt) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  Object* left = Element(*eng_, "Left", canvas->gameObject(), {0, 0.5f}, {}, {100, 80}, {0, 0.5f});
  Object* right =
      Element(*eng_, "Right", canvas->gameObject(), {1, 0.5f}, {}, {100, 80}, {1, 0.5f});
  auto* red = left->AddComponent<Label>();
  red->text = "<color=#FF0000>HH</color>";
  red->fontSize = 50;
  auto* green = right->AddComponent<Label>();
  green->text = "<color=#00ff00>HH";  // never closed: to the end
  green->fontSize = 50;
  StepAndDraw();
  const SDL_Rect leftBox{0, 60, 100, 80}, rightBox{100, 60, 100, 80};
  EXPECT_GT(Count(leftBox, kRed), 200);
  EXPECT_EQ(Count(leftBox, kGreen), 0);
  EXPECT_GT(Count(rightBox, kGreen), 200);
  EXPECT_EQ(Count(rightBox, kRed), 0);
  // Nothing above or below the rows the labels occupy.
  EXPECT_EQ(Count({0, 0, 200, 55}, kBackground, 2), 200 * 55);
  EXPECT_EQ(Count({0, 145, 200, 55}, kBackground, 2), 200 * 55);

  // At alpha 0 nothing is drawn; a steady label is not rendered again.
  const uint64_t renders = scene_->texts().renders();
  right->AddComponent<engine::CanvasGroup>()->alpha = 0;
  StepAndDraw();
  EXPECT_EQ(Count(rightBox, kGreen), 0);
  EXPECT_GT(Count(leftBox, kRed), 200);
  EXPECT_EQ(scene_->texts().renders(), renders);
}

// A popup opening (its animator scaling it from 0.6 and fading it in) is drawn as one picture,
// composed once and copied scaled about its pivot and faded, frame after frame; composed again
// when what is in it changes, and drawn as it is once it has come to rest.
TEST_F(SdlUiRender, AnOpeningPopupIsOnePictureScaledAboutItsPivotAndFadedWhole) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  // 80 x 60, its pivot a quarter in from its left and bottom, on the screen's centre: it covers
  // x 80..160 and y 55..115. A 20 x 20 square sits in its top-left corner (centre 90, 65).
  Object* panel = Element(*eng_, "Panel", canvas->gameObject(), {0.5f, 0.5f}, {}, {80, 60, 0},
                          {0.25f, 0.25f, 0});
  panel->AddComponent<Image>()->color = {1, 0, 0, 1};
  Object* corner = Element(*eng_, "Corner", panel, {0, 1}, {10, -10, 0}, {20, 20, 0});
  auto* square = corner->AddComponent<Image>();
  square->color = {0, 1, 0, 1};
  auto* animator = panel->AddComponent<engine::Animator>();
  animator->AddOpenClose();
  animator->SetTrigger("Open");
  const auto blend = [](Rgb c, float a) {
    return Rgb{static_cast<int>(std::lround(c.r * a + kBackground.r * (1 - a))),
               static_cast<int>(std::lround(c.g * a + kBackground.g * (1 - a))),
               static_cast<int>(std::lround(c.b * a + kBackground.b * (1 - a)))};
  };
  for (int frame = 0; frame < 6; ++frame) {
    if (frame == 4) square->color = {0, 0, 1, 1};  // what is in it changes
    StepAndDraw();
    ASSERT_TRUE(animator->IsPlaying());
    const float s = panel->localScale.x;
    const float a = panel->GetComponent<engine::CanvasGroup>()->alpha;
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", scale " << s << ", alpha " << a);
    ASSERT_LT(s, 0.99f);
    EXPECT_EQ(scene_->ui().compositions(), frame < 4 ? 1u : 2u);
    const auto at = [&](float x, float y) {
      return At(static_cast<int>(std::lround(100 + s * (x - 100))),
                static_cast<int>(std::lround(100 + s * (y - 100))));
    };
    EXPECT_TRUE(at(150, 100).Near(blend({255, 0, 0}, a), 8)) << at(150, 100);
    EXPECT_TRUE(at(90, 65).Near(blend(frame < 4 ? kGreen : kBlue, a), 8)) << at(90, 65);
    EXPECT_TRUE(At(static_cast<int>(100 + s * 60) + 3, 100).Near(kBackground, 8)) << "right of it";
    EXPECT_TRUE(At(100, static_cast<int>(100 - s * 45) - 3).Near(kBackground, 8)) << "above it";
  }
  for (int frame = 0; frame < 30 && animator->IsPlaying(); ++frame) StepAndDraw();
  ASSERT_FALSE(animator->IsPlaying());
  const uint64_t composed = scene_->ui().compositions();
  StepAndDraw();
  EXPECT_EQ(scene_->ui().compositions(), composed) << "at rest it is drawn as it is";
  EXPECT_TRUE(At(150, 100).Near(kRed, 8)) << At(150, 100);
  EXPECT_TRUE(At(90, 65).Near(kBlue, 8)) << At(90, 65);
  EXPECT_TRUE(At(163, 100).Near(kBackground, 8)) << At(163, 100);
}

TEST_F(SdlUiRender, RectMaskClipsChildrenAndHigherCanvasDrawsOnTop) {
  Open(200, 200);
  engine::Canvas* canvas = PixelCanvas(1);
  Object* view = Element(*eng_, "View", canvas->gameObject(), {0.5f, 0.5f}, {}, {100, 100});
  view->AddComponent<engine::RectMask>();
  Object* big = Element(*eng_, "Big", view, {0.5f, 0.5f}, {}, {180, 180});
  big->AddComponent<Image>()->color = {1, 0, 0, 1};  // a flat colour
  engine::Canvas* top = ui_test::MakeCanvas(*eng_, "Top", 1);
  top->referenceResolution = {200, 200, 0};
  Object* corner = Element(*eng_, "Corner", top->gameObject(), {0, 1}, {}, {80, 80}, {0, 1});
  corner->AddComponent<Image>()->color = {0, 1, 0, 1};
  // Created first but sorted higher: drawn last.
  std::swap(top->sortingOrder, canvas->sortingOrder);
  canvas->sortingOrder = 2;
  top->sortingOrder = 1;
  StepAndDraw();
  EXPECT_TRUE(At(100, 100).Near(kRed)) << At(100, 100);
  EXPECT_TRUE(At(52, 52).Near(kRed)) << "inside the mask, over the green corner";
  EXPECT_TRUE(At(45, 45).Near(kGreen)) << "outside the mask: only the corner";
  EXPECT_TRUE(At(160, 100).Near(kBackground)) << "the red square is clipped: " << At(160, 100);
}

// The sample screen: a popup panel with a title, a rich-text line, a slider, a scrolling list
// and a button, at 540 x 960. Set CORAL_UI_PREVIEW=/tmp/ui.png to look at it.
TEST_F(SdlUiRender, SampleScreen) {
  Open(540, 960);
  ui_test::BuildSampleScreen(*eng_);
  StepAndDraw();
  EXPECT_GT(scene_->ui().drawnLastFrame(), 60);
  // The button is drawn in its own green, over the panel.
  EXPECT_TRUE(At(180, 735).Near({102, 187, 74}, 30)) << At(180, 735);
  if (const char* path = std::getenv("CORAL_UI_PREVIEW")) {
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch),
              0);
    EXPECT_EQ(IMG_SavePNG(shot, path), 0) << IMG_GetError();
    SDL_FreeSurface(shot);
  }
}

}  // namespace
