// Drawing screen canvases: images (plain, nine-sliced, filled), labels laid out run by run,
// masks as clip rectangles.
#include "engine/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/text.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"

namespace engine::sdl {

namespace {

// Walks the object tree of each canvas and records its images and labels into a DrawList as pixel
// rectangles. Walk passes layout and alpha down and keeps the mask stack clips_; DrawImage and
// DrawLabel call Place before drawing, since Copy and Fill read the turn_ and centre_ it sets.
// Recording goes through out_, which DrawComposed points at a second list while it draws an
// animated element into a picture of its own. Sliced panels and label layouts are kept between
// frames and aged by frame_. Destroyed source textures must be reported through Gone, as panels
// are matched by raw pointer.
Uint8 Channel(float v) {
  // Written as a negation so that NaN also gives 0. Values in between are rounded: 0.5 gives 128,
  // and anything below about 0.002 gives 0, which the drawing code uses as its test for invisible.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

// Colour mods of 255 are no tint at all to SDL, which then copies at full speed.
void Tint(SDL_Texture* texture, const Color& c, float alpha) {
  // The mods stay on the texture, and one cached texture can serve several elements, so they have
  // to be set again before each use.
  SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
  SDL_SetTextureAlphaMod(texture, Channel(c.a * alpha));
}

bool SameColor(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Cuts spaces only; a string of nothing but spaces becomes empty.
std::string TrimRight(const std::string& s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

UiRenderer::UiRenderer(SDL_Renderer* renderer, DrawList& list, PictureCache& pictures,
                       TextCache& texts)
    : renderer_(renderer),
      list_(list),
      out_(&list),
      composed_(renderer),
      pictures_(pictures),
      texts_(texts) {}

// Destroys only the textures created here. Those obtained from pictures_ and texts_ are left
// alone.
UiRenderer::~UiRenderer() {
  if (composedPicture_) SDL_DestroyTexture(composedPicture_);
  for (Sliced& p : sliced_) SDL_DestroyTexture(p.panel);
}

void UiRenderer::Draw(const Engine& eng) {
  ++frame_;
  drawn_ = 0;
  composedThisFrame_ = false;
  if (!eng.hasEventSystem()) return;
  auto& events = const_cast<Engine&>(eng).eventSystem();
  if (events.empty()) return;
  assetDir_ = eng.resources.assetDir();
  resources_ = &eng.resources;
  screen_ = {0, 0, eng.screenWidth, eng.screenHeight};
  for (Canvas* canvas : events.CanvasesInDrawOrder()) {
    const Object& root = *canvas->gameObject();
    bool gone = false;
    // Walk looks at an object's own destroyed flag, so a canvas below a destroyed ancestor has to
    // be caught here.
    for (const Object* p = &root; p; p = p->parent()) gone = gone || p->destroyed();
    if (gone) continue;
    clips_.clear();
    Walk(root, CanvasLayout(*canvas), *canvas, 1.0f, true);
  }
  out_->SetClip(nullptr);
  // Layouts of labels gone from the screen for a while are forgotten.
  if (frame_ % 120 == 0)
    for (auto it = labels_.begin(); it != labels_.end();)
      it = it->second.lastUsed + 120 < frame_ ? labels_.erase(it) : std::next(it);
}

// Rounds the edges, not the size, so neighbours that share an edge leave no gap or overlap. With x
// 0.4 and width 10.3 the edges are 0 and 11; an element starting at 10.7 begins at 11 too.
SDL_Rect UiRenderer::PixelRect(const UIRect& r) const {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.x + r.w)),
            y1 = static_cast<int>(std::lround(r.y + r.h));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Gives the pixel rectangle of an element and sets turn_ and centre_ for the Copy and Fill calls
// that follow, so it must run before them for each element. For a turned element the result is the
// rectangle before turning, centred on the element's middle: 40 by 20 around (100, 50) gives (80,
// 40, 40, 20).
SDL_Rect UiRenderer::Place(const UILayout& layout, const Canvas& canvas) {
  turn_ = 0;
  if (!layout.Turned()) return PixelRect(CanvasToScreen(&canvas, layout.Canvas()));
  const float k = canvas.scaleFactor();
  const Vector3 mid =
      layout.ToCanvas(0.5f * (layout.x0 + layout.x1), 0.5f * (layout.y0 + layout.y1));
  const UIRect at = CanvasToScreen(&canvas, {mid.x, mid.y, 0, 0});
  const float w = std::fabs(layout.x1 - layout.x0) * layout.ScaleX() * k;
  const float h = std::fabs(layout.y1 - layout.y0) * layout.ScaleY() * k;
  // Canvas angles turn counter-clockwise; SDL turns clockwise on a screen whose y grows down.
  turn_ = -layout.Angle();
  centre_ = {at.x, at.y};
  return PixelRect({at.x - w * 0.5f, at.y - h * 0.5f, w, h});
}

// An empty source or target is refused, so callers may pass pieces that came out with no width or
// height. drawn_ counts only what the list accepted.
bool UiRenderer::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst) {
  if (dst.w <= 0 || dst.h <= 0 || (src && (src->w <= 0 || src->h <= 0))) return false;
  const SDL_FRect to{static_cast<float>(dst.x), static_cast<float>(dst.y),
                     static_cast<float>(dst.w), static_cast<float>(dst.h)};
  if (composing_) Cover(dst);
  if (turn_ == 0) {
    if (!out_->Copy(texture, src, to)) return false;
  } else {
    // SDL takes the pivot relative to the target's own corner. Since it is derived from the shared
    // centre_, the pieces of one element turn together: with the centre at (100, 50), a piece at
    // (80, 40) gets (20, 10) and one at (110, 40) gets (-10, 10).
    const SDL_FPoint pivot{centre_.x - to.x, centre_.y - to.y};
    if (!out_->CopyEx(texture, src, to, turn_, &pivot, SDL_FLIP_NONE)) return false;
  }
  ++drawn_;
  return true;
}

void UiRenderer::Fill(const SDL_Rect& dst, const Color& color, float alpha) {
  const Uint8 a = Channel(color.a * alpha);
  if (composing_) Cover(dst);
  if (turn_ == 0) {
    if (out_->Fill(dst, {Channel(color.r), Channel(color.g), Channel(color.b), a})) ++drawn_;
    return;
  }
  // A turned flat rectangle: two triangles.
  const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), a};
  // With y growing down this formula turns clockwise for positive angles, as CopyEx does: at 90
  // degrees the offset (10, 0) becomes (0, 10), below the centre.
  const double rad = turn_ * 3.14159265358979323846 / 180.0;
  const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
  SDL_Vertex v[4];
  const float xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    const float ox = dst.x + xs[k] * dst.w - centre_.x, oy = dst.y + ys[k] * dst.h - centre_.y;
    v[k].position = {centre_.x + ox * cs - oy * sn, centre_.y + ox * sn + oy * cs};
    v[k].color = c;
    v[k].tex_coord = {0, 0};
  }
  // Both triangles share the diagonal from corner 0 to corner 2.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  if (out_->Geometry(v, 4, indices, 6)) ++drawn_;
}

