// The window loop on a headless video driver: a counted run with screenshot and statistics,
// SDL events reaching the engine as pointer, back and pause, and closing the window.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/sdl/platform.h"
#include "tests/engine/sdl_test_video.h"

namespace {

using engine::sdl::Platform;
using engine::sdl::RunOptions;
using sdl_test::Rgb;

// Writes down, frame by frame, what the game would see.
struct Witness : engine::Component {
  std::vector<std::string> frames;
  std::vector<bool> pauses;
  bool quit = false;
  void Update() override {
    const engine::Input& in = engine::E().input;
    std::string seen;
    const engine::Vector3 at = in.mousePosition();
    if (in.GetMouseButtonDown(0))
      seen += "down(" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + ")";
    if (in.GetMouseButtonUp(0))
      seen += "up(" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + ")";
    if (in.BackPressed()) seen += "back";
    frames.push_back(seen);
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { quit = true; }
};

class SdlPlatform : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120, kHeight = 160;

  void SetUp() override {
    if (std::string why = sdl_test::UseHeadlessVideo(); !why.empty()) GTEST_SKIP() << why;
    std::string error;
    platform_ = Platform::Create("test", kWidth, kHeight, &error);
    ASSERT_NE(platform_, nullptr) << error;
    eng_ = std::make_unique<engine::Engine>();
    eng_->resources.SetAssetDir(CORAL_TEST_DIR "/engine/fixtures");
    witness_ = eng_->CreateObject("Witness")->AddComponent<Witness>();
  }
  void TearDown() override {
    eng_.reset();
    platform_.reset();
  }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Key(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  static SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  static SDL_Event Plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  }

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<engine::Engine> eng_;
  Witness* witness_ = nullptr;
};

TEST_F(SdlPlatform, CountedRunStepsExactlyThatManyFramesAndShootsTheLastOne) {
  // orthographicSize 0.8 on 160 pixels: 100 pixels per unit. A green square 0.4 wide at
  // world (0.2, 0) covers x 60..99, y 60..99 of the 120 x 160 window.
  auto* cam = eng_->CreateObject("Main Camera")->AddComponent<engine::Camera>();
  cam->orthographicSize = 0.8f;
  cam->background = {1, 1, 0, 1};
  engine::Object* square = eng_->CreateObject("Square");
  square->localPosition = {0.2f, 0, 0};
  auto* sprite = square->AddComponent<engine::SpriteRenderer>();
  sprite->picture = "white_square.svg";
  sprite->size = {0.4f, 0.4f, 0};
  sprite->color = {0, 1, 0, 1};

  const std::string shot = testing::TempDir() + "sdl_platform_shot.png";
  std::remove(shot.c_str());
  RunOptions opt;
  opt.frames = 3;
  opt.screenshot = shot;
  opt.stats = true;
  testing::internal::CaptureStdout();
  const int code = platform_->Run(*eng_, opt);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(code, 0);
  EXPECT_EQ(eng_->clock.frameCount, 3);
  EXPECT_EQ(witness_->frames.size(), 3u);
  EXPECT_TRUE(witness_->quit);
  EXPECT_EQ(eng_->screenWidth, kWidth);
  EXPECT_EQ(eng_->screenHeight, kHeight);

  ASSERT_EQ(out.find('\n'), out.size() - 1) << "not one line: " << out;
  for (const char* key : {"\"firstFrameMs\":", "\"frames\":3,",
                          "\"frameCpuMsP50\":", "\"frameCpuMsP95\":", "\"frameCpuMsP99\":"})
    EXPECT_NE(out.find(key), std::string::npos) << key << " missing from " << out;

  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, kWidth);
  EXPECT_EQ(png->h, kHeight);
  auto at = [&](int x, int y) {
    return sdl_test::FromArgb(*reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(png->pixels) + y * png->pitch + x * 4));
  };
  const struct {
    int x, y;
    Rgb colour;
  } probes[] = {{80, 80, {0, 255, 0}},    {61, 61, {0, 255, 0}},    {98, 98, {0, 255, 0}},
                {57, 80, {255, 255, 0}},  {102, 80, {255, 255, 0}}, {80, 57, {255, 255, 0}},
                {80, 102, {255, 255, 0}}, {5, 150, {255, 255, 0}}};
  for (const auto& p : probes)
    EXPECT_TRUE(at(p.x, p.y).Near(p.colour)) << p.x << "," << p.y << ": " << at(p.x, p.y);
  SDL_FreeSurface(png);
}

