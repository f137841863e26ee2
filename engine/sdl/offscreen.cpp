// Drawing without a window.
#include "engine/sdl/offscreen.h"
#include "engine/files.h"

#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/engine.h"
#include "engine/sdl/scene_renderer.h"

namespace engine::sdl {

// Draws the engine's scene into a memory surface through SDL's software renderer and encodes the
// pixels as PNG. Shot has Prepare supply a surface, a renderer and a scene renderer of the
// engine's screen size, draws, flushes, makes the alpha opaque and hands the surface to SavePng.
// Those three are kept between shots and rebuilt when the size changes. SavePng uses none of that
// state, so it serves any surface.
OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() { Release(); }

// The renderer goes before the surface it draws into. The null checks let this clear a half-built
// set, and resetting the fields makes a second call harmless.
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
  Release();
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    *error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return false;
  }
  target_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
  // Catches both failures, since without a surface renderer_ stays null. The SDL error is copied
  // before Release makes further SDL calls.
  if (!renderer_) {
    *error = std::string("no software renderer: ") + SDL_GetError();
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
  // SDL may batch draw calls; the pixels are complete only after the flush.
  SDL_RenderFlush(renderer_);
  // The frame on screen is opaque whatever the blending left in the alpha channel.
  for (int y = 0; y < target_->h; ++y) {
    // The pitch is in bytes and may exceed four times the width, so rows are stepped as bytes.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) + y * target_->pitch);
    for (int x = 0; x < target_->w; ++x) row[x] |= 0xFF000000u;
  }
  return SavePng(target_, file, error);
}

namespace {

// An SDL stream into a string, for the PNG encoder.
struct MemorySink {
  std::string bytes;
  size_t at = 0;
};

MemorySink& SinkOf(SDL_RWops* rw) { return *static_cast<MemorySink*>(rw->hidden.unknown.data1); }

}  // namespace

bool SavePng(SDL_Surface* picture, const std::string& path, std::string* error) {
  MemorySink sink;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    if (error) *error = path + " could not be written: " + SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  rw->size = [](SDL_RWops* r) -> Sint64 { return static_cast<Sint64>(SinkOf(r).bytes.size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    MemorySink& m = SinkOf(r);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(m.at)
                                                                           : static_cast<Sint64>(m.bytes.size());
    if (base + offset < 0) return -1;
    m.at = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(m.at);
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t count) -> size_t {
    MemorySink& m = SinkOf(r);
    const size_t n = size * count;
    // Grows only past the end: with 10 bytes held and at = 4, writing 8 overwrites 6 and extends
    // the string to 12.
    if (m.bytes.size() < m.at + n) m.bytes.resize(m.at + n);
    std::memcpy(m.bytes.data() + m.at, data, n);
    m.at += n;
    return count;
  };
  rw->close = [](SDL_RWops* r) -> int {
    SDL_FreeRW(r);
    return 0;
  };
  // With freedst set, SDL_image closes the stream, and the close callback frees rw.
  if (IMG_SavePNG_RW(picture, rw, /*freedst=*/1) != 0) {
    if (error) *error = path + " could not be written: " + IMG_GetError();
    return false;
  }
  std::string why;
  if (!files::WriteFileAtomic(path, sink.bytes, &why)) {
    if (error) *error = path + " could not be written: " + why;
    return false;
  }
  return true;
}

}  // namespace engine::sdl
