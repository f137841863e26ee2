// The frame's recorded drawing: a run of calls that repeats the last frame's is drawn from the
// kept layer, and what the layer shows is exactly what playing the calls one by one shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/draw_list.h"

namespace {

using engine::sdl::DrawList;

constexpr int kW = 64, kH = 48;

// A picture of w x h pixels, pixel(x, y) each (ARGB).
template <typename F>
SDL_Texture* TextureOf(SDL_Renderer* renderer, int w, int h, F pixel) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

// The colours of an RGB888 target, row by row.
std::vector<Uint32> ColoursOf(SDL_Surface* target) {
  std::vector<Uint32> out;
  for (int y = 0; y < target->h; ++y)
    for (int x = 0; x < target->w; ++x)
      out.push_back(
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch)[x] &
          0xFFFFFFu);
  return out;
}

// What one frame draws; each field is something a frame may change.
struct Scene {
  float movingX = 30;
  Uint8 movingAlpha = 200;
  SDL_Color movingTint{255, 255, 255, 255};
  SDL_Rect clip{0, 0, kW, kH};
  SDL_Color fill{20, 200, 40, 128};
  float triangleX = 50;
  bool withFill = true;
};

class SdlDrawList : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(target_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    floor_ = MakeTexture(
        kW, kH, [](int x, int y) { return 0xFF000000u | ((x * 4) << 16) | ((y * 5) << 8) | 0x40; });
    piece_ = MakeTexture(12, 12, [](int x, int y) {
      return (static_cast<Uint32>(x * 20 + 15) << 24) | 0xC08000u | static_cast<Uint32>(y * 20);
    });
    SDL_SetTextureBlendMode(floor_, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(piece_, SDL_BLENDMODE_BLEND);
    plain_ = std::make_unique<DrawList>(renderer_);
    plain_->SetLayerKept(false);
  }
  void TearDown() override {
    plain_.reset();
    if (picture_) SDL_DestroyTexture(picture_);
    if (piece_) SDL_DestroyTexture(piece_);
    if (floor_) SDL_DestroyTexture(floor_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
  }

  // A 16 x 16 picture that can be drawn into, as a popup composed into its own is.
  SDL_Texture* Picture() {
    if (!picture_) {
      picture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 16, 16);
      if (picture_) SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_BLEND);
    }
    return picture_;
  }
  void Paint(Uint8 r, Uint8 g, Uint8 b) {
    SDL_SetRenderTarget(renderer_, Picture());
    SDL_SetRenderDrawColor(renderer_, r, g, b, 200);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  // The floor, four pieces at rest, the picture (named as changed, or left out), a piece.
  void RecordWithPicture(DrawList& list, bool changed, bool withPicture = true) {
    list.Begin(kW, kH);
    list.Copy(floor_, nullptr, {0, 0, kW, kH});
    SDL_SetTextureColorMod(piece_, 255, 255, 255);
    SDL_SetTextureAlphaMod(piece_, 255);
    for (int k = 0; k < 4; ++k) list.Copy(piece_, nullptr, {4.0f + 14 * k, 4, 12, 12});
    if (changed) list.Changed(Picture());
    if (withPicture) list.Copy(Picture(), nullptr, {20, 20, 16, 16});
    list.Copy(piece_, nullptr, {40, 30, 12, 12});
    list.End();
  }

  template <typename F>
  SDL_Texture* MakeTexture(int w, int h, F pixel) {
    return TextureOf(renderer_, w, h, pixel);
  }

  // The floor, three pieces at rest, the one that may change, then a fill and a triangle:
  // the call that may change is the fifth.
  void Record(DrawList& list, const Scene& scene) {
    list.Begin(kW, kH);
    list.Copy(floor_, nullptr, {0, 0, kW, kH});
    SDL_SetTextureColorMod(piece_, 255, 255, 255);
    SDL_SetTextureAlphaMod(piece_, 255);
    for (int k = 0; k < 3; ++k) list.Copy(piece_, nullptr, {4.0f + 14 * k, 4, 12, 12});
    list.SetClip(&scene.clip);
    SDL_SetTextureColorMod(piece_, scene.movingTint.r, scene.movingTint.g, scene.movingTint.b);
    SDL_SetTextureAlphaMod(piece_, scene.movingAlpha);
    list.CopyEx(piece_, nullptr, {scene.movingX, 20, 12, 12}, 30, nullptr, SDL_FLIP_NONE);
    list.SetClip(nullptr);
    if (scene.withFill) list.Fill({10, 30, 30, 10}, scene.fill);
    SDL_Vertex v[3] = {{{scene.triangleX, 30}, {250, 250, 250, 160}, {0, 0}},
                       {{scene.triangleX + 10, 46}, {250, 250, 250, 160}, {0, 0}},
                       {{scene.triangleX - 10, 46}, {250, 250, 250, 160}, {0, 0}}};
    const int indices[3] = {0, 1, 2};
    list.Geometry(v, 3, indices, 3);
    list.End();
  }

  std::vector<Uint32> Pixels() { return ColoursOf(target_); }

  // The frame drawn call by call, as it would be without a kept layer.
  std::vector<Uint32> Reference(const Scene& scene) {
    Record(*plain_, scene);
    return Pixels();
  }

  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* floor_ = nullptr;
  SDL_Texture* piece_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  std::unique_ptr<DrawList> plain_;
};

