// Screen component classes by name: each class registers its fields (references to other
// objects) and operations (what a button may call) once, so templates, scripted sessions and
// the dump can reach them by the names the game's design uses.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

// A reference a component holds to another object. The setter takes the object the
// template names and stores what the class needs (the object, or a widget found on it);
// it returns false when the object lacks that widget, which refuses the template.
struct ComponentField {
  std::string name;
  std::function<bool(Component*, Object*)> set;
};

// Something a button can call, e.g. "PlayButtonClick".
struct ComponentOperation {
  std::string name;
  std::function<void(Component*)> call;
};

using ComponentFactory = std::function<Component*(Object*)>;

struct ComponentClass {
  std::string name;
  ComponentFactory create;
  std::vector<ComponentField> fields;
  std::vector<ComponentOperation> operations;
  // Tells an instance of this class among other components; empty when the class was
  // registered with a bare factory (then only the instances it made are recognised).
  std::function<bool(const Component*)> isInstance;
  // The exact C++ type, so that a class and one derived from it, both registered, each know
  // their own instances.
  std::optional<std::type_index> type;

  const ComponentField* Field(std::string_view fieldName) const;
  const ComponentOperation* Operation(std::string_view operationName) const;
};

// What a field set through the registry points at, kept per component instance so that the
// dump can say which element each field refers to, for the game's own classes too.
struct FieldLink {
  Ref<Component> owner;
  std::string className;
  std::string field;
  Ref<Object> target;
};

class ComponentRegistry {
 public:
  // One table for the process: classes register at start-up, before any game thread runs.
  static ComponentRegistry& Global();

  // Registering a name again replaces the earlier entry (tests re-register their probes).
  void Register(std::string className, ComponentFactory factory,
                std::vector<ComponentField> fields, std::vector<ComponentOperation> operations,
                std::function<bool(const Component*)> isInstance = {});

  template <class T>
  void Register(std::string className, std::vector<ComponentField> fields,
                std::vector<ComponentOperation> operations) {
    Add(std::move(className), [](Object* o) -> Component* { return o->AddComponent<T>(); },
        std::move(fields), std::move(operations),
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
        std::type_index(typeid(T)));
  }

  // nullptr when no class has that name. The pointer stays valid until the name is
  // registered again.
  const ComponentClass* Find(std::string_view className) const;
  std::vector<std::string> ClassNames() const;  // sorted

  // Adds a component of that class to the object; nullptr for an unknown class.
  Component* Create(std::string_view className, Object* object) const;
  // The registered class a component belongs to (its own class before a registered base),
  // or nullptr.
  const ComponentClass* ClassOf(const Component* component) const;
  // Whether the component is of that class or of one derived from it.
  bool IsA(const Component* component, std::string_view className) const;
  // The first component on the object of that class (or derived from it), or nullptr.
  Component* FindOn(const Object* object, std::string_view className) const;

  // Sets a field by name and remembers what it refers to. False with a reason in *error
  // for an unknown class or field, or a target the field cannot take.
  bool SetField(Component* component, std::string_view fieldName, Object* target,
                std::string* error = nullptr) const;
  // Calls an operation by name; false with a reason for an unknown class or operation.
  bool Call(Component* component, std::string_view operationName,
            std::string* error = nullptr) const;

  // Records a reference made without the registry (a slider's fill, a scroll view's
  // content), so the dump treats it like any other field.
  static void RecordLink(Component* owner, std::string className, std::string field,
                         Object* target);
  // Every live link this thread's game has recorded (one game per thread).
  static std::vector<FieldLink> Links();

 private:
  void Add(std::string className, ComponentFactory factory, std::vector<ComponentField> fields,
           std::vector<ComponentOperation> operations,
           std::function<bool(const Component*)> isInstance, std::optional<std::type_index> type);
  ComponentClass* FindMutable(std::string_view className);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ComponentClass>> classes_;
  // Classes kept from earlier registrations of the same name, so pointers handed out stay
  // valid; they are never looked up.
  std::vector<std::unique_ptr<ComponentClass>> retired_;
};

// Fields with the setter written for a common shape: store the object itself, or the first
// component of type W on it (refused when it has none).
template <class C>
ComponentField ObjectField(std::string name, Ref<Object> C::*member) {
  return {std::move(name), [member](Component* c, Object* target) {
            auto* self = dynamic_cast<C*>(c);
            if (!self || !target) return false;
            self->*member = Ref<Object>(target);
            return true;
          }};
}

template <class C, class W, class Member>
ComponentField WidgetField(std::string name, Member C::*member) {
  return {std::move(name), [member](Component* c, Object* target) {
            auto* self = dynamic_cast<C*>(c);
            W* widget = target ? target->GetComponent<W>() : nullptr;
            if (!self || !widget) return false;
            self->*member = widget;
            return true;
          }};
}

template <class C>
ComponentOperation Operation(std::string name, void (C::*method)()) {
  return {std::move(name), [method](Component* c) {
            if (auto* self = dynamic_cast<C*>(c)) (self->*method)();
          }};
}

}  // namespace engine
