// Sorting the scene's sprites and texts and drawing them through the main camera.
#include "engine/sdl/scene_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/text.h"

namespace engine::sdl {

namespace {

Uint8 Channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

// Pictures are rasterised at the drawn size rounded up to a whole pixel; the small slack
// keeps float noise (96.00001) from adding a pixel.
int PixelCeil(float v) {
  return std::max(1, static_cast<int>(std::ceil(v - 1e-3f)));
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

bool InDestroyedSubtree(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (p->destroyed()) return true;
  return false;
}

bool OffScreen(const Engine& eng, float cx, float cy, float reach) {
  return cx + reach < 0 || cy + reach < 0 || cx - reach > eng.screenWidth ||
         cy - reach > eng.screenHeight;
}

SDL_RendererFlip FlipFor(float sx, float sy) {
  int flip = SDL_FLIP_NONE;
  if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
  if (sy < 0) flip |= SDL_FLIP_VERTICAL;
  return static_cast<SDL_RendererFlip>(flip);
}

void Tint(SDL_Texture* texture, const Color& c) {
  SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
  SDL_SetTextureAlphaMod(texture, Channel(c.a));
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      list_(renderer),
      pictures_(renderer),
      texts_(renderer),
      ui_(renderer, list_, pictures_, texts_) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : 4096,
                         info.max_texture_height > 0 ? info.max_texture_height : 4096);
    maxTextureSide_ = std::min(limit, 4096);
  }
}

SceneRenderer::~SceneRenderer() {
  DropAllFaded();
  for (TurnedBand& band : turned_)
    for (TurnedPiece& piece : band.pieces)
      if (piece.texture) SDL_DestroyTexture(piece.texture);
}

void SceneRenderer::DropTextures() {
  DropAllFaded();
  pictures_.Clear();
  texts_.Clear();
  for (TurnedBand& band : turned_)
    for (TurnedPiece& piece : band.pieces)
      if (piece.texture) SDL_DestroyTexture(piece.texture);
  turned_.clear();
  list_.Forget();
  ui_.Forget();
}

void SceneRenderer::Draw(const Engine& eng) {
  pictures_.SetRasterScale(TextureSetFor(eng.screenHeight).rasterScale);
  pictures_.BeginFrame();
  texts_.BeginFrame();
  ++frame_;
  // A texture destroyed may come back at the same address holding another picture: the
  // recorded calls that copied it, the panels put together from it and its faded copies go.
  gone_.clear();
  pictures_.TakeDestroyed(gone_);
  texts_.TakeDestroyed(gone_);
  for (size_t k = 0, sources = gone_.size(); k < sources; ++k) DropFaded(gone_[k]);
  // Faded copies not drawn for a second go too.
  for (auto it = faded_.begin(); it != faded_.end();) {
    std::vector<FadedCopy>& copies = it->second;
    for (size_t k = copies.size(); k-- > 0;)
      if (copies[k].lastUsed + 60 < frame_) {
        DestroyCopy(copies[k]);
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(k));
      }
    it = copies.empty() ? faded_.erase(it) : std::next(it);
  }
  list_.Gone(gone_);
  ui_.Gone(gone_);
  gone_.clear();
  list_.Begin(eng.screenWidth, eng.screenHeight);
  drawn_ = 0;
  Camera* camera = Camera::main();
  if (!camera || !camera->gameObject()) {
    list_.Clear({0, 0, 0, 255});
    if (!warnedNoCamera_ && !eng.hasEventSystem()) Log("Nothing drawn: the scene has no camera");
    warnedNoCamera_ = true;
    ui_.Draw(eng);
    list_.End();
    return;
  }
  warnedNoCamera_ = false;

