// Recording a frame's drawing calls, keeping the run that repeats the last frame's composed.
#include "engine/sdl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::sdl {

namespace {

// A layer is only worth its copy when it stands for a few calls at least; and it is made
// again for calls that have come to rest after it only once there are this many more of them
// (pieces settling one by one would otherwise have it made again on every frame).
constexpr size_t kLeastKept = 4;
constexpr size_t kGrowBy = 16;
// A call after one that is played is taken into a new layer only once it has been the same
// for this many frames: pieces that move on every other frame would otherwise have the layer
// made again on every frame.
constexpr uint8_t kSettled = 3;
// Fills smaller than this many pixels are drawn as fills; the flat strip is this many rows.
constexpr long long kFlatLeast = 128 * 128;
constexpr int kFlatRows = 32;
// Where played calls draw is marked in cells this many pixels square.
constexpr int kCell = 16;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameFRect(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y &&
         SameColor(a.color, b.color) && a.tex_coord.x == b.tex_coord.x &&
         a.tex_coord.y == b.tex_coord.y;
}

}  // namespace

DrawList::DrawList(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

DrawList::~DrawList() {
  if (layer_) SDL_DestroyTexture(layer_);
  if (flat_) SDL_DestroyTexture(flat_);
}

void DrawList::Begin(int width, int height) {
  if (width != width_ || height != height_) Forget();
  width_ = width;
  height_ = height;
  now_.Reset();
  changed_.clear();
  clipped_ = false;
}

void DrawList::Changed(SDL_Texture* texture) {
  if (texture && std::find(changed_.begin(), changed_.end(), texture) == changed_.end())
    changed_.push_back(texture);
}

void DrawList::Forget() {
  lastValid_ = false;
  shown_ = false;
  heldValid_ = false;
  held_.Reset();
  heldCalls_.clear();
  changedSince_.clear();
  last_.Reset();
  layerCalls_.clear();
  inLayer_.clear();
}

void DrawList::Gone(const std::vector<SDL_Texture*>& textures) {
  if (textures.empty()) return;
  // Never drawn: only compared, and equal to no texture.
  static char goneMark;
  SDL_Texture* const gone = reinterpret_cast<SDL_Texture*>(&goneMark);
  for (Frame* frame : {&last_, &held_})
    for (Op& op : frame->ops)
      if (op.texture && std::find(textures.begin(), textures.end(), op.texture) != textures.end())
        op.texture = gone;
}

void DrawList::SetLayerKept(bool kept) {
  kept_ = kept;
  if (!kept) Forget();
}

DrawList::Op& DrawList::Add(Kind kind) {
  Op& op = now_.ops.emplace_back();
  op.kind = kind;
  op.clipped = clipped_;
  if (clipped_) op.clip = clip_;
  return op;
}

void DrawList::TakeTextureState(Op& op) const {
  SDL_GetTextureColorMod(op.texture, &op.color.r, &op.color.g, &op.color.b);
  SDL_GetTextureAlphaMod(op.texture, &op.color.a);
  SDL_GetTextureBlendMode(op.texture, &op.blend);
}

void DrawList::Clear(SDL_Color color) {
  Op& op = Add(Kind::Clear);
  op.color = color;
  op.color.a = 255;
}

bool DrawList::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst) {
  if (!texture || !(dst.w > 0) || !(dst.h > 0) || (src && (src->w <= 0 || src->h <= 0)))
    return false;
  Op& op = Add(Kind::Copy);
  op.texture = texture;
  op.hasSrc = src != nullptr;
  if (src) op.src = *src;
  op.dst = dst;
  TakeTextureState(op);
  return true;
}

bool DrawList::CopyEx(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                      const SDL_FPoint* center, SDL_RendererFlip flip) {
  if (!Copy(texture, src, dst)) return false;
  Op& op = now_.ops.back();
  op.kind = Kind::CopyEx;
  op.angle = angle;
  op.hasCenter = center != nullptr;
  if (center) op.center = *center;
  op.flip = flip;
  return true;
}

