// The SDL renderer drawing real frames with the software renderer: where sprites land, which
// one is on top, what is skipped, picture and text caching, and text alignment.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "tests/child_process.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/sdl/art_cache.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/text.h"
#include "tests/engine/sdl_test_video.h"

namespace {

using engine::Color;
using engine::Object;
using engine::SpriteRenderer;
using engine::Vector3;
using sdl_test::Rgb;

constexpr const char* kWhite = "white_square.svg";
constexpr const char* kHalves = "red_left_green_right.svg";  // left half red, right green
const Rgb kBackground{0, 0, 128};
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kOrange{255, 128, 0};

int CountLogLines(const std::string& needle) {
  int n = 0;
  for (const std::string& line : engine::GetLogSink().lines)
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

// A 200 x 200 window, camera at the origin with orthographicSize 1: 100 pixels per world unit,
// world (0, 0) at pixel (100, 100), y up.
class SdlRender : public ::testing::Test {
 public:  // the case tables below place things through the fixture
  static constexpr int kSize = 200;

  void SetUp() override {
    if (std::string why = sdl_test::UseHeadlessVideo(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    videoStarted_ = true;
    window_ = SDL_CreateWindow("test", 0, 0, kSize, kSize, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    engine::GetLogSink().lines.clear();
    eng_ = std::make_unique<engine::Engine>();
    eng_->screenWidth = eng_->screenHeight = kSize;
    eng_->resources.SetAssetDir(CORAL_TEST_DIR "/engine/fixtures");
    Object* cam = eng_->CreateObject("Main Camera");
    camera_ = cam->AddComponent<engine::Camera>();
    camera_->orthographicSize = 1;
    camera_->background = {0, 0, 128 / 255.0f, 1};
    scene_ = std::make_unique<engine::sdl::SceneRenderer>(renderer_);
  }

  void TearDown() override {
    scene_.reset();
    eng_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SpriteRenderer* AddSprite(const char* picture, Vector3 position, Vector3 size, Color tint = {},
                            Object* parent = nullptr) {
    Object* o = eng_->CreateObject(picture, parent);
    o->localPosition = position;
    auto* s = o->AddComponent<SpriteRenderer>();
    s->picture = picture;
    s->size = size;
    s->color = tint;
    return s;
  }

  void Draw() { scene_->Draw(*eng_); }
  // Steps a frame and draws inside it, as the window does (destruction is still pending).
  void StepAndDraw() {
    eng_->Step([&] { Draw(); });
  }

  Rgb At(int x, int y) {
    uint32_t p = 0;
    SDL_Rect r{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
    return sdl_test::FromArgb(p);
  }

  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<engine::Engine> eng_;
  engine::Camera* camera_ = nullptr;
  std::unique_ptr<engine::sdl::SceneRenderer> scene_;
};

// A tinted 0.5 x 0.5 square at world (0.25, 0.25), however it is placed, covers pixels
// x 100..149, y 50..99 and nothing else.
TEST_F(SdlRender, SpriteCoversItsWorldRectangleAndTheBackgroundShowsElsewhere) {
  struct Case {
    const char* name;
    std::function<void(SdlRender&)> place;
  };
  const Case cases[] = {
      {"direct",
       [](SdlRender& t) {
         t.AddSprite(kWhite, {0.25f, 0.25f}, {0.5f, 0.5f}, {1, 0.5f, 0, 1});
       }},
      {"under a parent scaled x2",
       [](SdlRender& t) {
         Object* parent = t.eng_->CreateObject("Parent");
         parent->localScale = {2, 2, 1};
         t.AddSprite(kWhite, {0.125f, 0.125f}, {0.25f, 0.25f}, {1, 0.5f, 0, 1}, parent);
       }},
      {"under a moved parent",
       [](SdlRender& t) {
         Object* parent = t.eng_->CreateObject("Parent");
         parent->localPosition = {-0.75f, 1.25f, 0};
         t.AddSprite(kWhite, {1.0f, -1.0f}, {0.5f, 0.5f}, {1, 0.5f, 0, 1}, parent);
       }},
  };
  struct Probe {
    int x, y;
    bool inside;
  };
  const Probe probes[] = {{125, 75, true},  {101, 51, true},  {148, 98, true},   {98, 75, false},
                          {151, 75, false}, {125, 48, false}, {125, 101, false}, {50, 150, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.place(*this);
    Draw();
    for (const Probe& p : probes)
      EXPECT_TRUE(At(p.x, p.y).Near(p.inside ? kOrange : kBackground))
          << "pixel " << p.x << "," << p.y << " is " << At(p.x, p.y);
  }
}

// World angles turn counter-clockwise (SDL's turn clockwise); a negative scale mirrors.
TEST_F(SdlRender, RotationAndMirroringFollowTheWorld) {
  struct Case {
    const char* name;
    float degrees, scaleX;
    Rgb left, right, above, below;
  };
  const Case cases[] = {
      {"upright", 0, 1, kRed, kGreen, {}, {}},
      {"quarter turn counter-clockwise", 90, 1, {}, {}, kGreen, kRed},
      {"quarter turn clockwise", -90, 1, {}, {}, kRed, kGreen},
      {"mirrored", 0, -1, kGreen, kRed, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SpriteRenderer* s = AddSprite(kHalves, {0, 0}, {1, 1});  // pixels 50..149 both ways
    s->gameObject()->localEulerAngles.z = c.degrees;
    s->gameObject()->localScale.x = c.scaleX;
    Draw();
    if (c.degrees == 0) {
      EXPECT_TRUE(At(70, 100).Near(c.left)) << At(70, 100);
      EXPECT_TRUE(At(130, 100).Near(c.right)) << At(130, 100);
    } else {
      EXPECT_TRUE(At(100, 70).Near(c.above)) << At(100, 70);
      EXPECT_TRUE(At(100, 130).Near(c.below)) << At(100, 130);
    }
  }
}

TEST_F(SdlRender, LayerThenOrderThenLaterCreationDecidesWhichSpriteIsOnTop) {
  struct Case {
    int firstLayer, firstOrder, secondLayer, secondOrder;
    bool firstOnTop;
  };
  const Case cases[] = {
      {0, 1, 0, 0, true},                         // higher order
      {0, 0, 0, 1, false},  {1, -5, 0, 9, true},  // the layer wins over the order
      {0, 0, 1, -5, false}, {0, 3, 0, 3, false},  // a tie: the later object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstLayer << "/" << c.firstOrder << " vs "
                                    << c.secondLayer << "/" << c.secondOrder);
    TearDown();
    SetUp();
    SpriteRenderer* first = AddSprite(kWhite, {0, 0}, {1, 1}, {1, 0, 0, 1});
    SpriteRenderer* second = AddSprite(kWhite, {0.2f, 0}, {1, 1}, {0, 1, 0, 1});
    first->sortingLayer = c.firstLayer;
    first->sortingOrder = c.firstOrder;
    second->sortingLayer = c.secondLayer;
    second->sortingOrder = c.secondOrder;
    Draw();
    EXPECT_TRUE(At(110, 100).Near(c.firstOnTop ? kRed : kGreen)) << At(110, 100);
  }
}

// The green sprite on top is taken out of the picture in each way the game can; the red one
// below must then show.
TEST_F(SdlRender, HiddenDisabledInactiveAndDestroyedSpritesAreNotDrawn) {
  struct Killer : engine::Component {
    Object* victim = nullptr;
    void Update() override { engine::Destroy(victim); }
  };
  struct Case {
    const char* name;
    std::function<void(SdlRender&, SpriteRenderer&)> hide;
  };
  const Case cases[] = {
      {"invisible", [](SdlRender&, SpriteRenderer& s) { s.visible = false; }},
      {"disabled", [](SdlRender&, SpriteRenderer& s) { s.enabled = false; }},
      {"no picture", [](SdlRender&, SpriteRenderer& s) { s.picture.clear(); }},
      {"transparent", [](SdlRender&, SpriteRenderer& s) { s.color.a = 0; }},
      {"zero scale",
       [](SdlRender&, SpriteRenderer& s) {
         s.gameObject()->localScale = {0, 0, 1};
       }},
      {"inactive", [](SdlRender&, SpriteRenderer& s) { s.gameObject()->SetActive(false); }},
      {"inactive parent",
       [](SdlRender& t, SpriteRenderer& s) {
         Object* parent = t.eng_->CreateObject("Parent");
         s.gameObject()->SetParent(parent);
         parent->SetActive(false);
       }},
      {"destroyed this frame",
       [](SdlRender& t, SpriteRenderer& s) {
         t.eng_->CreateObject("Killer")->AddComponent<Killer>()->victim = s.gameObject();
       }},
      {"parent destroyed this frame",
       [](SdlRender& t, SpriteRenderer& s) {
         Object* parent = t.eng_->CreateObject("Parent");
         s.gameObject()->SetParent(parent);
         t.eng_->CreateObject("Killer")->AddComponent<Killer>()->victim = parent;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddSprite(kWhite, {0, 0}, {1, 1}, {1, 0, 0, 1});
    SpriteRenderer* top = AddSprite(kWhite, {0, 0}, {1, 1}, {0, 1, 0, 1});
    top->sortingOrder = 1;
    StepAndDraw();
    ASSERT_TRUE(At(100, 100).Near(kGreen));  // the case is not set up yet
    c.hide(*this, *top);
    StepAndDraw();
    EXPECT_TRUE(At(100, 100).Near(kRed)) << At(100, 100);
  }
}

TEST_F(SdlRender, UnloadablePictureIsLoggedOnceAndTheRestIsDrawn) {
  for (const char* bad : {"no_such_picture.svg", "not_a_picture.svg"}) {
    SCOPED_TRACE(bad);
    TearDown();
    SetUp();
    AddSprite(bad, {-0.5f, 0}, {0.5f, 0.5f});
    AddSprite(kWhite, {0.5f, 0}, {0.5f, 0.5f}, {0, 1, 0, 1});
    for (int frame = 0; frame < 3; ++frame) Draw();
    EXPECT_EQ(CountLogLines(bad), 1);
    EXPECT_TRUE(At(50, 100).Near(kBackground)) << At(50, 100);
    EXPECT_TRUE(At(150, 100).Near(kGreen)) << At(150, 100);
  }
}

TEST_F(SdlRender, WithoutACameraTheFrameIsBlackAndThatIsLoggedOnce) {
  AddSprite(kWhite, {0, 0}, {1, 1});
  engine::Destroy(camera_->gameObject());
  Draw();
  Draw();
  EXPECT_TRUE(At(100, 100).Near({0, 0, 0}));
  EXPECT_EQ(CountLogLines("no camera"), 1);
}

TEST_F(SdlRender, SteadyFramesReuseTexturesAndANewSizeRasterisesOnce) {
  SpriteRenderer* s = AddSprite(kWhite, {0, 0}, {0.5f, 0.5f});
  AddSprite(kWhite, {50, 0}, {0.5f, 0.5f});  // far off screen: never rasterised
  const auto& pictures = scene_->pictures();
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 1u);
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 1u) << "a steady frame rasterised again";

  s->gameObject()->localScale = {1.5f, 1.5f, 1};
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 2u);
  EXPECT_TRUE(At(100 - 36, 100).Near({255, 255, 255})) << "not drawn at the new size";
  s->gameObject()->localScale = {1, 1, 1};
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 2u) << "the first size was forgotten";

  // A smaller screen: fewer pixels per world unit, so a new, crisp raster.
  eng_->screenWidth = eng_->screenHeight = 100;
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 3u);
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 3u);
  EXPECT_EQ(pictures.textureCount(), 3u);
}

TEST_F(SdlRender, AShrinkingLadderSpriteRasterisesOnceAndIsExactAtRest) {
  SpriteRenderer* s = AddSprite(kWhite, {0, 0}, {1, 1});
  s->sizeLadder = true;
  Object* o = s->gameObject();
  const auto& pictures = scene_->pictures();
  Draw();
  EXPECT_EQ(pictures.rasterisations(), 1u);
  // At rest it covers exactly its 100 pixels: x 50..149.
  EXPECT_TRUE(At(50, 100).Near({255, 255, 255})) << At(50, 100);
  EXPECT_TRUE(At(149, 100).Near({255, 255, 255})) << At(149, 100);
  EXPECT_TRUE(At(49, 100).Near(kBackground)) << At(49, 100);
  EXPECT_TRUE(At(150, 100).Near(kBackground)) << At(150, 100);

  // Shrinking over 60 frames, as a particle does, to a fifth of its size: the sizes come from
  // the first raster, a few dozen of them rather than one a frame.
  for (int frame = 1; frame <= 60; ++frame) {
    const float k = 1.0f - 0.8f * static_cast<float>(frame) / 60.0f;
    o->localScale = {k, k, 1};
    Draw();
  }
  EXPECT_EQ(pictures.rasterisations(), 1u) << "the SVG was rasterised again";
  EXPECT_LE(pictures.scalings(), 31u) << "a new size on nearly every frame";
  EXPECT_GE(pictures.scalings(), 10u) << "too coarse a ladder";
  // At a fifth, the drawn square is about 20 pixels wide around the centre.
  EXPECT_TRUE(At(100 - 8, 100).Near({255, 255, 255})) << At(92, 100);
  EXPECT_TRUE(At(100 - 13, 100).Near(kBackground)) << At(87, 100);
}

TEST_F(SdlRender, AGrowingLadderSpriteIsRasterisedOnceAtTheLargestScaleItReaches) {
  SpriteRenderer* s = AddSprite(kWhite, {0, 0}, {0.5f, 0.5f});
  s->sizeLadder = true;
  s->largestScale = 3;  // a ring opening from a fifth of its size to three times it
  const auto& pictures = scene_->pictures();
  for (int frame = 0; frame <= 30; ++frame) {
    const float k = 0.2f + 2.8f * static_cast<float>(frame) / 30.0f;
    s->gameObject()->localScale = {k, k, 1};
    Draw();
  }
  EXPECT_EQ(pictures.rasterisations(), 1u);
  EXPECT_GE(pictures.scalings(), 10u);
  // At three times: 150 pixels across the centre.
  EXPECT_TRUE(At(100 - 70, 100).Near({255, 255, 255})) << At(30, 100);
  EXPECT_TRUE(At(100 - 80, 100).Near(kBackground)) << At(20, 100);
}

TEST_F(SdlRender, ALongTurnedBandIsWholeAlongItsLength) {
  // 180 x 10 pixels at 45 degrees: drawn in pieces, which must meet without a gap.
  // A tall picture turned, and a wide one turned a quarter more, give the same band.
  const struct {
    const char* picture;
    Vector3 size;
    float degrees;
  } cases[] = {{"white_band.svg", {0.1f, 1.8f, 0}, 45.0f},
               {"white_band.svg", {0.1f, 1.8f, 0}, -30.0f},
               {"white_wide.svg", {1.8f, 0.1f, 0}, 135.0f},
               {"white_wide.svg", {1.8f, 0.1f, 0}, 60.0f + 180.0f}};
  // A sweep band is turned into pieces once and then copied: the first frame and the next
  // must both be whole. Pictures are smoothed when scaled or turned, as the window has them.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  for (const auto& c : cases)
    for (int sweep = 0; sweep < 3; ++sweep) {
      const float degrees =
          c.picture == std::string("white_band.svg") ? c.degrees : c.degrees - 90.0f;
      SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.degrees) +
                   (sweep == 0   ? ""
                    : sweep == 1 ? " sweep"
                                 : " sweep, a frame later"));
      TearDown();
      SetUp();
      SpriteRenderer* band = AddSprite(c.picture, {0, 0}, c.size);
      band->sweep = sweep > 0;
      band->gameObject()->localEulerAngles = {0, 0, c.degrees};
      Draw();
      if (sweep == 2) Draw();
      // The band's axis runs along its local y, turned counter-clockwise on screen.
      const float a = (90.0f + degrees) * 3.14159265f / 180.0f;
      const float ax = std::cos(a), ay = -std::sin(a);  // screen y grows downwards
      // Every pixel well inside the band, so a seam between pieces cannot slip between probes.
      for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) {
          const float dx = x + 0.5f - 100, dy = y + 0.5f - 100;
          const float along = dx * ax + dy * ay, across = -dx * ay + dy * ax;
          if (std::fabs(along) > 86 || std::fabs(across) > 3) continue;
          ASSERT_TRUE(At(x, y).Near({255, 255, 255}, 8))
              << "gap at " << x << "," << y << " (" << along << " along): " << At(x, y);
        }
      // Across the band, a little beyond its half width, and beyond its ends: background.
      for (int t : {-60, 0, 60}) {
        const int x = static_cast<int>(std::lround(100 + t * ax - 12 * ay));
        const int y = static_cast<int>(std::lround(100 + t * ay + 12 * ax));
        EXPECT_TRUE(At(x, y).Near(kBackground)) << t << ": " << At(x, y);
      }
      const int x = static_cast<int>(std::lround(100 + 96 * ax)),
                y = static_cast<int>(std::lround(100 + 96 * ay));
      EXPECT_TRUE(At(x, y).Near(kBackground)) << "past the end: " << At(x, y);
    }
  SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

// A sweep band (180 x 10 pixels) scaled along its length shows its middle at full brightness
// and nothing beyond; scaled across it keeps its width and fades.
TEST_F(SdlRender, ASweepShowsItsMiddleAsItGrowsAndFadesAsItThins) {
  const Rgb halfWhite{128, 128, 191};  // white at half over the dark blue background
  struct Case {
    const char* what;
    float degrees;
    Vector3 scale;
    Rgb centre, across4, along30, along70;
  };
  const Case cases[] = {
      {"half grown",
       0,
       {1, 0.5f, 1},
       {255, 255, 255},
       {255, 255, 255},
       {255, 255, 255},
       kBackground},
      {"half grown, diagonal",
       45,
       {1, 0.5f, 1},
       {255, 255, 255},
       {255, 255, 255},
       {255, 255, 255},
       kBackground},
      {"half faded", 0, {0.5f, 1, 1}, halfWhite, halfWhite, halfWhite, halfWhite},
      {"half faded, across", -90, {0.5f, 1, 1}, halfWhite, halfWhite, halfWhite, halfWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    SpriteRenderer* band = AddSprite("white_band.svg", {0, 0}, {0.1f, 1.8f, 0});
    band->sweep = true;
    band->gameObject()->localScale = c.scale;
    band->gameObject()->localEulerAngles = {0, 0, c.degrees};
    Draw();
    const float a = (90.0f + c.degrees) * 3.14159265f / 180.0f;
    const float ax = std::cos(a), ay = -std::sin(a);
    const auto at = [&](float along, float across) {
      return At(static_cast<int>(std::lround(100 + along * ax - across * ay - 0.5f)),
                static_cast<int>(std::lround(100 + along * ay + across * ax - 0.5f)));
    };
    EXPECT_TRUE(at(0, 0).Near(c.centre, 6)) << at(0, 0);
    EXPECT_TRUE(at(0, 3).Near(c.across4, 6)) << "across: " << at(0, 3);
    EXPECT_TRUE(at(30, 0).Near(c.along30, 6)) << "along 30: " << at(30, 0);
    EXPECT_TRUE(at(-30, 0).Near(c.along30, 6)) << "along -30: " << at(-30, 0);
    EXPECT_TRUE(at(70, 0).Near(c.along70, 6)) << "along 70: " << at(70, 0);
    EXPECT_TRUE(at(-70, 0).Near(c.along70, 6)) << "along -70: " << at(-70, 0);
  }
}

// Bands fading from frame to frame, two of them from the same picture at different fades in
// one frame, and one turned: each shows at its own fade (drawn at steps of an eighth of full,
// so within half a step of it), never at another band's or at an earlier frame's.
TEST_F(SdlRender, FadingSweepsEachShowTheirOwnFadeFrameByFrame) {
  struct Frame {
    float left, middle, turned;  // each band's scale across: its brightness
  };
  const Frame frames[] = {
      {1, 1, 1}, {0.5f, 0.25f, 0.75f}, {0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.25f},
      {0.97f, 0.04f, 0.6f}, {0.3f, 0.8f, 1},
  };
  SpriteRenderer* bands[] = {AddSprite("white_band.svg", {-0.7f, 0}, {0.1f, 1.8f, 0}),
                             AddSprite("white_band.svg", {-0.35f, 0}, {0.1f, 1.8f, 0}),
                             AddSprite("white_band.svg", {0.5f, 0}, {0.1f, 1.8f, 0})};
  bands[2]->gameObject()->localEulerAngles = {0, 0, 45};
  const int centres[][2] = {{30, 100}, {65, 100}, {150, 100}};
  for (SpriteRenderer* band : bands) band->sweep = true;
  for (size_t f = 0; f < std::size(frames); ++f) {
    const float fade[] = {frames[f].left, frames[f].middle, frames[f].turned};
    for (int k = 0; k < 3; ++k) bands[k]->gameObject()->localScale = {fade[k], 1, 1};
    Draw();
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE("frame " + std::to_string(f) + ", band " + std::to_string(k));
      const int lit = static_cast<int>(std::lround(255 * fade[k]));
      const Rgb want{lit, lit, 128 + static_cast<int>(std::lround(127 * fade[k]))};
      const Rgb got = At(centres[k][0], centres[k][1]);
      EXPECT_TRUE(got.Near(want, 17)) << got << ", want " << want;
    }
  }
}

TEST_F(SdlRender, MaskedSpritesShowOnlyOverCellsWithAMask) {
  // A row of three 0.5-unit cells at y = 0 whose middle one has no mask (a hole the pieces
  // fall through: screen x 75..125), over a row masked whole.
  const Vector3 cells[] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, -0.5f, 0}, {0, -0.5f, 0}, {0.5f, -0.5f, 0}};
  for (const Vector3& at : cells) {
    Object* cell = eng_->CreateObject("Mask");
    cell->localPosition = at;
    cell->AddComponent<engine::SpriteMask>()->size = {0.5f, 0.5f, 0};
  }
  // The band across the top row, flat or as a tall picture turned a quarter; and a sprite
  // that is not masked, turned or not.
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "flat");
    SpriteRenderer* band = turned ? AddSprite("white_band.svg", {0, 0}, {0.1f, 1.8f}, {1, 0, 0, 1})
                                  : AddSprite(kWhite, {0, 0}, {1.8f, 0.1f}, {1, 0, 0, 1});
    band->maskedBySprites = true;
    if (turned) band->gameObject()->localEulerAngles = {0, 0, 90};
    SpriteRenderer* plain = AddSprite(kWhite, {0, 0.6f}, {0.3f, 0.3f}, {0, 1, 0, 1});
    if (turned) plain->gameObject()->localEulerAngles = {0, 0, 180};
    Draw();
    EXPECT_TRUE(At(60, 100).Near(kRed)) << "left cell: " << At(60, 100);
    EXPECT_TRUE(At(140, 100).Near(kRed)) << "right cell: " << At(140, 100);
    EXPECT_TRUE(At(100, 100).Near(kBackground)) << "the hole: " << At(100, 100);
    EXPECT_TRUE(At(15, 100).Near(kBackground)) << "beyond the cells: " << At(15, 100);
    EXPECT_TRUE(At(100, 40).Near(kGreen)) << "the unmasked sprite: " << At(100, 40);
    eng_->Destroy(band->gameObject());  // outside a frame: at once
    eng_->Destroy(plain->gameObject());
  }
  // Wholly over masked cells (the lower row), wholly over the hole, and half off the board.
  SpriteRenderer* over = AddSprite(kWhite, {0.25f, -0.5f}, {0.4f, 0.4f}, {0, 1, 0, 1});
  SpriteRenderer* inHole = AddSprite(kWhite, {0, 0}, {0.3f, 0.3f}, {1, 0, 0, 1});
  SpriteRenderer* edge = AddSprite(kWhite, {0.75f, -0.5f}, {0.4f, 0.4f}, {1, 0, 0, 1});
  for (SpriteRenderer* m : {over, inHole, edge}) m->maskedBySprites = true;
  Draw();
  EXPECT_TRUE(At(125, 150).Near(kGreen)) << At(125, 150);
  EXPECT_TRUE(At(100, 100).Near(kBackground)) << At(100, 100);
  EXPECT_TRUE(At(170, 150).Near(kRed)) << "the part over the board: " << At(170, 150);
  EXPECT_TRUE(At(180, 150).Near(kBackground)) << "the part off it: " << At(180, 150);
}

