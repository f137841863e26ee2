// What the renderer draws and how the screen maps to the world: sprites, the camera,
// and 2D colliders for the hit test. Headless runs keep these components and draw nothing.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

// A picture (an SVG file under the assets folder) drawn centred on its object.
class SpriteRenderer : public Component {
 public:
  std::string picture;       // path below the assets folder, e.g. "art/Prefabs/items/bluebox.svg"
  Vector3 size{0.96f, 0.96f, 0};  // world units at scale 1
  int sortingOrder = 0;
  int sortingLayer = 0;      // drawn in increasing layer, then increasing order
  Color color;
  bool visible = true;
  // Drawn only inside the area the scene's sprite masks cover (pieces above the board stay
  // hidden until they fall into it).
  bool maskedBySprites = false;
  // The picture covers its whole rectangle with no transparency (floors, backgrounds): it is
  // copied without blending, which the software renderer does far faster.
  bool opaque = false;
  // For sprites that grow and shrink every frame (particles, a piece's pop as it goes): while
  // the object is scaled away from 1, drawn at the nearest size of a ladder about 6% apart
  // rather than at the exact size, so an animation rasterises a few dozen sizes of its picture
  // once instead of a new one on nearly every frame. At scale 1 it is drawn exactly.
  bool sizeLadder = false;
  // For ladder sprites: the largest scale their animation reaches. Their picture is rasterised
  // once at that size and every smaller size is scaled from it.
  float largestScale = 1.0f;
  // A band of light sweeping along a line: always drawn at its full size. Scaled along its
  // length it shows that share of itself from its middle outwards; scaled across it fades
  // (at 0.5 it is half as bright, not half as wide). Its picture is then turned once for
  // good, not on every frame it grows or fades, which a band turned on a diagonal needs.
  bool sweep = false;
};

// The pixel size a ladder sprite is drawn at for an exact size of pixels (at least 1).
int LadderPixels(float pixels);

// Marks an area (its size, centred on the object) where masked sprites may show.
class SpriteMask : public Component {
 public:
  Vector3 size{0.96f, 0.96f, 0};
};

// Orthographic camera: orthographicSize is half the visible world height.
class Camera : public Component {
 public:
  float orthographicSize = 8.0f;
  Color background{0.05f, 0.18f, 0.32f, 1};
  static Camera* main();

  void Awake() override;
  void OnDestroy() override;

  // Screen pixels (origin top-left) to world coordinates and back, for the engine's screen.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  float PixelsPerUnit() const;
};

// Axis-aligned box for the hit test, centred on its object (scaled with it).
class BoxCollider2D : public Component {
 public:
  Vector3 size{0.96f, 0.96f, 0};
  Vector3 offset;
  bool Contains(const Vector3& world) const;
  // Colliders keep a list of themselves, so a hit test looks at colliders only.
  void Awake() override;
  void OnDestroy() override;

 private:
  size_t listIndex_ = SIZE_MAX;
  friend BoxCollider2D* OverlapPoint(const Vector3& world);
};

// The collider under a world point (the nearest centre when several overlap), or nullptr.
BoxCollider2D* OverlapPoint(const Vector3& world);

}  // namespace engine
