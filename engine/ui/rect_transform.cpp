// Resolving rect transforms against their canvas.
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace engine {

// Resolves nested rectangles into canvas units and converts between canvas and screen. A UILayout
// pairs an unscaled, unturned rectangle with a matrix that carries the scaling and turning
// gathered from its ancestors. CanvasLayout starts the chain, ChildLayout derives each child from
// its parent, and LayoutOf runs that from the canvas down to one object. RectTransform's queries
// build on LayoutOf and work it out anew on each call.
UIRect UILayout::Canvas() const {
  const Vector3 p[4] = {ToCanvas(x0, y0), ToCanvas(x1, y0), ToCanvas(x0, y1), ToCanvas(x1, y1)};
  // The box around all four corners, since a turned rectangle's extremes can be at any of them: a
  // 100 by 100 square turned 45 degrees gives a box about 141 wide.
  float lx = p[0].x, hx = p[0].x, ly = p[0].y, hy = p[0].y;
  for (const Vector3& q : p) {
    lx = std::min(lx, q.x), hx = std::max(hx, q.x);
    ly = std::min(ly, q.y), hy = std::max(hy, q.y);
  }
  return {lx, ly, hx - lx, hy - ly};
}

bool UILayout::ContainsCanvasPoint(Vector3 p) const {
  const float det = a * d - b * c;
  // A rectangle scaled to nothing has no inverse matrix and contains no point; the negated test
  // turns away NaN as well.
  if (!(std::fabs(det) > 1e-12f)) return false;
  const float px = p.x - tx, py = p.y - ty;
  // Takes the point back through the inverse matrix, so a turned rectangle is tested by its real
  // shape. Edges count as inside, and min/max allow for a negative width or height.
  const float x = (d * px - b * py) / det, y = (-c * px + a * py) / det;
  return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) &&
         y <= std::max(y0, y1);
}

float UILayout::ScaleX() const {
  return std::hypot(a, c);
}
float UILayout::ScaleY() const {
  return std::hypot(b, d);
}
float UILayout::Angle() const {
  // The direction of the matrix's x axis, in degrees; a negative x scale therefore reads as half a
  // turn.
  return std::atan2(c, a) * 57.29577951308232f;
}