// A screen at rest is stepped but not presented again: only the frames in which something
// moved, and those after the window may have lost its picture, are. The last frame's shot is
// the scene as it is, whether that frame was presented or not.
TEST_F(SdlPlatform, OnlyFramesThatChangeOrFollowAWindowEventArePresented) {
  struct Mover : engine::Component {
    std::vector<int> at;  // frames (from 1) on which the square moves
    void Update() override {
      const int frame = static_cast<int>(engine::E().clock.frameCount);
      if (std::find(at.begin(), at.end(), frame) != at.end()) gameObject()->localPosition.x -= 0.1f;
    }
  };
  struct Case {
    const char* what;
    std::vector<int> moves;
    int eventAfter;  // a window event pushed after this frame (0: none)
    int presented;   // of six, the first and the last (drawn for its shot) among them
    int squareLeft;  // pixels, in the shot
  };
  const Case cases[] = {
      {"at rest", {}, 0, 2, 60},
      {"moving on every frame", {1, 2, 3, 4, 5, 6}, 0, 6, 0},
      {"moving once", {4}, 0, 3, 50},
      {"exposed once", {}, 3, 3, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    auto* cam = eng_->CreateObject("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 0.8f;
    cam->background = {1, 1, 0, 1};
    engine::Object* square = eng_->CreateObject("Square");
    square->localPosition = {0.2f, 0, 0};
    auto* sprite = square->AddComponent<engine::SpriteRenderer>();
    sprite->picture = "white_square.svg";
    sprite->size = {0.4f, 0.4f, 0};
    sprite->color = {0, 1, 0, 1};
    square->AddComponent<Mover>()->at = c.moves;
    RunOptions opt;
    opt.frames = 6;
    opt.stats = true;
    opt.screenshot = testing::TempDir() + "sdl_platform_rest.png";
    opt.afterFrame = [&] {
      if (eng_->clock.frameCount == c.eventAfter) Push(Window(SDL_WINDOWEVENT_EXPOSED));
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(platform_->Run(*eng_, opt), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"frames\":6,\"presentedFrames\":" + std::to_string(c.presented) + ","),
              std::string::npos)
        << out;
    SDL_Surface* loaded = IMG_Load(opt.screenshot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(png, nullptr);
    const auto green = [&](int x) {
      return sdl_test::FromArgb(*reinterpret_cast<const uint32_t*>(
                                    static_cast<const uint8_t*>(png->pixels) + 80 * png->pitch + x * 4))
          .Near({0, 255, 0});
    };
    if (c.squareLeft > 0) {
      EXPECT_FALSE(green(c.squareLeft - 2));
    }
    EXPECT_TRUE(green(c.squareLeft + 1));
    EXPECT_TRUE(green(c.squareLeft + 38));
    SDL_FreeSurface(png);
  }
}

TEST_F(SdlPlatform, UnwritableScreenshotFailsTheRunWithoutStoppingIt) {
  RunOptions opt;
  opt.frames = 2;
  opt.screenshot = testing::TempDir() + "no_such_folder/shot.png";
  EXPECT_EQ(platform_->Run(*eng_, opt), 1);
  EXPECT_EQ(eng_->clock.frameCount, 2);
}

TEST_F(SdlPlatform, MouseTouchAndKeysArriveAsOnePointerAndTheBackKey) {
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  Push(Mouse(SDL_MOUSEMOTION, 30, 40));
  Push(Mouse(SDL_MOUSEBUTTONUP, 30, 40));
  // SDL's mouse copy of a touch: the finger events below already carry it.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
  Push(Mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_TOUCH_MOUSEID));
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));  // pixels (60, 40)
  Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));   // a second finger is not a second pointer
  Push(Finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f));
  Push(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
  Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));  // pixels (30, 80)
  Push(Key(SDL_SCANCODE_ESCAPE));
  Push(Key(SDL_SCANCODE_ESCAPE, /*repeat=*/true));
  Push(Key(SDL_SCANCODE_SPACE));
  Push(Key(SDL_SCANCODE_AC_BACK));
  RunOptions opt;
  opt.frames = 5;
  platform_->Run(*eng_, opt);
  // One press and one release per frame; the back keys ride along with the last release. A
  // press is seen where it happened: the motion after it waits for the next frame.
  EXPECT_EQ(witness_->frames, (std::vector<std::string>{"down(10,20)", "up(30,40)", "down(60,40)",
                                                        "up(30,80)back", ""}));
}

