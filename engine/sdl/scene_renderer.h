// Draws a frame of the engine's scene with an SDL_Renderer: every visible sprite and text,
// sorted by layer, order and creation, through the main camera; then the screen canvases.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/draw_list.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/text_cache.h"
#include "engine/sdl/ui_renderer.h"

struct SDL_Renderer;

namespace engine {
class Camera;
class Engine;
class Object;
class Component;
}  // namespace engine

namespace engine::sdl {

class SceneRenderer {
 public:
  explicit SceneRenderer(SDL_Renderer* renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears to the main camera's background and draws the scene; the caller presents. With no
  // camera the frame is cleared to black (logged once).
  void Draw(const Engine& eng);
  // Forgets every texture: after a device reset, or to give memory back.
  void DropTextures();
  // Rasterised art kept on disk between runs (see PictureCache::SetArtCache).
  void SetArtCache(std::unique_ptr<ArtCache> disk) { pictures_.SetArtCache(std::move(disk)); }

  // What the last Draw did, and what the caches have done so far (for tests and stats).
  int drawnLastFrame() const { return drawn_; }
  const PictureCache& pictures() const { return pictures_; }
  const TextCache& texts() const { return texts_; }
  const UiRenderer& ui() const { return ui_; }
  // The recorded frame: what the kept layer of unchanged drawing stood for.
  DrawList& drawList() { return list_; }
  const DrawList& drawList() const { return list_; }

 private:
  struct Item {
    int layer, order;
    uint64_t creation;
    int component;
    Object* object;
    Component* what;
    bool isText;
  };
  bool DrawSprite(const Engine& eng, const Item& item, float ppu);  // false: nothing drawn
  bool CoversScreen(const Engine& eng, const Item& item, float ppu) const;
  void BuildMaskBlocks(const Camera& camera);
  // A long band turned any way, drawn in pieces along its length; false
  // (nothing drawn) when the sprite is not one, or is mirrored.
  bool DrawLongTurned(SDL_Texture* texture, int texW, int texH, const SDL_FRect& dst, double angle,
                      SDL_RendererFlip flip, bool masked);
  // Runs copy under the clip that shows only masked cells, for a sprite within box; within,
  // when given, narrows the clip further.
  bool DrawMasked(const SDL_Rect& box, const std::function<bool()>& copy,
                  const SDL_Rect* within = nullptr);
  // A band drawn at its full size, shown from its middle and faded (SpriteRenderer::sweep).
  bool DrawSweep(const Engine& eng, const Item& item, float ppu);
  struct TurnedPiece {
    SDL_Texture* texture;  // made the first time the piece shows
    SDL_Rect at;           // pixels, from the band's centre
    SDL_Rect src;          // of the band's picture
    SDL_FRect dst;         // where it is turned into its texture
  };
  // A band's picture turned once, in pieces along its length (one for a quarter turn).
  struct TurnedBand {
    std::string file;
    int width, height;
    double angle;
    std::vector<TurnedPiece> pieces;
    uint64_t lastUsed;
  };
  TurnedBand* Turned(const std::string& file, int texW, int texH, int width, int height,
                     double angle);
  bool MakePiece(TurnedPiece& piece, SDL_Texture* picture, double angle);
  // A sweep fading out: source with each pixel's alpha multiplied by alpha, in a texture of
  // its own kept while it is drawn; nullptr when it cannot be made (then drawn under an alpha
  // mod). The software renderer blends a picture under an alpha mod several times more slowly
  // than one without.
  SDL_Texture* Faded(SDL_Texture* source, Uint8 alpha);
  void DropFaded(SDL_Texture* source);  // source is about to be destroyed
  void DropAllFaded();
  void DrawText(const Engine& eng, const Item& item, float ppu);

  SDL_Renderer* renderer_;
  DrawList list_;  // declared before the caches: it refers to their textures until it goes
  PictureCache pictures_;
  TextCache texts_;
  UiRenderer ui_;  // the screen canvases, drawn over the world
  int maxTextureSide_ = 4096;
  bool fontChecked_ = false;
  bool warnedNoCamera_ = false;
  int drawn_ = 0;
  struct MaskArea {
    float left, top, right, bottom;  // world units
  };
  std::vector<MaskArea> maskWorld_;
  std::vector<SDL_Rect> maskBlocks_;  // screen pixels: where masked sprites may show
  SDL_Rect maskOutline_{};            // the blocks' bounding box
  SDL_Rect screen_{};
  std::vector<Item> items_;
  std::vector<TurnedBand> turned_;
  uint64_t frame_ = 0;
  struct FadedCopy {
    SDL_Texture* texture;
    Uint8 alpha;
    uint64_t lastUsed;
  };
  void DestroyCopy(FadedCopy& copy);
  // By the texture they were made from. One not drawn in this frame is drawn into again for
  // another alpha rather than a new one made; one not drawn for a while goes.
  std::unordered_map<SDL_Texture*, std::vector<FadedCopy>> faded_;
  std::vector<SDL_Texture*> gone_;  // destroyed by the caches, and their faded copies
};

}  // namespace engine::sdl