// Draws an object's own images and labels first and its children over them. alpha is a copy, so a
// group's fade reaches this subtree but not its siblings. The mask stack is the same on return as
// on entry.
void UiRenderer::Walk(const Object& o, const UILayout& layout, const Canvas& canvas, float alpha,
                      bool root) {
  if (!o.activeSelf() || o.destroyed()) return;
  if (!root && o.GetComponent<Canvas>()) return;  // drawn as a canvas of its own
  bool masked = false;
  for (auto& c : o.components()) {
    if (!c->enabled) continue;
    // The group of the element being composed is left out, because DrawComposed applies its alpha
    // when it copies the finished picture; counting it here would fade the element twice.
    if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && &o != composing_)
      alpha *= g->alpha;
    if (dynamic_cast<const RectMask*>(c.get())) masked = true;
  }
  if (Channel(alpha) == 0) return;  // the whole subtree is invisible
  // Elements outside what can show (the screen, or the masks they are in) are not drawn: a
  // long scrolling list costs only its visible rows. A label's text may spill out of its
  // rectangle, so it is kept while it is near.
  const SDL_Rect box = PixelRect(CanvasToScreen(&canvas, layout.Canvas()));
  const SDL_Rect& shown = clips_.empty() ? screen_ : clips_.back();
  // The box grown by its own size on each side: (100, 100, 50, 20) becomes (50, 80, 150, 60).
  const SDL_Rect near{box.x - box.w, box.y - box.h, 3 * box.w, 3 * box.h};
  const bool boxShows = SDL_HasIntersection(&box, &shown),
             nearShows = SDL_HasIntersection(&near, &shown);
  for (auto& c : o.components()) {
    if (!c->enabled) continue;
    if (auto* image = dynamic_cast<const Image*>(c.get())) {
      if (image->visible && boxShows) DrawImage(*image, layout, canvas, alpha);
    } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
      if (label->visible && !label->text.empty() && nearShows)
        DrawLabel(*label, layout, canvas, alpha);
    }
  }
  if (o.children().empty()) return;
  // The mask is set only after the object's own components are drawn, so it clips the children and
  // not the object's own picture.
  if (masked) {
    SDL_Rect clip = PixelRect(CanvasToScreen(&canvas, layout.Canvas()));
    if (!clips_.empty()) {
      SDL_Rect both;
      // A nested mask can only narrow the outer one: 0 to 100 with 50 to 150 leaves 50 to 100.
      // Where nothing is left the children are skipped, and returning before the push keeps the
      // stack balanced.
      if (!SDL_IntersectRect(&clip, &clips_.back(), &both)) return;
      clip = both;
    }
    if (clip.w <= 0 || clip.h <= 0) return;
    clips_.push_back(clip);
    out_->SetClip(&clips_.back());
  }
  for (size_t k = 0; k < o.children().size(); ++k) {
    const Object& child = *o.children()[k];
    // True means the child has been dealt with, even if nothing was visible; only false sends it
    // down the ordinary path.
    if (!DrawComposed(child, layout, canvas, alpha))
      Walk(child, ChildLayout(layout, child), canvas, alpha, false);
  }
  if (masked) {
    clips_.pop_back();
    // The list holds a single clip, so the enclosing mask has to be set again for the siblings
    // that follow.
    out_->SetClip(clips_.empty() ? nullptr : &clips_.back());
  }
}