TEST_F(SdlPlatform, FocusAndBackgroundPauseTheGameOncePerChange) {
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Plain(SDL_APP_WILLENTERBACKGROUND));
  Push(Plain(SDL_APP_DIDENTERFOREGROUND));
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  RunOptions opt;
  opt.frames = 2;
  platform_->Run(*eng_, opt);
  EXPECT_EQ(witness_->pauses, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(eng_->clock.frameCount, 2);
}

// A browser tab hidden and shown: the page tells the platform between frames (a hidden tab
// runs none), the game hears it at once, and only once per change together with focus.
TEST_F(SdlPlatform, BackgroundFromThePageTellsTheGameAtOnceAndOncePerChange) {
  platform_->SetBackground(*eng_, true);
  EXPECT_EQ(witness_->pauses, (std::vector<bool>{true}));
  platform_->SetBackground(*eng_, true);
  platform_->SetBackground(*eng_, false);
  EXPECT_EQ(witness_->pauses, (std::vector<bool>{true, false}));
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  RunOptions opt;
  opt.frames = 2;
  platform_->Run(*eng_, opt);
  EXPECT_EQ(witness_->pauses, (std::vector<bool>{true, false, true, false}));
  // The page reads the run's frame times as the stats line gives them.
  // Nothing moves: the second frame is not presented again.
  EXPECT_EQ(platform_->FrameStats().rfind("{\"frames\":2,\"presentedFrames\":1,\"frameCpuMsP50\":", 0), 0u)
      << platform_->FrameStats();
}

TEST_F(SdlPlatform, ClosingTheWindowEndsTheRunAndTellsTheGame) {
  for (SDL_Event e : {Plain(SDL_QUIT), Window(SDL_WINDOWEVENT_CLOSE)}) {
    SCOPED_TRACE(e.type);
    TearDown();
    SetUp();
    Push(e);
    RunOptions opt;
    opt.frames = 100;
    EXPECT_EQ(platform_->Run(*eng_, opt), 0);
    EXPECT_EQ(eng_->clock.frameCount, 0);
    EXPECT_TRUE(witness_->quit);
  }
}

// A window wider than a portrait screen shows the game in a portrait band in its middle:
// the game is told the band's size, presses land where they are in the band, and a shot is
// the band alone. A taller window (a phone) is filled whole.
TEST(SdlPlatformLetterbox, AWideWindowShowsTheGameInAPortraitBand) {
  if (std::string why = sdl_test::UseHeadlessVideo(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    int w, h;
    int gameW;  // width the game is told
  } cases[] = {{400, 300, 225}, {300, 400, 300}, {200, 600, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::string error;
    auto platform = Platform::Create("test", c.w, c.h, &error);
    ASSERT_NE(platform, nullptr) << error;
    engine::Engine eng;
    auto* witness = eng.CreateObject("Witness")->AddComponent<Witness>();
    platform->UpdateScreenSize(eng);
    EXPECT_EQ(eng.screenWidth, c.gameW);
    EXPECT_EQ(eng.screenHeight, c.h);
    // A click in the middle of the window is the middle of the game.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = c.w / 2;
    down.button.y = c.h / 2;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    RunOptions opt;
    opt.frames = 3;
    opt.screenshot = ::testing::TempDir() + "letterbox.png";
    EXPECT_EQ(platform->Run(eng, opt), 0);
    const int left = (c.w - c.gameW) / 2;  // the bar left of the band
    const std::string expected = "down(" + std::to_string(c.w / 2 - left) + "," + std::to_string(c.h / 2) + ")";
    bool seen = false;
    for (const std::string& f : witness->frames) seen = seen || f == expected;
    EXPECT_TRUE(seen) << "the press at the window's middle: " << ::testing::PrintToString(witness->frames);
    SDL_Surface* shot = IMG_Load(opt.screenshot.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, c.gameW);
    EXPECT_EQ(shot->h, c.h);
    SDL_FreeSurface(shot);
  }
}

TEST(SdlPlatformCreate, RefusesAWindowSizeNoScreenHas) {
  for (auto [w, h] : {std::pair{0, 960}, std::pair{540, -1}, std::pair{100000, 960}}) {
    std::string error;
    EXPECT_EQ(Platform::Create("test", w, h, &error), nullptr);
    EXPECT_NE(error.find("window size"), std::string::npos) << error;
  }
}

}  // namespace
