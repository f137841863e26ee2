// Where a screen element sits: a rectangle placed against its parent's by anchors, a pivot, an
// anchored position and a size delta, resolved against the nearest canvas. Canvas units, y up
// (anchor (0,0) is the parent's bottom-left); screen pixels have their origin top-left, y down.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas;

// In canvas units (CanvasRect): x, y the bottom-left corner. In screen pixels (ScreenRect):
// x, y the top-left corner.
struct UIRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const {
    return px >= x && py >= y && px <= x + w && py <= y + h;
  }
};

class RectTransform : public Component {
 public:
  Vector3 anchorMin{0.5f, 0.5f, 0};
  Vector3 anchorMax{0.5f, 0.5f, 0};
  Vector3 pivot{0.5f, 0.5f, 0};
  Vector3 anchoredPosition{0, 0, 0};
  Vector3 sizeDelta{100, 100, 0};
  // Added to anchoredPosition while an Animator moves the element, so an animation never
  // overwrites the place the layout gives it.
  Vector3 animatedOffset{0, 0, 0};

  UIRect CanvasRect() const;
  UIRect ScreenRect() const;
  Vector3 ScreenCenter() const;
  bool ContainsScreenPoint(Vector3 screen) const;

  // Convenience for code that lays out by hand: anchors and pivot at one point of the parent,
  // the element `size` big, its pivot `position` away from the anchor.
  void Place(Vector3 anchor, Vector3 position, Vector3 size, Vector3 pivotAt = {0.5f, 0.5f, 0});
  // Anchors at the parent's corners: the element fills its parent, inset by the margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
};

// The object's RectTransform, added when it has none.
RectTransform* AddRect(Object* object);

// An element's place resolved top-down: its rectangle in the layout space it shares with its
// parent, and the map from that space to canvas units: the objects' localScale and z rotation
// (localEulerAngles.z, counter-clockwise) about their pivots, multiplied down the tree.
struct UILayout {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rectangle, layout space
  // canvas = [a b; c d] * layout + t
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;

  Vector3 ToCanvas(float x, float y) const { return {a * x + b * y + tx, c * x + d * y + ty, 0}; }
  // Whether a canvas point lies inside the rectangle (exact for turned elements too).
  bool ContainsCanvasPoint(Vector3 p) const;
  // The rectangle in canvas units (for a turned element, the box around it).
  UIRect Canvas() const;
  float ScaleX() const;  // how long a layout unit along x is in canvas units
  float ScaleY() const;
  float Angle() const;  // degrees counter-clockwise
  bool Turned() const { return b != 0 || c != 0; }
};

// The canvas an object is laid out on: the nearest with a Canvas, itself included; nullptr
// when none is.
Canvas* CanvasOf(const Object* object);
// Layout of a canvas's own object: the whole screen.
UILayout CanvasLayout(const Canvas& canvas);
// Layout of child given its parent's (an object without a RectTransform takes its parent's
// rectangle, keeping its own scale).
UILayout ChildLayout(const UILayout& parent, const Object& child);
// The same, for a caller that already holds the child's first RectTransform (nullptr: none).
UILayout ChildLayout(const UILayout& parent, const Object& child, const RectTransform* rt);
// Layout of any object from its canvas down (the screen at scale 1 when it has no canvas).
UILayout LayoutOf(const Object& object);
// Canvas units to screen pixels for an object's canvas.
UIRect CanvasToScreen(const Canvas* canvas, const UIRect& r);
Vector3 ScreenToCanvas(const Canvas* canvas, Vector3 screen);

}  // namespace engine