// Finds or builds the picture of a nine-sliced panel. A null result is no error: DrawImage then
// draws the nine pieces one by one. The nine copies are made on the renderer at once rather than
// recorded, which is why the render target is put back afterwards.
SDL_Texture* UiRenderer::SlicedPanel(SDL_Texture* texture, const int sx[4], const int sy[4],
                                     const int dx[4], const int dy[4]) {
  const int w = dx[3] - dx[0], h = dy[3] - dy[0];
  // Not turned, and no larger than the screen (a long scrolled strip stays in pieces).
  if (turn_ != 0 || w <= 0 || h <= 0 ||
      static_cast<long long>(w) * h > static_cast<long long>(screen_.w) * screen_.h)
    return nullptr;
  // Target edges are compared relative to the panel's corner, so a panel that only moves keeps its
  // picture: {10, 18, 92, 100} and {50, 58, 132, 140} both count as {0, 8, 82, 90}.
  const auto same = [&](const Sliced& p) {
    if (p.source != texture || p.width != w || p.height != h) return false;
    for (int k = 0; k < 4; ++k)
      if (p.sx[k] != sx[k] || p.sy[k] != sy[k] || p.dx[k] != dx[k] - dx[0] ||
          p.dy[k] != dy[k] - dy[0])
        return false;
    return true;
  };
  for (Sliced& p : sliced_)
    if (same(p)) {
      p.lastUsed = frame_;
      return p.panel;
    }
  constexpr size_t kKept = 24;
  if (sliced_.size() >= kKept) {
    auto oldest =
        std::min_element(sliced_.begin(), sliced_.end(),
                         [](const Sliced& a, const Sliced& b) { return a.lastUsed < b.lastUsed; });
    // The least recently used panel decides: if even that one was used in this frame or the last,
    // none is given up. A panel recorded earlier in this frame is therefore not destroyed while
    // the list still needs it.
    if (oldest->lastUsed + 1 >= frame_) return nullptr;  // all on screen: drawn in pieces
    SDL_Texture* const gone = oldest->panel;
    SDL_DestroyTexture(gone);
    sliced_.erase(oldest);
    // A new texture may take the destroyed one's address.
    list_.Gone({gone});
    composed_.Gone({gone});
  }
  SDL_Texture* panel =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!panel) return nullptr;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &mode);
  // The pieces are written over the cleared panel unblended and untinted, so it holds the source's
  // own colours and alpha. Tint and blending are applied once, when the panel is copied to the
  // frame.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_Texture* before = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, panel) == 0;
  if (ok) {
    // A new target texture has undefined content, so it is made transparent first; places that no
    // piece reaches stay clear.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
        const SDL_Rect to{dx[col] - dx[0], dy[row] - dy[0], dx[col + 1] - dx[col],
                          dy[row + 1] - dy[row]};
        if (src.w > 0 && src.h > 0 && to.w > 0 && to.h > 0)
          SDL_RenderCopy(renderer_, texture, &src, &to);
      }
    SDL_SetRenderTarget(renderer_, before);
  }
  // The source is a shared texture that is also copied directly, so its blend mode is restored
  // whether or not the target could be set.
  SDL_SetTextureBlendMode(texture, mode);
  if (!ok) {
    SDL_DestroyTexture(panel);
    return nullptr;
  }
  SDL_SetTextureBlendMode(panel, SDL_BLENDMODE_BLEND);
  Sliced made{texture, w, h, {}, {}, {}, {}, panel, frame_};
  for (int k = 0; k < 4; ++k) {
    made.sx[k] = sx[k], made.sy[k] = sy[k];
    made.dx[k] = dx[k] - dx[0], made.dy[k] = dy[k] - dy[0];
  }
  sliced_.push_back(made);
  return panel;
}

