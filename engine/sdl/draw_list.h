// A frame's drawing, recorded call by call and then played to the SDL_Renderer. Most of a
// frame is what the last one drew: the background, the board's floor and borders, pieces at
// rest, the screen's bars. The run of calls from the frame's start that is the same as the
// last frame's is kept composed in one opaque texture and copied in one go (the software
// renderer copies an opaque screen in about a quarter of a millisecond, where the few hundred
// calls it stands for cost it several); only the calls after it are played one by one.
//
//   list.Begin(width, height);
//   SDL_SetTextureAlphaMod(t, 128);       // a texture's colour, alpha and blend mode are
//   list.Copy(t, nullptr, dst);           // taken as they are when the copy is recorded
//   list.End();                           // draws the frame
//
// A texture that is destroyed may come back at the same address as another picture: the
// owner of the textures calls Forget() whenever it destroys one.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::sdl {

class DrawList {
 public:
  explicit DrawList(SDL_Renderer* renderer);
  ~DrawList();
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  // A new frame, width x height pixels (the renderer's viewport).
  void Begin(int width, int height);
  // What the renderers would call on SDL. Each returns false when nothing was recorded
  // (an empty rectangle); the drawing itself happens in End.
  void Clear(SDL_Color color);
  bool Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst);
  bool CopyEx(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle,
              const SDL_FPoint* center, SDL_RendererFlip flip);
  bool Fill(const SDL_Rect& dst, SDL_Color color);  // blended unless the colour is opaque
  bool Geometry(const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
  // Copies and fills from here on are clipped to clip (nullptr: not clipped).
  void SetClip(const SDL_Rect* clip);
  // Plays the frame: the kept layer where it still matches, then the rest.
  void End();
  // Plays the frame into target instead, cleared to transparent first, unless it is call for
  // call what was last played into it (nothing kept: the frame is a picture of its own, drawn
  // again only when it changes). True when it drew.
  bool EndInto(SDL_Texture* target);

  // The kept layer and the last frame are no longer to be matched (a texture was destroyed).
  void Forget();
  // Off: every call is played one by one (for comparing the two).
  void SetLayerKept(bool kept);

  // How many of the last frame's calls the kept layer stood for, and how many were played.
  size_t keptLastFrame() const { return keptLastFrame_; }
  size_t playedLastFrame() const { return playedLastFrame_; }
  // Times the layer was composed again.
  uint64_t compositions() const { return compositions_; }

 private:
  enum class Kind : uint8_t { Clear, Copy, CopyEx, Fill, Geometry };
  struct Op {
    Kind kind = Kind::Copy;
    bool hasSrc = false, hasCenter = false, clipped = false;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Texture* texture = nullptr;
    SDL_Color color{255, 255, 255, 255};  // colour and alpha mod, or the fill's colour
    SDL_Rect src{}, clip{};
    SDL_FRect dst{};
    SDL_FPoint center{};
    double angle = 0;
    size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  };
  struct Frame {
    std::vector<Op> ops;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void Reset() {
      ops.clear();
      vertices.clear();
      indices.clear();
    }
  };
  Op& Add(Kind kind);
  void TakeTextureState(Op& op) const;
  bool Same(const Op& a, const Frame& fa, const Op& b, const Frame& fb) const;
  // Whether the frame's drawing starts by covering the whole frame (the kept layer is then
  // a whole opaque picture).
  bool StartsOpaque() const;
  void Play(size_t from, size_t to);
  bool Compose(size_t count);

  SDL_Renderer* renderer_;
  Frame now_, last_;
  int width_ = 0, height_ = 0;
  bool clipped_ = false;
  SDL_Rect clip_{};
  bool lastValid_ = false;
  bool kept_ = true;
  SDL_Texture* layer_ = nullptr;  // the kept layer
  int layerWidth_ = 0, layerHeight_ = 0;
  size_t layerOps_ = 0;  // how many calls from the start it holds; 0: none
  size_t keptLastFrame_ = 0, playedLastFrame_ = 0;
  uint64_t compositions_ = 0;
};

}  // namespace engine::sdl
