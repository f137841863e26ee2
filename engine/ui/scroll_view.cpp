// Scrolling content by drag and glide, held inside its content's edges.
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// A finger that stops this long before lifting leaves the content where it is.
constexpr float kStillBeforeRelease = 0.1f;
// Slower than this (canvas units per second) the glide has ended.
constexpr float kStopSpeed = 1.0f;

// Where the content's lower-left corner may go on one axis: [lo, hi]. Content no larger
// than the view is held at its top (vertical) or left (horizontal).
void Range(float viewMin, float viewSize, float contentSize, bool isVertical, float& lo,
           float& hi) {
  if (contentSize > viewSize) {
    lo = viewMin + viewSize - contentSize;
    hi = viewMin;
  } else {
    lo = hi = isVertical ? viewMin + viewSize - contentSize : viewMin;
  }
}
}  // namespace

Object* ScrollView::View() const {
  return viewport ? viewport.get() : gameObject();
}

Vector3 ScrollView::MoveBy(Vector3 d) {
  Vector3 hit;
  Object* c = content.get();
  if (!c || !c->GetComponent<RectTransform>()) return hit;
  const UIRect cr = LayoutOf(*c).Canvas(), vr = LayoutOf(*View()).Canvas();
  // Moving the anchored position moves the content by the parent's scale, whatever its own.
  const UILayout parent = c->parent() ? LayoutOf(*c->parent()) : UILayout{};
  RectTransform* rt = c->GetComponent<RectTransform>();
  const auto axis = [&](bool on, float cmin, float csize, float vmin, float vsize, float delta,
                        bool isVertical, float scale, float& anchored, float& hitAxis) {
    if (!on || !(std::fabs(scale) > 0)) return;
    float lo, hi;
    Range(vmin, vsize, csize, isVertical, lo, hi);
    const float want = cmin + delta;
    const float got = std::clamp(want, lo, hi);
    if (got != want) hitAxis = 1;
    anchored += (got - cmin) / scale;
  };
  axis(horizontal, cr.x, cr.w, vr.x, vr.w, d.x, false, parent.ScaleX(), rt->anchoredPosition.x,
       hit.x);
  axis(vertical, cr.y, cr.h, vr.y, vr.h, d.y, true, parent.ScaleY(), rt->anchoredPosition.y, hit.y);
  return hit;
}

void ScrollView::Clamp() {
  MoveBy({});
}

Vector3 ScrollView::normalizedPosition() const {
  Object* c = content.get();
  if (!c) return {0, 1, 0};
  const UIRect cr = LayoutOf(*c).Canvas(), vr = LayoutOf(*View()).Canvas();
  const float x = cr.w > vr.w ? (cr.x - vr.x) / (vr.w - cr.w) : 0.0f;
  const float y = cr.h > vr.h ? (cr.y - vr.y) / (vr.h - cr.h) : 1.0f;
  return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f), 0};
}

void ScrollView::SetNormalizedPosition(Vector3 n) {
  velocity = {};
  Object* c = content.get();
  if (!c) return;
  const UIRect cr = LayoutOf(*c).Canvas(), vr = LayoutOf(*View()).Canvas();
  Vector3 d;
  if (cr.w > vr.w) d.x = vr.x + std::clamp(n.x, 0.0f, 1.0f) * (vr.w - cr.w) - cr.x;
  if (cr.h > vr.h) d.y = vr.y + std::clamp(n.y, 0.0f, 1.0f) * (vr.h - cr.h) - cr.y;
  MoveBy(d);
}

void ScrollView::SetContentPosition(Vector3 anchored) {
  velocity = {};
  Object* c = content.get();
  if (!c) return;
  RectTransform* rt = AddRect(c);
  if (horizontal) rt->anchoredPosition.x = anchored.x;
  if (vertical) rt->anchoredPosition.y = anchored.y;
  Clamp();
}

void ScrollView::Start() {
  Clamp();
  SetUpdating(false);
}

void ScrollView::OnPointerDown(const PointerEvent&) {
  // A touch catches the gliding content.
  velocity = {};
  SetUpdating(false);
}

void ScrollView::OnBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity = {};
  SetUpdating(false);
  lastDragTime_ = Time();
}

void ScrollView::OnDrag(const PointerEvent& e) {
  const Canvas* canvas = CanvasOf(gameObject());
  const float k = canvas ? canvas->scaleFactor() : 1.0f;
  // Screen y grows down, canvas y up.
  Vector3 d{horizontal ? e.delta.x / k : 0, vertical ? -e.delta.y / k : 0, 0};
  MoveBy(d);
  // Speed from game time between drag events, so a run that skips idle frames measures the
  // same speed as the window.
  const double now = Time();
  const float dt = static_cast<float>(std::max(now - lastDragTime_, 1.0 / 60.0));
  const Vector3 instant = d / dt;
  velocity = now - lastDragTime_ > kStillBeforeRelease ? instant : (velocity + instant) * 0.5f;
  lastDragTime_ = now;
}

void ScrollView::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
  if (!inertia || Time() - lastDragTime_ > kStillBeforeRelease) velocity = {};
  if (velocity.Magnitude() >= kStopSpeed) {
    SetUpdating(true);
    Engine::current().RequestNextFrame();
  } else {
    velocity = {};
  }
}

void ScrollView::Update() {
  if (dragging_ || !inertia) {
    SetUpdating(false);
    return;
  }
  const float dt = Engine::current().clock.deltaTime();
  velocity = velocity * std::pow(decelerationRate, dt);
  const Vector3 hit = MoveBy(velocity * dt);
  if (hit.x != 0) velocity.x = 0;
  if (hit.y != 0) velocity.y = 0;
  if (velocity.Magnitude() < kStopSpeed) {
    velocity = {};
    SetUpdating(false);
    return;
  }
  // Every frame of the glide: a headless run must not jump over it.
  Engine::current().RequestNextFrame();
}

}  // namespace engine