// Takes textures that have been destroyed; here they are only compared or passed on as addresses.
// Panels built from them go as well, since a new texture at an old address would otherwise match a
// stale panel.
void UiRenderer::Gone(const std::vector<SDL_Texture*>& textures) {
  if (textures.empty()) return;
  composed_.Gone(textures);
  std::vector<SDL_Texture*> panels;
  // Goes backwards so that an erase does not shift the entries still to be looked at.
  for (size_t k = sliced_.size(); k-- > 0;)
    if (std::find(textures.begin(), textures.end(), sliced_[k].source) != textures.end()) {
      panels.push_back(sliced_[k].panel);
      SDL_DestroyTexture(sliced_[k].panel);
      sliced_.erase(sliced_.begin() + static_cast<std::ptrdiff_t>(k));
    }
  list_.Gone(panels);
  composed_.Gone(panels);
}

// Panels are built again when next drawn. composedPicture_ stays allocated; DrawComposed checks
// its size before using it.
void UiRenderer::Forget() {
  composed_.Forget();
  for (Sliced& p : sliced_) SDL_DestroyTexture(p.panel);
  sliced_.clear();
}

void UiRenderer::Cover(const SDL_Rect& placed) {
  if (placed.w <= 0 || placed.h <= 0) return;
  SDL_Rect dst = placed;
  if (turn_ != 0) {
    // Turned, it reaches as far as its corners may.
    const int reach = static_cast<int>(std::ceil(0.5 * std::hypot(placed.w, placed.h)));
    dst = {static_cast<int>(centre_.x) - reach - 1, static_cast<int>(centre_.y) - reach - 1,
           2 * reach + 2, 2 * reach + 2};
  }
  // covered_ is emptied before each composition, so the first rectangle replaces it and later ones
  // widen it.
  if (covered_.w <= 0 || covered_.h <= 0) {
    covered_ = dst;
    return;
  }
  SDL_Rect both;
  SDL_UnionRect(&covered_, &dst, &both);
  covered_ = both;
}

