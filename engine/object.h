// Objects, components and weak handles: the scene graph the game is built of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.h"

namespace engine {

class Object;
class Engine;
struct Routine;

// Anything a weak handle can point at. The token dies with the thing.
class Trackable {
 public:
  Trackable() : token_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() = default;
  std::weak_ptr<char> token() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

// Weak handle: tests false once its target is destroyed. This is what the game means by a
// "live" piece; a raw pointer never crosses a wait.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = static_cast<const Trackable*>(p)->token();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

class Component : public Trackable {
 public:
  ~Component() override;

  Object* gameObject() const { return object_; }
  bool enabled = true;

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
  size_t registryIndex_ = SIZE_MAX;  // place in the engine's list of live components
  size_t updaterIndex_ = SIZE_MAX;   // place in its list of components with an Update
  bool updates_ = true;              // the class has an Update of its own
};

class Object : public Trackable {
 public:
  explicit Object(std::string name = "Object");
  ~Object() override;

  std::string name;

  // --- activity ---
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active) { active_ = active; }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // Moves this object under newParent (nullptr: a scene root). With keepWorld the world
  // placement stays; otherwise the local placement stays.
  void SetParent(Object* newParent, bool keepWorld = true);
  Object* FindChild(std::string_view childName) const;
  // Depth-first search of the subtree (this object included).
  Object* FindInSubtree(std::string_view objectName);

  // --- transform (2D: rotation is about z, in degrees) ---
  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale = Vector3::one();
  Vector3 position() const;  // world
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
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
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

  bool active_ = true;
  bool destroyRequested_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t creationIndex_ = 0;
};

}  // namespace engine