bool DrawList::Fill(const SDL_Rect& dst, SDL_Color color) {
  if (dst.w <= 0 || dst.h <= 0) return false;
  Op& op = Add(Kind::Fill);
  op.src = dst;
  op.color = color;
  op.blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  return true;
}

bool DrawList::Geometry(const SDL_Vertex* vertices, int vertexCount, const int* indices,
                        int indexCount) {
  if (!vertices || vertexCount < 3 || !indices || indexCount < 3) return false;
  Op& op = Add(Kind::Geometry);
  op.firstVertex = now_.vertices.size();
  op.vertexCount = static_cast<size_t>(vertexCount);
  op.firstIndex = now_.indices.size();
  op.indexCount = static_cast<size_t>(indexCount);
  now_.vertices.insert(now_.vertices.end(), vertices, vertices + vertexCount);
  now_.indices.insert(now_.indices.end(), indices, indices + indexCount);
  bool translucent = false;
  for (int k = 0; k < vertexCount; ++k) translucent = translucent || vertices[k].color.a != 255;
  op.blend = translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  return true;
}

void DrawList::SetClip(const SDL_Rect* clip) {
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
}

bool DrawList::Same(const Op& a, const Frame& fa, const Op& b, const Frame& fb) const {
  if (a.kind != b.kind || a.texture != b.texture || a.clipped != b.clipped || a.blend != b.blend ||
      !SameColor(a.color, b.color))
    return false;
  if (a.texture && std::find(changed_.begin(), changed_.end(), a.texture) != changed_.end())
    return false;
  if (a.clipped && !SameRect(a.clip, b.clip)) return false;
  switch (a.kind) {
    case Kind::Clear:
      return true;
    case Kind::Fill:
      return SameRect(a.src, b.src);
    case Kind::Copy:
    case Kind::CopyEx:
      if (a.hasSrc != b.hasSrc || (a.hasSrc && !SameRect(a.src, b.src)) || !SameFRect(a.dst, b.dst))
        return false;
      if (a.kind == Kind::Copy) return true;
      return a.angle == b.angle && a.flip == b.flip && a.hasCenter == b.hasCenter &&
             (!a.hasCenter || (a.center.x == b.center.x && a.center.y == b.center.y));
    case Kind::Geometry:
      if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
      for (size_t k = 0; k < a.vertexCount; ++k)
        if (!SameVertex(fa.vertices[a.firstVertex + k], fb.vertices[b.firstVertex + k]))
          return false;
      return std::equal(
          fa.indices.begin() + static_cast<std::ptrdiff_t>(a.firstIndex),
          fa.indices.begin() + static_cast<std::ptrdiff_t>(a.firstIndex + a.indexCount),
          fb.indices.begin() + static_cast<std::ptrdiff_t>(b.firstIndex));
  }
  return false;
}

bool DrawList::StartsOpaque() const {
  if (now_.ops.empty()) return false;
  const Op& op = now_.ops.front();
  if (op.kind == Kind::Clear) return true;
  // A whole-frame picture copied without blending.
  return op.kind == Kind::Copy && !op.clipped && op.blend == SDL_BLENDMODE_NONE && op.dst.x <= 0 &&
         op.dst.y <= 0 && op.dst.x + op.dst.w >= static_cast<float>(width_) &&
         op.dst.y + op.dst.h >= static_cast<float>(height_);
}