// Draws a scaling or fading element once at its own size into composedPicture_, then copies that
// picture scaled and faded. Returns false when the element does not qualify, and Walk then draws
// it directly; true when it has been handled.
bool UiRenderer::DrawComposed(const Object& o, const UILayout& parent, const Canvas& canvas,
                              float alpha) {
  // One element a frame: its picture is copied when the frame is played, after every element
  // has been recorded.
  if (composing_ || composedThisFrame_ || !o.activeSelf() || o.destroyed() || parent.Turned())
    return false;
  const auto* animator = o.GetComponent<Animator>();
  if (!animator || !animator->IsPlaying() || o.GetComponent<Canvas>()) return false;
  const Vector3 scale = o.localScale;
  // Only a positive, finite scale without rotation can be expressed by the upright copy at the
  // end.
  if (o.localEulerAngles.z != 0 || !(scale.x > 0) || !(scale.y > 0) || !std::isfinite(scale.x) ||
      !std::isfinite(scale.y))
    return false;
  float own = 1;
  for (auto& c : o.components())
    if (c->enabled)
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) own *= g->alpha;
  if (scale.x == 1 && scale.y == 1 && own >= 1) return false;  // at rest: drawn as it is
  const Uint8 shown = Channel(alpha * own);
  // Too faint to show, so the whole subtree is skipped and still reported as handled.
  if (shown == 0) return true;
  // The picture is as large as the screen and is made anew when that size changes. composed_ then
  // has to forget what it knew, because the new picture does not hold the last composition.
  if (!composedPicture_ || composedWidth_ != screen_.w || composedHeight_ != screen_.h) {
    if (composedPicture_) SDL_DestroyTexture(composedPicture_);
    composedPicture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, screen_.w, screen_.h);
    composedWidth_ = screen_.w;
    composedHeight_ = screen_.h;
    composed_.Forget();
    if (!composedPicture_) return false;  // no render targets here
    SDL_SetTextureBlendMode(composedPicture_, SDL_BLENDMODE_BLEND);
  }
  // Laid out at its own size: the parent's mapping, without the element's scale.
  const UILayout scaled = ChildLayout(parent, o);
  UILayout flat = scaled;
  // With the parent's mapping the contents have the same pixel size on each frame of a scale
  // animation, so text and pictures come from the caches instead of being rendered at every step.
  flat.a = parent.a, flat.b = parent.b, flat.c = parent.c, flat.d = parent.d;
  flat.tx = parent.tx, flat.ty = parent.ty;
  std::vector<SDL_Rect> outerClips;
  // Outer masks must not cut the unscaled picture. They still apply to the final copy, because
  // list_ keeps the clip that Walk set on it. Masks inside the element start from an empty stack.
  outerClips.swap(clips_);
  const double turn = turn_;
  const SDL_FPoint centre = centre_;
  // While this is set, Copy and Fill widen covered_, Walk leaves out the element's own group, and
  // elements inside are not composed again.
  composing_ = &o;
  covered_ = {};
  out_ = &composed_;
  composed_.Begin(screen_.w, screen_.h);
  // Drawn at full alpha, so overlapping parts fade together as one picture in the copy rather than
  // showing through each other.
  Walk(o, flat, canvas, 1.0f, false);
  out_ = &list_;
  composing_ = nullptr;
  // Walk continues with the parent's other children after this, so the masks, turn and centre it
  // had are put back.
  clips_.swap(outerClips);
  turn_ = turn;
  centre_ = centre;
  composedThisFrame_ = true;
  if (composed_.EndInto(composedPicture_)) {
    ++compositions_;
    // The copy below looks the same as last frame's while the picture behind it has changed:
    // the frame's kept layer must not stand for it (but still stands for what lies under it).
    list_.Changed(composedPicture_);
  }
  // Nothing was drawn inside, so there is nothing to copy.
  if (covered_.w <= 0 || covered_.h <= 0) return true;
  // Scaled about the element's pivot, as its scale would have it.
  const auto* rect = o.GetComponent<RectTransform>();
  const Vector3 pivot = rect ? rect->pivot : Vector3{0.5f, 0.5f, 0};
  const Vector3 p = flat.ToCanvas(flat.x0 + pivot.x * (flat.x1 - flat.x0),
                                  flat.y0 + pivot.y * (flat.y1 - flat.y0));
  const UIRect at = CanvasToScreen(&canvas, {p.x, p.y, 0, 0});
  // Distances from the pivot are multiplied by the scale: with the pivot at 100, a covered area
  // from 60 with width 80 and scale 0.5 lands at 80 with width 40. The rectangle stays fractional,
  // where Copy would take whole pixels only, so the movement is not stepped.
  const SDL_FRect dst{at.x + scale.x * (covered_.x - at.x), at.y + scale.y * (covered_.y - at.y),
                      scale.x * covered_.w, scale.y * covered_.h};
  SDL_SetTextureColorMod(composedPicture_, 255, 255, 255);
  // The parents' alpha and the element's own come in here, once: 0.5 times 0.5 gives 64.
  SDL_SetTextureAlphaMod(composedPicture_, shown);
  if (list_.Copy(composedPicture_, &covered_, dst)) ++drawn_;
  return true;
}

