// Pointer events for screen elements. Each frame, right after the input's new state, a press
// goes to the front-most element under the pointer (highest canvas sortingOrder, then the
// later in tree order), among active, visible raycast targets (Images, Labels with
// raycastTarget, buttons and scroll views), clipped by RectMasks, skipping subtrees whose
// CanvasGroup does not block raycasts. A press that lands on the screen UI is taken from the
// game: Input then reports none of it to GetMouseButtonDown / GetMouseButton / GetMouseButtonUp.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class Engine;

struct PointerEvent {
  Vector3 position;          // screen pixels
  Vector3 pressPosition;     // where the press began
  Vector3 delta;             // since the last event of this press, screen pixels
  Object* target = nullptr;  // the element the press landed on
};

// Implemented by components that take pointer events; a hit goes to the handler on the hit
// object or its nearest ancestor having one (drags to the nearest that HandlesDrag).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}  // released over the element it pressed
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual bool HandlesDrag() const { return false; }
};

class EventSystem {
 public:
  // Screen pixels the pointer must travel from the press before it is a drag (no click).
  float dragThreshold = 10;

  // Engine side: once per frame after input.BeginFrame().
  void Process(Engine& eng);
  Object* Raycast(Vector3 screen) const;

  // Live canvases in drawing order: sortingOrder, then tree order.
  std::vector<Canvas*> CanvasesInDrawOrder() const;
  Object* pressedObject() const { return pressed_.get(); }
  bool dragging() const { return dragging_; }

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  bool empty() const { return canvases_.empty(); }

 private:
  std::vector<Canvas*> canvases_;
  Ref<Object> pressed_;
  Ref<Component> handler_, dragHandler_;
  bool pressing_ = false, dragging_ = false;
  Vector3 pressPosition_, lastPosition_;
};

// Whether a point (screen pixels) is over an element that would take a press.
bool PointerOverUI(Vector3 screen);
// The front-most element that would take a press at that point, or nullptr.
Object* RaycastUI(Vector3 screen);

}  // namespace engine
