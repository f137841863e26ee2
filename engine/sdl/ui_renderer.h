// Draws the screen canvases into the same frame as the world, after it: canvases in
// increasing sortingOrder, each in tree order; RectMasks clip, CanvasGroup alphas multiply.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/resources.h"
#include "engine/sdl/draw_list.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/text_cache.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Canvas;
class Engine;
class Image;
class Label;
class Object;
}  // namespace engine

namespace engine::sdl {

class UiRenderer {
 public:
  // Draws through list, the frame's recording.
  UiRenderer(SDL_Renderer* renderer, DrawList& list, PictureCache& pictures, TextCache& texts);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Every live canvas; the caches' BeginFrame has been called for this frame.
  void Draw(const Engine& eng);
  int drawnLastFrame() const { return drawn_; }
  // Times a scaling or fading element was drawn again into its picture (see DrawComposed).
  uint64_t compositions() const { return compositions_; }
  // Textures have been destroyed: what was put together from them is made again.
  void Forget();
  // These textures have been destroyed: the panels put together from them go, and the calls
  // that copied them match no call any more.
  void Gone(const std::vector<SDL_Texture*>& textures);
  // Label layouts worked out since the start (each one measures its text with SDL_ttf).
  uint64_t labelLayouts() const { return labelLayouts_; }

 private:
  struct Piece {
    std::string text;
    int pixels;
    bool bold;
    Color color;
    int x, y;  // top-left, pixels from the block's top-left
  };
  struct LabelLayout {
    // What it was worked out from.
    std::string text;
    int pixels = 0, outline = 0, width = 0;
    Color color;
    bool bold = true, wrap = false;
    int halign = 0;
    // The result.
    std::vector<Piece> pieces;
    int blockWidth = 0, blockHeight = 0;
    uint64_t lastUsed = 0;
  };

  void Walk(const Object& o, const UILayout& layout, const Canvas& canvas, float alpha, bool root);
  // An element whose animator scales or fades it (a popup opening or closing), drawn as one
  // picture: its subtree composed once at its own size and copied scaled and faded, rather
  // than every element rasterised, laid out and blended at a new size on every frame. False
  // when it is not such an element (it is then walked as any other).
  bool DrawComposed(const Object& o, const UILayout& parent, const Canvas& canvas, float alpha);
  // A nine-sliced panel's pieces (source rectangles sx x sy of texture, placed at dx x dy)
  // put together into one picture of its size, kept while it is drawn; nullptr: draw the
  // pieces (turned, larger than the screen, or no render targets).
  SDL_Texture* SlicedPanel(SDL_Texture* texture, const int sx[4], const int sy[4], const int dx[4],
                           const int dy[4]);
  struct Sliced {
    SDL_Texture* source;
    int width, height;
    int sx[4], sy[4], dx[4], dy[4];  // dx, dy from the panel's corner
    SDL_Texture* panel;
    uint64_t lastUsed;
  };
  std::vector<Sliced> sliced_;
  // What the composed picture holds grows to an element placed at dst (turned as placed).
  void Cover(const SDL_Rect& dst);
  void DrawImage(const Image& image, const UILayout& layout, const Canvas& canvas, float alpha);
  void DrawLabel(const Label& label, const UILayout& layout, const Canvas& canvas, float alpha);
  const LabelLayout& LayOut(const Label& label, int pixels, int width, float unitsToPixels);
  SDL_Rect PixelRect(const UIRect& screen) const;
  // The element's unturned rectangle in pixels; sets the turn the copies that follow use
  // (about the rectangle's centre).
  SDL_Rect Place(const UILayout& layout, const Canvas& canvas);
  bool Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst);
  void Fill(const SDL_Rect& dst, const Color& color, float alpha);

  SDL_Renderer* renderer_;
  DrawList& list_;
  DrawList* out_;  // list_, or composed_ while an element is composed
  DrawList composed_;
  SDL_Texture* composedPicture_ = nullptr;
  int composedWidth_ = 0, composedHeight_ = 0;
  const Object* composing_ = nullptr;  // its own alpha is left to the copy
  bool composedThisFrame_ = false;
  SDL_Rect covered_{};  // what the composed picture holds, screen pixels
  uint64_t compositions_ = 0;
  PictureCache& pictures_;
  TextCache& texts_;
  bool fontChecked_ = false;
  std::string assetDir_;
  SDL_Rect screen_{};
  const Resources* resources_ = nullptr;  // of the engine being drawn, during Draw
  double turn_ = 0;                       // degrees clockwise, for SDL
  SDL_FPoint centre_{};                   // screen pixels
  std::vector<SDL_Rect> clips_;           // RectMasks entered, innermost last
  std::unordered_map<const Label*, LabelLayout> labels_;
  uint64_t frame_ = 0;
  uint64_t labelLayouts_ = 0;
  int drawn_ = 0;
};

}  // namespace engine::sdl
