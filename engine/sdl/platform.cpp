// The game window: SDL start-up, event translation, the paced frame loop, screenshots and
// frame statistics.
#include "engine/sdl/platform.h"
#include "engine/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/art_cache.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/sdl/browser.h"
#endif

namespace engine::sdl {

namespace {

// Taken during static initialisation, as close to process start as portable code gets.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

constexpr double kFrameSeconds = 1.0 / 60.0;
// Width over height of the widest screen the game's portrait layout is drawn for (a tablet).
constexpr float kWidestAspect = 0.75f;
// More steps than this per presented frame and a slow machine falls further behind each
// frame; past it, real time is dropped instead.
constexpr int kMaxStepsPerFrame = 4;
// A vsync'd 60 Hz display gives 16.5 ms, 16.8 ms, ...; counting those as exact frames keeps
// the loop from alternating between zero and two steps a frame.
constexpr double kVsyncSnap = 0.0005;

// Frame times in 10 us bins up to one second: percentiles of any run length in fixed memory.
class FrameTimes {
 public:
  FrameTimes() : bins_(kBins + 1, 0) {}
  void Add(double ms) {
    size_t bin = ms <= 0 ? 0 : static_cast<size_t>(ms / kBinMs);
    ++bins_[std::min(bin, kBins)];
    ++count_;
  }
  // Nearest rank; the upper edge of the bin.
  double Percentile(double p) const {
    if (count_ == 0) return 0;
    uint64_t rank = static_cast<uint64_t>(std::ceil(p * static_cast<double>(count_)));
    rank = std::max<uint64_t>(rank, 1);
    uint64_t seen = 0;
    for (size_t i = 0; i < bins_.size(); ++i) {
      seen += bins_[i];
      if (seen >= rank) return static_cast<double>(i + 1) * kBinMs;
    }
    return static_cast<double>(kBins) * kBinMs;
  }

 private:
  static constexpr double kBinMs = 0.01;
  static constexpr size_t kBins = 100000;
  std::vector<uint32_t> bins_;
  uint64_t count_ = 0;
};

// Resident memory in megabytes from /proc/self/status ("VmRSS" now, "VmHWM" the peak);
// negative where the system does not say.
double ResidentMb(const char* field) {
  double mb = -1;
#if defined(__linux__)
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
        mb = std::strtod(line + n + 1, nullptr) / 1024.0;  // given in kB
        break;
      }
    std::fclose(f);
  }
#else
  (void)field;
#endif
  return mb;
}

// CPU time of the calling thread in milliseconds, or negative where the system has no such
// clock. A frame is stepped and drawn on this thread alone (the sound mixer runs on its own).
double ThreadCpuMs() {
#if defined(__linux__) && defined(CLOCK_THREAD_CPUTIME_ID)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#endif
  return -1;
}

}  // namespace

// What the frame loop keeps from one pass to the next.
struct Platform::Loop {
  Engine* eng = nullptr;
  RunOptions opt;
  bool counted = false;
  FrameTimes cpu;   // the thread's CPU time per frame (elapsed time where there is none)
  FrameTimes wall;  // elapsed time per frame
  std::function<void()> draw;
  double ticksPerSecond = 0, ticksPerMs = 0;
  Uint64 last = 0;
  double behind = 0;  // real seconds not yet turned into engine frames
  int64_t stepped = 0, presented = 0;
  double firstFrameMs = -1;
  bool shotTaken = false;
  int code = 0;
};

Platform::Platform() = default;

namespace {

// True when the renderer is OpenGL backed by a CPU rasteriser. An explicit render driver
// chosen by the user (SDL_RENDER_DRIVER) is always kept.
bool IsSoftwareGl(SDL_Renderer* renderer) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::string(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!glGetString) return false;
  const unsigned char* name = glGetString(0x1F01 /* GL_RENDERER */);
  if (!name) return false;
  std::string r(reinterpret_cast<const char*>(name));
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("Software Rasterizer") != std::string::npos;
}

