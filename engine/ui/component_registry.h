// Screen component classes by name: each class registers its fields (references to other
// objects, or values a template writes) and operations (what a button may call) once, so
// templates, scripted sessions and the dump can reach them by the names the game's design uses.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/object.h"

namespace engine {

// A value written in a template for a field or as a button's argument: true/false, a number
// or a text (a picture's path, a template's name).
using FieldValue = std::variant<bool, double, std::string>;

// A field of a screen class; exactly one of the setters is given, and it says what the
// template writes for the field:
// - set: a reference to one object (a path). The setter stores what the class needs (the
//   object, or a widget found on it) and returns false when the object lacks that widget;
// - setList: references to several objects (a list of paths), in order;
// - setValue: a value (false when the value is of the wrong kind or out of range).
// A false from any of them refuses the template.
struct ComponentField {
  std::string name;
  std::function<bool(Component*, Object*)> set;
  std::function<bool(Component*, const std::vector<Object*>&)> setList = {};
  std::function<bool(Component*, const FieldValue&)> setValue = {};
};

// Something a button can call, e.g. "PlayButtonClick", or with an argument written in the
// binding, e.g. "BeginBoosterClick(6)" (callWith).
struct ComponentOperation {
  std::string name;
  std::function<void(Component*)> call;
  std::function<void(Component*, const FieldValue&)> callWith = {};
  // Whether an argument suits callWith, checked once when a template loads rather than on
  // every press; empty: any.
  std::function<bool(const FieldValue&)> accepts = {};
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
  void Register(std::string className, ComponentFactory factory, std::vector<ComponentField> fields,
                std::vector<ComponentOperation> operations,
                std::function<bool(const Component*)> isInstance = {});

  template <class T>
  void Register(std::string className, std::vector<ComponentField> fields,
                std::vector<ComponentOperation> operations) {
    Add(
        std::move(className), [](Object* o) -> Component* { return o->AddComponent<T>(); },
        std::move(fields), std::move(operations),
        [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
        std::type_index(typeid(T)));
  }

  // nullptr when no class has that name. The pointer stays valid until the name is
  // registered again.
  const ComponentClass* Find(std::string_view className) const;
  std::vector<std::string> ClassNames() const;  // sorted
  // Counts registrations: what was checked against the classes holds while it stays the same.
  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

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
  // Sets a list field (references to several objects, in order); the dump sees each as
  // "Class.field[i]".
  bool SetFieldList(Component* component, std::string_view fieldName,
                    const std::vector<Object*>& targets, std::string* error = nullptr) const;
  // Sets a value field (a bool, number or text written in the template).
  bool SetFieldValue(Component* component, std::string_view fieldName, const FieldValue& value,
                     std::string* error = nullptr) const;
  // Calls an operation by name; false with a reason for an unknown class or operation, or
  // one that takes an argument.
  bool Call(Component* component, std::string_view operationName,
            std::string* error = nullptr) const;
  bool Call(Component* component, std::string_view operationName, const FieldValue& argument,
            std::string* error = nullptr) const;

  // Records a reference made without the registry (a slider's fill, a scroll view's
  // content), so the dump treats it like any other field.
  static void RecordLink(Component* owner, std::string className, std::string field,
                         Object* target);
  // Every live link this thread's game has recorded (one game per thread).
  static std::vector<FieldLink> Links();
  // "Class.field" of every live link to target, without copying the others.
  static std::vector<std::string> LinksTo(const Object* target);

 private:
  void Add(std::string className, ComponentFactory factory, std::vector<ComponentField> fields,
           std::vector<ComponentOperation> operations,
           std::function<bool(const Component*)> isInstance, std::optional<std::type_index> type);
  ComponentClass* FindMutable(std::string_view className);
  static void ForgetLinks(Component* owner, const std::string& className,
                          const std::string& fieldPrefix);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ComponentClass>> classes_;
  // Classes kept from earlier registrations of the same name, so pointers handed out stay
  // valid; they are never looked up.
  std::vector<std::unique_ptr<ComponentClass>> retired_;
  std::atomic<uint64_t> generation_{0};
};

// A value as a template would write it: true, 6, 0.5, "text".
std::string Describe(const FieldValue& value);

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

// Converts a template's value to a field's or argument's type: false when it is of another
// kind, or a whole number out of the type's range or with a fraction.
template <class T>
bool FromFieldValue(const FieldValue& value, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!std::holds_alternative<bool>(value)) return false;
    out = std::get<bool>(value);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!std::holds_alternative<std::string>(value)) return false;
    out = std::get<std::string>(value);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!std::holds_alternative<double>(value)) return false;
    out = static_cast<T>(std::get<double>(value));
    return true;
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a bool, number, enum or string");
    using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                            std::type_identity<T>>::type;
    if (!std::holds_alternative<double>(value)) return false;
    double d = std::get<double>(value);
    // The range first: converting a double beyond the integer's range is undefined. Both
    // bounds are powers of two, so exact as doubles.
    const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    if (!(d >= lowest && d < above) || std::trunc(d) != d) return false;
    out = static_cast<T>(static_cast<Int>(d));
    return true;
  }
}

template <class C, class T>
ComponentField ValueField(std::string name, T C::*member) {
  return {std::move(name), {}, {}, [member](Component* c, const FieldValue& value) {
            auto* self = dynamic_cast<C*>(c);
            return self && FromFieldValue(value, self->*member);
          }};
}

// A list of references: the objects themselves (std::vector<Ref<Object>>), or the widget W
// on each (std::vector<W*>).
template <class C>
ComponentField ObjectListField(std::string name, std::vector<Ref<Object>> C::*member) {
  return {std::move(name), {}, [member](Component* c, const std::vector<Object*>& targets) {
            auto* self = dynamic_cast<C*>(c);
            if (!self) return false;
            (self->*member).assign(targets.begin(), targets.end());
            return true;
          }};
}

template <class C, class W>
ComponentField WidgetListField(std::string name, std::vector<W*> C::*member) {
  return {std::move(name), {}, [member](Component* c, const std::vector<Object*>& targets) {
            auto* self = dynamic_cast<C*>(c);
            if (!self) return false;
            std::vector<W*> widgets;
            for (Object* t : targets) {
              W* w = t ? t->GetComponent<W>() : nullptr;
              if (!w) return false;
              widgets.push_back(w);
            }
            self->*member = std::move(widgets);
            return true;
          }};
}

template <class C>
ComponentOperation Operation(std::string name, void (C::*method)()) {
  return {std::move(name), [method](Component* c) {
            if (auto* self = dynamic_cast<C*>(c)) (self->*method)();
          }};
}

// An operation that takes one argument; a binding without one, or with one of another kind,
// is refused when the template loads.
template <class C, class A>
ComponentOperation Operation(std::string name, void (C::*method)(A)) {
  using Arg = std::remove_cvref_t<A>;
  return {std::move(name),
          {},
          [method](Component* c, const FieldValue& value) {
            Arg arg{};
            auto* self = dynamic_cast<C*>(c);
            if (self && FromFieldValue(value, arg)) (self->*method)(arg);
          },
          [](const FieldValue& value) {
            Arg probe{};
            return FromFieldValue(value, probe);
          }};
}

}  // namespace engine
