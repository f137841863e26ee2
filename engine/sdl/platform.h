// The game window on SDL2: window and renderer, events into the engine's input, and the frame
// loop that steps the engine in 1/60 s frames paced by real time.
//
//   std::string error;
//   auto platform = engine::sdl::Platform::Create("Coral Rush", 540, 960, &error);
//   if (!platform) { fprintf(stderr, "%s\n", error.c_str()); return 1; }
//   platform->UpdateScreenSize(eng);   // before building a scene that reads the screen size
//   return platform->Run(eng, {});
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/sdl/scene_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::sdl {

struct RunOptions {
  // > 0: run exactly this many engine frames, one per pass of the loop, as fast as possible
  // (no real-time pacing, no vsync), then return. With a screenshot this is deterministic.
  int frames = 0;
  // PNG written from the last frame (drawn for it even when the screen was at rest).
  std::string screenshot;
  // On return print one JSON line to stdout:
  // {"firstFrameMs", "frames", "presentedFrames", "frameCpuMsP50", "frameCpuMsP95",
  //  "frameCpuMsP99", "frameWallMsP50", "frameWallMsP99", "residentMb", "peakResidentMb"};
  // "frames" counts engine frames, "presentedFrames" those presented: a frame that would draw
  // what the window already shows (a screen at rest) is neither drawn nor presented. Frame
  // CPU time is Step and drawing per pass of the loop, without the wait for vsync and the
  // present itself, as the CPU time of the thread that does them (where the system tells it;
  // elsewhere the elapsed time): time the machine gave other processes meanwhile is not the
  // frame's. frameWallMs is the same span as elapsed time. firstFrameMs counts
  // from process start. The memory fields (resident now, and the most so far, in megabytes)
  // are left out where the system does not tell them.
  bool stats = false;
  // Called after every engine frame (scripted input decides there what goes in next).
  std::function<void()> afterFrame;
  // Called once, right after the first frame was presented: what the first frame does not
  // need (the sound device, say) is set up here, while the player already sees the window.
  std::function<void()> afterFirstFrame;
  // Ends the loop once it returns true (asked after every pass of the loop).
  std::function<bool()> until;
  // More fields for the stats line, as JSON members without braces ("\"score\":10"), asked
  // for once the loop has ended.
  std::function<std::string()> extraStats;
};

class Platform {
 public:
  // Starts SDL video, opens a resizable window (width x height window points) and a renderer:
  // accelerated with vsync when the system has one, else software. nullptr and *error set
  // when any of it fails.
  static std::unique_ptr<Platform> Create(const std::string& title, int width = 540,
                                          int height = 960, std::string* error = nullptr);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Sets eng.screenWidth/screenHeight to the window's drawable size in pixels. Run keeps them
  // up to date; call it yourself only to build a scene before Run.
  void UpdateScreenSize(Engine& eng);

  // The loop: events, engine frames, drawing, present; until the window closes (or the
  // frame count of opt is reached). Calls eng.Quit() before returning. Returns the process
  // exit code: 0, or 1 when the screenshot could not be written.
  //
  // In a browser the page owns the loop: Run hands it one frame per display refresh and
  // never returns (what the caller has on its stack stays alive, nothing after Run runs).
  // A counted run ends by stopping the loop; its stats line goes to the console.
  int Run(Engine& eng, const RunOptions& opt = {});

  // One frame for a scripted session: the window's events, one engine step drawn and
  // presented (neither when the window shows it already), with no pacing (a script runs as fast as it can). False once the window was
  // closed.
  bool Frame(Engine& eng);
  // Draws the current frame again and writes it as PNG; false with a reason.
  bool Shot(Engine& eng, const std::string& path, std::string* error);
  // Minimises or restores the window, as the app going to the background does.
  void SetMinimized(bool minimized);
  // The app went to the background or came back (a browser tab hidden or shown): the pause
  // notifications go out at once, not on the next frame, which a hidden tab may never draw.
  void SetBackground(Engine& eng, bool background);
  // Frame CPU time so far, as the stats line reports it: {"frames", "frameCpuMsP50",
  // "frameCpuMsP95", "frameCpuMsP99"}.
  std::string FrameStats() const;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SceneRenderer& scene() { return *scene_; }

 private:
  Platform();
  struct Loop;
  // One pass of the loop; false once it has ended (window closed, frames counted, quit).
  bool LoopPass(Loop& loop);
  int FinishRun(Loop& loop);
  void HandleEvent(const SDL_Event& e, Engine& eng);
  void SetPaused(Engine& eng, bool paused);
  Vector3 WindowToPixels(float x, float y) const;
  // Draws the frame into the back buffer even when the window already shows it.
  void DrawWhole(Engine& eng);
  bool SaveScreenshot(const std::string& path, std::string* error);
  // On failure the message goes to stderr and the run's exit code becomes 1.
  void ScreenshotOrSay(const std::string& path, Loop& loop);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  bool sdlStarted_ = false;
  bool imageStarted_ = false;
  bool running_ = false;
  bool paused_ = false;
  bool background_ = false;
  bool fingerDown_ = false;
  int64_t finger_ = 0;  // the one finger that acts as the pointer
  int pixelWidth_ = 0, pixelHeight_ = 0;
  int shownWidth_ = 0, shownHeight_ = 0;  // the output size the last frame was drawn at
  int gameLeft_ = 0;  // pixels of bar left of the game on a window wider than portrait
  std::unique_ptr<Loop> loop_;  // the running loop's state
};

}  // namespace engine::sdl
