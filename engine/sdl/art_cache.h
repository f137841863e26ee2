// Rasterised pictures kept on disk between runs, so a second start reads pixels instead of
// rasterising SVG again. One file per picture and size, named by a hash of the SVG's bytes and
// the size asked for: an edited picture gets new files, never stale pixels.
//
//   ArtCache cache(ArtCache::DefaultDir());          // $XDG_CACHE_HOME/coral-rush/art/
//   SDL_Surface* s = cache.Load(hash, 96, 96);       // nullptr: not there, or broken
//   if (!s) { s = Rasterise(); cache.Store(hash, 96, 96, s); }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine::sdl {

class ArtCache {
 public:
  // At most about this many bytes of files: past it the least recently used go.
  static constexpr uint64_t kDefaultMaxBytes = uint64_t{64} << 20;

  // An empty folder keeps nothing (every Load misses, every Store does nothing).
  explicit ArtCache(std::string dir, uint64_t maxBytes = kDefaultMaxBytes);

  // The player's cache folder for rasterised art: $XDG_CACHE_HOME/coral-rush/art/, or
  // ~/.cache/coral-rush/art/; "" when neither variable is set.
  static std::string DefaultDir();
  // A 64-bit hash of a picture's file contents (FNV-1a).
  static uint64_t Hash(std::string_view bytes);

  // The pixels stored for the picture with this hash rasterised at width x height (the size
  // asked for; the surface may be smaller, as SDL_image keeps proportions, or a pixel larger
  // where it rounds the kept proportions up), as a new ARGB8888
  // surface the caller frees; nullptr when there is none. A short, damaged or foreign file is
  // ignored (the next Store replaces it).
  SDL_Surface* Load(uint64_t svgHash, int width, int height);
  // Keeps an ARGB8888 surface's pixels. Written aside and renamed into place, so a crash or a
  // full disk leaves the old file or none, never half of one. False when it could not. When
  // the folder has grown past its limit, the files least recently read or written go, down to
  // three quarters of it.
  bool Store(uint64_t svgHash, int width, int height, const SDL_Surface& surface);

  const std::string& dir() const { return dir_; }
  uint64_t hits() const { return hits_; }
  uint64_t misses() const { return misses_; }

 private:
  std::string PathFor(uint64_t svgHash, int width, int height) const;
  void Trim();

  std::string dir_;
  uint64_t maxBytes_;
  uint64_t bytes_ = 0;  // in the folder, as far as this process knows (counted at first Store)
  bool dirMade_ = false;
  uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace engine::sdl