// True when this machine can only rasterise on the CPU, known without loading a GL driver:
// on desktop Linux, no GPU device node at all (a server, a container, CI), or Mesa told to
// draw in software. Loading the GL driver just to find llvmpipe costs about 100 ms of
// start-up and tens of megabytes. A render driver chosen by the user is always kept.
bool KnownWithoutGpu() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
#if defined(__linux__) && !defined(__ANDROID__)
  if (const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::string(soft) != "0")
    return true;
  std::error_code ec;
  return !std::filesystem::exists("/dev/dri", ec);
#else
  return false;
#endif
}

}  // namespace

std::unique_ptr<Platform> Platform::Create(const std::string& title, int width, int height,
                                           std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Platform> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    return fail("window size " + std::to_string(width) + "x" + std::to_string(height) +
                " is not between 1x1 and 16384x16384");

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");

  std::unique_ptr<Platform> p(new Platform());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL video did not start: ") + SDL_GetError());
  p->sdlStarted_ = true;
  // PNG is only needed for screenshots; SDL_image reads SVG without any of its loaders.
  IMG_Init(IMG_INIT_PNG);
  p->imageStarted_ = true;

#ifdef __EMSCRIPTEN__
  // The 2D renderer never tests depth: no depth buffer beside the canvas, megabytes less on a
  // 3x phone (and one reason less for Chromium to copy frames back from the GPU when it
  // composites in software).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
#endif
  const bool software = KnownWithoutGpu();
  // Software frames go straight to the window, not through a GL context made only to show them.
  if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  p->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!p->window_) return fail(std::string("the window could not be opened: ") + SDL_GetError());
  if (!software)
    p->renderer_ =
        SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (p->renderer_ && IsSoftwareGl(p->renderer_)) {
    // A GL driver that rasterises on the CPU (llvmpipe under Xvfb, say) costs about three
    // times the frame time of SDL's own software renderer for our sprite-heavy frames.
    SDL_DestroyRenderer(p->renderer_);
    p->renderer_ = nullptr;
    // And present the software frames straight to the window, not through that same GL: a
    // new window, since the first one is now set up for GL.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_DestroyWindow(p->window_);
    p->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->window_) return fail(std::string("the window could not be opened: ") + SDL_GetError());
  }
  if (!p->renderer_) p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!p->renderer_) return fail(std::string("no renderer could be created: ") + SDL_GetError());
  SDL_GetRendererOutputSize(p->renderer_, &p->pixelWidth_, &p->pixelHeight_);
  p->scene_ = std::make_unique<SceneRenderer>(p->renderer_);
  // A window shows its last presented frame until the next present: a screen at rest is
  // stepped but neither drawn nor presented again (a phone's battery, a laptop's fan).
  p->scene_->drawList().SetSkipUnchanged(true);
  // A second start reads the art it rasterised the first time.
  p->scene_->SetArtCache(std::make_unique<ArtCache>(ArtCache::DefaultDir()));
  p->running_ = true;  // until the window is closed
  return p;
}

Platform::~Platform() {
  loop_.reset();
  scene_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (imageStarted_) IMG_Quit();
  // Only what we started: the sound back end may still be using SDL's audio.
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Platform::UpdateScreenSize(Engine& eng) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1) return;
  pixelWidth_ = w;
  pixelHeight_ = h;
  // The game is laid out for a portrait screen, from a tall phone to a tablet: a window wider
  // than that shows it in a portrait band in the middle, bars either side.
  const int gameWidth = std::min(w, static_cast<int>(static_cast<float>(h) * kWidestAspect));
  const int left = (w - gameWidth) / 2;
  // A new size or a band moved sideways: the last frame is not on screen as it was played.
  if (w != shownWidth_ || h != shownHeight_ || left != gameLeft_) scene_->drawList().Redraw();
  shownWidth_ = w;
  shownHeight_ = h;
  gameLeft_ = left;
  eng.screenWidth = gameWidth;
  eng.screenHeight = h;
  const SDL_Rect band{gameLeft_, 0, gameWidth, h};
  SDL_RenderSetViewport(renderer_, gameLeft_ > 0 ? &band : nullptr);
}