TEST_F(SdlDrawList, TheLayerStopsAtTheFirstCallThatChangedAndTheFrameIsUnchanged) {
  struct Case {
    const char* what;
    void (*change)(Scene&);
    size_t kept;  // calls of the second frame drawn from the layer
  };
  const Case cases[] = {
      {"nothing", [](Scene&) {}, 7},
      {"a piece moved", [](Scene& s) { s.movingX += 1; }, 4},
      {"its alpha", [](Scene& s) { s.movingAlpha = 90; }, 4},
      {"its tint",
       [](Scene& s) {
         s.movingTint = {255, 0, 0, 255};
       },
       4},
      {"its clip",
       [](Scene& s) {
         s.clip = {0, 0, 36, kH};
       },
       4},
      {"a fill's colour", [](Scene& s) { s.fill.a = 60; }, 5},
      {"a fill gone", [](Scene& s) { s.withFill = false; }, 5},
      {"a triangle moved", [](Scene& s) { s.triangleX -= 3; }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList list(renderer_);
    Scene first, second;
    c.change(second);
    Record(list, first);
    EXPECT_EQ(list.keptLastFrame(), 0u) << "nothing to match the first frame against";
    EXPECT_EQ(Pixels(), Reference(first));
    for (int frame = 0; frame < 3; ++frame) {
      Record(list, second);
      const size_t kept = list.keptLastFrame();
      if (frame == 0) {
        EXPECT_EQ(kept, c.kept);
      }
      EXPECT_EQ(kept + list.playedLastFrame(), second.withFill ? 7u : 6u);
      EXPECT_EQ(Pixels(), Reference(second)) << "frame " << frame;
    }
    EXPECT_EQ(list.compositions(), 1u) << "made once, then copied";
  }
}

// A call that changed is played over the layer; the calls after it that are at rest stay in the
// layer unless something played before them reaches where they draw. One that changes on every
// other frame does not have the layer made again each time.
TEST_F(SdlDrawList, CallsAtRestAfterAChangeAreKeptWhereNothingPlayedReachesThem) {
  struct Moving {
    SDL_FRect at;
    double angle;
  };
  // The floor; the moving piece; one over it; three far to the right.
  const auto record = [&](DrawList& list, const Moving& m) {
    list.Begin(kW, kH);
    list.Copy(floor_, nullptr, {0, 0, kW, kH});
    SDL_SetTextureColorMod(piece_, 255, 255, 255);
    SDL_SetTextureAlphaMod(piece_, 255);
    list.CopyEx(piece_, nullptr, m.at, m.angle, nullptr, SDL_FLIP_NONE);
    list.Copy(piece_, nullptr, {8, 4, 12, 12});
    for (const SDL_FPoint at : {SDL_FPoint{40, 4}, SDL_FPoint{40, 16}, SDL_FPoint{52, 10}})
      list.Copy(piece_, nullptr, {at.x, at.y, 12, 12});
    list.End();
  };
  struct Case {
    const char* what;
    Moving first, then;
    size_t kept;
  };
  const Case cases[] = {
      {"at rest", {{2, 2, 12, 12}, 0}, {{2, 2, 12, 12}, 0}, 6},
      {"moved a pixel: the one over it is played, the far ones kept",
       {{2, 2, 12, 12}, 0},
       {{3, 2, 12, 12}, 0},
       4},
      {"moved next to the far ones: they are played",
       {{2, 2, 12, 12}, 0},
       {{30, 24, 12, 12}, 0},
       0},
      {"a band along the bottom turned up now reaches the far ones",
       {{-4, 40, 56, 2}, 0},
       {{-4, 40, 56, 2}, -45},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList list(renderer_);
    for (int frame = 0; frame < 3; ++frame) record(list, c.first);  // settled
    for (int frame = 0; frame < 3; ++frame) {
      Moving m = c.then;
      m.at.y += static_cast<float>(frame) * (c.then.at.y == c.first.at.y ? 0.0f : 0.5f);
      record(list, m);
      if (frame == 0) {
        EXPECT_EQ(list.keptLastFrame(), c.kept);
      }
      const std::vector<Uint32> shown = Pixels();
      record(*plain_, m);
      EXPECT_EQ(shown, Pixels()) << "frame " << frame;
    }
  }
}

TEST_F(SdlDrawList, ACallChangingOnEveryOtherFrameLeavesTheLayerAsItIs) {
  // The floor, a piece moving on every frame, a heap of pieces moving on odd frames only (more
  // than the layer is made again for), then a row at rest after them.
  const auto record = [&](DrawList& list, int frame) {
    list.Begin(kW, kH);
    list.Copy(floor_, nullptr, {0, 0, kW, kH});
    SDL_SetTextureColorMod(piece_, 255, 255, 255);
    SDL_SetTextureAlphaMod(piece_, 255);
    list.Copy(piece_, nullptr, {2.0f + static_cast<float>(frame % 2), 2, 12, 12});
    for (int k = 0; k < 20; ++k)
      list.Copy(piece_, nullptr, {2.0f + k + static_cast<float>((frame + 1) / 2), 30, 12, 12});
    for (int k = 0; k < 3; ++k) list.Copy(piece_, nullptr, {30.0f + 10 * k, 2, 12, 12});
    list.End();
  };
  DrawList list(renderer_);
  for (int frame = 0; frame < 3; ++frame) record(list, 0);
  const uint64_t before = list.compositions();
  for (int frame = 1; frame <= 12; ++frame) {
    record(list, frame);
    const std::vector<Uint32> shown = Pixels();
    record(*plain_, frame);
    EXPECT_EQ(shown, Pixels()) << "frame " << frame;
  }
  EXPECT_LE(list.compositions() - before, 2u) << "made again on every frame";
}

TEST_F(SdlDrawList, AFrameThatDoesNotStartCoveredOrAForgottenOneIsPlayedCallByCall) {
  DrawList list(renderer_);
  const auto translucentStart = [&] {
    list.Begin(kW, kH);
    for (int k = 0; k < 6; ++k) list.Copy(piece_, nullptr, {4.0f + 8 * k, 4, 12, 12});
    list.End();
  };
  for (int frame = 0; frame < 3; ++frame) translucentStart();
  EXPECT_EQ(list.keptLastFrame(), 0u) << "a layer would hide what the frame starts on";
  EXPECT_EQ(list.compositions(), 0u);

  Scene scene;
  Record(list, scene);
  Record(list, scene);
  EXPECT_EQ(list.keptLastFrame(), 7u);
  list.Forget();  // a texture was destroyed: a new one may have its address
  Record(list, scene);
  EXPECT_EQ(list.keptLastFrame(), 0u);
  EXPECT_EQ(list.playedLastFrame(), 7u);
}

// On a target that keeps its pixels (a window until its next present), a frame that is call for
// call the one the target shows is not drawn at all, and what it would have drawn is exactly
// what is there; any change, a picture drawn into, a texture gone, a new size or a target that
// lost its pixels is drawn in full, also after a run of frames not drawn.
TEST_F(SdlDrawList, AFrameTheTargetShowsAlreadyIsNotDrawnAndAnyChangeIs) {
  ASSERT_NE(Picture(), nullptr) << SDL_GetError();
  struct Case {
    const char* what;
    void (*change)(Scene&);
    // Between the frames at rest and the last: what else happens to the list or the picture.
    void (*meanwhile)(SDL_Texture* piece, DrawList&);
    bool drawn;  // the last frame
  };
  const auto none = [](SDL_Texture*, DrawList&) {};
  const Case cases[] = {
      {"nothing", [](Scene&) {}, none, false},
      {"a piece moved", [](Scene& s) { s.movingX += 1; }, none, true},
      {"its alpha", [](Scene& s) { s.movingAlpha = 90; }, none, true},
      {"its tint", [](Scene& s) { s.movingTint = {255, 0, 0, 255}; }, none, true},
      {"its clip", [](Scene& s) { s.clip = {0, 0, 36, kH}; }, none, true},
      {"a fill's colour", [](Scene& s) { s.fill.a = 60; }, none, true},
      {"a fill gone", [](Scene& s) { s.withFill = false; }, none, true},
      {"a triangle moved", [](Scene& s) { s.triangleX -= 3; }, none, true},
      {"the target lost its pixels", [](Scene&) {},
       [](SDL_Texture*, DrawList& list) { list.Redraw(); }, true},
      {"a texture it copies destroyed", [](Scene&) {},
       [](SDL_Texture* piece, DrawList& list) { list.Gone({piece}); }, true},
      {"all forgotten", [](Scene&) {}, [](SDL_Texture*, DrawList& list) { list.Forget(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList list(renderer_);
    list.SetSkipUnchanged(true);
    Scene first, second;
    c.change(second);
    Record(list, first);
    EXPECT_FALSE(list.unchangedLastFrame()) << "the target showed nothing yet";
    const std::vector<Uint32> shown = Pixels();
    for (int frame = 0; frame < 4; ++frame) {
      SDL_FillRect(target_, nullptr, 0xFF00FFu);  // whatever is drawn shows over this
      Record(list, first);
      EXPECT_TRUE(list.unchangedLastFrame()) << "frame " << frame;
      EXPECT_EQ(Pixels(), std::vector<Uint32>(shown.size(), 0xFF00FFu)) << "nothing drawn";
    }
    EXPECT_EQ(Reference(first), shown) << "what it would have drawn is what was there";
    c.meanwhile(piece_, list);
    SDL_FillRect(target_, nullptr, 0xFF00FFu);
    Record(list, second);
    EXPECT_EQ(list.unchangedLastFrame(), !c.drawn);
    if (c.drawn) {
      EXPECT_EQ(Pixels(), Reference(second));
    }
  }

  // A picture drawn into again looks the same to every call that copies it.
  DrawList list(renderer_);
  list.SetSkipUnchanged(true);
  Paint(255, 0, 0);
  RecordWithPicture(list, false);
  RecordWithPicture(list, false);
  EXPECT_TRUE(list.unchangedLastFrame());
  Paint(0, 0, 255);
  RecordWithPicture(list, true);
  EXPECT_FALSE(list.unchangedLastFrame());
  const std::vector<Uint32> shown = Pixels();
  RecordWithPicture(*plain_, false);
  EXPECT_EQ(shown, Pixels());

  // A new size is a new frame, and a list not asked to skip plays every frame.
  Scene scene;
  Record(list, scene);
  list.Begin(kW / 2, kH);
  list.Copy(floor_, nullptr, {0, 0, kW / 2, kH});
  list.End();
  EXPECT_FALSE(list.unchangedLastFrame());
  Record(*plain_, scene);
  Record(*plain_, scene);
  EXPECT_FALSE(plain_->unchangedLastFrame());
}

// A frame played into a picture of its own (an opening popup) starts from transparent and is
// drawn again only when a call differs from the last time.
TEST_F(SdlDrawList, APictureOfItsOwnIsDrawnAgainOnlyWhenACallChanged) {
  SDL_Texture* picture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
  ASSERT_NE(picture, nullptr) << SDL_GetError();
  DrawList list(renderer_);
  const auto frame = [&](float x) {
    list.Begin(kW, kH);
    SDL_SetTextureColorMod(piece_, 255, 255, 255);
    SDL_SetTextureAlphaMod(piece_, 255);
    list.Copy(piece_, nullptr, {x, 4, 12, 12});
    return list.EndInto(picture);
  };
  const auto alphaAt = [&](int x, int y) {
    Uint32 p = 0;
    const SDL_Rect at{x, y, 1, 1};
    SDL_SetRenderTarget(renderer_, picture);
    SDL_RenderReadPixels(renderer_, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4);
    SDL_SetRenderTarget(renderer_, nullptr);
    return p >> 24;
  };
  EXPECT_TRUE(frame(4));
  EXPECT_FALSE(frame(4)) << "the same calls again";
  EXPECT_GT(alphaAt(14, 10), 0u);
  EXPECT_TRUE(frame(30));
  EXPECT_EQ(alphaAt(14, 10), 0u) << "cleared before it was drawn again";
  EXPECT_GT(alphaAt(40, 10), 0u);
  SDL_DestroyTexture(picture);
}

// A popup composed into a picture of its own is drawn again into the same texture: named as
// changed, its copy is played afresh while the layer still stands for everything under it.
TEST_F(SdlDrawList, APictureDrawnIntoAgainIsCopiedFreshOverTheKeptLayer) {
  ASSERT_NE(Picture(), nullptr) << SDL_GetError();
  const auto record = [&](DrawList& list, bool changed) { RecordWithPicture(list, changed); };
  DrawList list(renderer_);
  Paint(255, 0, 0);
  record(list, false);
  record(list, false);
  ASSERT_EQ(list.keptLastFrame(), 7u) << "the whole frame is at rest";
  Paint(0, 0, 255);
  record(list, true);
  EXPECT_EQ(list.keptLastFrame(), 5u) << "kept up to the picture's copy";
  const std::vector<Uint32> shown = Pixels();
  record(*plain_, false);
  EXPECT_EQ(shown, Pixels()) << "the picture as it is now, not as the layer had it";
  const Uint32 middle = shown[static_cast<size_t>(kW * 28 + 28)];
  EXPECT_GT(middle & 0xFFu, ((middle >> 16) & 0xFFu) + 100) << "blue over the floor, not red";
  record(list, false);
  EXPECT_EQ(list.keptLastFrame(), 5u) << "at rest again; the layer grows in steps";
  EXPECT_EQ(Pixels(), shown);
}

// A destroyed texture's address may come back holding another picture: named gone, the calls
// that copied it match nothing, while the layer keeps standing for the calls before them; one
// from the layer that was made with it is drawn again there.
TEST_F(SdlDrawList, ACallCopyingATextureNamedGoneMatchesNothing) {
  ASSERT_NE(Picture(), nullptr) << SDL_GetError();
  const auto record = [&](DrawList& list, bool withPicture) {
    RecordWithPicture(list, false, withPicture);
  };
  struct Case {
    const char* what;
    bool pictureAgain;  // drawn in the frame after: a new texture at the old one's address
    size_t kept;
  };
  const Case cases[] = {
      {"drawn again at the same address", true, 5},
      {"not drawn any more", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList list(renderer_);
    Paint(255, 0, 0);
    for (int frame = 0; frame < 3; ++frame) record(list, true);
    ASSERT_EQ(list.keptLastFrame(), 7u);
    Paint(0, 0, 255);  // not named as changed: only as gone
    list.Gone({Picture()});
    record(list, c.pictureAgain);
    EXPECT_EQ(list.keptLastFrame(), c.kept) << "kept up to the copy of the texture gone";
    const std::vector<Uint32> shown = Pixels();
    record(*plain_, c.pictureAgain);
    EXPECT_EQ(shown, Pixels());
  }
}

// A popup's dimming over the frame: the same pixels as SDL's own blended fill to within two steps
// of a channel, drawn call by call and from the layer, inside a clip and past the frame's edges;
// in a picture of its own it stays translucent.
TEST(SdlDrawListFill, ALargeTranslucentFillLooksAsTheRenderersOwn) {
  constexpr int w = 200, h = 120;
  struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Target() {
      surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
      if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
      if (!renderer) return;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch)[x] =
              (static_cast<Uint32>(x % 256) << 16) | (static_cast<Uint32>(y * 2 % 256) << 8) |
              static_cast<Uint32>((x + y) % 256);
    }
    ~Target() {
      if (renderer) SDL_DestroyRenderer(renderer);
      if (surface) SDL_FreeSurface(surface);
    }
    Uint32 At(int x, int y) const {
      return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                             y * surface->pitch)[x];
    }
  };
  struct Case {
    const char* what;
    SDL_Color color;
    SDL_Rect rect;
    bool clipped;
  };
  const Case cases[] = {
      {"a dark dimming over everything", {0, 0, 0, 153}, {0, 0, w, h}, false},
      {"just starting to fade in", {0, 0, 0, 6}, {0, 0, w, h}, false},
      {"half way", {0, 0, 0, 128}, {0, 0, w, h}, false},
      {"a coloured one past the edges", {20, 60, 200, 90}, {-10, -5, w + 20, h + 10}, false},
      {"under a clip", {250, 240, 10, 200}, {0, 0, w, h}, true},
  };
  const SDL_Rect clip{30, 20, 150, 90};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target mine, sdl;
    ASSERT_NE(mine.renderer, nullptr) << SDL_GetError();
    ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
    SDL_Texture* floor = SDL_CreateTextureFromSurface(mine.renderer, mine.surface);
    ASSERT_NE(floor, nullptr) << SDL_GetError();
    SDL_SetTextureBlendMode(floor, SDL_BLENDMODE_NONE);
    DrawList list(mine.renderer);
    for (int frame = 0; frame < 3; ++frame) {  // played, then from the layer
      list.Begin(w, h);
      list.Copy(floor, nullptr, {0, 0, w, h});
      for (int k = 0; k < 4; ++k) list.Copy(floor, nullptr, {0, 0, w, h});
      if (c.clipped) list.SetClip(&clip);
      list.Fill(c.rect, c.color);
      list.SetClip(nullptr);
      list.End();
    }
    EXPECT_EQ(list.keptLastFrame(), 6u);
    SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl.renderer, c.color.r, c.color.g, c.color.b, c.color.a);
    if (c.clipped) SDL_RenderSetClipRect(sdl.renderer, &clip);
    SDL_RenderFillRect(sdl.renderer, &c.rect);
    SDL_RenderFlush(sdl.renderer);
    SDL_RenderFlush(mine.renderer);
    int worst = 0, outsideClipChanged = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Uint32 a = mine.At(x, y), b = sdl.At(x, y);
        for (int shift = 0; shift < 24; shift += 8)
          worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                           static_cast<int>((b >> shift) & 0xFF)));
        const SDL_Point p{x, y};
        if (c.clipped && !SDL_PointInRect(&p, &clip) && (a & 0xFFFFFFu) != (b & 0xFFFFFFu))
          ++outsideClipChanged;
      }
    EXPECT_LE(worst, 2);
    EXPECT_EQ(outsideClipChanged, 0);

    // Into a transparent picture of its own: the fill's alpha, not an opaque dark box.
    SDL_Texture* picture =
        SDL_CreateTexture(mine.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    list.Begin(w, h);
    list.Fill({0, 0, w, h}, c.color);
    ASSERT_TRUE(list.EndInto(picture));
    Uint32 p = 0;
    const SDL_Rect at{w / 2, h / 2, 1, 1};
    SDL_SetRenderTarget(mine.renderer, picture);
    SDL_RenderReadPixels(mine.renderer, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4);
    SDL_SetRenderTarget(mine.renderer, nullptr);
    EXPECT_EQ(p >> 24, c.color.a);
    SDL_DestroyTexture(picture);
    SDL_DestroyTexture(floor);
  }
}