TEST_F(SdlRender, AFullScreenOpaquePictureReplacesTheClearUnlessItFailsToDraw) {
  SpriteRenderer* floor = AddSprite(kWhite, {0, 0}, {2, 2}, {1, 0, 0, 1});
  floor->opaque = true;
  Draw();
  EXPECT_TRUE(At(0, 0).Near(kRed)) << At(0, 0);
  EXPECT_TRUE(At(199, 199).Near(kRed)) << At(199, 199);
  // A little short of the screen: the clear shows at the edge.
  floor->gameObject()->localPosition = {0.05f, 0, 0};
  Draw();
  EXPECT_TRUE(At(2, 100).Near(kBackground)) << At(2, 100);
  // Covering again but its picture gone: the frame is cleared, not left as it was.
  floor->gameObject()->localPosition = {};
  floor->picture = "missing.svg";
  Draw();
  EXPECT_TRUE(At(100, 100).Near(kBackground)) << At(100, 100);
}

// ---------------------------------------------------------------- picture cache limits

class SdlPictureCache : public SdlRender {
 protected:
  std::string white() const { return eng_->resources.assetDir() + "/" + kWhite; }
  static int Width(SDL_Texture* t) {
    int w = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
    return w;
  }
};

TEST_F(SdlPictureCache, OverTheFrameBudgetTheNearestSizeStandsInUntilTheNextFrame) {
  engine::sdl::PictureCache::Limits limits;
  limits.rasterPixelsPerFrame = 5000;
  engine::sdl::PictureCache cache(renderer_, limits);
  cache.BeginFrame();
  // Never shown before: rasterised whatever the budget, or the picture would be missing.
  EXPECT_EQ(Width(cache.Get(white(), 80, 80)), 80);
  cache.BeginFrame();
  EXPECT_EQ(Width(cache.Get(white(), 60, 60)), 60);  // 3600 of 5000
  EXPECT_EQ(Width(cache.Get(white(), 65, 65)), 60);  // 4225 more would overrun: the nearest
  EXPECT_EQ(cache.rasterisations(), 2u);
  cache.BeginFrame();
  EXPECT_EQ(Width(cache.Get(white(), 65, 65)), 65);
  EXPECT_EQ(cache.rasterisations(), 3u);
}

