// Shared by the screen UI tests: building elements in one line.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace ui_test {

// An element anchored at one point of its parent, `size` big, its pivot `position` away.
inline engine::Object* Element(engine::Engine& eng, const std::string& name, engine::Object* parent,
                               engine::Vector3 anchor, engine::Vector3 position,
                               engine::Vector3 size, engine::Vector3 pivot = {0.5f, 0.5f, 0}) {
  engine::Object* o = eng.CreateObject(name, parent);
  engine::AddRect(o)->Place(anchor, position, size, pivot);
  return o;
}

inline engine::Canvas* MakeCanvas(engine::Engine& eng, const std::string& name,
                                  int sortingOrder = 0, engine::Object* parent = nullptr) {
  engine::Object* o = eng.CreateObject(name, parent);
  engine::AddRect(o);
  auto* c = o->AddComponent<engine::Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

}  // namespace ui_test
