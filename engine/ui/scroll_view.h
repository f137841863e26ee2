// A view that scrolls its content by dragging, keeps moving after release and slows down, and
// never shows past the content's edges. RectMask clips drawing and hits to a rectangle.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class ScrollView : public Component, public PointerHandler {
 public:
  Ref<Object> content;   // a child of the viewport, moved by its anchoredPosition
  Ref<Object> viewport;  // nullptr: this object
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // the part of the velocity left after one second
  Vector3 velocity;                 // canvas units per second

  // 0 = bottom / left, 1 = top / right; content no larger than the view reads 1 vertically
  // (pinned to the top) and 0 horizontally (pinned to the left).
  Vector3 normalizedPosition() const;
  void SetNormalizedPosition(Vector3 position);
  // Sets the content's anchoredPosition (only the scrolled axes), clamped; stops any glide.
  void SetContentPosition(Vector3 anchored);
  bool dragging() const { return dragging_; }

  void Start() override;
  void Update() override;  // the glide after a release

  bool HandlesDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void OnPointerDown(const PointerEvent& e) override;

 private:
  // Moves the content by delta canvas units on the scrolled axes, clamped; returns which
  // axes hit an edge (x, y as 1/0).
  Vector3 MoveBy(Vector3 canvasDelta);
  void Clamp();
  Object* View() const;
  bool dragging_ = false;
  double lastDragTime_ = 0;
};

class RectMask : public Component {};

}  // namespace engine