TEST_F(SdlPictureCache, ParticleSizesAreScaledFromTheLargestRasterOrStandInFromTheNearest) {
  engine::sdl::PictureCache::Limits limits;
  limits.nearRasterisationsPerFrame = 1;
  limits.scalePixelsPerFrame = 2100;
  engine::sdl::PictureCache cache(renderer_, limits);
  struct Ask {
    int size, rest;  // asked for, and the sprite's size at rest
    int got;         // returned, and what width and height now say
    bool newFrame;   // BeginFrame before asking
    int rasters, scalings;  // counts afterwards
  };
  const Ask asks[] = {
      {40, 0, 40, true, 1, 0},    // never made: rasterised, and kept
      {30, 0, 30, false, 1, 1},   // smaller: scaled from the kept raster (900 of 2100 pixels)
      {38, 0, 40, false, 1, 1},   // 1444 more pixels would overrun: the nearest made
      {50, 0, 40, false, 1, 1},   // larger, and the frame's one rasterisation is spent
      {50, 0, 50, true, 2, 1},    // a new frame: rasterised, and kept as the largest
      {45, 0, 45, false, 2, 2},   // scaled from 50
      {55, 60, 50, false, 2, 2},  // larger again, nothing left to rasterise with
      {55, 60, 55, true, 3, 3},   // rasterised at its rest size 60, then scaled to 55
      {44, 60, 44, false, 3, 4},  // scaled from 60
      {40, 0, 40, false, 3, 4},   // made already: costs nothing
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.size);
    if (a.newFrame) cache.BeginFrame();
    int w = a.size, h = a.size;
    SDL_Texture* t = cache.GetNear(white(), w, h, a.rest, a.rest);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w, a.got);
    EXPECT_EQ(h, a.got);
    EXPECT_EQ(Width(t), a.got);
    EXPECT_EQ(cache.rasterisations(), static_cast<uint64_t>(a.rasters));
    EXPECT_EQ(cache.scalings(), static_cast<uint64_t>(a.scalings));
  }
  int w = 10, h = 10;
  EXPECT_EQ(cache.GetNear(eng_->resources.assetDir() + "/missing.svg", w, h), nullptr);
}

