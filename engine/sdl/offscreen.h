// Frames drawn without a window: SDL's software renderer into a picture of the engine's
// screen size, written as PNG. Scripted sessions take their `shot`s this way headless.
#pragma once

#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace engine::sdl {

class SceneRenderer;

// Writes the picture as a PNG file, whole or not at all: encoded in memory, then written
// aside and renamed over the file, so a full disk or an unwritable folder leaves no partial
// file. False with the file and the reason in *error.
bool SavePng(SDL_Surface* picture, const std::string& path, std::string* error);

class OffscreenRenderer {
 public:
  OffscreenRenderer();
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Draws the engine's current scene and writes it; false with a reason.
  bool Shot(const Engine& eng, const std::string& file, std::string* error);

 private:
  bool Prepare(int width, int height, std::string* error);
  void Release();
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::sdl