void UiRenderer::DrawImage(const Image& image, const UILayout& layout, const Canvas& canvas,
                           float alpha) {
  const float a = image.color.a * alpha;
  if (Channel(a) == 0) return;
  SDL_Rect dst = Place(layout, canvas);
  if (dst.w <= 0 || dst.h <= 0) return;
  if (image.picture.empty()) {  // a flat colour: backdrops, bars
    Fill(dst, image.color, alpha);
    return;
  }
  const std::string file = resources_ ? resources_->PictureFile(image.picture, screen_.h)
                                      : assetDir_ + "/" + image.picture;
  const float k = canvas.scaleFactor();
  const float kx = k * layout.ScaleX(), ky = k * layout.ScaleY();

  if (image.type == Image::Type::Sliced) {
    const Vector3 native = image.NativeSize();
    const Image::Border& b = image.border;
    // The borders must leave some middle to stretch; otherwise the image falls through and is
    // drawn whole.
    if (native.x > 0 && native.y > 0 && b.left + b.right < native.x &&
        b.top + b.bottom < native.y) {
      // The picture is rasterised at the scale it is drawn at, so its corners are crisp, and
      // the same raster serves every size of the panel.
      const int rw = std::max(1, static_cast<int>(std::lround(native.x * kx)));
      const int rh = std::max(1, static_cast<int>(std::lround(native.y * ky)));
      SDL_Texture* texture = pictures_.Get(file, rw, rh);
      if (!texture) return;
      int tw = 0, th = 0;
      SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
      // Corners no larger than the panel: shrunk together when it is smaller than they are.
      float l = b.left * kx, r = b.right * kx, t = b.top * ky, bo = b.bottom * ky;
      // With borders of 30 each and a panel 40 wide the factor is two thirds, so both become 20
      // and meet in the middle. Width and height are shrunk separately.
      if (l + r > dst.w) {
        const float f = dst.w / (l + r);
        l *= f, r *= f;
      }
      if (t + bo > dst.h) {
        const float f = dst.h / (t + bo);
        t *= f, bo *= f;
      }
      // The four edges that bound three columns: a panel at 10, 100 wide with borders of 8, gives
      // 10, 18, 102 and 110.
      const int dx[4] = {dst.x, dst.x + static_cast<int>(std::lround(l)),
                         dst.x + dst.w - static_cast<int>(std::lround(r)), dst.x + dst.w};
      const int dy[4] = {dst.y, dst.y + static_cast<int>(std::lround(t)),
                         dst.y + dst.h - static_cast<int>(std::lround(bo)), dst.y + dst.h};
      // Source edges follow the texture's real size, which may differ from the one asked for. A
      // picture 64 wide in a 96 pixel texture has 1.5 pixels per unit, so a border of 8 ends at
      // 12. The borders are not shrunk here, so a small panel shows whole corners, only smaller.
      const float ux = tw / native.x, uy = th / native.y;
      const int sx[4] = {0, static_cast<int>(std::lround(b.left * ux)),
                         tw - static_cast<int>(std::lround(b.right * ux)), tw};
      const int sy[4] = {0, static_cast<int>(std::lround(b.top * uy)),
                         th - static_cast<int>(std::lround(b.bottom * uy)), th};
      // At rest the nine pieces are put together once into a picture of the panel's size,
      // then copied whole: the stretched edges and middle are the software renderer's slowest
      // copies. Blended onto the frame, the picture gives the pixels the pieces would.
      if (SDL_Texture* panel = SlicedPanel(texture, sx, sy, dx, dy)) {
        Tint(panel, image.color, alpha);
        // It counts as the pieces it is made of, as drawn one by one.
        int pieces = 0;
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 3; ++col)
            pieces += sx[col + 1] > sx[col] && sy[row + 1] > sy[row] && dx[col + 1] > dx[col] &&
                      dy[row + 1] > dy[row];
        // Copy has already counted one.
        if (Copy(panel, nullptr, dst)) drawn_ += pieces - 1;
        return;
      }
      Tint(texture, image.color, alpha);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
          const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
          const SDL_Rect to{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
          Copy(texture, &src, to);
        }
      return;
    }
    // No usable border: drawn whole.
  }

  if (image.type == Image::Type::Tiled) {
    const Vector3 native = image.NativeSize();
    const int tw = static_cast<int>(std::lround(native.x * kx));
    const int th = static_cast<int>(std::lround(native.y * ky));
    if (tw > 0 && th > 0) {
      SDL_Texture* texture = pictures_.Get(file, tw, th);
      if (!texture) return;
      Tint(texture, image.color, alpha);
      // The texture may hold fewer pixels than a copy covers (small screens rasterise at
      // half size): a cut copy takes its share of the texture, not of the copy.
      int texW = tw, texH = th;
      SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
      // Only the copies that can show: a long strip holds many more out of sight.
      const SDL_Rect& shown = clips_.empty() ? screen_ : clips_.back();
      // Skips the whole tiles before the visible area: with dst.y -100, the area starting at 0 and
      // tiles 30 high, 3 are skipped and the first starts at -10. A strip that begins inside the
      // area gives a negative number, raised to 0.
      const int row0 = std::max(0, (shown.y - dst.y) / th);
      const int col0 = std::max(0, (shown.x - dst.x) / tw);
      for (int y = dst.y + row0 * th; y < dst.y + dst.h && y < shown.y + shown.h; y += th)
        for (int x = dst.x + col0 * tw; x < dst.x + dst.w && x < shown.x + shown.w; x += tw) {
          // The last tile is cut at the panel's edge: 100 wide with tiles of 30 leaves 10. If the
          // texture is only 15 wide, the source is then 5, and at least 1 so that a thin rest
          // still shows.
          const int w = std::min(tw, dst.x + dst.w - x), h = std::min(th, dst.y + dst.h - y);
          const SDL_Rect src{0, 0, std::max(1, w * texW / tw), std::max(1, h * texH / th)};
          Copy(texture, &src, SDL_Rect{x, y, w, h});
        }
      return;
    }
  }

  if (image.preserveAspect && image.type == Image::Type::Simple) {
    const Vector3 native = image.NativeSize();
    if (native.x > 0 && native.y > 0) {
      // The smaller ratio fits the picture inside: 50 by 50 in 200 by 100 gives 2, so it is drawn
      // 100 by 100, 50 pixels in from the left.
      const float fit = std::min(dst.w / native.x, dst.h / native.y);
      const int w = std::max(1, static_cast<int>(std::lround(native.x * fit)));
      const int h = std::max(1, static_cast<int>(std::lround(native.y * fit)));
      dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
    }
  }
  SDL_Texture* texture = pictures_.Get(file, dst.w, dst.h);
  if (!texture) return;
  Tint(texture, image.color, alpha);
  if (image.type == Image::Type::Filled) {
    // The raster is made for the full size and then cut from the right, so a moving bar keeps
    // using one texture. At 0.25 a texture 100 wide gives its first 25 pixels to the first 50 of a
    // 200 pixel bar. At 0 Copy refuses the empty piece.
    const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect src{0, 0, static_cast<int>(std::lround(tw * f)), th};
    const SDL_Rect to{dst.x, dst.y, static_cast<int>(std::lround(dst.w * f)), dst.h};
    Copy(texture, &src, to);
    return;
  }
  Copy(texture, nullptr, dst);
}