void DrawList::Play(size_t from, size_t to) {
  bool clipped = false;
  SDL_Rect clip{};
  SDL_RenderSetClipRect(renderer_, nullptr);
  for (size_t k = from; k < to; ++k) {
    const Op& op = now_.ops[k];
    if (op.clipped != clipped || (op.clipped && !SameRect(op.clip, clip))) {
      clipped = op.clipped;
      clip = op.clip;
      SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    }
    PlayOne(op);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void DrawList::PlayOne(const Op& op) {
  switch (op.kind) {
    case Kind::Clear:
      SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, 255);
      SDL_RenderClear(renderer_);
      break;
    case Kind::Fill:
      if (op.blend == SDL_BLENDMODE_BLEND && FillFlat(op)) break;
      SDL_SetRenderDrawBlendMode(renderer_, op.blend);
      SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_RenderFillRect(renderer_, &op.src);
      break;
    case Kind::Copy:
    case Kind::CopyEx:
      SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.color.a);
      SDL_SetTextureBlendMode(op.texture, op.blend);
      if (op.kind == Kind::Copy)
        SDL_RenderCopyF(renderer_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst);
      else
        SDL_RenderCopyExF(renderer_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst, op.angle,
                          op.hasCenter ? &op.center : nullptr, op.flip);
      break;
    case Kind::Geometry:
      SDL_SetRenderDrawBlendMode(renderer_, op.blend);
      SDL_RenderGeometry(renderer_, nullptr, now_.vertices.data() + op.firstVertex,
                         static_cast<int>(op.vertexCount), now_.indices.data() + op.firstIndex,
                         static_cast<int>(op.indexCount));
      break;
  }
}

bool DrawList::FillFlat(const Op& op) {
  // SDL fills a blended rectangle pixel by pixel in plain C; it copies a picture without an
  // alpha channel under an alpha mod two pixels at a time. That copy sets the alpha of what
  // it covers to opaque, so it is only for the frame itself, never a picture of its own.
  const SDL_Rect& r = op.src;
  if (!software_ || !opaqueTarget_ || static_cast<long long>(r.w) * r.h < kFlatLeast) return false;
  const int width = std::clamp(width_, 64, 2048);
  if (flat_ && flatWidth_ != width) {
    SDL_DestroyTexture(flat_);
    flat_ = nullptr;
  }
  if (!flat_) {
    flat_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, width,
                              kFlatRows);
    if (!flat_) return false;
    flatWidth_ = width;
    flatColor_ = {0, 0, 0, 0};  // no colour yet: filled below
    SDL_SetTextureBlendMode(flat_, SDL_BLENDMODE_BLEND);
  }
  if (flatColor_.a == 0 || !SameColor({op.color.r, op.color.g, op.color.b, 255}, flatColor_)) {
    const Uint32 pixel = 0xFF000000u | (static_cast<Uint32>(op.color.r) << 16) |
                         (static_cast<Uint32>(op.color.g) << 8) | op.color.b;
    const std::vector<Uint32> pixels(static_cast<size_t>(width) * kFlatRows, pixel);
    if (SDL_UpdateTexture(flat_, nullptr, pixels.data(), width * 4) != 0) return false;
    flatColor_ = {op.color.r, op.color.g, op.color.b, 255};
  }
  SDL_SetTextureAlphaMod(flat_, op.color.a);
  for (int y = r.y; y < r.y + r.h; y += kFlatRows)
    for (int x = r.x; x < r.x + r.w; x += width) {
      const SDL_Rect part{x, y, std::min(width, r.x + r.w - x), std::min(kFlatRows, r.y + r.h - y)};
      const SDL_Rect src{0, 0, part.w, part.h};
      SDL_RenderCopy(renderer_, flat_, &src, &part);
    }
  return true;
}

void DrawList::Play(const std::vector<size_t>& calls) {
  // Runs of neighbouring calls go together (each run sets its own clip).
  for (size_t k = 0; k < calls.size();) {
    size_t end = k + 1;
    while (end < calls.size() && calls[end] == calls[end - 1] + 1) ++end;
    Play(calls[k], calls[end - 1] + 1);
    k = end;
  }
}