TEST_F(SdlPictureCache, TheNearestMadeSizeIsNearestOnBothSides) {
  engine::sdl::PictureCache::Limits limits;
  limits.nearRasterisationsPerFrame = 2;
  limits.scalePixelsPerFrame = 0;  // only made sizes
  engine::sdl::PictureCache cache(renderer_, limits);
  cache.BeginFrame();
  int w = 20, h = 10;
  cache.GetNear(white(), w, h);
  w = 20, h = 100;
  cache.GetNear(white(), w, h);
  cache.BeginFrame();
  cache.Get(white(), 30, 30);  // plain sizes do not spend the particles' budget
  cache.Get(white(), 31, 31);
  w = 20, h = 12;  // a band just starting to grow
  cache.GetNear(white(), w, h);
  w = 20, h = 11;
  cache.GetNear(white(), w, h);
  w = 20, h = 95;  // over the budget: the same width, but only 20 x 100 is near
  cache.GetNear(white(), w, h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 100);
}

TEST_F(SdlPictureCache, EvictsTheLeastRecentlyUsedButKeepsWhatIsOnScreen) {
  engine::sdl::PictureCache::Limits limits;
  limits.maxTextures = 4;
  engine::sdl::PictureCache cache(renderer_, limits);
  cache.BeginFrame();
  cache.Get(white(), 10, 10);  // seen once, long ago
  for (int size = 11; size <= 16; ++size) {
    cache.BeginFrame();
    cache.Get(white(), 20, 20);  // on screen every frame
    cache.Get(white(), size, size);
  }
  cache.BeginFrame();
  EXPECT_LE(cache.textureCount(), limits.maxTextures);
  // Eight sizes were made; the frame's drawing must hear of every one that went, as a new
  // texture may take a destroyed one's address.
  EXPECT_EQ(cache.texturesDestroyed(), 8 - cache.textureCount());
  const uint64_t before = cache.rasterisations();
  cache.Get(white(), 20, 20);
  cache.Get(white(), 16, 16);
  EXPECT_EQ(cache.rasterisations(), before) << "a texture drawn last frame was evicted";
  cache.Get(white(), 10, 10);
  EXPECT_EQ(cache.rasterisations(), before + 1) << "the oldest texture was kept";
}

