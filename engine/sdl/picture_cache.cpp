// Rasterising SVG pictures with SDL_image and keeping the textures, least recently used out.
#include "engine/sdl/picture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"
#include "engine/sdl/art_cache.h"

namespace engine::sdl {

PictureCache::PictureCache(SDL_Renderer* renderer) : PictureCache(renderer, Limits{}) {}

PictureCache::PictureCache(SDL_Renderer* renderer, Limits limits)
    : renderer_(renderer), limits_(limits), budgetLeft_(limits.rasterPixelsPerFrame) {}

PictureCache::~PictureCache() {
  Clear();
}

void PictureCache::SetArtCache(std::unique_ptr<ArtCache> disk) {
  disk_ = std::move(disk);
}

void PictureCache::Clear() {
  for (auto& [path, pic] : pictures_) {
    for (Sized& s : pic.sizes) {
      SDL_DestroyTexture(s.texture);
      destroyed_.push_back(s.texture);
    }
    texturesDestroyed_ += pic.sizes.size();
    pic.sizes.clear();
    if (pic.master) SDL_FreeSurface(pic.master);
    pic.master = nullptr;
  }
  textureCount_ = 0;
  textureBytes_ = 0;
}

void PictureCache::TakeDestroyed(std::vector<SDL_Texture*>& gone) {
  gone.insert(gone.end(), destroyed_.begin(), destroyed_.end());
  destroyed_.clear();
}

void PictureCache::BeginFrame() {
  ++frame_;
  budgetLeft_ = limits_.rasterPixelsPerFrame;
  nearLeft_ = limits_.nearRasterisationsPerFrame;
  scalePixelsLeft_ = limits_.scalePixelsPerFrame;
  if (textureCount_ > limits_.maxTextures || textureBytes_ > limits_.maxBytes) Evict();
}

void PictureCache::Evict() {
  // Down to three quarters of the limits, so eviction is rare rather than every frame.
  struct Victim {
    uint64_t lastUsed;
    Picture* pic;
    SDL_Texture* texture;
  };
  std::vector<Victim> order;
  order.reserve(textureCount_);
  for (auto& [path, pic] : pictures_)
    for (Sized& s : pic.sizes) order.push_back({s.lastUsed, &pic, s.texture});
  std::sort(order.begin(), order.end(),
            [](const Victim& a, const Victim& b) { return a.lastUsed < b.lastUsed; });
  const size_t countGoal = limits_.maxTextures / 4 * 3, bytesGoal = limits_.maxBytes / 4 * 3;
  for (const Victim& v : order) {
    if (textureCount_ <= countGoal && textureBytes_ <= bytesGoal) break;
    if (v.lastUsed + 1 >= frame_) break;  // drawn last frame: still on screen
    auto it = std::find_if(v.pic->sizes.begin(), v.pic->sizes.end(),
                           [&](const Sized& s) { return s.texture == v.texture; });
    textureCount_ -= 1;
    textureBytes_ -= it->bytes;
    SDL_DestroyTexture(it->texture);
    destroyed_.push_back(it->texture);
    ++texturesDestroyed_;
    v.pic->sizes.erase(it);
  }
}

bool PictureCache::Load(const std::string& path, Picture& pic) {
  pic.loaded = true;
  // SDL's file access also reads from the Android package, where the assets live there.
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    Log("Picture not found: " + path);
    return false;
  }
  Sint64 size = SDL_RWsize(rw);
  if (size <= 0 || static_cast<uint64_t>(size) > limits_.maxFileBytes) {
    SDL_RWclose(rw);
    Log("Picture unreadable or too large: " + path);
    return false;
  }
  pic.svg.resize(static_cast<size_t>(size));
  size_t got = SDL_RWread(rw, pic.svg.data(), 1, pic.svg.size());
  SDL_RWclose(rw);
  if (got != pic.svg.size()) {
    pic.svg.clear();
    Log("Picture unreadable: " + path);
    return false;
  }
  pic.hash = ArtCache::Hash(pic.svg);
  return true;
}

SDL_Texture* PictureCache::Rasterise(const std::string& path, Picture& pic, int width, int height,
                                     bool keepMaster) {
  SDL_Surface* surface = disk_ ? disk_->Load(pic.hash, width, height) : nullptr;
  if (!surface) {
    SDL_RWops* rw = SDL_RWFromConstMem(pic.svg.data(), static_cast<int>(pic.svg.size()));
    surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++rasterisations_;
    if (!surface) {
      Log("Picture could not be drawn: " + path + " (" + IMG_GetError() + ")");
      return nullptr;
    }
    // SDL_image hands back RGBA bytes; in the window's channel order (ARGB) the software
    // renderer blends with its fast blitter, about a third quicker.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        SDL_FreeSurface(surface);
        surface = argb;
      }
    }
    // Sizes on their way somewhere (a popup scaling in) are kept too: the same animation
    // plays again, and reading its sizes is cheaper than rasterising them.
    if (disk_) disk_->Store(pic.hash, width, height, *surface);
  }
  SDL_Texture* texture = AddTexture(path, pic, surface, width, height);
  if (texture && keepMaster && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    if (pic.master) {
      textureBytes_ -= static_cast<size_t>(pic.master->w) * static_cast<size_t>(pic.master->h) * 4;
      SDL_FreeSurface(pic.master);
    }
    pic.master = surface;
    textureBytes_ += static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
  } else {
    SDL_FreeSurface(surface);
  }
  return texture;
}