  items_.clear();
  maskWorld_.clear();
  eng.ForEachActive([&](Object& o) {
    if (o.components().empty() || InDestroyedSubtree(o)) return;
    int index = 0;
    for (auto& c : o.components()) {
      ++index;
      if (!c->enabled) continue;
      if (auto* m = dynamic_cast<SpriteMask*>(c.get())) {
        // Left, top, right, bottom in world units.
        Vector3 p = o.position(), sc = o.lossyScale();
        float hw = std::fabs(m->size.x * sc.x) * 0.5f, hh = std::fabs(m->size.y * sc.y) * 0.5f;
        if (hw > 0 && hh > 0) maskWorld_.push_back({p.x - hw, p.y + hh, p.x + hw, p.y - hh});
        continue;
      }
      if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) {
        if (s->visible && !s->picture.empty())
          items_.push_back(
              {s->sortingLayer, s->sortingOrder, o.creationIndex(), index, &o, s, false});
      } else if (auto* t = dynamic_cast<Text*>(c.get())) {
        if (t->visible && !t->text.empty())
          items_.push_back(
              {t->sortingLayer, t->sortingOrder, o.creationIndex(), index, &o, t, true});
      }
    }
  });
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.creation != b.creation) return a.creation < b.creation;
    return a.component < b.component;
  });

  const Color& bg = camera->background;
  const SDL_Color background{Channel(bg.r), Channel(bg.g), Channel(bg.b), 255};
  const float ppu = camera->PixelsPerUnit();
  if (!(ppu > 0) || !std::isfinite(ppu)) {
    list_.Clear(background);
    ui_.Draw(eng);
    list_.End();
    return;
  }
  // Clearing the screen costs the software renderer about a third of a millisecond, for
  // nothing when a full-screen opaque picture is drawn first anyway.
  const bool firstCovers = !items_.empty() && CoversScreen(eng, items_.front(), ppu);
  if (!firstCovers) list_.Clear(background);
  screen_ = {0, 0, eng.screenWidth, eng.screenHeight};
  BuildMaskBlocks(*camera);
  for (size_t k = 0; k < items_.size(); ++k) {
    const Item& item = items_[k];
    if (item.isText) {
      DrawText(eng, item, ppu);
    } else if (!DrawSprite(eng, item, ppu) && k == 0 && firstCovers) {
      list_.Clear(background);  // its picture failed after all
    }
  }
  ui_.Draw(eng);
  list_.End();
}

bool SceneRenderer::CoversScreen(const Engine& eng, const Item& item, float ppu) const {
  if (item.isText) return false;
  const auto& sprite = *static_cast<const SpriteRenderer*>(item.what);
  const Object& o = *item.object;
  if (!sprite.opaque || sprite.sizeLadder || sprite.maskedBySprites ||
      Channel(sprite.color.a) != 255 || o.worldRotationZ() != 0)
    return false;
  const Vector3 scale = o.lossyScale();
  if (!(scale.x > 0) || !(scale.y > 0)) return false;
  const float pw = sprite.size.x * scale.x * ppu, ph = sprite.size.y * scale.y * ppu;
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return false;
  const Vector3 centre = Camera::main()->WorldToScreenPoint(o.position());
  if (!Finite(centre)) return false;
  // The same rectangle DrawSprite fills.
  const int w = PixelCeil(pw), h = PixelCeil(ph);
  const float left = std::round(centre.x - w * 0.5f), top = std::round(centre.y - h * 0.5f);
  return left <= 0 && top <= 0 && left + w >= eng.screenWidth && top + h >= eng.screenHeight;
}