TEST_F(SdlPictureCache, MorePicturesOnScreenThanTheLimitAreKeptRatherThanRasterisedEachFrame) {
  engine::sdl::PictureCache::Limits limits;
  limits.maxTextures = 2;
  engine::sdl::PictureCache cache(renderer_, limits);
  for (int frame = 0; frame < 3; ++frame) {
    cache.BeginFrame();
    for (int size = 30; size < 34; ++size) cache.Get(white(), size, size);
  }
  EXPECT_EQ(cache.rasterisations(), 4u);
}

// ---------------------------------------------------------------- text

class SdlText : public SdlRender {
 protected:
  void SetUp() override {
    SdlRender::SetUp();
    if (IsSkipped()) return;
    bool font = false;
    for (const std::string& path : engine::TextFontCandidates(eng_->resources.assetDir()))
      if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        SDL_RWclose(rw);
        font = true;
      }
    if (!font) GTEST_SKIP() << "no DejaVu Sans Bold installed (fonts-dejavu-core)";
  }
  engine::Text* AddText(const std::string& s, engine::Text::Align align, Vector3 at = {}) {
    Object* o = eng_->CreateObject("Label");
    o->localPosition = at;
    auto* t = o->AddComponent<engine::Text>();
    t->text = s;
    t->align = align;
    t->fontSize = 0.3f;  // capitals 30 px tall
    t->color = {0, 1, 0, 1};
    return t;
  }
};

