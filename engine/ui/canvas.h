// A screen layer: everything under a Canvas is laid out in its units, scaled from a reference
// resolution so one layout serves a tall phone, a tablet and the window. Canvases are drawn
// over the world, in increasing sortingOrder, and hit in the reverse order.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas : public Component {
 public:
  Vector3 referenceResolution{1080, 1920, 0};
  // 0: scale by width only, 1: by height only; between, the geometric blend of the two.
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // Canvas unit -> screen pixel, for the engine's current screen size.
  float scaleFactor() const;
  // The canvas's size in its own units (the whole screen).
  Vector3 size() const;

  void Awake() override;
  void OnDestroy() override;
};

// Fades, disables or makes click-through a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// The product of the CanvasGroup alphas from the object up to its canvas.
float GroupAlpha(const Object& object);
// False when any CanvasGroup from the object up makes it not interactable.
bool GroupsInteractable(const Object& object);

}  // namespace engine
