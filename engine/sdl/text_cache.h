// Text rendered with SDL_ttf into white textures (tinted when drawn, so a fading label never
// re-renders), kept by (text, pixel size, alignment), least recently used out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class TextCache {
 public:
  struct Limits {
    size_t maxTextures = 256;
    size_t maxBytes = size_t{64} << 20;
    int maxTextureSide = 4096;
    size_t maxFonts = 32;
  };
  struct Rendered {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // pixels
    int capTop = 0;             // from the texture's top to the top of a capital (one line)
    int capHeight = 0;          // pixels from a capital's top to the baseline
    bool multiline = false;
  };

  explicit TextCache(SDL_Renderer* renderer);
  TextCache(SDL_Renderer* renderer, Limits limits);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Opens the first font of candidates that loads (tried once); false, logged once, if none.
  bool EnsureFont(const std::vector<std::string>& candidates);
  // text at the given font pixel size; texture is nullptr when there is no font or nothing to
  // draw. A line wider than the largest texture is rendered smaller (width/height then give
  // the size to draw it at).
  Rendered Get(const std::string& text, int fontPixels, Text::Align align);

  // For screen labels, which lay out their own lines: one line in the bold face or the
  // regular one (the bold one when no regular face opened), optionally as its outline only,
  // grown by outlinePixels on every side. The regular face is the first of candidates that
  // loads, opened when a regular line is first asked for rather than here: a screen written in
  // bold alone never waits for it (a browser fetches it after its start screen).
  void OfferRegularFont(std::vector<std::string> candidates);
  struct Metrics {
    int ascent = 0, descent = 0, lineSkip = 0;  // pixels; descent counted downwards (>= 0)
  };
  Metrics FontMetrics(int fontPixels, bool bold);
  int MeasureWidth(const std::string& line, int fontPixels, bool bold);
  Rendered GetRun(const std::string& line, int fontPixels, bool bold, int outlinePixels = 0);

  void BeginFrame();
  void Clear();

  uint64_t renders() const { return renders_; }
  uint64_t texturesDestroyed() const { return texturesDestroyed_; }  // evicted or cleared
  // Appends the textures destroyed since the last call to gone.
  void TakeDestroyed(std::vector<SDL_Texture*>& gone);
  size_t textureCount() const { return entries_.size(); }

 private:
  struct Entry {
    Rendered rendered;
    uint64_t lastUsed;
    size_t bytes;
  };
  bool Render(const std::string& text, int fontPixels, Text::Align align, Rendered& out);
  void Evict();
  // The font opened at this pixel size. Each size keeps its own glyph cache: resizing one
  // font throws its glyphs away, which made every changed label rasterise all its glyphs anew.
  TTF_Font* FontAt(int pixels, bool regular = false, int outline = 0);
  bool RenderRun(const std::string& line, int fontPixels, bool bold, int outline, Rendered& out);

  SDL_Renderer* renderer_;
  Limits limits_;
  bool ttfStarted_ = false;
  bool fontTried_ = false;
  TTF_Font* font_ = nullptr;  // opened once to prove the file loads
  std::string fontPath_;
  bool RegularFont();  // opens the regular face on first need; false when there is none
  std::string regularPath_;
  std::vector<std::string> regularCandidates_;
  bool regularTried_ = false;
  std::unordered_map<uint64_t, TTF_Font*> sized_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  uint64_t renders_ = 0;
  uint64_t texturesDestroyed_ = 0;
  std::vector<SDL_Texture*> destroyed_;  // since TakeDestroyed
};

}  // namespace engine::sdl
