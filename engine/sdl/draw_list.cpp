// Recording a frame's drawing calls, keeping the run that repeats the last frame's composed.
#include "engine/sdl/draw_list.h"

#include <algorithm>
#include <cstring>

namespace engine::sdl {

namespace {

// A layer is only worth its copy when it stands for a few calls at least; and it is made
// again for calls that have come to rest after it only once there are this many more of them
// (pieces settling one by one would otherwise have it made again on every frame).
constexpr size_t kLeastKept = 4;
constexpr size_t kGrowBy = 16;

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

DrawList::DrawList(SDL_Renderer* renderer) : renderer_(renderer) {}

DrawList::~DrawList() {
  if (layer_) SDL_DestroyTexture(layer_);
}

void DrawList::Begin(int width, int height) {
  if (width != width_ || height != height_) Forget();
  width_ = width;
  height_ = height;
  now_.Reset();
  clipped_ = false;
}

void DrawList::Forget() {
  lastValid_ = false;
  last_.Reset();
  layerOps_ = 0;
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
    switch (op.kind) {
      case Kind::Clear:
        SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, 255);
        SDL_RenderClear(renderer_);
        break;
      case Kind::Fill:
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
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool DrawList::Compose(size_t count) {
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
  Play(0, count);
  SDL_SetRenderTarget(renderer_, before);
  ++compositions_;
  return true;
}

void DrawList::End() {
  // The calls from the start that repeat the last frame's.
  size_t same = 0;
  if (lastValid_) {
    const size_t n = std::min(now_.ops.size(), last_.ops.size());
    while (same < n && Same(now_.ops[same], now_, last_.ops[same], last_)) ++same;
  }
  if (layerOps_ > same) layerOps_ = 0;  // the layer no longer shows what this frame starts with
  if (kept_ && StartsOpaque() && same >= kLeastKept &&
      (layerOps_ == 0 ? true : same >= layerOps_ + kGrowBy)) {
    layerOps_ = Compose(same) ? same : 0;
  }
  size_t from = 0;
  if (layerOps_ > 0) {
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
    from = layerOps_;
  }
  Play(from, now_.ops.size());
  keptLastFrame_ = from;
  playedLastFrame_ = now_.ops.size() - from;
  std::swap(now_, last_);
  lastValid_ = true;
}

bool DrawList::EndInto(SDL_Texture* target) {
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
