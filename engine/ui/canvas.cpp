// The canvas scaler and canvas groups.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui/event_system.h"

namespace engine {

float Canvas::scaleFactor() const {
  const Engine& e = Engine::current();
  const float w = static_cast<float>(e.screenWidth), h = static_cast<float>(e.screenHeight);
  if (!(w > 0) || !(h > 0) || !(referenceResolution.x > 0) || !(referenceResolution.y > 0))
    return 1;
  // Blended in log space: halfway between "fit the width" and "fit the height" is their
  // geometric mean, so a screen twice as tall as the reference scales like one twice as wide.
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float lw = std::log(w / referenceResolution.x), lh = std::log(h / referenceResolution.y);
  return std::exp(lw + (lh - lw) * m);
}

Vector3 Canvas::size() const {
  const Engine& e = Engine::current();
  const float k = scaleFactor();
  return {static_cast<float>(e.screenWidth) / k, static_cast<float>(e.screenHeight) / k, 0};
}

void Canvas::Awake() {
  Engine::current().eventSystem().AddCanvas(this);
}

void Canvas::OnDestroy() {
  if (Engine::exists() && Engine::current().hasEventSystem())
    Engine::current().eventSystem().RemoveCanvas(this);
}

float GroupAlpha(const Object& object) {
  float a = 1;
  for (const Object* o = &object; o; o = o->parent()) {
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled) a *= g->alpha;
    if (o->GetComponent<Canvas>()) break;
  }
  return a;
}

bool GroupsInteractable(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled && !g->interactable)
        return false;
    if (o->GetComponent<Canvas>()) break;
  }
  return true;
}

}  // namespace engine