bool SceneRenderer::DrawSprite(const Engine& eng, const Item& item, float ppu) {
  const auto& sprite = *static_cast<const SpriteRenderer*>(item.what);
  const Object& o = *item.object;
  if (Channel(sprite.color.a) == 0) return false;
  if (sprite.sweep) return DrawSweep(eng, item, ppu);
  const Vector3 scale = o.lossyScale();
  const float sx = sprite.size.x * scale.x, sy = sprite.size.y * scale.y;
  const float pw = std::fabs(sx) * ppu, ph = std::fabs(sy) * ppu;
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return false;
  const Vector3 centre = Camera::main()->WorldToScreenPoint(o.position());
  if (!Finite(centre) || OffScreen(eng, centre.x, centre.y, 0.5f * std::hypot(pw, ph) + 1))
    return false;

  int w = PixelCeil(pw), h = PixelCeil(ph);
  const bool ladder =
      sprite.sizeLadder && (std::fabs(scale.x) != 1.0f || std::fabs(scale.y) != 1.0f);
  if (ladder) {
    // Each side on its own ladder: a band that grows in height only keeps its width.
    w = LadderPixels(pw);
    h = LadderPixels(ph);
  }
  // Larger than a texture may be: rasterise at the limit and stretch.
  const std::string file = eng.resources.PictureFile(sprite.picture, eng.screenHeight);
  const auto LargestPixels = [&](float side) {
    const float px = std::fabs(side) * std::max(1.0f, sprite.largestScale) * ppu;
    return std::isfinite(px) ? std::min(PixelCeil(px), maxTextureSide_) : 1;
  };
  const int fitW = std::min(w, maxTextureSide_), fitH = std::min(h, maxTextureSide_);
  int texW = fitW, texH = fitH;
  SDL_Texture* texture = sprite.sizeLadder
                             ? pictures_.GetNear(file, texW, texH, LargestPixels(sprite.size.x),
                                                 LargestPixels(sprite.size.y))
                             : pictures_.Get(file, texW, texH);
  if (!texture) return false;
  // The reduced texture set of small screens hands back a smaller raster, stretched here.
  if (!sprite.sizeLadder && pictures_.rasterScale() < 1)
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
  // A neighbouring rung is drawn at its own size, which is cheaper than stretching it; one
  // far from the size wanted (a band just starting to grow) is stretched to it.
  if ((texW != fitW || texH != fitH) && std::abs(texW - fitW) <= fitW * 0.15f &&
      std::abs(texH - fitH) <= fitH * 0.15f)
    w = texW, h = texH;
  Tint(texture, sprite.color);
  SDL_SetTextureBlendMode(texture, sprite.opaque && Channel(sprite.color.a) == 255
                                       ? SDL_BLENDMODE_NONE
                                       : SDL_BLENDMODE_BLEND);
  // Whole-pixel corners keep texels on pixels, so a picture at rest is as crisp as rasterised.
  SDL_FRect dst{std::round(centre.x - w * 0.5f), std::round(centre.y - h * 0.5f),
                static_cast<float>(w), static_cast<float>(h)};
  // The world turns counter-clockwise for positive angles, SDL clockwise.
  const double angle = -static_cast<double>(o.worldRotationZ());
  const SDL_RendererFlip flip = FlipFor(sx, sy);
  const bool masked = sprite.maskedBySprites && !maskBlocks_.empty();
  bool drawn = false;
  if (DrawLongTurned(texture, texW, texH, dst, angle, flip, masked)) {
    drawn = true;
  } else {
    // The screen box the sprite may touch, turned or not.
    const float reach =
        angle == 0 ? 0.0f : 0.5f * std::hypot(dst.w, dst.h) - 0.5f * std::min(dst.w, dst.h);
    const SDL_Rect box{static_cast<int>(std::floor(dst.x - reach)),
                       static_cast<int>(std::floor(dst.y - reach)),
                       static_cast<int>(std::ceil(dst.w + 2 * reach)),
                       static_cast<int>(std::ceil(dst.h + 2 * reach))};
    const auto copy = [&] {
      // The plain copy is much cheaper than the rotating one on the software renderer.
      if (angle == 0 && flip == SDL_FLIP_NONE) return list_.Copy(texture, nullptr, dst);
      return list_.CopyEx(texture, nullptr, dst, angle, nullptr, flip);
    };
    drawn = masked ? DrawMasked(box, copy) : copy();
  }
  if (drawn) ++drawn_;
  return drawn;
}