Vector3 Platform::WindowToPixels(float x, float y) const {
  // Mouse events come in window points; on a high-density display those are not pixels.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(pixelWidth_) / ww : 1.0f;
  float sy = wh > 0 ? static_cast<float>(pixelHeight_) / wh : 1.0f;
  return {x * sx - static_cast<float>(gameLeft_), y * sy, 0};
}

void Platform::SetPaused(Engine& eng, bool paused) {
  // Focus and background both pause; tell the game once per change, not once per cause.
  if (paused == paused_) return;
  paused_ = paused;
  eng.Pause(paused);
}

void Platform::HandleEvent(const SDL_Event& e, Engine& eng) {
  using Type = Input::EventType;
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      running_ = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background_ = true;
      SetPaused(eng, true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      scene_->drawList().Redraw();
      background_ = false;
      SetPaused(eng, false);
      break;
    // The textures are gone with the device, or what was drawn into textures is (the kept
    // layer, the turned sweeps).
    case SDL_APP_LOWMEMORY:
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      scene_->DropTextures();
      break;
    case SDL_WINDOWEVENT:
      // Shown, exposed, restored, resized...: what the window shows may no longer be the last
      // frame presented.
      scene_->drawList().Redraw();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          running_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetPaused(eng, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!background_) SetPaused(eng, false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateScreenSize(eng);
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      eng.input.Push(
          e.type == SDL_MOUSEBUTTONDOWN ? Type::Down : Type::Up,
          WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      eng.input.Push(Type::Move, WindowToPixels(static_cast<float>(e.motion.x),
                                                static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // The first finger down is the pointer until it lifts; other fingers are ignored.
      const Vector3 at{e.tfinger.x * pixelWidth_ - static_cast<float>(gameLeft_), e.tfinger.y * pixelHeight_, 0};
      if (e.type == SDL_FINGERDOWN) {
        if (fingerDown_) break;
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        eng.input.Push(Type::Down, at);
      } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERUP) fingerDown_ = false;
        eng.input.Push(e.type == SDL_FINGERUP ? Type::Up : Type::Move, at);
      }
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        eng.input.Push(Type::Back);
      break;
    default:
      break;
  }
}

bool Platform::SaveScreenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1) {
    if (error) *error = path + " could not be written: no output size (" + SDL_GetError() + ")";
    return false;
  }
  // The picture is the game's band: on a window wider than portrait, without the bars.
  SDL_Rect band{};
  SDL_RenderGetViewport(renderer_, &band);
  if (band.w > 0 && band.h > 0) {
    w = band.w;
    h = band.h;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    if (error) *error = path + " could not be written: " + SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0;
  if (!ok && error) *error = path + " could not be written: could not read the frame (" + SDL_GetError() + ")";
  if (ok) {
    // Some back ends leave alpha at 0 in the frame buffer; the picture on screen is opaque.
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
      for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    ok = SavePng(shot, path, error);
  }
  SDL_FreeSurface(shot);
  return ok;
}

void Platform::ScreenshotOrSay(const std::string& path, Loop& loop) {
  std::string error;
  if (SaveScreenshot(path, &error)) return;
  std::fprintf(stderr, "coral-rush: screenshot %s\n", error.c_str());
  loop.code = 1;
}

bool Platform::Frame(Engine& eng) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, eng);
  UpdateScreenSize(eng);
  eng.Step([&] { scene_->Draw(eng); });
  if (!scene_->drawList().unchangedLastFrame()) SDL_RenderPresent(renderer_);
  return running_;
}