// Breaks a label into lines and places its pieces relative to the label's corner, so moving it
// needs no new layout. The result stays in labels_ and is reused while the values compared below
// are unchanged.
const UiRenderer::LabelLayout& UiRenderer::LayOut(const Label& label, int pixels, int width,
                                                  float unitsToPixels) {
  LabelLayout& l = labels_[&label];
  l.lastUsed = frame_;
  const int halign = static_cast<int>(label.alignment);
  if (l.pixels == pixels && l.width == width && l.text == label.text && l.bold == label.bold &&
      l.wrap == label.wrap && l.halign == halign && SameColor(l.color, label.color))
    return l;
  ++labelLayouts_;
  l.text = label.text;
  l.pixels = pixels;
  l.width = width;
  l.bold = label.bold;
  l.wrap = label.wrap;
  l.halign = halign;
  l.color = label.color;
  l.pieces.clear();

  struct Line {
    std::vector<Piece> pieces;
  };
  std::vector<Line> lines(1);
  int x = 0;
  // Neighbouring text of the same size, weight and colour is joined into one piece, which takes
  // one texture instead of one per word.
  const auto append = [&](const std::string& text, const RichRun& run, int px) {
    std::vector<Piece>& ps = lines.back().pieces;
    if (!ps.empty() && ps.back().pixels == px && ps.back().bold == run.bold &&
        SameColor(ps.back().color, run.color))
      ps.back().text += text;
    else
      ps.push_back({text, px, run.bold, run.color, 0, 0});
  };
  for (const RichRun& run : label.Runs()) {
    const int px = std::max(1, static_cast<int>(std::lround(run.size * unitsToPixels)));
    size_t start = 0;
    for (;;) {
      const size_t nl = run.text.find('\n', start);
      const std::string segment = run.text.substr(start, nl == std::string::npos ? nl : nl - start);
      if (!label.wrap) {
        if (!segment.empty()) append(segment, run, px);
      } else {
        // Words with the spaces after them; a word that does not fit starts a line.
        size_t i = 0;
        while (i < segment.size()) {
          size_t wordEnd = segment.find(' ', i);
          if (wordEnd == std::string::npos) wordEnd = segment.size();
          size_t spaceEnd = segment.find_first_not_of(' ', wordEnd);
          if (spaceEnd == std::string::npos) spaceEnd = segment.size();
          const std::string word = segment.substr(i, spaceEnd - i);
          // Measured without its trailing spaces, so a word that just fits is not pushed down by
          // them. With width 100 and x 70, a word of 30 stays; its space then takes x past the
          // edge and the next word starts a line.
          const int bare = texts_.MeasureWidth(segment.substr(i, wordEnd - i), px, run.bold);
          // A word wider than the whole line is not broken. x > 0 keeps it from leaving an empty
          // line before it. x carries over between runs, so a change of style does not start a new
          // line.
          if (x > 0 && x + bare > width) {
            lines.emplace_back();
            x = 0;
          }
          append(word, run, px);
          x += texts_.MeasureWidth(word, px, run.bold);
          i = spaceEnd;
        }
      }
      if (nl == std::string::npos) break;
      lines.emplace_back();
      x = 0;
      start = nl + 1;
    }
  }

  // Gives empty lines a height, as they have no piece to take one from.
  const TextCache::Metrics base = texts_.FontMetrics(pixels, label.bold);
  int top = 0, blockWidth = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    Line& line = lines[n];
    int ascent = 0, descent = 0, skip = 0, lineWidth = 0;
    for (size_t p = 0; p < line.pieces.size(); ++p) {
      Piece& piece = line.pieces[p];
      const TextCache::Metrics m = texts_.FontMetrics(piece.pixels, piece.bold);
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
      skip = std::max(skip, m.lineSkip);
      piece.x = lineWidth;
      // Spaces that end a wrapped line do not count towards its alignment.
      const bool last = p + 1 == line.pieces.size();
      lineWidth += texts_.MeasureWidth(last && label.wrap ? TrimRight(piece.text) : piece.text,
                                       piece.pixels, piece.bold);
    }
    if (line.pieces.empty()) ascent = base.ascent, descent = base.descent, skip = base.lineSkip;
    // The shift is negative when a line is wider than the label: centred, 140 in 100 starts at -20
    // and spills evenly to both sides.
    const int shift = halign == 0 ? 0 : halign == 1 ? (width - lineWidth) / 2 : width - lineWidth;
    for (Piece& piece : line.pieces) {
      piece.x += shift;
      // Puts the pieces of a line on one baseline: where the line's ascent is 30, a piece with an
      // ascent of 20 starts 10 lower.
      piece.y = top + ascent - texts_.FontMetrics(piece.pixels, piece.bold).ascent;
      l.pieces.push_back(std::move(piece));
    }
    blockWidth = std::max(blockWidth, lineWidth);
    // The last line counts its ink height rather than the line skip, so vertical centring is not
    // thrown off by space below it. Two lines with skip 30, ascent 20 and descent 6 make 56.
    top += n + 1 == lines.size() ? ascent + descent : skip;
  }
  l.blockWidth = blockWidth;
  l.blockHeight = top;
  return l;
}