void SceneRenderer::BuildMaskBlocks(const Camera& camera) {
  // Cells' masks in screen pixels, then joined: neighbours in a row into runs, and runs of
  // the same columns in neighbouring rows into blocks. A plain rectangular board is one block.
  maskBlocks_.clear();
  std::vector<SDL_Rect> rects;
  rects.reserve(maskWorld_.size());
  for (const MaskArea& m : maskWorld_) {
    const Vector3 a = camera.WorldToScreenPoint({m.left, m.top, 0});
    const Vector3 b = camera.WorldToScreenPoint({m.right, m.bottom, 0});
    if (!Finite(a) || !Finite(b)) continue;
    const int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  std::sort(rects.begin(), rects.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  std::vector<SDL_Rect> runs;
  for (const SDL_Rect& r : rects) {
    SDL_Rect* last = runs.empty() ? nullptr : &runs.back();
    // A pixel of slack: neighbouring cells' edges may round a pixel apart.
    if (last && last->y == r.y && last->h == r.h && r.x <= last->x + last->w + 1) {
      last->w = std::max(last->w, r.x + r.w - last->x);
    } else {
      runs.push_back(r);
    }
  }
  maskOutline_ = {};
  for (const SDL_Rect& r : runs) {
    if (maskOutline_.w == 0) {
      maskOutline_ = r;
    } else {
      SDL_Rect both;
      SDL_UnionRect(&maskOutline_, &r, &both);
      maskOutline_ = both;
    }
  }
  for (const SDL_Rect& r : runs) {
    // Join onto a block that ends where this run starts and spans the same columns.
    auto below = std::find_if(maskBlocks_.begin(), maskBlocks_.end(), [&](const SDL_Rect& b) {
      return std::abs(b.x - r.x) <= 1 && std::abs(b.w - r.w) <= 1 && std::abs(b.y + b.h - r.y) <= 1;
    });
    if (below != maskBlocks_.end()) {
      below->h = r.y + r.h - below->y;
    } else {
      maskBlocks_.push_back(r);
    }
  }
}

bool SceneRenderer::DrawLongTurned(SDL_Texture* texture, int texW, int texH, const SDL_FRect& dst,
                                   double angle, SDL_RendererFlip flip, bool masked) {
  // The software renderer turns a picture by turning its whole bounding box: a long band at
  // 45 degrees costs as much as a square its length across, most of it empty. Cut along its
  // length, the pieces' boxes cover little more than the band, and the pieces outside the
  // area drawn to are skipped (a masked band is drawn once per block of cells it crosses).
  if (flip != SDL_FLIP_NONE || angle == 0) return false;
  const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  const bool tall = h >= w;
  const int longSide = tall ? h : w, shortSide = tall ? w : h;
  const int texLong = tall ? texH : texW;
  if (longSide < 4 * shortSide || texLong < 8) return false;
  const int pieces = std::min({64, texLong / 4, (longSide + 2 * shortSide - 1) / (2 * shortSide)});
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  // Every piece turns round the band's own centre: the renderer rounds that point the same
  // way for each, so the pieces meet as they would in one turned picture.
  const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
  const SDL_Rect& screen = screen_;
  for (int k = 0; k < pieces; ++k) {
    // Whole pixels per piece, one more at each end: turned one by one, pieces lose the
    // pixels right on their edge, which would show as a thin dark line between them.
    const int from = std::max(0, longSide * k / pieces - 1);
    const int to = std::min(longSide, longSide * (k + 1) / pieces + 1);
    const SDL_FRect piece =
        tall ? SDL_FRect{dst.x, dst.y + from, dst.w, static_cast<float>(to - from)}
             : SDL_FRect{dst.x + from, dst.y, static_cast<float>(to - from), dst.h};
    // Where the piece's centre lands once turned (clockwise on screen, as SDL turns).
    const float ox = piece.x + piece.w * 0.5f - cx, oy = piece.y + piece.h * 0.5f - cy;
    const float px = cx + ox * c - oy * s, py = cy + ox * s + oy * c;
    const float reach = 0.5f * std::hypot(piece.w, piece.h) + 1.0f;
    const SDL_Rect box{
        static_cast<int>(std::floor(px - reach)), static_cast<int>(std::floor(py - reach)),
        static_cast<int>(std::ceil(2 * reach)), static_cast<int>(std::ceil(2 * reach))};
    if (!SDL_HasIntersection(&box, &screen)) continue;
    const int texFrom = from * texLong / longSide;
    const int texTo = std::max(texFrom + 1, to * texLong / longSide);
    const SDL_Rect src = tall ? SDL_Rect{0, texFrom, texW, texTo - texFrom}
                              : SDL_Rect{texFrom, 0, texTo - texFrom, texH};
    const SDL_FPoint pivot{cx - piece.x, cy - piece.y};
    const auto copy = [&] {
      return list_.CopyEx(texture, &src, piece, angle, &pivot, SDL_FLIP_NONE);
    };
    if (masked)
      DrawMasked(box, copy);
    else
      copy();
  }
  return true;
}

bool SceneRenderer::DrawMasked(const SDL_Rect& box, const std::function<bool()>& copy,
                               const SDL_Rect* within) {
  // Shown only over cells that have a mask. Most sprites lie wholly over masked cells: one
  // copy clipped to the masks' outline. One that crosses a hole, a notch or the edge is
  // copied once per block of masked cells it reaches, clipped to that block.
  SDL_Rect inside;
  if (!SDL_IntersectRect(&box, &maskOutline_, &inside)) return false;
  if (within) {
    SDL_Rect narrowed;
    if (!SDL_IntersectRect(&inside, within, &narrowed)) return false;
    inside = narrowed;
  }
  long long covered = 0;
  for (const SDL_Rect& block : maskBlocks_) {
    SDL_Rect both;
    if (SDL_IntersectRect(&inside, &block, &both))
      covered += static_cast<long long>(both.w) * both.h;
  }
  const auto clipTo = [&](const SDL_Rect& area) {
    SDL_Rect clip = area;
    if (within && !SDL_IntersectRect(&area, within, &clip)) return false;
    list_.SetClip(&clip);
    return true;
  };
  bool drawn = false;
  if (covered >= static_cast<long long>(inside.w) * inside.h) {
    if (clipTo(maskOutline_)) drawn = copy();
  } else {
    for (const SDL_Rect& block : maskBlocks_) {
      if (!SDL_HasIntersection(&inside, &block)) continue;
      if (clipTo(block)) drawn = copy() || drawn;
    }
  }
  list_.SetClip(nullptr);
  return drawn;
}

bool SceneRenderer::DrawSweep(const Engine& eng, const Item& item, float ppu) {
  const auto& sprite = *static_cast<const SpriteRenderer*>(item.what);
  const Object& o = *item.object;
  // The band's own scale says how much of it shows and how bright; what it hangs from sizes it.
  const Vector3 own = o.localScale;
  const Vector3 outer = o.parent() ? o.parent()->lossyScale() : Vector3::one();
  const bool tall = std::fabs(sprite.size.y) >= std::fabs(sprite.size.x);
  const float shown = std::min(std::fabs(tall ? own.y : own.x), 1.0f);
  const float bright = std::min(std::fabs(tall ? own.x : own.y), 1.0f);
  const Uint8 alpha = Channel(sprite.color.a * bright);
  if (alpha == 0 || !(shown > 0)) return false;
  const float pw = std::fabs(sprite.size.x * outer.x) * ppu,
              ph = std::fabs(sprite.size.y * outer.y) * ppu;
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return false;
  const Vector3 centre = Camera::main()->WorldToScreenPoint(o.position());
  if (!Finite(centre) || OffScreen(eng, centre.x, centre.y, 0.5f * std::hypot(pw, ph) + 1))
    return false;
  const int w = std::min(PixelCeil(pw), maxTextureSide_),
            h = std::min(PixelCeil(ph), maxTextureSide_);
  const std::string file = eng.resources.PictureFile(sprite.picture, eng.screenHeight);
  SDL_Texture* texture = pictures_.Get(file, w, h);
  if (!texture) return false;
  int texW = w, texH = h;
  SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
  const double angle = -static_cast<double>(o.worldRotationZ());  // SDL turns clockwise
  const float cx = std::round(centre.x), cy = std::round(centre.y);
  // What shows: the middle of the band, as long as its scale says, turned with it.
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::fabs(std::cos(rad))),
              s = static_cast<float>(std::fabs(std::sin(rad)));
  const float across = static_cast<float>(tall ? w : h),
              along = shown * static_cast<float>(tall ? h : w);
  const float boxW = tall ? across * c + along * s : along * c + across * s;
  const float boxH = tall ? across * s + along * c : along * s + across * c;
  const SDL_Rect reveal{static_cast<int>(std::floor(cx - boxW * 0.5f)),
                        static_cast<int>(std::floor(cy - boxH * 0.5f)),
                        static_cast<int>(std::ceil(boxW)) + 1,
                        static_cast<int>(std::ceil(boxH)) + 1};
  const bool masked = sprite.maskedBySprites && !maskBlocks_.empty();
  const Uint8 r = Channel(sprite.color.r), g = Channel(sprite.color.g), b = Channel(sprite.color.b);
  bool drawn = false;
  // A fading band is drawn at steps of an eighth, so its faded copies last a few frames: nearly
  // full is full, and only the last faint frames are drawn under an alpha mod.
  constexpr int kFadeStep = 32;
  const Uint8 stepped = alpha >= 255 - kFadeStep / 2
                            ? 255
                            : static_cast<Uint8>((alpha + kFadeStep / 2) / kFadeStep * kFadeStep);
  const auto place = [&](SDL_Texture* t, const SDL_FRect& dst, double turn) {
    Uint8 mod = alpha;
    if (alpha >= kFadeStep / 2) {
      SDL_Texture* faded = stepped == 255 ? t : Faded(t, stepped);
      if (faded) t = faded, mod = 255;
    }
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, mod);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const float reach = turn == 0 ? 0.0f : 0.5f * std::hypot(dst.w, dst.h);
    const SDL_Rect box{
        static_cast<int>(std::floor(dst.x + dst.w * 0.5f - std::max(reach, dst.w * 0.5f))),
        static_cast<int>(std::floor(dst.y + dst.h * 0.5f - std::max(reach, dst.h * 0.5f))),
        static_cast<int>(std::ceil(std::max(2 * reach, dst.w))),
        static_cast<int>(std::ceil(std::max(2 * reach, dst.h)))};
    const auto copy = [&] {
      return turn == 0 ? list_.Copy(t, nullptr, dst)
                       : list_.CopyEx(t, nullptr, dst, turn, nullptr, SDL_FLIP_NONE);
    };
    if (masked) {
      drawn = DrawMasked(box, copy, &reveal) || drawn;
    } else {
      list_.SetClip(&reveal);
      drawn = copy() || drawn;
      list_.SetClip(nullptr);
    }
  };
  const SDL_FRect whole{std::round(cx - w * 0.5f), std::round(cy - h * 0.5f), static_cast<float>(w),
                        static_cast<float>(h)};
  if (std::fmod(std::fabs(angle), 360.0) == 0) {
    place(texture, whole, 0);
  } else if (TurnedBand* band = Turned(file, texW, texH, w, h, angle)) {
    // Only the pieces that can show are drawn, and each is turned the first time it does:
    // a band shooting out turns its pieces over the frames it grows.
    const SDL_Rect& area = masked ? maskOutline_ : screen_;
    SDL_Rect shows;
    if (SDL_IntersectRect(&reveal, &area, &shows))
      for (TurnedPiece& piece : band->pieces) {
        const SDL_Rect box{static_cast<int>(cx) + piece.at.x, static_cast<int>(cy) + piece.at.y,
                           piece.at.w, piece.at.h};
        if (!SDL_HasIntersection(&box, &shows)) continue;
        if (!piece.texture && !MakePiece(piece, texture, angle)) continue;
        place(piece.texture,
              {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
               static_cast<float>(box.h)},
              0);
      }
  } else {
    place(texture, whole, angle);  // no room for more turned bands: turned as it is drawn
  }
  if (drawn) ++drawn_;
  return drawn;
}

