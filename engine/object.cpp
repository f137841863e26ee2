// Objects: hierarchy, transform and components.
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine {

namespace {
thread_local uint64_t g_creationCounter = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

Object::Object(std::string n) : name(std::move(n)), creationIndex_(++g_creationCounter) {}

Object::~Object() {
  // Children first, then our components, each told before it goes.
  children_.clear();
  for (auto& c : components_) c->OnDestroy();
  components_.clear();
}

bool Object::WorkOutActive() const {
  bool active = true;
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) {
      active = false;
      break;
    }
  activeInHierarchy_ = active;
  activeEpoch_ = detail::hierarchyEpoch;
  return active;
}

void Object::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  // Most objects carry two to four components: room for four at the first spares the list
  // growing (and moving) once or twice per object.
  if (components_.capacity() == 0) components_.reserve(4);
  components_.push_back(std::move(c));
  Engine& eng = Engine::current();
  eng.Register(raw);
  ++eng.attaching_;
  raw->Awake();
  --eng.attaching_;
}

std::unique_ptr<Object> Object::DetachChild(Object* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Object>& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Object> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  ++detail::hierarchyEpoch;
  return owned;
}

void Object::SetParent(Object* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (Object* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  const bool wasActive = activeInHierarchy();
  Vector3 world = position();
  std::unique_ptr<Object> self;
  if (parent_) {
    self = parent_->DetachChild(this);
  } else {
    self = Engine::current().TakeRoot(this);
  }
  if (!self) return;
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
  } else {
    Engine::current().AdoptRoot(std::move(self));
  }
  ++detail::hierarchyEpoch;
  // Out from under an inactive object: its subtree may be active now.
  if (!wasActive && activeInHierarchy()) ++detail::activationEpoch;
  if (keepWorld) SetPosition(world);
}

size_t Object::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& list = parent_->children_;
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k].get() == this) return k;
  return 0;
}

void Object::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  const size_t from = SiblingIndex();
  index = std::min(index, list.size() - 1);
  if (from < index)
    std::rotate(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                list.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  else if (from > index)
    std::rotate(list.begin() + static_cast<std::ptrdiff_t>(index), list.begin() + static_cast<std::ptrdiff_t>(from),
                list.begin() + static_cast<std::ptrdiff_t>(from) + 1);
}

Object* Object::FindChild(std::string_view childName) const {
  for (auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

Object* Object::FindInSubtree(std::string_view objectName) {
  if (name == objectName) return this;
  for (auto& c : children_)
    if (Object* f = c->FindInSubtree(objectName)) return f;
  return nullptr;
}

float Object::worldRotationZ() const {
  float r = localEulerAngles.z;
  for (const Object* p = parent_; p; p = p->parent_) r += p->localEulerAngles.z;
  return r;
}

Vector3 Object::lossyScale() const {
  Vector3 s = localScale;
  for (const Object* p = parent_; p; p = p->parent_) {
    s.x *= p->localScale.x;
    s.y *= p->localScale.y;
    s.z *= p->localScale.z;
  }
  return s;
}

namespace {
// Most objects are not turned: cos and sin of a zero angle (either sign) are 1 and the angle
// itself, exactly what the library gives, without its cost.
void CosSin(float rad, float& c, float& s) {
  if (rad == 0) {
    c = 1.0f;
    s = rad;
    return;
  }
  c = std::cos(rad);
  s = std::sin(rad);
}
}  // namespace

Vector3 Object::TransformPoint(const Vector3& local) const {
  // scale, then rotate about z, then translate; then the parent's transform, and so on up
  Vector3 point = local;
  for (const Object* o = this; o; o = o->parent_) {
    float rad = o->localEulerAngles.z * kDegToRad;
    float c, s;
    CosSin(rad, c, s);
    Vector3 p{point.x * o->localScale.x, point.y * o->localScale.y, point.z * o->localScale.z};
    Vector3 r{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    point = r + o->localPosition;
  }
  return point;
}

Vector3 Object::InverseTransformPoint(const Vector3& world) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 r = inParent - localPosition;
  float rad = -localEulerAngles.z * kDegToRad;
  float c, s;
  CosSin(rad, c, s);
  Vector3 p{r.x * c - r.y * s, r.x * s + r.y * c, r.z};
  auto safe = [](float v) { return v == 0 ? 1.0f : v; };
  return {p.x / safe(localScale.x), p.y / safe(localScale.y), p.z / safe(localScale.z)};
}

void Object::SetPosition(const Vector3& world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Component::~Component() {
  if (registryIndex_ != SIZE_MAX && Engine::exists()) Engine::current().Unregister(this);
}

void Component::SetUpdating(bool on) {
  if (registryIndex_ == SIZE_MAX) {  // not attached yet: decides how it is registered
    updates_ = on;
    return;
  }
  Engine::current().SetUpdating(this, on);
}

void Component::StartCoroutine(Routine&& routine) {
  Engine::current().StartRoutine(std::move(routine), this);
}

}  // namespace engine