void UiRenderer::DrawLabel(const Label& label, const UILayout& layout, const Canvas& canvas,
                           float alpha) {
  if (Channel(label.color.a * alpha) == 0) return;
  // Fonts are looked for when the first visible label is drawn, and only once.
  if (!fontChecked_) {
    fontChecked_ = true;
    texts_.EnsureFont(TextFontCandidates(assetDir_));
    texts_.OfferRegularFont(TextRegularFontCandidates(assetDir_));
  }
  const SDL_Rect rect = Place(layout, canvas);
  const float k = canvas.scaleFactor() * layout.ScaleY();
  const int pixels = std::max(1, static_cast<int>(std::lround(label.fontSize * k)));
  if (!(k > 0)) return;
  const LabelLayout& l = LayOut(label, pixels, rect.w, k);
  const int ox = rect.x;
  int oy = rect.y;
  // A block taller than the label gives a negative offset: 30 in 20 starts 5 pixels above and ends
  // 5 below.
  if (label.verticalAlignment == Label::VAlign::Middle) oy += (rect.h - l.blockHeight) / 2;
  if (label.verticalAlignment == Label::VAlign::Bottom) oy += rect.h - l.blockHeight;
  const bool shadow = Channel(label.shadowColor.a * alpha) != 0;
  const int sdx = static_cast<int>(std::lround(label.shadowOffset.x * k));
  // Canvas offsets grow upwards and the screen's y grows down, hence the sign: an offset of -2 at
  // scale 1.5 puts the shadow 3 pixels lower.
  const int sdy = static_cast<int>(std::lround(-label.shadowOffset.y * k));
  const int outline = label.outlineWidth > 0
                          ? std::max(1, static_cast<int>(std::lround(label.outlineWidth * k)))
                          : 0;
  // For each piece the shadow goes first, then the outline, then the face, so that the face ends
  // on top. Shadow and face share one texture, which is why it is tinted again before the last
  // copy.
  for (const Piece& p : l.pieces) {
    const TextCache::Rendered r = texts_.GetRun(p.text, p.pixels, p.bold);
    if (!r.texture) continue;
    const SDL_Rect dst{ox + p.x, oy + p.y, r.width, r.height};
    if (shadow) {
      Tint(r.texture, label.shadowColor, alpha);
      Copy(r.texture, nullptr, {dst.x + sdx, dst.y + sdy, dst.w, dst.h});
    }
    if (outline > 0 && Channel(label.outlineColor.a * alpha) != 0) {
      const TextCache::Rendered o = texts_.GetRun(p.text, p.pixels, p.bold, outline);
      if (o.texture) {
        Tint(o.texture, label.outlineColor, alpha);
        // The outline texture is larger by the outline on each side, so it starts that much
        // further up and left to line up with the face.
        Copy(o.texture, nullptr, {dst.x - outline, dst.y - outline, o.width, o.height});
      }
    }
    Tint(r.texture, p.color, alpha);
    Copy(r.texture, nullptr, dst);
  }
}

}  // namespace engine::sdl