SceneRenderer::TurnedBand* SceneRenderer::Turned(const std::string& file, int texW, int texH,
                                                 int width, int height, double angle) {
  for (TurnedBand& band : turned_)
    if (band.width == width && band.height == height && band.angle == angle && band.file == file) {
      band.lastUsed = frame_;
      return &band;
    }
  // Bands of a few colours at a few angles are on screen at once; the oldest go.
  constexpr size_t kKept = 48;
  if (turned_.size() >= kKept) {
    auto oldest = std::min_element(
        turned_.begin(), turned_.end(),
        [](const TurnedBand& a, const TurnedBand& b) { return a.lastUsed < b.lastUsed; });
    if (oldest->lastUsed + 1 >= frame_) return nullptr;  // all on screen
    for (TurnedPiece& piece : oldest->pieces)
      if (piece.texture) {
        DropFaded(piece.texture);
        SDL_DestroyTexture(piece.texture);
        list_.Gone({piece.texture});
      }
    turned_.erase(oldest);
  }
  // Cut along its length as a long turned copy is (see DrawLongTurned): a piece's box covers
  // little more than the band; a quarter turn needs no cutting.
  const bool tall = height >= width;
  const int longSide = tall ? height : width, shortSide = tall ? width : height;
  const int texLong = tall ? texH : texW;
  const bool quarter = std::fmod(std::fabs(angle), 90.0) == 0;
  const int pieces =
      quarter
          ? 1
          : std::max(1,
                     std::min({64, texLong / 4, (longSide + 2 * shortSide - 1) / (2 * shortSide)}));
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  TurnedBand band{file, width, height, angle, {}, frame_};
  for (int k = 0; k < pieces; ++k) {
    // Whole pixels per piece, one more at each end, so turned pieces meet without a seam.
    const int from = pieces == 1 ? 0 : std::max(0, longSide * k / pieces - 1);
    const int to = pieces == 1 ? longSide : std::min(longSide, longSide * (k + 1) / pieces + 1);
    const float pieceW = tall ? static_cast<float>(width) : static_cast<float>(to - from);
    const float pieceH = tall ? static_cast<float>(to - from) : static_cast<float>(height);
    // The piece's centre from the band's, before and after turning (clockwise, as SDL turns).
    const float ox = tall ? 0.0f : from + pieceW * 0.5f - width * 0.5f;
    const float oy = tall ? from + pieceH * 0.5f - height * 0.5f : 0.0f;
    const float px = ox * c - oy * s, py = ox * s + oy * c;
    const int sideW =
        static_cast<int>(std::ceil(std::fabs(c) * pieceW + std::fabs(s) * pieceH)) + 2;
    const int sideH =
        static_cast<int>(std::ceil(std::fabs(s) * pieceW + std::fabs(c) * pieceH)) + 2;
    TurnedPiece piece{};
    piece.at = {static_cast<int>(std::lround(px - sideW * 0.5f)),
                static_cast<int>(std::lround(py - sideH * 0.5f)), sideW, sideH};
    const int texFrom = from * texLong / longSide;
    const int texTo = std::max(texFrom + 1, to * texLong / longSide);
    piece.src = tall ? SDL_Rect{0, texFrom, texW, texTo - texFrom}
                     : SDL_Rect{texFrom, 0, texTo - texFrom, texH};
    piece.dst = {px - piece.at.x - pieceW * 0.5f, py - piece.at.y - pieceH * 0.5f, pieceW, pieceH};
    band.pieces.push_back(piece);
  }
  turned_.push_back(std::move(band));
  return &turned_.back();
}