TEST_F(SdlText, AlignmentPutsTheLineOnItsSideOfTheAnchorAndCentresItVertically) {
  using Align = engine::Text::Align;
  struct Case {
    Align align;
    bool leftOfAnchor, rightOfAnchor;
  };
  const Case cases[] = {
      {Align::Left, false, true}, {Align::Center, true, true}, {Align::Right, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    TearDown();
    SetUp();
    AddText("\u2588\u2588", c.align);  // two full blocks: solid ink to probe
    Draw();
    EXPECT_EQ(At(88, 100).Near(kGreen), c.leftOfAnchor) << At(88, 100);
    EXPECT_EQ(At(112, 100).Near(kGreen), c.rightOfAnchor) << At(112, 100);
    // Vertically the block spans the capitals' middle, which sits on the anchor.
    const int x = c.leftOfAnchor ? 88 : 112;
    EXPECT_TRUE(At(x, 85).Near(kGreen)) << At(x, 85);
    EXPECT_TRUE(At(x, 112).Near(kGreen)) << At(x, 112);
    EXPECT_TRUE(At(x, 140).Near(kBackground)) << At(x, 140);
    EXPECT_TRUE(At(x, 60).Near(kBackground)) << At(x, 60);
  }
}

// The regular face opens when a line first asks for it, not when it is offered: a browser's
// start screen writes in bold before the regular face has arrived, and the regular lines after
// it must still get it. One that never comes leaves those lines in bold.
TEST_F(SdlText, TheRegularFaceOpensWhenALineFirstAsksForItNotWhenOffered) {
  const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(system)) GTEST_SKIP() << "no DejaVu Sans installed (fonts-dejavu-core)";
  for (const bool arrives : {true, false}) {
    SCOPED_TRACE(arrives ? "the face arrives after the bold lines" : "the face never comes");
    const std::string dir = ::testing::TempDir() + "regular_face/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::sdl::TextCache texts(renderer_);
    ASSERT_TRUE(texts.EnsureFont(engine::TextFontCandidates(eng_->resources.assetDir())));
    texts.OfferRegularFont({dir + "DejaVuSans.ttf"});
    const std::string line = "Welcome to Coral Rush";
    const int bold = texts.MeasureWidth(line, 40, true);
    ASSERT_GT(bold, 0);
    if (arrives) std::filesystem::copy_file(system, dir + "DejaVuSans.ttf");
    const int regular = texts.MeasureWidth(line, 40, false);
    if (arrives)
      EXPECT_LT(regular, bold) << "the regular face, narrower than the bold";
    else
      EXPECT_EQ(regular, bold) << "the bold face stands in";
    std::filesystem::remove_all(dir);
  }
}

