// Resolving rect transforms against their canvas.
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace engine {

UIRect UILayout::Canvas() const {
  const float ax = sx * x0 + tx, bx = sx * x1 + tx;
  const float ay = sy * y0 + ty, by = sy * y1 + ty;
  return {std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay)};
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
  UILayout l = parent;
  const Vector3 scale = child.localScale;
  float px = 0.5f * (parent.x0 + parent.x1), py = 0.5f * (parent.y0 + parent.y1);
  if (auto* rt = child.GetComponent<RectTransform>()) {
    const float pw = parent.x1 - parent.x0, ph = parent.y1 - parent.y0;
    const float ax0 = parent.x0 + rt->anchorMin.x * pw, ax1 = parent.x0 + rt->anchorMax.x * pw;
    const float ay0 = parent.y0 + rt->anchorMin.y * ph, ay1 = parent.y0 + rt->anchorMax.y * ph;
    const float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
    px = ax0 + rt->pivot.x * (ax1 - ax0) + rt->anchoredPosition.x + rt->animatedOffset.x;
    py = ay0 + rt->pivot.y * (ay1 - ay0) + rt->anchoredPosition.y + rt->animatedOffset.y;
    l.x0 = px - rt->pivot.x * w;
    l.x1 = l.x0 + w;
    l.y0 = py - rt->pivot.y * h;
    l.y1 = l.y0 + h;
  }
  // Scaled about its pivot: canvas = s_parent * (pivot + (q - pivot) * scale) + t_parent.
  if (scale.x != 1 || scale.y != 1) {
    l.tx = parent.tx + parent.sx * px * (1 - scale.x);
    l.ty = parent.ty + parent.sy * py * (1 - scale.y);
    l.sx = parent.sx * scale.x;
    l.sy = parent.sy * scale.y;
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
  return {r.x * k, screenH - (r.y + r.h) * k, r.w * k, r.h * k};
}

Vector3 ScreenToCanvas(const Canvas* canvas, Vector3 screen) {
  const float k = canvas ? canvas->scaleFactor() : 1.0f;
  const float screenH = static_cast<float>(Engine::current().screenHeight);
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
  return ScreenRect().Contains(screen.x, screen.y);
}

void RectTransform::Place(Vector3 anchor, Vector3 position, Vector3 size, Vector3 pivotAt) {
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
  anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f, 0};
}

RectTransform* AddRect(Object* object) {
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

}  // namespace engine
