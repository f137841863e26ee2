// The on-disk art cache: a small header (what the pixels are, their checksum) and the pixels.
#include "engine/sdl/art_cache.h"

#include <SDL.h>
#include <fcntl.h>  // AT_FDCWD
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/files.h"

namespace engine::sdl {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'C', 'R', 'A', 'R', 'T', 'v', '1', '\n'};
// Rasters larger than this are not kept (the largest the game draws is a full screen).
constexpr size_t kMaxPixels = size_t{4096} * 4096;

struct Header {
  char magic[8];
  uint32_t width, height;  // of the pixels that follow
  uint32_t askedWidth, askedHeight;
  uint64_t svgHash;
  uint64_t pixelSum;
};
static_assert(sizeof(Header) == 40);

// A quick checksum of the pixels, eight bytes at a time: it only has to catch a torn or
// damaged file, not an attacker.
uint64_t PixelSum(const unsigned char* p, size_t bytes) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ bytes;
  size_t k = 0;
  for (; k + 8 <= bytes; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = (h ^ w) * 0x100000001B3ULL;
    h ^= h >> 29;
  }
  for (; k < bytes; ++k) h = (h ^ p[k]) * 0x100000001B3ULL;
  return h;
}

}  // namespace

ArtCache::ArtCache(std::string dir, uint64_t maxBytes) : dir_(std::move(dir)), maxBytes_(maxBytes) {
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

std::string ArtCache::DefaultDir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/coral-rush/art/";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/coral-rush/art/";
  return {};
}

uint64_t ArtCache::Hash(std::string_view bytes) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ULL;
  return h;
}

std::string ArtCache::PathFor(uint64_t svgHash, int width, int height) const {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(svgHash),
                width, height);
  return dir_ + name;
}

SDL_Surface* ArtCache::Load(uint64_t svgHash, int width, int height) {
  if (dir_.empty()) return nullptr;
  ++misses_;  // until it proves good
  const std::string path = PathFor(svgHash, width, height);
  // Through the same checked reader as the data folder: a FIFO or device planted here must
  // not hold the window before its first frame, and no file larger than a raster is read.
  engine::files::ReadResult file =
      engine::files::ReadRegularFile(path, sizeof(Header) + kMaxPixels * 4);
  if (!file || file.bytes.size() < sizeof(Header)) return nullptr;
  Header h{};
  std::memcpy(&h, file.bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.svgHash != svgHash ||
      h.askedWidth != static_cast<uint32_t>(width) || h.askedHeight != static_cast<uint32_t>(height) ||
      h.width < 1 || h.height < 1 || h.width > h.askedWidth + 1 || h.height > h.askedHeight + 1 ||
      static_cast<size_t>(h.width) * h.height > kMaxPixels)
    return nullptr;
  const size_t row = static_cast<size_t>(h.width) * 4;
  const auto* pixels = reinterpret_cast<const unsigned char*>(file.bytes.data()) + sizeof h;
  if (file.bytes.size() != sizeof h + row * h.height || PixelSum(pixels, row * h.height) != h.pixelSum)
    return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(h.width), static_cast<int>(h.height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (uint32_t y = 0; y < h.height; ++y)
    std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, pixels + y * row, row);
  --misses_;
  ++hits_;
  ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // recently used: the last to be trimmed
  return s;
}

void ArtCache::Trim() {
  struct Entry {
    fs::file_time_type when;
    uint64_t bytes;
    fs::path path;
  };
  std::vector<Entry> files;
  std::error_code ec;
  uint64_t total = 0;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".px") continue;
    std::error_code e1, e2;
    const uint64_t size = it->file_size(e1);
    const auto when = it->last_write_time(e2);
    if (e1 || e2) continue;
    files.push_back({when, size, it->path()});
    total += size;
  }
  bytes_ = total;
  if (total <= maxBytes_) return;
  std::sort(files.begin(), files.end(),
            [](const Entry& a, const Entry& b) { return a.when < b.when; });
  for (const Entry& f : files) {
    if (bytes_ <= maxBytes_ / 4 * 3) break;
    if (fs::remove(f.path, ec)) bytes_ -= f.bytes;
  }
}

bool ArtCache::Store(uint64_t svgHash, int width, int height, const SDL_Surface& surface) {
  if (dir_.empty() || !surface.format || surface.format->format != SDL_PIXELFORMAT_ARGB8888 ||
      surface.w < 1 || surface.h < 1 || static_cast<size_t>(surface.w) * surface.h > kMaxPixels)
    return false;
  if (!dirMade_) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    dirMade_ = std::filesystem::is_directory(dir_, ec);
    if (!dirMade_) {
      dir_.clear();  // no cache folder: keep nothing rather than try on every picture
      return false;
    }
    Trim();  // counts what is there
  }
  const size_t row = static_cast<size_t>(surface.w) * 4;
  std::string bytes(sizeof(Header) + row * static_cast<size_t>(surface.h), '\0');
  auto* pixels = reinterpret_cast<unsigned char*>(bytes.data() + sizeof(Header));
  for (int y = 0; y < surface.h; ++y)
    std::memcpy(
        pixels + static_cast<size_t>(y) * row,
        static_cast<const unsigned char*>(surface.pixels) + static_cast<size_t>(y) * surface.pitch,
        row);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.width = static_cast<uint32_t>(surface.w);
  h.height = static_cast<uint32_t>(surface.h);
  h.askedWidth = static_cast<uint32_t>(width);
  h.askedHeight = static_cast<uint32_t>(height);
  h.svgHash = svgHash;
  h.pixelSum = PixelSum(pixels, bytes.size() - sizeof(Header));
  std::memcpy(bytes.data(), &h, sizeof h);

  // No flush to disk: a file torn by a crash fails its checksum and is made again.
  if (!files::WriteFileAtomicUnflushed(PathFor(svgHash, width, height), bytes)) return false;
  bytes_ += bytes.size();  // a replaced file counts twice until the next count: trims early
  if (bytes_ > maxBytes_) Trim();
  return true;
}

}  // namespace engine::sdl