Canvas* CanvasOf(const Object* object) {
  for (const Object* o = object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

UILayout CanvasLayout(const Canvas& canvas) {
  const Vector3 s = canvas.size();
  UILayout l;
  l.x1 = s.x;
  l.y1 = s.y;
  return l;
}

UILayout ChildLayout(const UILayout& parent, const Object& child) {
  return ChildLayout(parent, child, child.GetComponent<RectTransform>());
}

UILayout ChildLayout(const UILayout& parent, const Object& child, const RectTransform* rt) {
  UILayout l = parent;
  const Vector3 scale = child.localScale;
  // Without a RectTransform the child keeps its parent's rectangle and scales and turns about its
  // centre.
  float px = 0.5f * (parent.x0 + parent.x1), py = 0.5f * (parent.y0 + parent.y1);
  if (rt) {
    const float pw = parent.x1 - parent.x0, ph = parent.y1 - parent.y0;
    const float ax0 = parent.x0 + rt->anchorMin.x * pw, ax1 = parent.x0 + rt->anchorMax.x * pw;
    const float ay0 = parent.y0 + rt->anchorMin.y * ph, ay1 = parent.y0 + rt->anchorMax.y * ph;
    const float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
    // The pivot's place comes first and the edges are measured from it. In a parent 1000 wide,
    // with both anchors and pivot at 0.5, sizeDelta 200 and position 100: px is 500 + 100 = 600,
    // so the edges are 500 and 700.
    px = ax0 + rt->pivot.x * (ax1 - ax0) + rt->anchoredPosition.x + rt->animatedOffset.x;
    py = ay0 + rt->pivot.y * (ay1 - ay0) + rt->anchoredPosition.y + rt->animatedOffset.y;
    l.x0 = px - rt->pivot.x * w;
    l.x1 = l.x0 + w;
    l.y0 = py - rt->pivot.y * h;
    l.y1 = l.y0 + h;
  }
  // Scaled and turned about its pivot p: canvas = M (p + L (q - p)) + t, L = R(angle) S.
  const float angle = child.localEulerAngles.z;
  // Otherwise the parent's matrix, copied into l at the start, already serves the child.
  if (scale.x != 1 || scale.y != 1 || angle != 0) {
    float cs = 1, sn = 0;
    if (angle != 0) {
      const float rad = angle * 0.017453292519943295f;
      cs = std::cos(rad);
      sn = std::sin(rad);
    }
    const float la = cs * scale.x, lb = -sn * scale.y, lc = sn * scale.x, ld = cs * scale.y;
    // This offset keeps the pivot still: at scale 2 about px = 600, ox is -600, so 600 maps to 600
    // and an edge at 500 maps to 400.
    const float ox = px - (la * px + lb * py), oy = py - (lc * px + ld * py);  // p - L p
    // Parent times local: the child's own scale and turn apply first, then its ancestors'. x0 to
    // y1 stay unscaled, so grandchildren's anchors are worked out in unscaled units.
    l.a = parent.a * la + parent.b * lc;
    l.b = parent.a * lb + parent.b * ld;
    l.c = parent.c * la + parent.d * lc;
    l.d = parent.c * lb + parent.d * ld;
    l.tx = parent.a * ox + parent.b * oy + parent.tx;
    l.ty = parent.c * ox + parent.d * oy + parent.ty;
  }
  return l;
}

UILayout LayoutOf(const Object& object) {
  // The chain from the object up to its canvas (or its root), resolved from the top down.
  std::vector<const Object*> chain;
  const Object* top = nullptr;
  for (const Object* o = &object; o; o = o->parent()) {
    if (o->GetComponent<Canvas>()) {
      top = o;
      // The canvas's object is left out of the chain, so its own scale, angle and RectTransform
      // don't count.
      break;
    }
    chain.push_back(o);
  }
  UILayout l;
  if (top) {
    l = CanvasLayout(*top->GetComponent<Canvas>());
  } else {
    const Engine& e = Engine::current();
    l.x1 = static_cast<float>(e.screenWidth);
    l.y1 = static_cast<float>(e.screenHeight);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = ChildLayout(l, **it);
  return l;
}

UIRect CanvasToScreen(const Canvas* canvas, const UIRect& r) {
  const float k = canvas ? canvas->scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(Engine::current().screenHeight);
  // Canvas y runs up and screen y runs down, so the rectangle's upper edge, r.y + r.h, becomes the
  // screen y.
  return {r.x * k, screenH - (r.y + r.h) * k, r.w * k, r.h * k};
}

Vector3 ScreenToCanvas(const Canvas* canvas, Vector3 screen) {
  const float k = canvas ? canvas->scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(Engine::current().screenHeight);
  // The inverse of CanvasToScreen for a point; the scale factor must not be zero.
  return {screen.x / k, (screenH - screen.y) / k, 0};
}

UIRect RectTransform::CanvasRect() const {
  return LayoutOf(*gameObject()).Canvas();
}

UIRect RectTransform::ScreenRect() const {
  return CanvasToScreen(CanvasOf(gameObject()), CanvasRect());
}

Vector3 RectTransform::ScreenCenter() const {
  const UIRect r = ScreenRect();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0};
}

bool RectTransform::ContainsScreenPoint(Vector3 screen) const {
  // Tests the turned shape, so a point within ScreenRect's box can still be outside.
  return LayoutOf(*gameObject())
      .ContainsCanvasPoint(ScreenToCanvas(CanvasOf(gameObject()), screen));
}

void RectTransform::Place(Vector3 anchor, Vector3 position, Vector3 size, Vector3 pivotAt) {
  // With both anchors on one point the anchor span is zero, so sizeDelta is the full size.
  anchorMin = anchorMax = anchor;
  pivot = pivotAt;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0, 0};
  anchorMax = {1, 1, 0};
  pivot = {0.5f, 0.5f, 0};
  sizeDelta = {-(left + right), -(bottom + top), 0};
  // Half the difference recentres the rectangle between unequal margins: left 20 and right 40 in a
  // width of 1000 give size 940 and offset -10, so edges at 20 and 960.
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f, 0};
}

RectTransform* AddRect(Object* object) {
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

}  // namespace engine