bool Platform::Shot(Engine& eng, const std::string& path, std::string* error) {
  UpdateScreenSize(eng);
  DrawWhole(eng);
  const bool ok = SaveScreenshot(path, error);
  // Drawn but not presented: the window still shows the frame before.
  scene_->drawList().Redraw();
  return ok;
}

void Platform::DrawWhole(Engine& eng) {
  scene_->drawList().Redraw();
  scene_->Draw(eng);
}

void Platform::SetMinimized(bool minimized) {
  if (minimized)
    SDL_MinimizeWindow(window_);
  else
    SDL_RestoreWindow(window_);
}

void Platform::SetBackground(Engine& eng, bool background) {
  if (!background) scene_->drawList().Redraw();
  background_ = background;
  SetPaused(eng, background);
}

std::string Platform::FrameStats() const {
  char text[200];
  const FrameTimes empty;
  const FrameTimes& cpu = loop_ ? loop_->cpu : empty;
  std::snprintf(text, sizeof text,
                "{\"frames\":%lld,\"presentedFrames\":%lld,\"frameCpuMsP50\":%.2f,"
                "\"frameCpuMsP95\":%.2f,\"frameCpuMsP99\":%.2f}",
                static_cast<long long>(loop_ ? loop_->stepped : 0),
                static_cast<long long>(loop_ ? loop_->presented : 0), cpu.Percentile(0.50),
                cpu.Percentile(0.95), cpu.Percentile(0.99));
  return text;
}

bool Platform::LoopPass(Loop& loop) {
  Engine& eng = *loop.eng;
  const RunOptions& opt = loop.opt;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, eng);
  if (!running_) return false;
  if (background_) {
    // Hidden: draw nothing (a phone may have taken the GPU away), and the time spent
    // away is not game time.
#ifndef __EMSCRIPTEN__
    SDL_WaitEventTimeout(nullptr, 100);
#endif
    loop.last = SDL_GetPerformanceCounter();
    loop.behind = 0;
    return true;
  }
  UpdateScreenSize(eng);

  int steps = 1;
  if (!loop.counted) {
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - loop.last) / loop.ticksPerSecond;
    loop.last = now;
    if (std::fabs(dt - kFrameSeconds) < kVsyncSnap) dt = kFrameSeconds;
    loop.behind = std::min(loop.behind + dt, kMaxStepsPerFrame * kFrameSeconds);
    steps = static_cast<int>(loop.behind / kFrameSeconds + 1e-9);
    if (steps == 0) {
#ifndef __EMSCRIPTEN__  // the browser calls again at its next refresh
      const int waitMs = static_cast<int>((kFrameSeconds - loop.behind) * 1000.0);
      SDL_Delay(static_cast<Uint32>(std::max(waitMs, 0)));
#endif
      return true;
    }
    loop.behind = std::max(0.0, loop.behind - steps * kFrameSeconds);
  }

  static const std::function<void()> noDraw;
  const bool lastFrame = loop.counted && loop.stepped + steps >= opt.frames;
  // Read back below: the back buffer must hold it, whatever a present left there.
  if (lastFrame && !opt.screenshot.empty()) scene_->drawList().Redraw();
  const double cpuStart = ThreadCpuMs();
  const Uint64 wallStart = SDL_GetPerformanceCounter();
  for (int i = 0; i < steps; ++i) {
    eng.Step(i + 1 == steps ? loop.draw : noDraw);
    if (opt.afterFrame) opt.afterFrame();
  }
  // Batched draw calls would otherwise reach the driver inside Present, outside the count.
  SDL_RenderFlush(renderer_);
  const double wallMs =
      static_cast<double>(SDL_GetPerformanceCounter() - wallStart) / loop.ticksPerMs;
  const double cpuEnd = cpuStart >= 0 ? ThreadCpuMs() : -1;
  loop.cpu.Add(cpuEnd >= 0 ? cpuEnd - cpuStart : wallMs);
  loop.wall.Add(wallMs);
  loop.stepped += steps;

  if (lastFrame && !opt.screenshot.empty()) {
    // Read back before presenting: after a present the back buffer's contents are undefined.
    ScreenshotOrSay(opt.screenshot, loop);
    loop.shotTaken = true;
  }
  if (!scene_->drawList().unchangedLastFrame()) {
    SDL_RenderPresent(renderer_);
    ++loop.presented;
  }
  if (loop.firstFrameMs < 0) {
    loop.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  g_processStart)
                            .count();
