// Hit testing screen elements and turning the pointer's frames into press, drag and click
// events.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"

namespace engine {

namespace {

// Child indices from the root down: comparing two of these compares tree order.
std::vector<size_t> TreePath(const Object* o) {
  std::vector<size_t> path;
  const auto& roots = Engine::current().roots();
  for (; o; o = o->parent()) {
    const auto& siblings = o->parent() ? o->parent()->children() : roots;
    size_t k = 0;
    while (k < siblings.size() && siblings[k].get() != o) ++k;
    path.push_back(k);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// What a component's class is to the hit test. It depends only on the class, so it is worked
// out once per class (per thread) and the walk asks one table per component instead of
// casting each component to every kind in turn.
enum HitKind : unsigned {
  kIsCanvas = 1,
  kIsCanvasGroup = 2,
  kIsRectMask = 4,
  kIsImage = 8,
  kIsLabel = 16,
  kIsPressable = 32,  // a button or a scroll view
  kIsRect = 64,
};

// A component's kind is kept on it after its first test, and per class for the components
// built later (a play's screens are built anew each play).
unsigned HitKindOf(Component* c) {
  if (c->hitKind != Component::kHitKindUnknown) return c->hitKind;
  struct Slot {
    const std::type_info* type = nullptr;
    uint8_t kind = 0;
  };
  static thread_local Slot slots[256];
  const std::type_info* type = &typeid(*c);
  const uintptr_t key = reinterpret_cast<uintptr_t>(type);
  Slot& slot = slots[(key >> 4 ^ key >> 12) & 255];
  if (slot.type != type) {
    unsigned kind = 0;
    if (dynamic_cast<Canvas*>(c)) kind |= kIsCanvas;
    if (dynamic_cast<CanvasGroup*>(c)) kind |= kIsCanvasGroup;
    if (dynamic_cast<RectMask*>(c)) kind |= kIsRectMask;
    if (dynamic_cast<Image*>(c)) kind |= kIsImage;
    if (dynamic_cast<Label*>(c)) kind |= kIsLabel;
    if (dynamic_cast<AnimatedButton*>(c) || dynamic_cast<ScrollView*>(c)) kind |= kIsPressable;
    if (dynamic_cast<RectTransform*>(c)) kind |= kIsRect;
    slot = {type, static_cast<uint8_t>(kind)};
  }
  c->hitKind = slot.kind;
  return slot.kind;
}

// An element's components as the hit test sees them.
struct HitTraits {
  bool canvas = false;     // a canvas of its own
  bool blocks = true;      // no enabled CanvasGroup makes it click-through
  bool takesHits = false;  // an enabled, visible raycast target, a button or a scroll view
  bool masks = false;      // its first RectMask is enabled
  const RectTransform* rect = nullptr;  // its first RectTransform, for its layout
};

HitTraits TraitsOf(const Object& o) {
  HitTraits t;
  bool maskSeen = false;
  for (auto& owned : o.components()) {
    Component* c = owned.get();
    const unsigned kind = HitKindOf(c);
    if (kind == kIsRect) {  // most elements' commonest component: only its layout counts
      if (!t.rect) t.rect = static_cast<const RectTransform*>(c);
      continue;
    }
    if (kind == 0) continue;  // game scripts and the like: nothing to the hit test
    if (kind & kIsCanvas) t.canvas = true;
    if ((kind & kIsRect) && !t.rect) t.rect = static_cast<const RectTransform*>(c);
    if ((kind & kIsCanvasGroup) && c->enabled && !static_cast<CanvasGroup*>(c)->blocksRaycasts)
      t.blocks = false;
    if ((kind & kIsRectMask) && !maskSeen) {
      maskSeen = true;
      t.masks = c->enabled;
    }
    if (!c->enabled || t.takesHits) continue;
    if (kind & kIsImage) {
      const auto* img = static_cast<Image*>(c);
      if (img->raycastTarget && img->visible) t.takesHits = true;
    } else if (kind & kIsLabel) {
      const auto* label = static_cast<Label*>(c);
      if (label->raycastTarget && label->visible) t.takesHits = true;
    } else if (kind & kIsPressable) {
      t.takesHits = true;
    }
  }
  return t;
}

bool Shown(const Object& o) {
  return o.activeSelf() && !o.destroyed();
}

bool HasShownChild(const Object& o) {
  for (const auto& child : o.children())
    if (Shown(*child)) return true;
  return false;
}

// Walks the canvas in drawing order; the last element hit is the front-most. p is in canvas
// units; `traits` are o's own, o is shown.
void HitWalk(const Object& o, const HitTraits& traits, const UILayout& layout, Vector3 p,
             Object*& best) {
  // Only an element that takes hits or clips its children needs to know whether p is inside.
  if (traits.takesHits || traits.masks) {
    const bool inside = layout.ContainsCanvasPoint(p);
    if (inside && traits.takesHits) best = const_cast<Object*>(&o);
    if (!inside && traits.masks) return;
  }
  for (size_t k = 0; k < o.children().size(); ++k) {
    const Object& child = *o.children()[k];
    // Hidden subtrees, and elements nothing in which can be hit, are passed over before
    // their layout is worked out.
    if (!Shown(child)) continue;
    const HitTraits childTraits = TraitsOf(child);
    if (childTraits.canvas) continue;  // a canvas of its own, tested on its own
    if (!childTraits.blocks) continue;
    if (!childTraits.takesHits && !HasShownChild(child)) continue;
    HitWalk(child, childTraits, ChildLayout(layout, child, childTraits.rect), p, best);
  }
}

template <class Want>
Component* NearestHandler(Object* from, Want want) {
  for (Object* o = from; o; o = o->parent()) {
    for (auto& c : o->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled && want(*h))
        return c.get();
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

PointerHandler* AsHandler(const Ref<Component>& c) {
  return c ? dynamic_cast<PointerHandler*>(c.get()) : nullptr;
}

}  // namespace

void EventSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void EventSystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

std::vector<Canvas*> EventSystem::CanvasesInDrawOrder() const {
  struct Entry {
    Canvas* canvas;
    std::vector<size_t> path;
  };
  std::vector<Entry> live;
  for (Canvas* c : canvases_) {
    const Object* o = c->gameObject();
    if (!c->enabled || !o || o->destroyed() || !o->activeInHierarchy()) continue;
    live.push_back({c, canvases_.size() > 1 ? TreePath(o) : std::vector<size_t>{}});
  }
  std::stable_sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.path < b.path;
  });
  std::vector<Canvas*> out;
  out.reserve(live.size());
  for (const Entry& e : live) out.push_back(e.canvas);
  return out;
}

Object* EventSystem::Raycast(Vector3 screen) const {
  const std::vector<Canvas*> order = CanvasesInDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Object* best = nullptr;
    const Object& root = *(*it)->gameObject();
    // Inside a destroyed subtree nothing is hit.
    bool gone = false;
    for (const Object* p = &root; p; p = p->parent()) gone = gone || p->destroyed();
    if (gone) continue;
    if (!Shown(root)) continue;
    const HitTraits traits = TraitsOf(root);
    if (!traits.blocks) continue;
    HitWalk(root, traits, CanvasLayout(**it), ScreenToCanvas(*it, screen), best);
    if (best) return best;
  }
  return nullptr;
}

void EventSystem::Process(Engine& eng) {
  Input& input = eng.input;
  const Vector3 at = input.mousePosition();
  if (input.PointerDown()) {
    pressing_ = dragging_ = false;
    pressed_.reset();
    handler_.reset();
    dragHandler_.reset();
    Object* hit = Raycast(at);
    if (!hit) return;
    input.ConsumePress();
    pressing_ = true;
    pressed_ = hit;
    pressPosition_ = lastPosition_ = at;
    handler_ = NearestHandler(hit, [](PointerHandler&) { return true; });
    dragHandler_ = NearestHandler(hit, [](PointerHandler& h) { return h.HandlesDrag(); });
    if (PointerHandler* h = AsHandler(handler_)) h->OnPointerDown({at, at, {}, hit});
    return;
  }
  if (!pressing_) return;
  const bool released = input.PointerUp();
  if (!released && !input.PointerHeld()) {  // the press ended without a release we saw
    pressing_ = dragging_ = false;
    return;
  }
  const PointerEvent e{at, pressPosition_, at - lastPosition_, pressed_.get()};
  if (!(at == lastPosition_)) {
    if (!dragging_ && dragHandler_ && Vector3::Distance(at, pressPosition_) >= dragThreshold) {
      dragging_ = true;
      if (PointerHandler* h = AsHandler(dragHandler_)) {
        h->OnBeginDrag({at, pressPosition_, {}, pressed_.get()});
      }
    }
    if (dragging_)
      if (PointerHandler* h = AsHandler(dragHandler_)) h->OnDrag(e);
    lastPosition_ = at;
  }
  if (!released) return;
  pressing_ = false;
  if (PointerHandler* h = AsHandler(handler_)) {
    h->OnPointerUp(e);
    // A drag is not a click; a release over another element is not either.
    if (!dragging_) {
      Object* over = Raycast(at);
      Component* overHandler =
          over ? NearestHandler(over, [](PointerHandler&) { return true; }) : nullptr;
      if (overHandler == handler_.get()) h->OnPointerClick(e);
    }
  }
  if (dragging_)
    if (PointerHandler* h = AsHandler(dragHandler_)) h->OnEndDrag(e);
  dragging_ = false;
}

bool PointerOverUI(Vector3 screen) {
  return RaycastUI(screen) != nullptr;
}

Object* RaycastUI(Vector3 screen) {
  Engine& e = Engine::current();
  if (!e.hasEventSystem()) return nullptr;
  return e.eventSystem().Raycast(screen);
}

}  // namespace engine
