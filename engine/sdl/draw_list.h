// A frame's drawing, recorded call by call and then played to the SDL_Renderer. Most of a
// frame is what the last one drew: the background, the board's floor and borders, pieces at
// rest, the screen's bars. The calls that are the same as the last frame's are kept composed
// in one opaque texture and copied in one go (the software renderer copies an opaque screen in
// about a quarter of a millisecond, where the few hundred calls it stands for cost it
// several); only the others are played one by one, over it. A call at rest is kept even after
// one that changed, as long as no call played over the layer before it reaches where it draws
// (a bar at rest above a board where pieces fall): the order of calls that draw on different
// pixels does not matter. Such a call is taken in once it has been at rest for a few frames.
// When the layer is made again (pieces at rest in it went, came or changed), it is drawn again
// only where those calls draw, clipped there, as long as every call drawn there copies its
// picture pixel for pixel (a stretched or turned copy could sample it differently under a clip).
//
//   list.Begin(width, height);
//   SDL_SetTextureAlphaMod(t, 128);       // a texture's colour, alpha and blend mode are
//   list.Copy(t, nullptr, dst);           // taken as they are when the copy is recorded
//   list.End();                           // draws the frame
//
// A texture that is destroyed may come back at the same address as another picture: the
// owner of the textures names it with Gone() when it destroys it (only the calls that copied
// it stop matching), or calls Forget() when it destroys them all. A texture drawn into again
// (a composed popup) is named with Changed() in the frame it changed: the kept layer then
// stops short of the first copy of it.
//
// A frame that is call for call the one last played, with no picture it copies drawn into
// since, would set every pixel as it already is: on a target that keeps its pixels until told
// otherwise (a window, whose last frame stays on screen until the next present), End can
// draw nothing then and say so, and the caller need not present it again. Whoever knows the
// target lost what was played (a present of another frame, a resize, a reset, a read-back
// from a buffer a present leaves undefined) calls Redraw.
//
// On the software renderer a translucent fill over much of the frame (a popup's dimming) is
// copied from a flat picture of its colour with the fill's alpha, which SDL blends several
// times faster than it fills; the pixels are the same to within two steps of a channel.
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
  // These textures were destroyed: the calls that copied them no longer match any call, as a
  // new texture may come back at the same address.
  void Gone(const std::vector<SDL_Texture*>& textures);
  // texture was drawn into again since the last frame: this frame's copies of it do not match
  // the last frame's. Called between Begin and End.
  void Changed(SDL_Texture* texture);
  // Off: every call is played one by one (for comparing the two).
  void SetLayerKept(bool kept);
  // On: End draws nothing for a frame that is call for call the last one it played, and
  // unchangedLastFrame says so (off, as made: every frame is played).
  void SetSkipUnchanged(bool skip) { skipUnchanged_ = skip; }
  // The target no longer shows the last frame played: the next End plays its frame.
  void Redraw() { redraw_ = true; }
  // Whether the last End drew nothing, its frame being the one the target already shows.
  bool unchangedLastFrame() const { return unchangedLastFrame_; }

  // How many of the last frame's calls the kept layer stood for, and how many were played
  // one by one.
  size_t keptLastFrame() const { return keptLastFrame_; }
  size_t playedLastFrame() const { return playedLastFrame_; }
  // Times the layer was composed again; of those, how many drew it again only where its calls
  // went, came or changed.
  uint64_t compositions() const { return compositions_; }
  uint64_t compositionsInPart() const { return compositionsInPart_; }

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
  // The calls whose index is in the list, in its order.
  void Play(const std::vector<size_t>& calls);
  bool Compose(const std::vector<size_t>& calls);
  // The layer made to stand for calls by drawing it again only where they differ from the
  // calls it holds; false (nothing drawn) when that is not possible or not worth it.
  bool ComposeInPart(const std::vector<size_t>& calls);
  // Whether a call draws the same pixels clipped as it does unclipped, within the clip.
  bool ClipExact(const Op& op) const;
  void PlayOne(const Op& op);  // under the clip already set
  // The pixels a call may draw on (a box round a turned copy, within its clip), a pixel wider
  // on each side; empty when it draws nothing.
  SDL_Rect Reach(const Op& op, const Frame& frame) const;
  // Which calls the layer can stand for, given whether each is the same as the last frame's
  // (want: only these are asked for; nullptr: any call that is the same).
  void Keepable(const std::vector<uint8_t>& same, const std::vector<uint8_t>* want,
                std::vector<uint8_t>& kept, bool& allWanted);
  // A translucent fill drawn as copies of a flat picture of its colour; false when it is not
  // worth it here (small, no picture) and the fill is to be drawn as it is.
  bool FillFlat(const Op& op);

  SDL_Renderer* renderer_;
  Frame now_, last_;
  int width_ = 0, height_ = 0;
  bool clipped_ = false;
  SDL_Rect clip_{};
  bool lastValid_ = false;
  bool kept_ = true;
  bool skipUnchanged_ = false;
  bool shown_ = false;   // the target shows last_ as played
  bool redraw_ = false;  // see Redraw
  bool unchangedLastFrame_ = false;
  SDL_Texture* layer_ = nullptr;  // the kept layer
  int layerWidth_ = 0, layerHeight_ = 0;
  std::vector<size_t> layerCalls_;  // the calls it holds, by index; empty: none
  std::vector<uint8_t> inLayer_;    // by index: whether the layer holds the call
  // Scratch space of End, kept between frames.
  std::vector<uint8_t> same_, keep_;
  std::vector<uint8_t> still_;  // by index: frames the call has been the same for
  std::vector<size_t> calls_;
  std::vector<uint8_t> reached_;  // cells of kCell x kCell pixels a played call draws on
  int cellsX_ = 0, cellsY_ = 0;
  size_t keptLastFrame_ = 0, playedLastFrame_ = 0;
  uint64_t compositions_ = 0, compositionsInPart_ = 0;
  // What the layer's pixels were drawn from: the frame it was last composed in and its calls
  // there, and the textures drawn into since (their copies no longer match).
  Frame held_;
  std::vector<size_t> heldCalls_;
  bool heldValid_ = false;
  std::vector<SDL_Texture*> changedSince_;
  std::vector<uint8_t> dirty_;  // cells of kCell x kCell pixels the layer is drawn again on
  std::vector<SDL_Rect> boxes_, areas_;
  std::vector<SDL_Texture*> changed_;  // this frame's, see Changed
  bool software_ = false;              // SDL's software renderer
  bool opaqueTarget_ = false;          // what is played into is opaque (not EndInto's picture)
  SDL_Texture* flat_ = nullptr;        // a strip of one colour, for FillFlat
  int flatWidth_ = 0;
  SDL_Color flatColor_{0, 0, 0, 0};
};

}  // namespace engine::sdl