SDL_Texture* PictureCache::AddTexture(const std::string& path, Picture& pic, SDL_Surface* surface,
                                      int width, int height) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!texture) {
    Log("Picture could not be made a texture: " + path + " (" + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Kept under the size asked for: SDL_image keeps a picture's proportions, so the surface may
  // be smaller than asked.
  size_t bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
  pic.sizes.push_back({width, height, texture, frame_, bytes});
  textureCount_ += 1;
  textureBytes_ += bytes;
  return texture;
}

SDL_Texture* PictureCache::ScaleFromMaster(const std::string& path, Picture& pic, int width,
                                           int height) {
  SDL_Surface* scaled =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!scaled) return nullptr;
  // Nearest texels: a linear filter would blend in the black of the transparent ones and
  // leave a dark rim.
  if (SDL_SoftStretch(pic.master, nullptr, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    return nullptr;
  }
  ++scalings_;
  SDL_Texture* texture = AddTexture(path, pic, scaled, width, height);
  SDL_FreeSurface(scaled);
  return texture;
}

PictureCache::Picture* PictureCache::Loaded(const std::string& path) {
  Picture& pic = pictures_[path];
  if (pic.failed) return nullptr;
  if (!pic.loaded && !Load(path, pic)) {
    pic.failed = true;
    return nullptr;
  }
  return &pic;
}

namespace {
// How far a made size is from the one wanted: the larger relative difference of the two sides.
double Misfit(int madeWidth, int madeHeight, int width, int height) {
  return std::max(std::abs(madeWidth - width) / static_cast<double>(width),
                  std::abs(madeHeight - height) / static_cast<double>(height));
}
}  // namespace

SDL_Texture* PictureCache::GetNear(const std::string& path, int& width, int& height, int restWidth,
                                   int restHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Picture* pic = Loaded(path);
  if (!pic) return nullptr;
  Sized* nearest = nullptr;
  for (Sized& s : pic->sizes) {
    if (s.width == width && s.height == height) {
      s.lastUsed = frame_;
      return s.texture;
    }
    if (!nearest || Misfit(s.width, s.height, width, height) <
                        Misfit(nearest->width, nearest->height, width, height))
      nearest = &s;
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pic->master && width <= pic->master->w && height <= pic->master->h &&
      pixels <= scalePixelsLeft_) {
    scalePixelsLeft_ -= pixels;
    if (SDL_Texture* t = ScaleFromMaster(path, *pic, width, height)) return t;
  }
  if (!nearest || nearLeft_ > 0) {
    --nearLeft_;
    // Rasterised at the rest size when that is larger, so the sizes of a shrinking animation
    // can all be scaled from it; this size is then the first of them.
    const int masterW = std::max(width, restWidth), masterH = std::max(height, restHeight);
    const bool larger = !pic->master || masterW > pic->master->w || masterH > pic->master->h;
    if (larger && (masterW != width || masterH != height) &&
        static_cast<size_t>(masterW) * static_cast<size_t>(masterH) <= limits_.maxBytes / 16) {
      if (Rasterise(path, *pic, masterW, masterH, true)) {
        if (SDL_Texture* t = ScaleFromMaster(path, *pic, width, height)) return t;
      }
    } else if (SDL_Texture* t = Rasterise(path, *pic, width, height, larger)) {
      return t;
    }
    if (pic->sizes.empty()) {
      pic->failed = true;
      pic->svg.clear();
      return nullptr;
    }
    nearest = &pic->sizes.front();
  }
  nearest->lastUsed = frame_;
  width = nearest->width;
  height = nearest->height;
  return nearest->texture;
}

void PictureCache::SetRasterScale(float scale) {
  scale = std::clamp(scale, 0.1f, 1.0f);
  if (scale == rasterScale_) return;
  rasterScale_ = scale;
  Clear();
}

SDL_Texture* PictureCache::Get(const std::string& path, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Picture* loaded = Loaded(path);
  if (!loaded) return nullptr;
  Picture& pic = *loaded;
  Sized* nearest = nullptr;
  for (Sized& s : pic.sizes) {
    if (s.width == width && s.height == height) {
      s.lastUsed = frame_;
      return s.texture;
    }
    // Nearest width; on a tie the larger, as shrinking a picture blurs it less than growing.
    const int d = std::abs(s.width - width), best = nearest ? std::abs(nearest->width - width) : 0;
    if (!nearest || d < best || (d == best && s.width > nearest->width)) nearest = &s;
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (nearest && pixels > budgetLeft_) {
    nearest->lastUsed = frame_;
    return nearest->texture;  // stretched for now; the exact size comes on a later frame
  }
  budgetLeft_ -= std::min(budgetLeft_, pixels);
  SDL_Texture* texture = nullptr;
  if (rasterScale_ < 1) {
    const int rw = std::max(1, static_cast<int>(std::lround(width * rasterScale_)));
    const int rh = std::max(1, static_cast<int>(std::lround(height * rasterScale_)));
    texture = Rasterise(path, pic, rw, rh);
    if (texture) pic.sizes.back().width = width, pic.sizes.back().height = height;  // asked as
  } else {
    texture = Rasterise(path, pic, width, height);
  }
  if (!texture && pic.sizes.empty()) {
    // Nothing has ever rasterised from this file: it is not a picture SDL_image can read.
    pic.failed = true;
    pic.svg.clear();
  }
  return texture;
}

}  // namespace engine::sdl