// In a window wider than the portrait band, the frame is drawn in a viewport and the first
// clear also paints the bars beside it; the layer covers the band only.
TEST_F(SdlDrawList, AClearStillPaintsTheBarsBesideTheBandWhenTheLayerIsUsed) {
  const SDL_Rect band{8, 0, kW - 16, kH};
  SDL_RenderSetViewport(renderer_, &band);
  DrawList list(renderer_);
  const auto frame = [&] {
    list.Begin(band.w, band.h);
    list.Clear({0, 0, 200, 255});
    for (int k = 0; k < 5; ++k) list.Copy(piece_, nullptr, {2.0f + 8 * k, 4, 12, 12});
    list.End();
  };
  frame();
  frame();
  ASSERT_EQ(list.keptLastFrame(), 6u);
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 255, 0, 0));
  frame();
  EXPECT_EQ(list.keptLastFrame(), 6u);
  const std::vector<Uint32> pixels = Pixels();
  EXPECT_EQ(pixels[static_cast<size_t>(kW * 20 + 2)], 0x0000C8u) << "left bar";
  EXPECT_EQ(pixels[static_cast<size_t>(kW * 20 + kW - 3)], 0x0000C8u) << "right bar";
  EXPECT_EQ(pixels[static_cast<size_t>(kW * 40 + 30)], 0x0000C8u)
      << "the band's clear, from the layer";
}