TEST_F(SdlText, TextSortsWithSpritesAndRecolouringDoesNotRenderAgain) {
  SpriteRenderer* below = AddSprite(kWhite, {0, 0}, {1, 1}, {1, 0, 0, 1});
  engine::Text* label = AddText("\u2588", engine::Text::Align::Center);
  below->sortingOrder = 1;
  Draw();
  EXPECT_TRUE(At(100, 100).Near(kRed)) << "text drawn above a sprite of higher order";
  label->sortingOrder = 2;
  Draw();
  EXPECT_TRUE(At(100, 100).Near(kGreen)) << At(100, 100);
  const uint64_t renders = scene_->texts().renders();
  EXPECT_EQ(renders, 1u);
  label->color = {0, 0, 1, 1};  // a fade or a flash changes only the tint
  Draw();
  EXPECT_TRUE(At(100, 100).Near({0, 0, 255})) << At(100, 100);
  EXPECT_EQ(scene_->texts().renders(), renders);
  label->text = "\u2588\u2588";
  Draw();
  EXPECT_EQ(scene_->texts().renders(), renders + 1);
}

TEST_F(SdlText, ALabelZoomingThroughManySizesDrawsAtEachAndBackAgain) {
  engine::Text* label = AddText("\u2588", engine::Text::Align::Center);
  // More sizes than the fonts kept open at once, then the first size again.
  for (int step = 0; step <= 40; ++step) {
    const float k = step < 40 ? 0.5f + 0.05f * static_cast<float>(step) : 1.0f;
    label->gameObject()->localScale = {k, k, 1};
    Draw();
    ASSERT_TRUE(At(100, 100).Near(kGreen)) << "size " << k << ": " << At(100, 100);
  }
  EXPECT_EQ(scene_->texts().renders(), 40u) << "the first size was rendered twice or not at all";
}

}  // namespace

namespace {

TEST_F(SdlPictureCache, TheReducedSetRasterisesAtHalfSizeAndKeepsIt) {
  engine::sdl::PictureCache cache(renderer_);
  cache.BeginFrame();
  EXPECT_EQ(Width(cache.Get(white(), 80, 80)), 80);
  cache.SetRasterScale(0.5f);
  cache.BeginFrame();
  EXPECT_EQ(Width(cache.Get(white(), 80, 80)), 40) << "drawn stretched to 80";
  EXPECT_EQ(Width(cache.Get(white(), 80, 80)), 40);
  EXPECT_EQ(cache.rasterisations(), 2u) << "kept under the size asked for";
  EXPECT_EQ(cache.textureCount(), 1u) << "the full-size raster was let go";
}

}  // namespace

// ---------------------------------------------------------------- art kept on disk

namespace {

std::string FreshArtDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "art_" + name + "_" + std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(dir);
  return dir;
}

// The texture's pixels, read back by drawing it alone into the top left corner.
std::vector<Uint32> PixelsOf(SDL_Renderer* renderer, SDL_Texture* texture) {
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect at{0, 0, w, h};
  SDL_RenderCopy(renderer, texture, nullptr, &at);
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}

TEST_F(SdlPictureCache, ASecondStartReadsTheRasterFromDiskPixelForPixel) {
  const std::string dir = FreshArtDir("second_start");
  const std::string halves = eng_->resources.assetDir() + "/" + kHalves;
  std::vector<Uint32> first;
  {
    engine::sdl::PictureCache cache(renderer_);
    cache.SetArtCache(std::make_unique<engine::sdl::ArtCache>(dir));
    cache.BeginFrame();
    SDL_Texture* t = cache.Get(halves, 40, 20);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache.rasterisations(), 1u);
    first = PixelsOf(renderer_, t);
  }
  engine::sdl::PictureCache again(renderer_);
  again.SetArtCache(std::make_unique<engine::sdl::ArtCache>(dir));
  again.BeginFrame();
  SDL_Texture* t = again.Get(halves, 40, 20);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(again.rasterisations(), 0u);
  EXPECT_EQ(again.artCache()->hits(), 1u);
  EXPECT_EQ(PixelsOf(renderer_, t), first);
  // Another size, or a picture with other contents, is not taken from there.
  again.Get(halves, 30, 20);
  again.Get(white(), 40, 20);
  EXPECT_EQ(again.rasterisations(), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

SDL_Surface* Checkerboard(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          (x + y) % 2 ? 0xFF102030u : 0x80FFEEDDu;
  return s;
}

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (int y = 0; y < a.h; ++y)
    if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                    static_cast<const Uint8*>(b.pixels) + y * b.pitch, static_cast<size_t>(a.w) * 4) != 0)
      return false;
  return true;
}

TEST(ArtCache, ADamagedFileIsIgnoredAndTheNextStoreReplacesIt) {
  const std::string dir = FreshArtDir("damaged");
  engine::sdl::ArtCache cache(dir);
  SDL_Surface* pixels = Checkerboard(7, 5);  // asked 8 x 5: a picture keeps its proportions
  const uint64_t hash = engine::sdl::ArtCache::Hash("<svg/>");
  ASSERT_TRUE(cache.Store(hash, 8, 5, *pixels));
  const auto files = [&] {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
    return out;
  };
  ASSERT_EQ(files().size(), 1u);
  const std::string file = files().front().string();
  const std::string good = *engine::files::ReadFile(file);
  struct Damage {
    const char* what;
    std::function<std::string(std::string)> apply;
  };
  const Damage damages[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"header only", [](std::string b) { return b.substr(0, 40); }},
      {"one byte short", [](std::string b) { return b.substr(0, b.size() - 1); }},
      {"one byte more", [](std::string b) { return b + "x"; }},
      {"a pixel changed", [](std::string b) { b[b.size() - 3] ^= 0x40; return b; }},
      {"not an art file", [](std::string b) { b[0] = 'X'; return b; }},
      {"says it is wider than asked, beyond rounding", [](std::string b) { b[8] = 10; return b; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(engine::files::WriteFileAtomic(file, d.apply(good)));
    EXPECT_EQ(cache.Load(hash, 8, 5), nullptr);
    ASSERT_TRUE(cache.Store(hash, 8, 5, *pixels));
    SDL_Surface* back = cache.Load(hash, 8, 5);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*back, *pixels));
    SDL_FreeSurface(back);
  }
  EXPECT_EQ(files().size(), 1u) << "nothing left aside";
  EXPECT_EQ(cache.Load(hash, 8, 6), nullptr) << "another size";
  EXPECT_EQ(cache.Load(hash + 1, 8, 5), nullptr) << "another picture";
  SDL_FreeSurface(pixels);
  std::filesystem::remove_all(dir);
}

