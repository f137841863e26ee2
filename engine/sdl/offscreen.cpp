// Drawing without a window.
#include "engine/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/engine.h"
#include "engine/sdl/scene_renderer.h"

namespace engine::sdl {

// Draws the engine's scene in software into a surface in memory and saves it as a PNG. Shot has
// Prepare build the surface, its renderer and the scene renderer, which later shots reuse while
// the screen size stays the same. Release takes them down, users before what they use.
OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() { Release(); }

void OffscreenRenderer::Release() {
  scene_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  renderer_ = nullptr;
  target_ = nullptr;
  width_ = height_ = 0;
}

bool OffscreenRenderer::Prepare(int width, int height, std::string* error) {
  if (renderer_ && width == width_ && height == height_) return true;
  // Runs before the range check, so a refused size also leaves nothing of the old set-up.
  Release();
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    *error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return false;
  }
  target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
  if (!renderer_) {
    *error = std::string("no software renderer: ") + SDL_GetError();
    // The surface may exist even though its renderer failed.
    Release();
    return false;
  }
  scene_ = std::make_unique<SceneRenderer>(renderer_);
  width_ = width;
  height_ = height;
  return true;
}

bool OffscreenRenderer::Shot(const Engine& eng, const std::string& file, std::string* error) {
  if (!Prepare(eng.screenWidth, eng.screenHeight, error)) return false;
  scene_->Draw(eng);
  // SDL may still hold batched draw calls; the loop below reads the surface's memory directly.
  SDL_RenderFlush(renderer_);
  // The frame on screen is opaque whatever the blending left in the alpha channel.
  for (int y = 0; y < target_->h; ++y) {
    // pitch counts bytes and may exceed w * 4, hence the byte pointer.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch);
    // Alpha is the top byte: 0x00336699 becomes 0xFF336699.
    for (int x = 0; x < target_->w; ++x) row[x] |= 0xFF000000u;
  }
  if (IMG_SavePNG(target_, file.c_str()) != 0) {
    *error = file + " could not be written (" + IMG_GetError() + ")";
    return false;
  }
  return true;
}

}  // namespace engine::sdl
