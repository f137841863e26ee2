// Objects, components and weak handles: the scene graph the game is built of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

class Object;
class Engine;
struct Routine;

namespace detail {
// Shared by a thing and the handles to it; freed when both are gone. A game and all its
// handles live on one thread (the bot runs one game per thread), so plain counts will do:
// atomic ones made every copy of a handle cost a locked instruction.
struct LifeToken {
  uint32_t handles = 0;
  bool alive = true;
};
// Counts the changes that may turn an inactive object active (an object switched on, one
// moved to another parent): while it stands still, what was found inactive still is.
inline thread_local uint64_t activationEpoch = 1;
// Counts every change that may change whether some object is active in the hierarchy (an
// object switched on or off, one moved or taken from its parent): an answer worked out since
// the last one still holds.
inline thread_local uint64_t hierarchyEpoch = 1;
}  // namespace detail

// Anything a weak handle can point at. Its token, made when the first handle is, dies with it.
class Trackable {
 public:
  Trackable() = default;
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() {
    if (!token_) return;
    token_->alive = false;
    if (token_->handles == 0) delete token_;
  }
  detail::LifeToken* token() const {
    if (!token_) token_ = new detail::LifeToken;
    return token_;
  }

 private:
  mutable detail::LifeToken* token_ = nullptr;
};

// Weak handle: tests false once its target is destroyed. This is what the game means by a
// "live" piece; a raw pointer never crosses a wait.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) {
      token_ = static_cast<const Trackable*>(p)->token();
      ++token_->handles;
    }
  }
  Ref(const Ref& o) : ptr_(o.ptr_), token_(o.token_) {
    if (token_) ++token_->handles;
  }
  Ref(Ref&& o) noexcept : ptr_(o.ptr_), token_(o.token_) {
    o.ptr_ = nullptr;
    o.token_ = nullptr;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  Ref& operator=(const Ref& o) {
    if (this != &o) {
      Ref copy(o);
      Swap(copy);
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Release();
      Swap(o);
    }
    return *this;
  }
  ~Ref() { Release(); }

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { Release(); }

 private:
  void Swap(Ref& o) noexcept {
    std::swap(ptr_, o.ptr_);
    std::swap(token_, o.token_);
  }
  void Release() {
    if (token_ && --token_->handles == 0 && !token_->alive) delete token_;
    token_ = nullptr;
    ptr_ = nullptr;
  }

  T* ptr_ = nullptr;
  detail::LifeToken* token_ = nullptr;
};

class Component : public Trackable {
 public:
  ~Component() override;

  Object* gameObject() const { return object_; }
  bool enabled = true;
  // What the screen's hit test makes of this component's class, worked out at its first test
  // (kHitKindUnknown until then); a component's class never changes.
  static constexpr uint8_t kHitKindUnknown = 0xFF;
  uint8_t hitKind = kHitKindUnknown;

  // Hooks the engine calls. Awake: when added; Start: first frame the object is active;
  // Update: every frame while active; OnDestroy: before the object is deleted.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  // Runs the routine now up to its first wait; it belongs to this component's object.
  void StartCoroutine(Routine&& routine);

  // Whether Update is called every frame (classes without an Update never are). A component
  // that only sometimes has work, such as a piece waiting for a tap, turns it on for that time.
  void SetUpdating(bool on);

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  bool started_ = false;
  size_t registryIndex_ = SIZE_MAX;  // 0 once the engine has it, SIZE_MAX before and after
  size_t updaterIndex_ = SIZE_MAX;   // place in its list of components with an Update
  bool updates_ = true;              // the class has an Update of its own
};

// dynamic_cast<T*> of a component, with the answer for each class kept per thread: it depends
// only on the component's class, and hit tests and look-ups ask it thousands of times a frame.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && !std::is_const_v<T>) {
    if (!c) return nullptr;
    struct Slot {
      const std::type_info* type;
      bool isA;
    };
    static thread_local Slot slots[16];
    const std::type_info* type = &typeid(*c);
    Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 15];
    if (slot.type != type) slot = {type, dynamic_cast<T*>(c) != nullptr};
    return slot.isA ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}
template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<std::remove_const_t<T>>(const_cast<Component*>(c));
}

class Object : public Trackable {
 public:
  explicit Object(std::string name = "Object");
  ~Object() override;

  std::string name;

  // --- activity ---
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    return activeEpoch_ == detail::hierarchyEpoch ? activeInHierarchy_ : WorkOutActive();
  }
  void SetActive(bool active) {
    if (active == active_) return;
    if (active) ++detail::activationEpoch;
    ++detail::hierarchyEpoch;
    active_ = active;
  }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // Moves this object under newParent (nullptr: a scene root). With keepWorld the world
  // placement stays; otherwise the local placement stays.
  void SetParent(Object* newParent, bool keepWorld = true);
  // Place among the parent's children (drawing and hit order on a canvas); roots stay put.
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  Object* FindChild(std::string_view childName) const;
  // Depth-first search of the subtree (this object included).
  Object* FindInSubtree(std::string_view objectName);

  // --- transform (2D: rotation is about z, in degrees) ---
  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale = Vector3::one();
  Vector3 position() const {  // world
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
  }
  void SetPosition(const Vector3& world);
  Vector3 lossyScale() const;
  float worldRotationZ() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // A class without an Update of its own is not called every frame.
    raw->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- lifetime ---
  bool destroyed() const { return destroyRequested_; }
  bool dontDestroyOnLoad = false;
  uint64_t creationIndex() const { return creationIndex_; }

 private:
  friend class Engine;
  void AttachComponent(std::unique_ptr<Component> c);
  std::unique_ptr<Object> DetachChild(Object* child);
  bool WorkOutActive() const;

  bool active_ = true;
  bool destroyRequested_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t creationIndex_ = 0;
  // activeInHierarchy's last answer and the hierarchy epoch it was worked out at.
  mutable uint64_t activeEpoch_ = 0;
  mutable bool activeInHierarchy_ = false;
};

}  // namespace engine
