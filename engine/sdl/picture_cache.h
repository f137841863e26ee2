// SVG pictures rasterised at the exact pixel size they are drawn at, kept as textures keyed by
// (file, width, height) so a resize re-rasterises crisp pictures and steady frames never do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/art_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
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
    // Pixels per frame that may be made by scaling a kept raster (about 1 ns each).
    size_t scalePixelsPerFrame = size_t{1} << 19;
  };

  explicit PictureCache(SDL_Renderer* renderer);
  PictureCache(SDL_Renderer* renderer, Limits limits);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The picture at path (a file) rasterised to width x height pixels (each at least 1), or
  // nullptr when the file is missing or not a picture (logged once per file).
  SDL_Texture* Get(const std::string& path, int width, int height);
  // For sprites that grow and shrink (particles, line sweeps), whose exact look matters less
  // than the frame's time. The picture is rasterised once at its largest size so far (at
  // least restWidth x restHeight) and kept; other sizes no larger are scaled from those pixels,
  // which costs a small fraction of rasterising the SVG again. A larger size is rasterised while
  // this frame's few rasterisations last; after that the nearest size made stands in, and
  // width and height are updated to the size returned.
  SDL_Texture* GetNear(const std::string& path, int& width, int& height, int restWidth = 0,
                       int restHeight = 0);

  // Call once per presented frame, before any Get: renews the raster budget and evicts the
  // least recently used textures once over the limits (never those used in the last frame).
  void BeginFrame();
  void Clear();  // forgets every texture (device reset, low memory); failed files stay failed
  // Get rasterises at this share of the size asked for (the reduced texture set of small
  // screens: drawn stretched). A change forgets the textures made at the old share.
  void SetRasterScale(float scale);
  float rasterScale() const { return rasterScale_; }

  // Keep rasterised pixels on disk too, and read them from there before rasterising (the
  // window does; tests and benchmarks that measure rasterising do not). nullptr: memory only.
  void SetArtCache(std::unique_ptr<ArtCache> disk);
  const ArtCache* artCache() const { return disk_.get(); }

  uint64_t rasterisations() const { return rasterisations_; }  // from SVG, not from disk
  uint64_t scalings() const { return scalings_; }              // sizes made from a kept raster
  uint64_t texturesDestroyed() const { return texturesDestroyed_; }  // evicted or cleared
  // Appends the textures destroyed since the last call to gone.
  void TakeDestroyed(std::vector<SDL_Texture*>& gone);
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
    uint64_t hash = 0;  // of svg, naming its rasters on disk
    std::vector<Sized> sizes;
    SDL_Surface* master = nullptr;  // GetNear's kept raster, its largest so far
  };
  Picture* Loaded(const std::string& path);
  bool Load(const std::string& path, Picture& pic);
  SDL_Texture* Rasterise(const std::string& path, Picture& pic, int width, int height,
                         bool keepMaster = false);
  SDL_Texture* AddTexture(const std::string& path, Picture& pic, SDL_Surface* surface, int width,
                          int height);
  SDL_Texture* ScaleFromMaster(const std::string& path, Picture& pic, int width, int height);
  void Evict();

  SDL_Renderer* renderer_;
  Limits limits_;
  std::unique_ptr<ArtCache> disk_;
  std::unordered_map<std::string, Picture> pictures_;
  uint64_t frame_ = 0;
  size_t budgetLeft_ = 0;
  int nearLeft_ = 0;
  size_t textureCount_ = 0;
  size_t textureBytes_ = 0;
  uint64_t rasterisations_ = 0;
  uint64_t scalings_ = 0;
  uint64_t texturesDestroyed_ = 0;
  std::vector<SDL_Texture*> destroyed_;  // since TakeDestroyed
  size_t scalePixelsLeft_ = 0;
  float rasterScale_ = 1;
};

}  // namespace engine::sdl