// What stands at a cache file's name but is no regular file is a miss, at once: a FIFO with
// no writer used to hold the window before its first frame. The load runs in a child with an
// alarm, so a wait fails the test instead of hanging it.
TEST(ArtCache, AnythingButARegularFileIsAMissWithoutWaiting) {
  const std::string dir = FreshArtDir("not_files");
  engine::sdl::ArtCache cache(dir);
  const uint64_t hash = engine::sdl::ArtCache::Hash("<svg/>");
  SDL_Surface* pixels = Checkerboard(8, 5);
  ASSERT_TRUE(cache.Store(hash, 8, 5, *pixels));
  SDL_FreeSurface(pixels);
  const std::string file = std::filesystem::directory_iterator(dir)->path().string();
  struct Case {
    const char* what;
    std::function<bool()> make;
  };
  const Case cases[] = {
      {"a FIFO", [&] { return ::mkfifo(file.c_str(), 0644) == 0; }},
      {"a folder", [&] { return std::filesystem::create_directory(file); }},
      {"a link to a device", [&] { return ::symlink("/dev/zero", file.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(file);
    ASSERT_TRUE(c.make());
    const int status = test_child::Run([&] {
      ::alarm(10);
      engine::sdl::ArtCache again(dir);
      return again.Load(hash, 8, 5) == nullptr ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "128 + 14: the load waited on it";
  }
  std::filesystem::remove_all(dir);
}

// SDL_image keeps a picture's proportions and may round a side up: a panel asked at 412 x 463
// comes back 412 x 464. Such a raster must be read back on the next start, not rasterised again.
TEST(ArtCache, ARasterAPixelLargerThanAskedIsReadBackButNotTwoPixels) {
  const std::string dir = FreshArtDir("rounded");
  engine::sdl::ArtCache cache(dir);
  const uint64_t hash = engine::sdl::ArtCache::Hash("<svg/>");
  struct Case {
    int w, h;
    bool kept;
  };
  const Case cases[] = {{8, 6, true}, {9, 5, true}, {8, 5, true}, {8, 7, false}, {10, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " asked as 8x5");
    SDL_Surface* pixels = Checkerboard(c.w, c.h);
    ASSERT_TRUE(cache.Store(hash, 8, 5, *pixels));
    SDL_Surface* back = cache.Load(hash, 8, 5);
    EXPECT_EQ(back != nullptr, c.kept);
    if (back) {
      EXPECT_TRUE(SamePixels(*back, *pixels));
    }
    SDL_FreeSurface(back);
    SDL_FreeSurface(pixels);
  }
  std::filesystem::remove_all(dir);
}

TEST(ArtCache, WithoutAFolderItKeepsNothingAndSaysSo) {
  const std::string blocker = FreshArtDir("blocked");
  ASSERT_TRUE(engine::files::WriteFileAtomic(blocker.substr(0, blocker.size() - 1), "a file"));
  SDL_Surface* pixels = Checkerboard(4, 4);
  for (const std::string& dir : {std::string(), blocker + "art/"}) {
    SCOPED_TRACE(dir);
    engine::sdl::ArtCache cache(dir);
    EXPECT_FALSE(cache.Store(1, 4, 4, *pixels));
    EXPECT_EQ(cache.Load(1, 4, 4), nullptr);
  }
  SDL_FreeSurface(pixels);
  std::filesystem::remove(blocker.substr(0, blocker.size() - 1));
}

}  // namespace

namespace {

TEST(ArtCache, PastItsLimitTheLeastRecentlyUsedFilesGo) {
  const std::string dir = FreshArtDir("limit");
  SDL_Surface* pixels = Checkerboard(16, 16);  // 1 KiB of pixels, 40 bytes of header
  const uint64_t file = 16 * 16 * 4 + 40;
  {
    engine::sdl::ArtCache cache(dir, 4 * file);
    for (uint64_t k = 1; k <= 4; ++k) ASSERT_TRUE(cache.Store(k, 16, 16, *pixels));
  }
  // Their times a second apart, oldest first, then the oldest read again.
  const auto now = std::filesystem::file_time_type::clock::now();
  for (uint64_t k = 1; k <= 4; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-16x16.px", static_cast<unsigned long long>(k));
    std::filesystem::last_write_time(dir + name, now - std::chrono::seconds(10 - k));
  }
  engine::sdl::ArtCache cache(dir, 4 * file);
  SDL_Surface* read = cache.Load(1, 16, 16);
  ASSERT_NE(read, nullptr);
  SDL_FreeSurface(read);
  ASSERT_TRUE(cache.Store(5, 16, 16, *pixels));  // five files: over the limit, down to three
  const bool kept[] = {true, false, false, true, true};
  for (uint64_t k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    SDL_Surface* s = cache.Load(k, 16, 16);
    EXPECT_EQ(s != nullptr, kept[k - 1]);
    if (s) SDL_FreeSurface(s);
  }
  SDL_FreeSurface(pixels);
  std::filesystem::remove_all(dir);
}

}  // namespace
