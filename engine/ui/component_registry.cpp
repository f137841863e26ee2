// The table of screen component classes, and the record of what their fields refer to.
#include "engine/ui/component_registry.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

namespace {

// Components made by a class registered with a bare factory: the only way to tell them.
struct Made {
  Ref<Component> component;
  // Compared by address, never dereferenced. A new component may be given the address of a dead
  // one, so a match counts only while component still refers to something.
  const Component* raw;
  std::string className;
};

// One game per thread, so each thread keeps its own records.
thread_local std::vector<FieldLink> t_links;
thread_local size_t t_linksAtLastSweep = 0;
thread_local std::vector<Made> t_made;
thread_local size_t t_madeAtLastSweep = 0;
// A component's fields are set one after another: the owner whose link was added last and
// where its first link lies in t_links, every later one of its links lying after it. Forgotten
// whenever links move (a sweep, links forgotten), so that the next owner is looked for in full.
thread_local const Component* t_runOwner = nullptr;
thread_local size_t t_runStart = 0;

// Waits until the list reaches twice the size left by the last sweep plus 16, so the scans are
// spread over many additions. The first sweep comes at 16 entries; if 10 survive, the next comes
// at 36. Live entries keep their order but move down.
template <class T>
void SweepDead(std::vector<T>& list, size_t& atLastSweep, bool (*dead)(const T&)) {
  if (list.size() < 2 * atLastSweep + 16) return;
  list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
  atLastSweep = list.size();
}

bool DeadLink(const FieldLink& l) {
  return !l.owner;
}
bool DeadMade(const Made& m) {
  return !m.component;
}

}  // namespace

