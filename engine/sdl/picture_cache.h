// SVG pictures rasterised at the exact pixel size they are drawn at, kept as textures keyed by
// (file, width, height) so a resize re-rasterises crisp pictures and steady frames never do.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

class PictureCache {
 public:
  struct Limits {
    size_t maxTextures = 512;
    size_t maxBytes = size_t{128} << 20;
    // Pixels that may be re-rasterised per frame for pictures already shown at another size;
    // beyond it the nearest cached size is stretched for a frame. Keeps a scale tween on the
    // full-screen background from costing 20 ms a frame.
    size_t rasterPixelsPerFrame = size_t{1} << 18;
    size_t maxFileBytes = size_t{8} << 20;
    int nearRasterisationsPerFrame = 4;
  };

  explicit PictureCache(SDL_Renderer* renderer);
  PictureCache(SDL_Renderer* renderer, Limits limits);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The picture at path (a file) rasterised to width x height pixels (each at least 1), or
  // nullptr when the file is missing or not a picture (logged once per file).
  SDL_Texture* Get(const std::string& path, int width, int height);
  // For particles, whose size matters less than the frame's time: the exact size while this
  // frame's few rasterisations for them last, else the nearest size already made, drawn at its
  // own size (width and height are updated to the size returned).
  SDL_Texture* GetNear(const std::string& path, int& width, int& height);

  // Call once per presented frame, before any Get: renews the raster budget and evicts the
  // least recently used textures once over the limits (never those used in the last frame).
  void BeginFrame();
  void Clear();  // forgets every texture (device reset, low memory); failed files stay failed

  uint64_t rasterisations() const { return rasterisations_; }
  size_t textureCount() const { return textureCount_; }
  size_t textureBytes() const { return textureBytes_; }

 private:
  struct Sized {
    int width, height;
    SDL_Texture* texture;
    uint64_t lastUsed;
    size_t bytes;
  };
  struct Picture {
    bool failed = false;
    bool loaded = false;
    std::string svg;
    std::vector<Sized> sizes;
  };
  Picture* Loaded(const std::string& path);
  bool Load(const std::string& path, Picture& pic);
  SDL_Texture* Rasterise(const std::string& path, Picture& pic, int width, int height);
  void Evict();

  SDL_Renderer* renderer_;
  Limits limits_;
  std::unordered_map<std::string, Picture> pictures_;
  uint64_t frame_ = 0;
  size_t budgetLeft_ = 0;
  int nearLeft_ = 0;
  size_t textureCount_ = 0;
  size_t textureBytes_ = 0;
  uint64_t rasterisations_ = 0;
};

}  // namespace engine::sdl