bool SceneRenderer::MakePiece(TurnedPiece& piece, SDL_Texture* picture, double angle) {
  SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, piece.at.w, piece.at.h);
  if (!made) return false;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureColorMod(picture, &r, &g, &b);
  SDL_GetTextureAlphaMod(picture, &a);
  SDL_GetTextureBlendMode(picture, &mode);
  SDL_SetTextureColorMod(picture, 255, 255, 255);
  SDL_SetTextureAlphaMod(picture, 255);
  SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
  // Copied without blending, the turned piece has hard edges either way; turned smoothly the
  // software renderer also loses a pixel along each of them, which would open a seam between
  // pieces.
  SDL_ScaleMode scaling = SDL_ScaleModeNearest;
  SDL_GetTextureScaleMode(picture, &scaling);
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, made) == 0;
  if (ok) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    ok = SDL_RenderCopyExF(renderer_, picture, &piece.src, &piece.dst, angle, nullptr,
                           SDL_FLIP_NONE) == 0;
    SDL_SetRenderTarget(renderer_, before);
  }
  SDL_SetTextureColorMod(picture, r, g, b);
  SDL_SetTextureAlphaMod(picture, a);
  SDL_SetTextureBlendMode(picture, mode);
  SDL_SetTextureScaleMode(picture, scaling);
  if (!ok) {
    SDL_DestroyTexture(made);
    list_.Gone({made});
    return false;
  }
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  piece.texture = made;
  return true;
}