// When calls the layer holds go, come or change, the layer is drawn again only where they draw,
// unless a call there would draw differently under a clip (a stretched or turned copy) or most
// of the frame changed: either way the frame is what playing every call shows.
TEST(SdlDrawListInPart, TheLayerIsDrawnAgainWhereItsCallsChanged) {
  constexpr int w = 160, h = 128;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(target, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  const auto make = [&](int tw, int th, Uint32 (*pixel)(int, int)) {
    return TextureOf(renderer, tw, th, pixel);
  };
  SDL_Texture* floor = make(w, h, [](int x, int y) {
    return 0xFF000000u | static_cast<Uint32>((x * 3) % 256 << 16) | static_cast<Uint32>(y * 2 << 8);
  });
  SDL_Texture* piece = make(12, 12, [](int x, int y) {
    return (static_cast<Uint32>(x * 20 + 15) << 24) | 0xC08000u | static_cast<Uint32>(y * 20);
  });
  SDL_Texture* painted =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 12, 12);
  ASSERT_TRUE(floor && piece && painted) << SDL_GetError();
  SDL_SetTextureBlendMode(floor, SDL_BLENDMODE_NONE);
  SDL_SetTextureBlendMode(piece, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(painted, SDL_BLENDMODE_BLEND);
  const auto paint = [&](Uint8 g) {
    SDL_SetRenderTarget(renderer, painted);
    SDL_SetRenderDrawColor(renderer, 200, g, 40, 220);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
  };

  // A board of pieces at rest: 4 rows of 6, 24 pixels apart, over the floor or a clear; a
  // copy of a painted picture; what a case changes.
  struct Board {
    bool clear = false;
    int gone = -1;           // a piece no longer drawn
    int faded = -1;          // drawn at half alpha
    bool extra = false;      // one more piece, between two rows
    bool stretched = false;  // a stretched copy under piece 8
    bool repainted = false;  // the painted picture drawn into again this frame
    bool allMoved = false;   // every piece a pixel to the right
    bool shaken = false;     // the floor a pixel up: nothing is kept
  };
  const auto record = [&](DrawList& list, const Board& b) {
    list.Begin(w, h);
    if (b.clear)
      list.Clear({10, 40, 90, 255});
    else
      list.Copy(floor, nullptr, {0, b.shaken ? -1.0f : 0.0f, w, h});
    SDL_SetTextureColorMod(piece, 255, 255, 255);
    if (b.stretched) {
      SDL_SetTextureAlphaMod(piece, 255);
      list.Copy(piece, nullptr, {50, 26, 20, 17});
    }
    for (int k = 0; k < 24; ++k) {
      if (k == b.gone) continue;
      SDL_SetTextureAlphaMod(piece, k == b.faded ? 128 : 255);
      const float x = 4.0f + 24 * static_cast<float>(k % 6) + (b.allMoved ? 1 : 0);
      list.Copy(piece, nullptr, {x, 6.0f + 30 * static_cast<float>(k / 6), 12, 12});
      if (k == 11 && b.extra) list.Copy(piece, nullptr, {70, 36, 12, 12});
    }
    if (b.repainted) list.Changed(painted);
    list.Copy(painted, nullptr, {130, 100, 12, 12});
    list.End();
  };
  const auto pixels = [&] {
    SDL_RenderFlush(renderer);
    return ColoursOf(target);
  };

  struct Case {
    const char* what;
    void (*change)(Board&);
    bool inPart;
    bool startsWithClear = false;
    void (*firstFrameOnly)(Board&) = nullptr;
  };
  const Case cases[] = {
      {"a piece goes", [](Board& b) { b.gone = 9; }, true},
      {"a piece goes from a frame that starts with a clear", [](Board& b) { b.gone = 20; }, true,
       true},
      {"a piece fades", [](Board& b) { b.faded = 14; }, true},
      {"a piece comes", [](Board& b) { b.extra = true; }, true},
      {"the painted picture is drawn into again", [](Board& b) { b.repainted = true; }, true},
      {"the painted picture is drawn into while nothing is kept, then a piece goes",
       [](Board& b) { b.gone = 3; }, true, false,
       [](Board& b) {
         b.shaken = b.repainted = true;
         b.gone = -1;
       }},
      {"a stretched copy lies where a piece went", [](Board& b) { b.gone = 8; }, false},
      {"every piece moved", [](Board& b) { b.allMoved = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList list(renderer), plain(renderer);
    plain.SetLayerKept(false);
    Board before;
    before.clear = c.startsWithClear;
    before.stretched = std::string(c.what).find("stretched") != std::string::npos;
    paint(100);
    for (int frame = 0; frame < 3; ++frame) record(list, before);
    ASSERT_EQ(list.playedLastFrame(), 0u) << "settled: the whole frame from the layer";
    const uint64_t whole = list.compositions(), inPart = list.compositionsInPart();
    Board after = before;
    c.change(after);
    for (int frame = 0; frame < 4; ++frame) {
      Board now = after;
      if (frame == 0 && c.firstFrameOnly) c.firstFrameOnly(now);
      if (now.repainted) paint(static_cast<Uint8>(160 + 20 * frame));
      record(list, now);
      const std::vector<Uint32> shown = pixels();
      record(plain, now);
      EXPECT_EQ(shown, pixels()) << "frame " << frame;
    }
    EXPECT_GT(list.compositions(), whole) << "the layer was made again";
    if (c.inPart)
      EXPECT_GT(list.compositionsInPart(), inPart);
    else
      EXPECT_EQ(list.compositionsInPart(), inPart) << "drawn again whole";
  }
  SDL_DestroyTexture(painted);
  SDL_DestroyTexture(piece);
  SDL_DestroyTexture(floor);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace
