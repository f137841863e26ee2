// Sorting the scene's sprites and texts and drawing them through the main camera.
#include "engine/sdl/scene_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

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
    : renderer_(renderer), pictures_(renderer), texts_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : 4096,
                         info.max_texture_height > 0 ? info.max_texture_height : 4096);
    maxTextureSide_ = std::min(limit, 4096);
  }
}

void SceneRenderer::DropTextures() {
  pictures_.Clear();
  texts_.Clear();
}

void SceneRenderer::Draw(const Engine& eng) {
  pictures_.BeginFrame();
  texts_.BeginFrame();
  drawn_ = 0;
  Camera* camera = Camera::main();
  if (!camera || !camera->gameObject()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!warnedNoCamera_) Log("Nothing drawn: the scene has no camera");
    warnedNoCamera_ = true;
    return;
  }
  warnedNoCamera_ = false;
  const Color& bg = camera->background;
  SDL_SetRenderDrawColor(renderer_, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  SDL_RenderClear(renderer_);

  items_.clear();
  haveMask_ = false;
  float maskMinX = 0, maskMinY = 0, maskMaxX = 0, maskMaxY = 0;
  eng.ForEachActive([&](Object& o) {
    if (o.components().empty() || InDestroyedSubtree(o)) return;
    int index = 0;
    for (auto& c : o.components()) {
      ++index;
      if (!c->enabled) continue;
      if (auto* m = dynamic_cast<SpriteMask*>(c.get())) {
        // The masks' bounding box, in world units.
        Vector3 p = o.position(), sc = o.lossyScale();
        float hw = std::fabs(m->size.x * sc.x) * 0.5f, hh = std::fabs(m->size.y * sc.y) * 0.5f;
        if (!haveMask_) {
          maskMinX = p.x - hw, maskMaxX = p.x + hw, maskMinY = p.y - hh, maskMaxY = p.y + hh;
          haveMask_ = true;
        } else {
          maskMinX = std::min(maskMinX, p.x - hw), maskMaxX = std::max(maskMaxX, p.x + hw);
          maskMinY = std::min(maskMinY, p.y - hh), maskMaxY = std::max(maskMaxY, p.y + hh);
        }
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

  const float ppu = camera->PixelsPerUnit();
  if (!(ppu > 0) || !std::isfinite(ppu)) return;
  if (haveMask_) {
    Vector3 a = camera->WorldToScreenPoint({maskMinX, maskMaxY, 0});
    Vector3 b = camera->WorldToScreenPoint({maskMaxX, maskMinY, 0});
    maskRect_ = {static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                 static_cast<int>(std::ceil(b.x - a.x)), static_cast<int>(std::ceil(b.y - a.y))};
  }
  for (const Item& item : items_) {
    if (item.isText)
      DrawText(eng, item, ppu);
    else
      DrawSprite(eng, item, ppu);
  }
}

void SceneRenderer::DrawSprite(const Engine& eng, const Item& item, float ppu) {
  const auto& sprite = *static_cast<const SpriteRenderer*>(item.what);
  const Object& o = *item.object;
  if (Channel(sprite.color.a) == 0) return;
  const Vector3 scale = o.lossyScale();
  const float sx = sprite.size.x * scale.x, sy = sprite.size.y * scale.y;
  const float pw = std::fabs(sx) * ppu, ph = std::fabs(sy) * ppu;
  if (!(pw > 0) || !(ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return;
  const Vector3 centre = Camera::main()->WorldToScreenPoint(o.position());
  if (!Finite(centre) || OffScreen(eng, centre.x, centre.y, 0.5f * std::hypot(pw, ph) + 1)) return;

  int w = PixelCeil(pw), h = PixelCeil(ph);
  const bool ladder = sprite.sizeLadder && (std::fabs(scale.x) != 1.0f || std::fabs(scale.y) != 1.0f);
  if (ladder) {
    // Keep the shape: the longer side takes the ladder's size, the other follows.
    if (w >= h) {
      w = LadderPixels(pw);
      h = std::max(1, static_cast<int>(std::lround(ph * w / pw)));
    } else {
      h = LadderPixels(ph);
      w = std::max(1, static_cast<int>(std::lround(pw * h / ph)));
    }
  }
  // Larger than a texture may be: rasterise at the limit and stretch.
  const std::string file = eng.resources.assetDir() + "/" + sprite.picture;
  const int fitW = std::min(w, maxTextureSide_), fitH = std::min(h, maxTextureSide_);
  int texW = fitW, texH = fitH;
  SDL_Texture* texture =
      ladder ? pictures_.GetNear(file, texW, texH) : pictures_.Get(file, texW, texH);
  if (!texture) return;
  if (texW != fitW || texH != fitH) w = texW, h = texH;  // a neighbouring rung, at its own size
  Tint(texture, sprite.color);
  SDL_SetTextureBlendMode(texture, sprite.opaque && Channel(sprite.color.a) == 255
                                       ? SDL_BLENDMODE_NONE
                                       : SDL_BLENDMODE_BLEND);
  // Whole-pixel corners keep texels on pixels, so a picture at rest is as crisp as rasterised.
  SDL_FRect dst{std::round(centre.x - w * 0.5f), std::round(centre.y - h * 0.5f),
                static_cast<float>(w), static_cast<float>(h)};
  // The world turns counter-clockwise for positive angles, SDL clockwise.
  const double angle = -static_cast<double>(o.worldRotationZ());
  const bool clip = sprite.maskedBySprites && haveMask_;
  if (clip) SDL_RenderSetClipRect(renderer_, &maskRect_);
  const SDL_RendererFlip flip = FlipFor(sx, sy);
  // The plain copy is much cheaper than the rotating one on the software renderer.
  const int result = (angle == 0 && flip == SDL_FLIP_NONE)
                         ? SDL_RenderCopyF(renderer_, texture, nullptr, &dst)
                         : SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, nullptr, flip);
  if (result == 0) ++drawn_;
  if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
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
  if (SDL_RenderCopyExF(renderer_, r.texture, nullptr, &dst, angle, &pivot,
                        FlipFor(scale.x, scale.y)) == 0)
    ++drawn_;
}

}  // namespace engine::sdl