SDL_Rect DrawList::Reach(const Op& op, const Frame& frame) const {
  float x0 = 0, y0 = 0, x1 = static_cast<float>(width_), y1 = static_cast<float>(height_);
  switch (op.kind) {
    case Kind::Clear:
      break;
    case Kind::Fill:
      x0 = static_cast<float>(op.src.x), y0 = static_cast<float>(op.src.y);
      x1 = x0 + static_cast<float>(op.src.w), y1 = y0 + static_cast<float>(op.src.h);
      break;
    case Kind::Copy:
    case Kind::CopyEx:
      x0 = op.dst.x, y0 = op.dst.y, x1 = op.dst.x + op.dst.w, y1 = op.dst.y + op.dst.h;
      if (op.kind == Kind::CopyEx && std::fmod(op.angle, 360.0) != 0) {
        // Turned about its pivot: within the circle through the corner farthest from it.
        const float px = op.dst.x + (op.hasCenter ? op.center.x : op.dst.w * 0.5f);
        const float py = op.dst.y + (op.hasCenter ? op.center.y : op.dst.h * 0.5f);
        const float dx = std::max(std::fabs(px - x0), std::fabs(x1 - px));
        const float dy = std::max(std::fabs(py - y0), std::fabs(y1 - py));
        const float r = std::hypot(dx, dy);
        x0 = px - r, y0 = py - r, x1 = px + r, y1 = py + r;
      }
      break;
    case Kind::Geometry:
      x0 = y0 = INFINITY;
      x1 = y1 = -INFINITY;
      for (size_t k = 0; k < op.vertexCount; ++k) {
        const SDL_FPoint& v = frame.vertices[op.firstVertex + k].position;
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x),
        y1 = std::max(y1, v.y);
      }
      break;
  }
  if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return {0, 0, 0, 0};
  // Clamped to the frame before turning into whole pixels, so huge floats cannot overflow.
  const float wf = static_cast<float>(width_), hf = static_cast<float>(height_);
  const int left = static_cast<int>(std::floor(std::clamp(x0, 0.0f, wf))) - 1;
  const int top = static_cast<int>(std::floor(std::clamp(y0, 0.0f, hf))) - 1;
  const int right = static_cast<int>(std::ceil(std::clamp(x1, 0.0f, wf))) + 1;
  const int bottom = static_cast<int>(std::ceil(std::clamp(y1, 0.0f, hf))) + 1;
  SDL_Rect box{left, top, right - left, bottom - top};
  if (op.clipped) {
    const SDL_Rect clip{op.clip.x - 1, op.clip.y - 1, op.clip.w + 2, op.clip.h + 2};
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&box, &clip, &both)) return {0, 0, 0, 0};
    box = both;
  }
  return box;
}

void DrawList::Keepable(const std::vector<uint8_t>& same, const std::vector<uint8_t>* want,
                        std::vector<uint8_t>& kept, bool& allWanted) {
  // In order: a call joins the layer when it is the same as last frame's and no call left
  // out before it draws where it does (cells it touches were not reached by a played call).
  const size_t n = now_.ops.size();
  kept.assign(n, 0);
  allWanted = true;
  cellsX_ = (width_ + kCell - 1) / kCell;
  cellsY_ = (height_ + kCell - 1) / kCell;
  reached_.assign(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_), 0);
  bool anyPlayed = false;
  for (size_t k = 0; k < n; ++k) {
    const bool asked =
        want ? (*want)[k] != 0 : same[k] != 0 && (!anyPlayed || still_[k] >= kSettled);
    const SDL_Rect box = Reach(now_.ops[k], now_);
    if (box.w <= 0 || box.h <= 0) {
      kept[k] = asked && same[k];
      if (asked && !same[k]) allWanted = false;
      continue;
    }
    const int cx0 = std::max(0, box.x / kCell), cy0 = std::max(0, box.y / kCell);
    const int cx1 = std::min(cellsX_ - 1, (box.x + box.w - 1) / kCell);
    const int cy1 = std::min(cellsY_ - 1, (box.y + box.h - 1) / kCell);
    bool clear = asked && same[k];
    for (int cy = cy0; clear && cy <= cy1; ++cy)
      for (int cx = cx0; clear && cx <= cx1; ++cx)
        clear = !reached_[static_cast<size_t>(cy) * static_cast<size_t>(cellsX_) +
                          static_cast<size_t>(cx)];
    if (clear) {
      kept[k] = 1;
      continue;
    }
    if (asked) allWanted = false;
    anyPlayed = true;
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx)
        reached_[static_cast<size_t>(cy) * static_cast<size_t>(cellsX_) + static_cast<size_t>(cx)] =
            1;
  }
}

bool DrawList::Compose(const std::vector<size_t>& calls) {
  if (layer_ && (layerWidth_ != width_ || layerHeight_ != height_)) {
    SDL_DestroyTexture(layer_);
    layer_ = nullptr;
  }
  if (!layer_) {
    layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               width_, height_);
    if (!layer_) return false;  // no render targets here: every call is played
    layerWidth_ = width_;
    layerHeight_ = height_;
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  }
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, layer_) != 0) return false;
  Play(calls);
  SDL_SetRenderTarget(renderer_, before);
  ++compositions_;
  return true;
}

bool DrawList::ClipExact(const Op& op) const {
  switch (op.kind) {
    case Kind::Clear:
      return true;
    case Kind::Fill:
      return op.blend == SDL_BLENDMODE_NONE;
    case Kind::Copy: {
      // Copied pixel for pixel: the renderer takes whole pixels of the rectangle as it is, so
      // a clip only leaves some out. A stretched copy would sample its picture differently.
      int w = op.src.w, h = op.src.h;
      if (!op.hasSrc && SDL_QueryTexture(op.texture, nullptr, nullptr, &w, &h) != 0) return false;
      return w == static_cast<int>(op.dst.w) && h == static_cast<int>(op.dst.h);
    }
    case Kind::CopyEx:
    case Kind::Geometry:
      return false;
  }
  return false;
}

bool DrawList::ComposeInPart(const std::vector<size_t>& calls) {
  if (!layer_ || !heldValid_ || heldCalls_.empty() || calls.empty() || layerWidth_ != width_ ||
      layerHeight_ != height_)
    return false;
  cellsX_ = (width_ + kCell - 1) / kCell;
  cellsY_ = (height_ + kCell - 1) / kCell;
  const size_t cells = static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_);
  dirty_.assign(cells, 0);
  const auto cellsOf = [&](const SDL_Rect& box, int& cx0, int& cy0, int& cx1, int& cy1) {
    cx0 = std::max(0, box.x / kCell), cy0 = std::max(0, box.y / kCell);
    cx1 = std::min(cellsX_ - 1, (box.x + box.w - 1) / kCell);
    cy1 = std::min(cellsY_ - 1, (box.y + box.h - 1) / kCell);
  };
  const auto mark = [&](const Op& op, const Frame& frame) {
    const SDL_Rect box = Reach(op, frame);
    if (box.w <= 0 || box.h <= 0) return;
    int cx0, cy0, cx1, cy1;
    cellsOf(box, cx0, cy0, cx1, cy1);
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx)
        dirty_[static_cast<size_t>(cy) * static_cast<size_t>(cellsX_) + static_cast<size_t>(cx)] =
            1;
  };
  // The calls the layer has and the calls it is to have, matched in order: where a call went,
  // came or changed, the layer is drawn again; elsewhere the same calls drew the same pixels
  // in the same order. A texture drawn into since the layer was made no longer matches.
  const size_t was = heldCalls_.size(), will = calls.size();
  const auto same = [&](size_t i, size_t j) {
    const Op& before = held_.ops[heldCalls_[i]];
    return Same(now_.ops[calls[j]], now_, before, held_) &&
           (!before.texture || std::find(changedSince_.begin(), changedSince_.end(),
                                         before.texture) == changedSince_.end());
  };
  constexpr size_t kLookAhead = 24;
  for (size_t i = 0, j = 0; i < was || j < will;) {
    if (i < was && j < will && same(i, j)) {
      ++i, ++j;
      continue;
    }
    bool matched = false;
    for (size_t d = 1; d <= kLookAhead && i + d < was && j < will && !matched; ++d)
      if (same(i + d, j)) {
        for (; d > 0; --d) mark(held_.ops[heldCalls_[i++]], held_);  // gone
        matched = true;
      }
    for (size_t d = 1; d <= kLookAhead && j + d < will && i < was && !matched; ++d)
      if (same(i, j + d)) {
        for (; d > 0; --d) mark(now_.ops[calls[j++]], now_);  // new
        matched = true;
      }
    if (matched) continue;
    if (i < was) mark(held_.ops[heldCalls_[i++]], held_);
    if (j < will) mark(now_.ops[calls[j++]], now_);
  }
  const size_t dirty = static_cast<size_t>(std::count(dirty_.begin(), dirty_.end(), 1));
  // Most of the frame: drawn again whole.
  if (dirty * 2 > cells) return false;
  // The calls drawn again are clipped to where the layer changed: each must draw the same
  // pixels whether clipped or not.
  boxes_.clear();
  for (size_t j : calls) {
    const Op& op = now_.ops[j];
    const SDL_Rect box = Reach(op, now_);
    boxes_.push_back(box);
    if (box.w <= 0 || box.h <= 0) continue;
    int cx0, cy0, cx1, cy1;
    cellsOf(box, cx0, cy0, cx1, cy1);
    bool touches = false;
    for (int cy = cy0; !touches && cy <= cy1; ++cy)
      for (int cx = cx0; !touches && cx <= cx1; ++cx)
        touches = dirty_[static_cast<size_t>(cy) * static_cast<size_t>(cellsX_) +
                         static_cast<size_t>(cx)] != 0;
    if (touches && !ClipExact(op)) return false;
  }
  // The changed cells as rectangles: runs along each row, each joined onto the area above it
  // when that spans the same columns.
  areas_.clear();
  for (int cy = 0; cy < cellsY_; ++cy) {
    const auto at = [&](int cx) {
      return dirty_[static_cast<size_t>(cy) * static_cast<size_t>(cellsX_) +
                    static_cast<size_t>(cx)] != 0;
    };
    for (int cx = 0; cx < cellsX_;) {
      if (!at(cx)) {
        ++cx;
        continue;
      }
      int end = cx;
      while (end < cellsX_ && at(end)) ++end;
      const SDL_Rect run{cx * kCell, cy * kCell, (end - cx) * kCell, kCell};
      auto above = std::find_if(areas_.begin(), areas_.end(), [&](const SDL_Rect& a) {
        return a.x == run.x && a.w == run.w && a.y + a.h == run.y;
      });
      if (above != areas_.end())
        above->h += kCell;
      else
        areas_.push_back(run);
      cx = end;
    }
  }
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, layer_) != 0) return false;
  const SDL_Rect frame{0, 0, width_, height_};
  for (const SDL_Rect& cellArea : areas_) {
    SDL_Rect area;
    if (!SDL_IntersectRect(&cellArea, &frame, &area)) continue;
    for (size_t k = 0; k < calls.size(); ++k) {
      if (!SDL_HasIntersection(&boxes_[k], &area)) continue;
      const Op& op = now_.ops[calls[k]];
      SDL_Rect clip = area;
      if (op.clipped && !SDL_IntersectRect(&op.clip, &area, &clip)) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      if (op.kind == Kind::Clear) {
        // A clear ignores the clip; an opaque fill of the area sets the same pixels.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, 255);
        SDL_RenderFillRect(renderer_, &clip);
      } else {
        PlayOne(op);
      }
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderTarget(renderer_, before);
  ++compositions_;
  ++compositionsInPart_;
  return true;
}

void DrawList::End() {
  opaqueTarget_ = true;
  if (heldValid_)
    for (SDL_Texture* t : changed_)
      if (std::find(changedSince_.begin(), changedSince_.end(), t) == changedSince_.end())
        changedSince_.push_back(t);
  const size_t n = now_.ops.size();
  // Which calls are the same as the last frame's, at the same place in the frame.
  same_.assign(n, 0);
  if (lastValid_)
    for (size_t k = 0; k < std::min(n, last_.ops.size()); ++k)
      same_[k] = Same(now_.ops[k], now_, last_.ops[k], last_);
  // For how many frames each has been the same; with nothing to compare against (the first
  // frame, or after Forget) none has been seen to change.
  still_.resize(n, 0);
  for (size_t k = 0; k < n; ++k)
    still_[k] = !lastValid_ ? kSettled
                : same_[k]  ? static_cast<uint8_t>(std::min(still_[k] + 1, 255))
                            : 0;
  // The whole frame as the target shows it already: nothing to play. The layer below is kept
  // up as it would be, so the next frame that changes finds it as it would have.
  const bool unchanged = skipUnchanged_ && shown_ && !redraw_ && lastValid_ && n > 0 &&
                         n == last_.ops.size() &&
                         std::find(same_.begin(), same_.end(), 0) == same_.end();
  redraw_ = false;
  const bool covered = kept_ && StartsOpaque() && same_[0];
  // The layer still stands for its calls when each is unchanged and nothing played over it
  // comes before one of them where it draws.
  bool layerHolds = covered && !layerCalls_.empty() && inLayer_.size() <= n;
  if (layerHolds) {
    inLayer_.resize(n, 0);
    Keepable(same_, &inLayer_, keep_, layerHolds);
  }
  if (!layerHolds) {
    layerCalls_.clear();
    inLayer_.clear();
  }
  if (covered) {
    // Made again for more calls only once there are kGrowBy more of them (pieces settling
    // one by one would otherwise have it made again on every frame).
    bool all = false;
    Keepable(same_, nullptr, keep_, all);
    const size_t keepable = static_cast<size_t>(std::count(keep_.begin(), keep_.end(), 1));
    if (keep_[0] && keepable >= kLeastKept &&
        (layerCalls_.empty() || keepable >= layerCalls_.size() + kGrowBy)) {
      calls_.clear();
      for (size_t k = 0; k < n; ++k)
        if (keep_[k]) calls_.push_back(k);
      if (ComposeInPart(calls_) || Compose(calls_)) {
        layerCalls_ = calls_;
        inLayer_ = keep_;
        held_ = now_;
        heldCalls_ = calls_;
        heldValid_ = true;
        changedSince_.clear();
      } else {
        layerCalls_.clear();
        inLayer_.clear();
        heldValid_ = false;
      }
    }
  }
  calls_.clear();
  if (unchanged) {
    // The target shows it already.
  } else if (!layerCalls_.empty()) {
    // A clear also clears the bars beside a portrait band, which the layer does not cover.
    if (now_.ops.front().kind == Kind::Clear) {
      SDL_Rect view{};
      int w = 0, h = 0;
      SDL_RenderGetViewport(renderer_, &view);
      if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && (view.w < w || view.h < h))
        Play(0, 1);
    }
    const SDL_FRect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    SDL_RenderCopyF(renderer_, layer_, nullptr, &whole);
    for (size_t k = 0; k < n; ++k)
      if (!inLayer_[k]) calls_.push_back(k);
    Play(calls_);
  } else {
    Play(0, n);
  }
  keptLastFrame_ = layerCalls_.size();
  playedLastFrame_ = n - layerCalls_.size();
  unchangedLastFrame_ = unchanged;
  std::swap(now_, last_);
  lastValid_ = true;
  shown_ = true;
}

bool DrawList::EndInto(SDL_Texture* target) {
  opaqueTarget_ = false;
  bool same = lastValid_ && now_.ops.size() == last_.ops.size();
  for (size_t k = 0; same && k < now_.ops.size(); ++k)
    same = Same(now_.ops[k], now_, last_.ops[k], last_);
  keptLastFrame_ = same ? now_.ops.size() : 0;
  playedLastFrame_ = same ? 0 : now_.ops.size();
  bool drew = false;
  if (!same) {
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target) == 0) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      Play(0, now_.ops.size());
      SDL_SetRenderTarget(renderer_, before);
      drew = true;
    }
  }
  std::swap(now_, last_);
  lastValid_ = drew || same;
  return drew;
}

}  // namespace engine::sdl