SDL_Texture* SceneRenderer::Faded(SDL_Texture* source, Uint8 alpha) {
  std::vector<FadedCopy>& copies = faded_[source];
  FadedCopy* spare = nullptr;
  for (FadedCopy& copy : copies) {
    if (copy.alpha == alpha) {
      copy.lastUsed = frame_;
      return copy.texture;
    }
    if (copy.lastUsed != frame_) spare = &copy;
  }
  if (!spare) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(source, nullptr, nullptr, &w, &h) != 0) return nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    copies.push_back({made, 0, frame_});
    spare = &copies.back();
  }
  // Copied without blending under the alpha mod: each pixel's alpha is multiplied by it as
  // the blend under the mod would, and its colour is kept.
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, spare->texture) == 0;
  if (ok) {
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, alpha);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    ok = SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(renderer_, before);
  }
  if (!ok) {
    DropFaded(source);
    return nullptr;
  }
  spare->alpha = alpha;
  spare->lastUsed = frame_;
  list_.Changed(spare->texture);
  return spare->texture;
}

void SceneRenderer::DropFaded(SDL_Texture* source) {
  auto it = faded_.find(source);
  if (it == faded_.end()) return;
  for (FadedCopy& copy : it->second) DestroyCopy(copy);
  faded_.erase(it);
}