const ComponentField* ComponentClass::Field(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const ComponentOperation* ComponentClass::Operation(std::string_view operationName) const {
  for (auto& o : operations)
    if (o.name == operationName) return &o;
  return nullptr;
}

// Built on the first call, so registration from another file's static initialisers does not depend
// on their order.
ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

// Passes no exact type, so ClassOf recognises these classes by isInstance or, when that is empty,
// by the instances recorded in t_made.
void ComponentRegistry::Register(std::string className, ComponentFactory factory,
                                 std::vector<ComponentField> fields,
                                 std::vector<ComponentOperation> operations,
                                 std::function<bool(const Component*)> isInstance) {
  Add(std::move(className), std::move(factory), std::move(fields), std::move(operations),
      std::move(isInstance), std::nullopt);
}

void ComponentRegistry::Add(std::string className, ComponentFactory factory,
                            std::vector<ComponentField> fields,
                            std::vector<ComponentOperation> operations,
                            std::function<bool(const Component*)> isInstance,
                            std::optional<std::type_index> type) {
  auto entry = std::make_unique<ComponentClass>();
  entry->name = std::move(className);
  entry->create = std::move(factory);
  entry->fields = std::move(fields);
  entry->operations = std::move(operations);
  entry->isInstance = std::move(isInstance);
  entry->type = type;
  std::lock_guard lock(mutex_);
  // Raised while the lock is held: a thread that reads the new number and then calls Find waits
  // for the lock and sees the new table.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  for (auto& c : classes_)
    if (c->name == entry->name) {
      // The new entry takes the old one's place in classes_, which keeps the order in which
      // ClassOf asks isInstance. Moving the unique_ptr leaves the old class at its address, so
      // pointers already handed out still work, with the old fields and operations.
      retired_.push_back(std::move(c));
      c = std::move(entry);
      return;
    }
  classes_.push_back(std::move(entry));
}

// Takes no lock itself: Find already holds mutex_, which one thread cannot lock twice.
ComponentClass* ComponentRegistry::FindMutable(std::string_view className) {
  for (auto& c : classes_)
    if (c->name == className) return c.get();
  return nullptr;
}

const ComponentClass* ComponentRegistry::Find(std::string_view className) const {
  std::lock_guard lock(mutex_);
  return const_cast<ComponentRegistry*>(this)->FindMutable(className);
}

std::vector<std::string> ComponentRegistry::ClassNames() const {
  std::vector<std::string> names;
  {
    std::lock_guard lock(mutex_);
    for (auto& c : classes_) names.push_back(c->name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Component* ComponentRegistry::Create(std::string_view className, Object* object) const {
  const ComponentClass* cls = Find(className);
  if (!cls || !cls->create || !object) return nullptr;
  Component* c = cls->create(object);
  // A class without isInstance needs a record, since nothing else would identify its instances
  // later. The record is kept per thread, so another thread would not recognise them.
  if (c && !cls->isInstance) {
    SweepDead(t_made, t_madeAtLastSweep, &DeadMade);
    t_made.push_back({Ref<Component>(c), c, cls->name});
  }
  return c;
}

const ComponentClass* ComponentRegistry::ClassOf(const Component* component) const {
  if (!component) return nullptr;
  // This search comes before the lock below, because Find takes mutex_ itself.
  for (auto& m : t_made)
    if (m.raw == component && m.component) return Find(m.className);
  const Component& instance = *component;
  std::type_index type(typeid(instance));
  std::lock_guard lock(mutex_);
  // Exact types are tried over the whole table before any isInstance: with a base and a derived
  // class both registered, the base's isInstance also accepts the derived object and might come
  // first.
  for (auto& c : classes_)
    if (c->type == type) return c.get();
  // An object of an unregistered subclass goes to the first class in table order that accepts it.
  // isInstance runs with mutex_ held, so it must not call back into the registry.
  for (auto& c : classes_)
    if (c->isInstance && c->isInstance(component)) return c.get();
  return nullptr;
}

bool ComponentRegistry::IsA(const Component* component, std::string_view className) const {
  if (!component) return false;
  const ComponentClass* cls = Find(className);
  if (!cls) return false;
  // A class with isInstance can include derived objects; one without matches only components that
  // Create made under that very name on this thread.
  if (cls->isInstance) return cls->isInstance(component);
  for (auto& m : t_made)
    if (m.raw == component && m.component) return m.className == className;
  return false;
}

Component* ComponentRegistry::FindOn(const Object* object, std::string_view className) const {
  if (!object) return nullptr;
  for (auto& c : object->components())
    if (IsA(c.get(), className)) return c.get();
  return nullptr;
}

bool ComponentRegistry::SetField(Component* component, std::string_view fieldName, Object* target,
                                 std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const ComponentClass* cls = ClassOf(component);
  if (!cls) return fail("not a registered component class");
  const ComponentField* field = cls->Field(fieldName);
  if (!field) return fail(cls->name + " has no field " + std::string(fieldName));
  // Spelt out only for a fault: templates set thousands of fields.
  auto full = [&] { return cls->name + "." + field->name; };
  if (!field->set) return fail(full() + " is not a reference to one object");
  if (!target) return fail(full() + " needs an object");
  if (!field->set(component, target)) return fail(full() + " cannot refer to " + target->name);
  // Reached only after the setter accepts, so a refused target leaves the earlier link in place.
  RecordLink(component, cls->name, field->name, target);
  return true;
}

bool ComponentRegistry::SetFieldList(Component* component, std::string_view fieldName,
                                     const std::vector<Object*>& targets,
                                     std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const ComponentClass* cls = ClassOf(component);
  if (!cls) return fail("not a registered component class");
  const ComponentField* field = cls->Field(fieldName);
  if (!field) return fail(cls->name + " has no field " + std::string(fieldName));
  auto full = [&] { return cls->name + "." + field->name; };
  if (!field->setList) return fail(full() + " is not a list of references");
  // All targets are checked before the setter runs, so a null one leaves the field untouched.
  for (size_t i = 0; i < targets.size(); ++i)
    if (!targets[i]) return fail(full() + " needs an object at " + std::to_string(i));
  if (!field->setList(component, targets)) {
    std::string names;
    for (Object* t : targets) names += (names.empty() ? "" : ", ") + t->name;
    return fail(full() + " cannot refer to [" + names + "]");
  }
  // Drops the links of the previous list, which may have been longer: going from three items to
  // one, those for [1] and [2] would otherwise remain. The bracket in the prefix spares other
  // fields whose names merely begin alike, such as slotIcon beside slot.
  ForgetLinks(component, cls->name, field->name + "[");
  for (size_t i = 0; i < targets.size(); ++i)
    RecordLink(component, cls->name, field->name + "[" + std::to_string(i) + "]", targets[i]);
  return true;
}

bool ComponentRegistry::SetFieldValue(Component* component, std::string_view fieldName,
                                      const FieldValue& value, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const ComponentClass* cls = ClassOf(component);
  if (!cls) return fail("not a registered component class");
  const ComponentField* field = cls->Field(fieldName);
  if (!field) return fail(cls->name + " has no field " + std::string(fieldName));
  auto full = [&] { return cls->name + "." + field->name; };
  if (!field->setValue) return fail(full() + " is a reference, not a value");
  if (!field->setValue(component, value)) return fail(full() + " cannot take " + Describe(value));
  return true;
}

std::string Describe(const FieldValue& value) {
  if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&value)) {
    std::string s = std::to_string(*d);
    // Trailing zeros of a plain "6.000000" say nothing.
    if (s.find('.') != std::string::npos) {
      // The point stops the erasing: "0.500000" becomes "0.5", and "100.000000" becomes "100." and
      // then "100", its whole-number zeros kept. to_string gives six decimals, so 0.0000001 comes
      // out as "0".
      s.erase(s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
    }
    return s;
  }
  return "\"" + std::get<std::string>(value) + "\"";
}

bool ComponentRegistry::Call(Component* component, std::string_view operationName,
                             std::string* error) const {
  const ComponentClass* cls = ClassOf(component);
  const ComponentOperation* op = cls ? cls->Operation(operationName) : nullptr;
  if (!op || !op->call) {
    if (error)
      *error = !cls  ? std::string("not a registered component class")
               : !op ? cls->name + " has no operation " + std::string(operationName)
                     : cls->name + "." + op->name + " takes an argument";
    return false;
  }
  op->call(component);
  return true;
}

bool ComponentRegistry::Call(Component* component, std::string_view operationName,
                             const FieldValue& argument, std::string* error) const {
  const ComponentClass* cls = ClassOf(component);
  const ComponentOperation* op = cls ? cls->Operation(operationName) : nullptr;
  // accepts is asked first because callWith returns nothing: the version made by the Operation
  // helper silently skips the method when the argument does not fit. An empty accepts lets every
  // value through.
  bool fits = op && op->callWith && (!op->accepts || op->accepts(argument));
  if (!fits) {
    if (error)
      *error = !cls            ? std::string("not a registered component class")
               : !op           ? cls->name + " has no operation " + std::string(operationName)
               : !op->callWith ? cls->name + "." + op->name + " takes no argument"
                               : cls->name + "." + op->name + " cannot take " + Describe(argument);
    return false;
  }
  op->callWith(component, argument);
  return true;
}

void ComponentRegistry::ForgetLinks(Component* owner, const std::string& className,
                                    const std::string& fieldPrefix) {
  // Erasing shifts later links down, so t_runStart could then lie past the owner's first link.
  t_runOwner = nullptr;
  t_links.erase(std::remove_if(t_links.begin(), t_links.end(),
                               [&](const FieldLink& l) {
                                 return l.owner == owner && l.className == className &&
                                        l.field.starts_with(fieldPrefix);
                               }),
                t_links.end());
}

// Updates the link of the same owner, class and field if there is one, or else appends. While one
// component's fields are set in a row, the search begins at t_runStart: with 1000 older links, its
// fifth field looks at 4 entries, not 1004.
void ComponentRegistry::RecordLink(Component* owner, std::string className, std::string field,
                                   Object* target) {
  if (!owner) return;
  // A component at the address of a dead one is no trouble: the dead one's links never match,
  // and the live one's all lie after the start of the run it joined or began.
  const bool inRun = owner == t_runOwner && t_runStart <= t_links.size();
  bool ownerHasLinks = false;
  for (size_t i = inRun ? t_runStart : 0; i < t_links.size(); ++i) {
    FieldLink& l = t_links[i];
    if (!(l.owner == owner)) continue;
    ownerHasLinks = true;
    if (l.className == className && l.field == field) {
      l.target = Ref<Object>(target);
      return;
    }
  }
  const size_t before = t_links.size();
  SweepDead(t_links, t_linksAtLastSweep, &DeadLink);
  const bool moved = t_links.size() != before;
  t_links.push_back(
      {Ref<Component>(owner), std::move(className), std::move(field), Ref<Object>(target)});
  if (!inRun && !ownerHasLinks) {
    // Looked for in full, and the owner had no link: this one starts its run.
    t_runOwner = owner;
    // Taken after the sweep and the push, so the index is right even if entries moved.
    t_runStart = t_links.size() - 1;
  } else if (!inRun || moved) {
    // Either the owner has links from before this run, or the sweep moved the run's start. The
    // next call then searches from 0.
    t_runOwner = nullptr;
  }
}

// Dead links can linger in t_links between sweeps, so they are left out of the copy here.
std::vector<FieldLink> ComponentRegistry::Links() {
  std::vector<FieldLink> live;
  for (auto& l : t_links)
    if (l.owner) live.push_back(l);
  return live;
}

std::vector<std::string> ComponentRegistry::LinksTo(const Object* target) {
  std::vector<std::string> out;
  for (auto& l : t_links)
    if (l.owner && l.target == target) out.push_back(l.className + "." + l.field);
  return out;
}

}  // namespace engine
