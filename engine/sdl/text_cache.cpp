// Rendering text with SDL_ttf and keeping the textures, least recently used out.
#include "engine/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <utility>

#include "engine/log.h"

namespace engine::sdl {

// Turns strings into white textures and hands the same texture back while text, size and style
// repeat. Get serves whole texts and GetRun single lines; both look in entries_ under a composed
// key, render on a miss and store the outcome, failures included. Rendering uses the fonts that
// FontAt keeps in sized_, and nothing is drawn until EnsureFont has found a face. BeginFrame must
// run once per frame: it moves the clock that lastUsed is measured by and starts eviction.
// Destroyed textures are listed in destroyed_ until TakeDestroyed passes them on, so that holders
// of the raw pointers can drop them.
TextCache::TextCache(SDL_Renderer* renderer) : TextCache(renderer, Limits{}) {}

TextCache::TextCache(SDL_Renderer* renderer, Limits limits)
    : renderer_(renderer), limits_(limits) {}

// Fonts are closed before TTF_Quit, as SDL_ttf requires, and TTF_Quit runs only if TTF_Init
// succeeded here. Clear destroys textures, so the renderer must still exist at this point.
TextCache::~TextCache() {
  Clear();
  for (auto& [pixels, font] : sized_) TTF_CloseFont(font);
  if (font_) TTF_CloseFont(font_);
  if (ttfStarted_) TTF_Quit();
}

// Empties the textures but keeps the fonts, so sizes already open need no file access afterwards.
// Rendered values handed out earlier hold dangling texture pointers from here on.
void TextCache::Clear() {
  for (auto& [key, e] : entries_)
    if (e.rendered.texture) {
      SDL_DestroyTexture(e.rendered.texture);
      destroyed_.push_back(e.rendered.texture);
    }
  texturesDestroyed_ += entries_.size();
  entries_.clear();
  bytes_ = 0;
}

bool TextCache::EnsureFont(const std::vector<std::string>& candidates) {
  // font_ doubles as the sign that text works: Get, GetRun and the measuring methods give empty
  // results while it is null. fontTried_ is set before the attempt, so a failure is final for this
  // object.
  if (font_) return true;
  if (fontTried_) return false;
  fontTried_ = true;
  if (TTF_Init() != 0) {
    Log(std::string("Text disabled: SDL_ttf did not start (") + TTF_GetError() + ")");
    return false;
  }
  ttfStarted_ = true;
  std::string tried;
  for (const std::string& path : candidates) {
    // The size 32 matters only for opening the file; text is drawn with fonts that FontAt opens
    // from fontPath_.
    font_ = TTF_OpenFont(path.c_str(), 32);
    if (font_) {
      fontPath_ = path;
      return true;
    }
    tried += (tried.empty() ? "" : ", ") + path;
  }
  Log("Text disabled: no font could be opened (tried " + tried + ")");
  return false;
}

void TextCache::TakeDestroyed(std::vector<SDL_Texture*>& gone) {
  gone.insert(gone.end(), destroyed_.begin(), destroyed_.end());
  destroyed_.clear();
}

// The limits are checked only here, between frames, so a frame may overshoot them but does not
// lose a texture it has already drawn with.
void TextCache::BeginFrame() {
  ++frame_;
  if (entries_.size() > limits_.maxTextures || bytes_ > limits_.maxBytes) Evict();
}

// Removes the oldest entries until count and bytes are both at three quarters of their limits:
// with 256 textures allowed it goes down to 192, so the next new label does not trigger another
// sort. Entries still in use can stop it earlier, leaving the cache over its limits.
void TextCache::Evict() {
  std::vector<std::pair<uint64_t, std::string>> order;
  order.reserve(entries_.size());
  // The keys are copied, because the loop below erases entries while it goes through this list.
  for (auto& [key, e] : entries_) order.emplace_back(e.lastUsed, key);
  std::sort(order.begin(), order.end());
  const size_t countGoal = limits_.maxTextures / 4 * 3, bytesGoal = limits_.maxBytes / 4 * 3;
  for (auto& [lastUsed, key] : order) {
    if (entries_.size() <= countGoal && bytes_ <= bytesGoal) break;
    // frame_ has already been advanced: at frame 10 an entry last used in frame 9 stays. The list
    // is sorted by age, so what follows is at least as recent and the loop can stop.
    if (lastUsed + 1 >= frame_) break;  // drawn last frame: still on screen
    auto it = entries_.find(key);
    if (it->second.rendered.texture) {
      SDL_DestroyTexture(it->second.rendered.texture);
      destroyed_.push_back(it->second.rendered.texture);
    }
    ++texturesDestroyed_;
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
}

// Gives at least one line, and a newline at the end adds an empty one: "a\n" gives "a" and "".
// Render multiplies this count by the line height.
static std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Returns a font owned by sized_. A miss may close the fonts held there, so a pointer from an
// earlier call must not be used after calling this again.
TTF_Font* TextCache::FontAt(int pixels, bool regular, int outline) {
  if (regular && !RegularFont()) regular = false;
  // Pixels take the low 32 bits, the face bit 32 and the outline the bits from 33 up. A missing
  // regular face has already been turned into the bold one, so both requests share one font.
  const uint64_t key = static_cast<uint64_t>(pixels) | (static_cast<uint64_t>(regular) << 32) |
                       (static_cast<uint64_t>(outline) << 33);
  if (auto it = sized_.find(key); it != sized_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont((regular ? regularPath_ : fontPath_).c_str(), pixels);
  if (!font) return nullptr;
  if (outline > 0) TTF_SetFontOutline(font, outline);
  // Labels come in a handful of sizes; a zoom through many sizes should not pile up fonts.
  if (sized_.size() >= limits_.maxFonts) {
    // The new font is open but not yet in the map, so it survives the clearing.
    for (auto& [p, f] : sized_) TTF_CloseFont(f);
    sized_.clear();
  }
  sized_.emplace(key, font);
  return font;
}

void TextCache::OfferRegularFont(std::vector<std::string> candidates) {
  // The first list that is not empty stays; later ones are ignored.
  if (regularCandidates_.empty()) regularCandidates_ = std::move(candidates);
}

bool TextCache::RegularFont() {
  if (!regularPath_.empty()) return true;
  // The single try is used up only once a main font and candidates exist, so a call that comes too
  // early does not rule the regular face out.
  if (regularTried_ || !font_ || regularCandidates_.empty()) return false;
  regularTried_ = true;
  for (const std::string& path : regularCandidates_)
    if (TTF_Font* f = TTF_OpenFont(path.c_str(), 32)) {
      TTF_CloseFont(f);
      regularPath_ = path;
      return true;
    }
  return false;
}

TextCache::Metrics TextCache::FontMetrics(int fontPixels, bool bold) {
  Metrics m;
  if (!font_ || fontPixels < 1) return m;
  TTF_Font* font = FontAt(fontPixels, !bold);
  if (!font) return m;
  m.ascent = TTF_FontAscent(font);
  // SDL_ttf gives the descent as a negative number below the baseline: -6 becomes 6.
  m.descent = -TTF_FontDescent(font);
  m.lineSkip = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
  return m;
}

int TextCache::MeasureWidth(const std::string& line, int fontPixels, bool bold) {
  if (!font_ || fontPixels < 1 || line.empty()) return 0;
  TTF_Font* font = FontAt(fontPixels, !bold);
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Unlike Render it does not shrink: a run larger than the largest texture side fails, and GetRun
// remembers that.
bool TextCache::RenderRun(const std::string& line, int fontPixels, bool bold, int outline,
                          Rendered& out) {
  TTF_Font* font = FontAt(fontPixels, !bold, outline);
  if (!font) return false;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
  if (w > limits_.maxTextureSide || h > limits_.maxTextureSide) return false;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), white);
  ++renders_;
  if (!surface) return false;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  out.width = surface->w;
  out.height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return false;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  out.texture = texture;
  out.capTop = 0;
  out.capHeight = 0;
  out.multiline = false;
  return true;
}

TextCache::Rendered TextCache::GetRun(const std::string& line, int fontPixels, bool bold,
                                      int outlinePixels) {
  if (!font_ || line.empty() || fontPixels < 1) return {};
  std::string key = line;
  // "Hi" at 24 pixels, bold, without outline is kept as Hi, this separator and 24b0. Get separates
  // with a zero byte instead, which keeps the two kinds of entry apart in the shared map.
  key += '\1';
  key += std::to_string(fontPixels);
  key += bold ? 'b' : 'r';
  key += std::to_string(outlinePixels);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.rendered;
  }
  Rendered r;
  if (!RenderRun(line, fontPixels, bold, outlinePixels, r)) {
    Log("Text could not be rendered: \"" + line.substr(0, 80) + "\" (" + TTF_GetError() + ")");
    // Kept without a texture, so later calls return empty at once instead of rendering and logging
    // again.
    entries_.emplace(std::move(key), Entry{{}, frame_, 0});
    return {};
  }
  const size_t bytes = static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
  entries_.emplace(std::move(key), Entry{r, frame_, bytes});
  bytes_ += bytes;
  return r;
}

bool TextCache::Render(const std::string& text, int fontPixels, Text::Align align, Rendered& out) {
  const bool multiline = text.find('\n') != std::string::npos;
  // Measure first so a huge string is shrunk to fit a texture instead of allocating one.
  TTF_Font* font = FontAt(fontPixels);
  if (!font) return false;
  int width = 0, height = 0;
  std::vector<std::string> lines = multiline ? SplitLines(text) : std::vector<std::string>{text};
  for (const std::string& line : lines) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) width = std::max(width, w);
  }
  height = static_cast<int>(lines.size()) * std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
  if (width <= 0 || height <= 0) return false;
  const int side = limits_.maxTextureSide;
  int pixels = fontPixels;
  if (width > side || height > side) {
    // A text 8192 wide with a side of 4096 gives 0.5, so 40 pixels becomes 20. grow is then 2, and
    // the sizes in out are those of the text at 40 pixels.
    double shrink = std::min(static_cast<double>(side) / width, static_cast<double>(side) / height);
    pixels = static_cast<int>(fontPixels * shrink);
    if (pixels < 1) return false;
    font = FontAt(pixels);
    if (!font) return false;
  }
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (multiline) {
    TTF_SetFontWrappedAlign(font, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks lines at newlines only.
    surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
  } else {
    surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  ++renders_;
  if (!surface) return false;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  // The top of an H gives the capital height. Without its metrics three quarters of the ascent is
  // used: an ascent of 40 gives 30, and capTop 10.
  int capHeight = TTF_GlyphMetrics32(font, 'H', &minx, &maxx, &miny, &maxy, &advance) == 0
                      ? maxy
                      : TTF_FontAscent(font) * 3 / 4;
  int capTop = TTF_FontAscent(font) - capHeight;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  const int sw = surface->w, sh = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return false;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Shrunk text is drawn at the size that was asked for.
  const double grow = static_cast<double>(fontPixels) / pixels;
  out.texture = texture;
  out.width = static_cast<int>(sw * grow + 0.5);
  out.height = static_cast<int>(sh * grow + 0.5);
  out.capTop = static_cast<int>(capTop * grow + 0.5);
  out.capHeight = static_cast<int>(capHeight * grow + 0.5);
  out.multiline = multiline;
  return true;
}

TextCache::Rendered TextCache::Get(const std::string& text, int fontPixels, Text::Align align) {
  if (!font_ || text.empty() || fontPixels < 1) return {};
  std::string key = text;
  key += '\0';
  key += std::to_string(fontPixels);
  key += static_cast<char>('0' + static_cast<int>(align));
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.rendered;
  }
  Rendered r;
  if (!Render(text, fontPixels, align, r)) {
    Log("Text could not be rendered: \"" + text.substr(0, 80) + "\" (" + TTF_GetError() + ")");
    // Remember the failure as an empty entry so it is not retried (and logged) every frame.
    entries_.emplace(std::move(key), Entry{{}, frame_, 0});
    return {};
  }
  int tw = 0, th = 0;
  // The texture is asked for its real size, since r.width and r.height may have been scaled up
  // from a shrunk rendering and would overstate the bytes.
  SDL_QueryTexture(r.texture, nullptr, nullptr, &tw, &th);
  size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
  entries_.emplace(std::move(key), Entry{r, frame_, bytes});
  bytes_ += bytes;
  return r;
}

}  // namespace engine::sdl