#ifdef __EMSCRIPTEN__
    // For the page: the first frame is on screen (in the page's own clock, from navigation).
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(performance.now()); });
#endif
    if (opt.afterFirstFrame) opt.afterFirstFrame();
    // The set-up above is not game time: the next frame steps one frame, not the wait.
    loop.last = SDL_GetPerformanceCounter();
  }
  if (lastFrame || eng.quitRequested() || (opt.until && opt.until())) running_ = false;
  return running_;
}

int Platform::FinishRun(Loop& loop) {
  Engine& eng = *loop.eng;
  const RunOptions& opt = loop.opt;
  // Measured while the last scene is still up.
  const double residentMb = ResidentMb("VmRSS"), peakResidentMb = ResidentMb("VmHWM");
  if (!loop.shotTaken && !opt.screenshot.empty()) {
    // Closed by the player: nothing has stepped since the last present, so drawing again
    // gives the picture that was on screen.
    DrawWhole(eng);
    ScreenshotOrSay(opt.screenshot, loop);
  }
  eng.Quit();
  if (opt.stats) {
    const FrameTimes& cpu = loop.cpu;
    // null when the window closed before anything was shown
    char first[32] = "null";
    if (loop.firstFrameMs >= 0) std::snprintf(first, sizeof first, "%.2f", loop.firstFrameMs);
    std::printf(
        "{\"firstFrameMs\":%s,\"frames\":%lld,\"presentedFrames\":%lld,\"frameCpuMsP50\":%.2f,"
        "\"frameCpuMsP95\":%.2f,\"frameCpuMsP99\":%.2f,\"frameWallMsP50\":%.2f,"
        "\"frameWallMsP99\":%.2f",
        first, static_cast<long long>(loop.stepped), static_cast<long long>(loop.presented),
        cpu.Percentile(0.50), cpu.Percentile(0.95), cpu.Percentile(0.99),
        loop.wall.Percentile(0.50), loop.wall.Percentile(0.99));
    if (residentMb >= 0)
      std::printf(",\"residentMb\":%.1f,\"peakResidentMb\":%.1f", residentMb, peakResidentMb);
    if (opt.extraStats)
      if (std::string more = opt.extraStats(); !more.empty()) std::printf(",%s", more.c_str());
    std::printf("}\n");
    std::fflush(stdout);
  }
  return loop.code;
}

int Platform::Run(Engine& eng, const RunOptions& opt) {
  loop_ = std::make_unique<Loop>();
  Loop& loop = *loop_;
  loop.eng = &eng;
  loop.opt = opt;
  loop.counted = opt.frames > 0;
  // A counted run is for tests and screenshots: waiting for the display only slows it down.
  if (loop.counted) SDL_RenderSetVSync(renderer_, 0);
  UpdateScreenSize(eng);
  running_ = true;
  loop.draw = [this, &eng] { scene_->Draw(eng); };
  loop.ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  loop.ticksPerMs = loop.ticksPerSecond / 1000.0;
  loop.last = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
  browser::Attach(this, &eng);
  emscripten_set_main_loop_arg(
      [](void* self) {
        auto* p = static_cast<Platform*>(self);
        if (p->LoopPass(*p->loop_)) return;
        emscripten_cancel_main_loop();
        browser::Ended(p->FinishRun(*p->loop_));
      },
      this, 0, 1);
  return 0;  // not reached: the page runs the loop from here on
#else
  while (LoopPass(loop)) {
  }
  return FinishRun(loop);
#endif
}

}  // namespace engine::sdl