void SceneRenderer::DropAllFaded() {
  for (auto& [source, copies] : faded_)
    for (FadedCopy& copy : copies) DestroyCopy(copy);
  faded_.clear();
}

// The frame's recorded calls forget the copy's address: a new texture may take it.
void SceneRenderer::DestroyCopy(FadedCopy& copy) {
  SDL_DestroyTexture(copy.texture);
  list_.Gone({copy.texture});
  copy.texture = nullptr;
}

void SceneRenderer::DrawText(const Engine& eng, const Item& item, float ppu) {
  const auto& text = *static_cast<const Text*>(item.what);
  const Object& o = *item.object;
  if (Channel(text.color.a) == 0) return;
  const Vector3 scale = o.lossyScale();
  const int fontPixels = TextFontPixels(text.fontSize * std::fabs(scale.y) * ppu);
  if (fontPixels <= 0 || !(std::fabs(scale.x) > 0)) return;
  if (!fontChecked_) {
    fontChecked_ = true;
    texts_.EnsureFont(TextFontCandidates(eng.resources.assetDir()));
  }
  const Vector3 anchor = Camera::main()->WorldToScreenPoint(o.position());
  if (!Finite(anchor)) return;
  TextCache::Rendered r = texts_.Get(text.text, fontPixels, text.align);
  if (!r.texture) return;

  const float stretch = std::fabs(scale.x) / std::fabs(scale.y);
  const float w = r.width * stretch, h = static_cast<float>(r.height);
  if (OffScreen(eng, anchor.x, anchor.y, w + h)) return;
  const float left = anchor.x + TextLeftOffset(text.align, w);
  // One line is centred on its capitals, which is where the eye puts the middle of a label;
  // a block of lines is centred as a box.
  const float top = r.multiline ? anchor.y - h * 0.5f : anchor.y - (r.capTop + r.capHeight * 0.5f);
  SDL_FRect dst{std::round(left), std::round(top), w, h};
  SDL_FPoint pivot{anchor.x - dst.x, anchor.y - dst.y};
  Tint(r.texture, text.color);
  const double angle = -static_cast<double>(o.worldRotationZ());
  if (list_.CopyEx(r.texture, nullptr, dst, angle, &pivot, FlipFor(scale.x, scale.y))) ++drawn_;
}

}  // namespace engine::sdl
