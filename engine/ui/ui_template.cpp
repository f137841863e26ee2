// Loading screen templates: JSON to objects, widgets and wired screen components. A fault
// anywhere throws a Fault with its JSON pointer; the one catch at the top removes whatever was
// built, so a refused template leaves nothing behind.
#include "engine/ui/ui_template.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Screens are a few dozen objects deep at most; a limit keeps a hostile file from exhausting
// the stack.
constexpr int kMaxDepth = 64;
// Canvas units: a screen is 1080 x 1920, so anything beyond this is a typo.
constexpr double kMaxCoordinate = 100000;

// A function-local static, built on first use. SetComponentResolver assigns through the returned
// reference and Builder::Nearest tests it before calling, so a game that sets no resolver simply
// has no last place to look.
ComponentResolver& Resolver() {
  static ComponentResolver resolver;
  return resolver;
}

// Not derived from std::exception, so a handler for those lets it pass and has to name it
// separately. An empty pointer stands for the document as a whole and is left out of the message.
struct Fault {
  std::string pointer;
  std::string message;
};

[[noreturn]] void Fail(const std::string& pointer, std::string message) {
  throw Fault{pointer, std::move(message)};
}

// In a JSON pointer '/' separates the steps and '~' starts an escape, so both must be replaced
// inside a key: "a/b~c" becomes "a~1b~0c". Going character by character keeps the '~' of an escape
// from being escaped again.
void AppendEscapedKey(std::string& out, std::string_view key) {
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
}

std::string EscapeKey(std::string_view key) {
  std::string out;
  AppendEscapedKey(out, key);
  return out;
}

const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::null:
      return "null";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    // The library's binary and discarded kinds, which parsed JSON text does not produce.
    default:
      return "an unexpected value";
  }
}

// A value and where it sits in the file. The JSON pointer is spelt out only when a message
// or a later check needs it: building a screen walks thousands of values.
struct At {
  // Tells AppendPtr how to spell this step: Top ends the recursion, Key and Index add one segment,
  // Same adds nothing because the value has no place of its own in the file.
  enum class Via { Top, Key, Index, Same };
  // Borrowed, like up: the document and the whole chain of parents must outlive this one. That
  // holds because parents live in the enclosing calls. Whatever a plan keeps is the string from
  // ptr(), not an At.
  const json& v;
  const At* up = nullptr;  // the value this one sits in (or stands for, with Via::Same)
  Via via = Via::Top;
  std::string_view key;  // Via::Key: its key in up (the text outlives the walk)
  size_t index = 0;      // Via::Index: its place in up

  // Written into one string from the top down, without a string for each level on the way.
  std::string ptr() const {
    std::string out;
    AppendPtr(out);
    return out;
  }
  // Parents write first, so the text grows from the root outwards: the rect of the third child
  // comes out as "/children/2/rect".
  void AppendPtr(std::string& out) const {
    switch (via) {
      case Via::Top:
        return;
      case Via::Key:
        up->AppendPtr(out);
        out += '/';
        AppendEscapedKey(out, key);
        return;
      case Via::Index:
        up->AppendPtr(out);
        out += '/';
        out += std::to_string(index);
        return;
      case Via::Same:
        up->AppendPtr(out);
        return;
    }
  }
  At Key(std::string_view k) const {
    auto it = v.is_object() ? v.find(k) : v.end();
    // The library's at() throws its own exception when the key is missing or v is no object, and
    // that carries no pointer. Callers therefore test Has first and Fail with a better message.
    if (it == v.end()) return {v.at(std::string(k)), this, Via::Key, k};  // throws
    return {*it, this, Via::Key, k};
  }
  // The result points back at this At, so it must not outlive it. An index past the end throws
  // without a place, which is why callers check the array or its size beforehand.
  At Item(size_t i) const { return {v.at(i), this, Via::Index, {}, i}; }
  bool Has(std::string_view k) const { return v.is_object() && v.find(k) != v.end(); }
  // An array is described by its length and a number by its value, since those are usually what is
  // wrong: "expected [x, y], found an array of 3", "expected a string, found 7".
  [[noreturn]] void Wrong(const std::string& wanted) const {
    std::string found = v.is_array()    ? "an array of " + std::to_string(v.size())
                        : v.is_number() ? v.dump()
                                        : KindOf(v);
    Fail(ptr(), "expected " + wanted + ", found " + found);
  }
};

void ExpectObject(const At& a) {
  if (!a.v.is_object()) a.Wrong("an object");
}

void ExpectArray(const At& a) {
  if (!a.v.is_array()) a.Wrong("an array");
}

// Keys a designer may write in an object; anything else is a typo worth refusing, since an
// ignored "chidren" would silently drop half a screen. "comment" is always allowed.
void OnlyKeys(const At& a, std::initializer_list<std::string_view> allowed) {
  // Has to come first: iterating over a plain value yields one entry that has no key, and asking
  // for it would throw without saying where.
  ExpectObject(a);
  for (auto it = a.v.begin(); it != a.v.end(); ++it) {
    if (it.key() == "comment") continue;
    bool known = false;
    for (auto k : allowed) known = known || it.key() == k;
    // The stray key has no At, so its pointer is put together by hand, with the key escaped just
    // as ptr() would do it.
    if (!known) Fail(a.ptr() + "/" + EscapeKey(it.key()), "unknown key \"" + it.key() + "\"");
  }
}

// An object's values by the keys it may have, found in one pass that also refuses any other
// key (as OnlyKeys does): a node's dozen optional keys then cost no search of the object each.
struct Keys {
  // Borrowed from the caller. With hands its address on as the parent of the values it passes out,
  // so the At given to KeysOf must live as long as the Keys.
  const At& obj;
  // Filled up to count; values runs parallel to it. The longest list passed in, the one in
  // CompileNode, has 16 names. Names beyond the array's size would be dropped and then refused as
  // unknown, so a longer list needs larger arrays.
  std::array<std::string_view, 24> names{};
  // nullptr marks a key that is allowed but absent, which With skips. The others point into the
  // document, which must stay unchanged meanwhile.
  std::array<const json*, 24> values{};
  size_t count = 0;
};

Keys KeysOf(const At& a, std::initializer_list<std::string_view> allowed) {
  ExpectObject(a);
  Keys k{a};
  for (auto name : allowed)
    if (k.count < k.names.size()) k.names[k.count++] = name;
  for (auto it = a.v.begin(); it != a.v.end(); ++it) {
    const std::string& key = it.key();
    if (key == "comment") continue;
    size_t i = 0;
    while (i < k.count && k.names[i] != key) ++i;
    // Reaching count means no allowed name matched. The parsed object holds a key at most once, so
    // no slot below is filled twice.
    if (i == k.count) Fail(a.ptr() + "/" + EscapeKey(key), "unknown key \"" + key + "\"");
    k.values[i] = &it.value();
  }
  return k;
}

// Calls apply with the value if the file gives the key, and does nothing if it does not. The order
// of the With calls, not the order in the file, therefore decides which of two overlapping
// settings is applied last and which widget is added first.
template <class F>
void With(const Keys& keys, std::string_view key, F&& apply) {
  for (size_t i = 0; i < keys.count; ++i)
    if (keys.names[i] == key) {
      if (keys.values[i]) apply(At{*keys.values[i], &keys.obj, At::Via::Key, keys.names[i]});
      return;
    }
}

// The same for an object checked with OnlyKeys: one lookup for each call, which suits objects with
// few keys. A value that is no object is passed over silently, so its kind must have been checked
// before.
template <class F>
void With(const At& obj, std::string_view key, F&& apply) {
  if (!obj.v.is_object()) return;
  auto it = obj.v.find(key);
  if (it != obj.v.end()) apply(At{*it, &obj, At::Via::Key, key});
}

bool Bool(const At& a) {
  if (!a.v.is_boolean()) a.Wrong("true or false");
  return a.v.get<bool>();
}

std::string String(const At& a) {
  if (!a.v.is_string()) a.Wrong("a string");
  return a.v.get<std::string>();
}

float Number(const At& a, double lo, double hi) {
  if (!a.v.is_number()) a.Wrong("a number");
  // Compared as a double, before narrowing to float, with both ends allowed. The isfinite test is
  // needed because both comparisons are false for NaN. The bounds go through json to print as
  // "1.0" rather than the "1.000000" of std::to_string.
  double d = a.v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    Fail(a.ptr(), "number out of range (" + a.v.dump() + "; from " + json(lo).dump() + " to " +
                      json(hi).dump() + ")");
  return static_cast<float>(d);
}

int Integer(const At& a, int64_t lo, int64_t hi) {
  // Goes by how the number is written: 2.0 is stored as a float and refused, although its value is
  // whole.
  if (!a.v.is_number_integer()) a.Wrong("a whole number");
  // The parser stores non-negative integers as unsigned. Read as int64_t, 18446744073709551615
  // would turn into -1 and pass a range such as -32768 to 32767, so that case is compared
  // unsigned. It is not tested against lo, so lo must not be above 0, and both bounds must fit an
  // int.
  bool inRange = a.v.is_number_unsigned() ? a.v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                          : a.v.get<int64_t>() >= lo && a.v.get<int64_t>() <= hi;
  if (!inRange)
    Fail(a.ptr(), "number out of range (" + a.v.dump() + "; from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ")");
  return static_cast<int>(a.v.get<int64_t>());
}

// Both numbers share one range. z is 0, so callers that read a scale put 1 there themselves.
Vector3 Pair(const At& a, double lo = -kMaxCoordinate, double hi = kMaxCoordinate) {
  if (!a.v.is_array() || a.v.size() != 2) a.Wrong("[x, y]");
  return {Number(a.Item(0), lo, hi), Number(a.Item(1), lo, hi), 0};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color ColorValue(const At& a) {
  std::string s = String(a);
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
    Fail(a.ptr(), "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
  // Alpha stays 1 when the string has only six digits.
  float channel[4] = {1, 1, 1, 1};
  // i steps over the digit pairs at 1, 3, 5 and, with alpha, 7; the length check above keeps k
  // below 4. "#FF8000" gives 1, 128/255 (about 0.502), 0 and the alpha of 1.
  for (size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) Fail(a.ptr(), "not a hex colour: \"" + s + "\"");
    channel[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {channel[0], channel[1], channel[2], channel[3]};
}

// Compares the exact text, case included, and gathers the names it has passed so that a refusal
// can list them all: "\"up\" is not one of popup, pressed".
template <class E>
E Choice(const At& a, std::initializer_list<std::pair<std::string_view, E>> options) {
  std::string s = String(a);
  std::string names;
  for (auto& [name, value] : options) {
    if (s == name) return value;
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  Fail(a.ptr(), "\"" + s + "\" is not one of " + names);
}

// A value of a field or an argument, as the registry takes it.
FieldValue ValueOf(const At& a) {
  if (a.v.is_boolean()) return a.v.get<bool>();
  // Whole numbers become doubles as well, so the 6 of "Shop.Buy(6)" reaches the operation as 6.0.
  // Null, arrays and objects fall through to the refusal.
  if (a.v.is_number()) return a.v.get<double>();
  if (a.v.is_string()) return a.v.get<std::string>();
  a.Wrong("true or false, a number or a string");
}

// A button's binding as the file writes it, read once.
struct BindingSpec {
  // ptr is written out while the document is still at hand: Bind reports faults long after
  // parsing, perhaps from a plan made for an earlier build.
  std::string className, operation, ptr;
  // Empty when the binding has no parentheses. Bind chooses between an operation's call and
  // callWith by this.
  std::optional<FieldValue> argument;
  std::string text;  // the name the dump shows, the argument written as JSON
};

// "Class.Operation" or "Class.Operation(argument)", the argument a JSON value (6, true,
// "Shop"); refused unless both names are there.
BindingSpec ParseBinding(const At& a) {
  std::string s = String(a);
  BindingSpec b;
  b.ptr = a.ptr();
  b.text = s;
  std::string name = s;
  // The first parenthesis ends the name, so a text argument may hold parentheses and dots of its
  // own without disturbing the checks on the name below.
  size_t open = s.find('(');
  if (open != std::string::npos) {
    if (s.back() != ')')
      Fail(a.ptr(), "expected \"Class.Operation(argument)\", found \"" + s + "\"");
    // Drops both parentheses: in "Shop.Buy(6)" open is 8 and the size 11, which leaves 11 - 8 - 2
    // = 1 character, "6". Empty parentheses leave an empty text, which does not parse and is
    // refused.
    std::string arg = s.substr(open + 1, s.size() - open - 2);
    json value;
    try {
      value = json::parse(arg);
    } catch (const json::exception&) {
      Fail(a.ptr(), "the argument in \"" + s + "\" is not a number, true, false or a \"text\"");
    }
    // The argument was parsed from inside a string and has no pointer of its own; Via::Same makes
    // a fault report the binding's place. An argument such as [1] or null parses but is refused by
    // ValueOf.
    b.argument = ValueOf(At{value, &a, At::Via::Same});
    name = s.substr(0, open);
  }
  // Rebuilt from the parsed value, so spaces written around an argument do not give the same
  // binding a second name. FindClickElement compares against this text.
  if (b.argument) b.text = name + "(" + Describe(*b.argument) + ")";
  // Exactly one dot with text on both sides: ".Buy", "Shop." and "Shop.Buy.Now" are all refused.
  size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() ||
      name.find('.', dot + 1) != std::string::npos)
    Fail(a.ptr(), "expected \"Class.Operation\", found \"" + s + "\"");
  b.className = name.substr(0, dot);
  b.operation = name.substr(dot + 1);
  return b;
}

// A reference to an object of the template, resolved once every object exists.
struct PathSpec {
  // path is a chain of child names joined by '/', starting below the template's root; an empty
  // path or "." means the root itself. ptr is where the file wrote it, for a fault found while
  // building.
  std::string path, ptr;
};

class Builder;
// One step of building an object: adds a widget or a component with what the file sets on it.
using Step = std::function<void(Builder&, Object*)>;

// A template read and checked once: what each object is named and given, in the order the file
// asks for it. Building from it reads no JSON; what only the game can refuse (a component
// class's factory or a field's setter, a reference to an object) is still checked then.
struct NodePlan {
  // An empty optional means the file said nothing, and BuildNode then leaves the object's default
  // alone. That is how a file can give one part of a rect without spelling out the rest.
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<Vector3> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  std::optional<Vector3> scale;
  std::optional<float> rotation;
  // Run in this order on the new object before its children exist. A step that needs another
  // object of the template must therefore go through Builder::Later.
  std::vector<Step> steps;
  std::vector<NodePlan> children;
};

// What a widget's fields are set to, in the file's order.
template <class W>
using Sets = std::vector<std::function<void(W&)>>;

// Captures the value in a closure that assigns it to the member. The assignment copies and does
// not move, because one plan may be built many times and must give the same value each time.
template <class W, class M, class V>
void Put(Sets<W>& sets, M W::*member, V value) {
  sets.push_back([member, value = std::move(value)](W& w) { w.*member = value; });
}

// Runs the sets in the order they were added, so when two write the same field the later one
// stays.
template <class W>
void ApplySets(const Sets<W>& sets, W& widget) {
  for (auto& set : sets) set(widget);
}

// Builds objects from a plan; references and bindings are wired once every object exists.
class Builder {
 public:
  // Public so that InstantiateTemplateText can destroy a half-built tree. It is empty until Build
  // has created the root, so a fault during compiling finds nothing to remove.
  Ref<Object> root;

  // One Build for each Builder: refs_ and bindings_ collect while the tree grows and are not
  // cleared. Both hold addresses inside the plan, which must stay alive until Build returns.
  Object* Build(const NodePlan& plan, const std::string& name, Object* parent) {
    Object* r = E().CreateObject(name, parent);
    // Set before anything below can throw, otherwise a failed build would leave its objects in the
    // scene.
    root = Ref<Object>(r);
    BuildNode(plan, r);
    // References wait until the whole tree is there, so a path may name an object that comes later
    // in the file. Bindings follow them, when every component the template asks for has been
    // created and its fields are set.
    for (auto& [ptr, apply] : refs_) Guarded(*ptr, apply);
    for (auto& b : bindings_) Bind(b);
    return r;
  }

  // Game code run while loading (a factory, a field's setter) may throw; the fault is then
  // placed where the template asked for that code.
  template <class F>
  static void Guarded(const std::string& ptr, F&& run) {
    try {
      run();
    } catch (const Fault&) {
      throw;
    } catch (const std::exception& e) {
      Fail(ptr, e.what());
    }
  }

  // Keeps the address of spec instead of a copy. The specs sit inside the step closures of the
  // plan, so they stay put for the whole build.
  void Later(const PathSpec& spec, std::function<void(Object*)> apply) {
    refs_.emplace_back(&spec.ptr, [this, &spec, apply = std::move(apply)] {
      apply(Resolve(spec.path, spec.ptr));
    });
  }
  // For work that resolves its own objects or none. ptr is where a fault is placed if apply throws
  // something that carries no pointer.
  void Later(const std::string& ptr, std::function<void()> apply) {
    refs_.emplace_back(&ptr, std::move(apply));
  }
  // Object and button are held through Ref because game code may run, and may destroy them, before
  // Bind gets to them.
  void AddBinding(const BindingSpec& spec, Object* o, AnimatedButton* button) {
    bindings_.push_back({&spec, Ref<Object>(o), Ref<AnimatedButton>(button)});
  }

  // Walks down from the root one name at a time among the direct children. Game code runs during
  // loading, so even the root is checked anew on each call.
  Object* Resolve(const std::string& path, const std::string& ptr) {
    Object* at = root.get();
    if (!at) Fail(ptr, "the template's root was destroyed while it loaded");
    if (path.empty() || path == ".") return at;
    size_t start = 0;
    // The "<=" makes a trailing slash count. For "Panel/" the second pass starts at 6, the path's
    // length, finds an empty part and refuses it. "Panel/Title" ends with start at 12, past its
    // length of 11.
    while (start <= path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      std::string_view part(path.data() + start, slash - start);
      if (part.empty()) Fail(ptr, "empty object name in path \"" + path + "\"");
      Object* found = nullptr;
      // Siblings may share a name, but a path through such a name would be ambiguous. All matches
      // are counted, so that it is refused instead of quietly taking the first.
      int count = 0;
      for (auto& child : at->children())
        if (child->name == part) {
          if (!found) found = child.get();
          ++count;
        }
      // A fault names the path up to this part (every part before it is non-empty).
      if (!found) Fail(ptr, "no object \"" + path.substr(0, slash) + "\" in the template");
      if (count > 1)
        Fail(ptr, "more than one object \"" + path.substr(0, slash) + "\" in the template");
      at = found;
      start = slash + 1;
    }
    return at;
  }

 private:
  struct PendingBinding {
    // Points into the plan's button step, which owns the spec.
    const BindingSpec* spec;
    Ref<Object> object;
    Ref<AnimatedButton> button;
  };

  void BuildNode(const NodePlan& plan, Object* o) {
    // Done before the steps run, so a component they add finds its object already switched on or
    // off as the file asks.
    if (plan.active) o->SetActive(*plan.active);
    // Every object of a template gets a RectTransform, with or without a "rect" in the file.
    // Without one it keeps the defaults: centred on its parent, 100 by 100.
    RectTransform* rect = AddRect(o);
    if (plan.anchorMin) rect->anchorMin = *plan.anchorMin;
    if (plan.anchorMax) rect->anchorMax = *plan.anchorMax;
    if (plan.pivot) rect->pivot = *plan.pivot;
    if (plan.anchoredPosition) rect->anchoredPosition = *plan.anchoredPosition;
    if (plan.sizeDelta) rect->sizeDelta = *plan.sizeDelta;
    if (plan.scale) o->localScale = *plan.scale;
    if (plan.rotation) o->localEulerAngles.z = *plan.rotation;
    for (auto& step : plan.steps) step(*this, o);
    // Recursion is as deep as the plan, which CompileNode limits to kMaxDepth. Unnamed children
    // are all called "Object", so a path can reach one only while it has no sibling of that name.
    for (auto& child : plan.children)
      BuildNode(child, E().CreateObject(child.name ? *child.name : std::string("Object"), o));
  }

  // The component a binding calls: on the button's object, else the nearest ancestor within
  // the template, else anywhere in the template, else a game-wide instance.
  Component* Nearest(Object* from, const std::string& className) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    for (Object* o = from; o; o = o->parent()) {
      if (Component* c = reg.FindOn(o, className)) return c;
      // The root itself is searched, but not what lies above it: the object the template was put
      // under is not part of the template. Without this stop a button could bind to a component of
      // the surrounding screen before one elsewhere in its own template.
      if (o == root.get()) break;
    }
    if (Component* c = FindBelow(root.get(), className)) return c;
    if (Resolver()) return Resolver()(className);
    return nullptr;
  }

  // Tests an object before its children and takes the first match in tree order, so of several
  // instances the one that comes first in the file is called. A null root, gone during loading,
  // gives nullptr.
  static Component* FindBelow(Object* o, const std::string& className) {
    if (!o) return nullptr;
    if (Component* c = ComponentRegistry::Global().FindOn(o, className)) return c;
    for (auto& child : o->children())
      if (Component* c = FindBelow(child.get(), className)) return c;
    return nullptr;
  }

  // Checks the binding against the registry before looking for a target, so a misspelt class or
  // operation is reported as such and not as a missing component. The parser checked only its
  // form.
  void Bind(const PendingBinding& pending) {
    const BindingSpec& b = *pending.spec;
    const ComponentClass* cls = ComponentRegistry::Global().Find(b.className);
    if (!cls) Fail(b.ptr, "unknown component class " + b.className);
    const ComponentOperation* op = cls->Operation(b.operation);
    // An operation may offer call, callWith or both; with both, the same name can be bound with an
    // argument or without.
    if (!op || (!op->call && !op->callWith))
      Fail(b.ptr, b.className + " has no operation " + b.operation);
    const std::string full = b.className + "." + b.operation;
    if (b.argument && !op->callWith) Fail(b.ptr, full + " takes no argument");
    if (!b.argument && !op->call) Fail(b.ptr, full + " needs an argument");
    // accepts is optional. An operation that has none is handed any argument the parser let
    // through.
    if (b.argument && op->accepts && !op->accepts(*b.argument))
      Fail(b.ptr, full + " cannot take " + Describe(*b.argument));
    if (!pending.object || !pending.button)
      Fail(b.ptr, "the button was destroyed while the template loaded");
    Component* target = Nearest(pending.object.get(), b.className);
    if (!target) Fail(b.ptr, "no " + b.className + " in the template or in the game");
    // The listener outlives the build, and the target may be destroyed first. Through the Ref a
    // later click then does nothing, where a plain pointer would dangle.
    Ref<Component> ref(target);
    if (b.argument) {
      // The function and the argument are copied into the listener, so it depends neither on the
      // registry's entry nor on the plan, which may be dropped while the button lives on.
      auto call = op->callWith;
      FieldValue arg = *b.argument;
      pending.button->AddListener(b.text, [ref, call, arg] {
        if (Component* c = ref.get()) call(c, arg);
      });
    } else {
      auto call = op->call;
      pending.button->AddListener(b.text, [ref, call] {
        if (Component* c = ref.get()) call(c);
      });
    }
  }

  // Where each was written, and what resolves and sets it (may Fail).
  std::vector<std::pair<const std::string*, std::function<void()>>> refs_;
  std::vector<PendingBinding> bindings_;
};

// Reads a template into a plan, checking every value on the way; a fault throws.
class Compiler {
 public:
  // Copies what it needs out of doc, so the document may go once this returns. What stays borrowed
  // is the registry's fields, which FieldSpec points to.
  static NodePlan Compile(const json& doc) {
    At top{doc};
    ExpectObject(top);
    NodePlan plan;
    CompileNode(top, plan, 0);
    return plan;
  }

 private:
  static void CompileNode(const At& node, NodePlan& plan, int depth) {
    // The root has depth 0, so 64 levels below it pass and the 65th is refused. Building recurses
    // over the same tree and is bounded by this check too.
    if (depth > kMaxDepth)
      Fail(node.ptr(), "objects nested deeper than " + std::to_string(kMaxDepth));
    const Keys keys = KeysOf(node, {"name", "active", "rect", "scale", "rotation", "image", "label",
                                    "button", "slider", "scrollView", "mask", "canvas",
                                    "canvasGroup", "animator", "components", "children"});
    // The root is named after its template whatever the file calls it.
    With(keys, "name", [&](const At& a) {
      std::string n = String(a);
      // Resolve splits paths at '/' and refuses empty parts, so an object with such a name could
      // not be referred to. The root's name is checked as well, although it is then ignored.
      if (n.empty() || n.find('/') != std::string::npos)
        Fail(a.ptr(), "an object's name must be non-empty and without '/'");
      if (depth > 0) plan.name = n;
    });
    With(keys, "active", [&](const At& a) { plan.active = Bool(a); });
    With(keys, "rect", [&](const At& a) { CompileRect(a, plan); });
    With(keys, "scale", [&](const At& a) {
      Vector3 v = Pair(a, -100, 100);
      // z is 1, not the 0 that Pair returns, which would flatten the object along z.
      plan.scale = Vector3{v.x, v.y, 1};
    });
    With(keys, "rotation", [&](const At& a) { plan.rotation = Number(a, -3600, 3600); });
    // From here on the order of the calls is the order in which components are added to the
    // object, whatever order the file uses.
    With(keys, "canvas", [&](const At& a) { CompileCanvas(a, plan); });
    With(keys, "canvasGroup", [&](const At& a) { CompileCanvasGroup(a, plan); });
    With(keys, "image", [&](const At& a) { CompileImage(a, plan); });
    With(keys, "label", [&](const At& a) { CompileLabel(a, plan); });
    With(keys, "mask", [&](const At& a) {
      if (Bool(a)) plan.steps.push_back([](Builder&, Object* o) { o->AddComponent<RectMask>(); });
    });
    With(keys, "button", [&](const At& a) { CompileButton(a, plan); });
    With(keys, "slider", [&](const At& a) { CompileSlider(a, plan); });
    With(keys, "scrollView", [&](const At& a) { CompileScrollView(a, plan); });
    With(keys, "animator", [&](const At& a) { CompileAnimator(a, plan); });
    With(keys, "components", [&](const At& list) {
      ExpectArray(list);
      // After the built-in widgets, so a component's factory finds the image, label or button
      // already on its object.
      for (size_t i = 0; i < list.v.size(); ++i) CompileComponent(list.Item(i), plan);
    });
    With(keys, "children", [&](const At& list) {
      ExpectArray(list);
      plan.children.reserve(list.v.size());
      for (size_t i = 0; i < list.v.size(); ++i) {
        At child = list.Item(i);
        ExpectObject(child);
        // Compiled in place. The reference from back() stays good because the nested call appends
        // only to the child's own lists, not to this one.
        plan.children.emplace_back();
        CompileNode(child, plan.children.back(), depth + 1);
      }
    });
  }

  // ---- layout ----

  static void CompileRect(const At& a, NodePlan& plan) {
    // "stretch" alone fills the parent; an "anchor" preset sets anchors and pivot together,
    // and any key written after it overrides one part.
    if (a.v.is_string()) {
      RectPreset(a, plan);
      return;
    }
    const Keys keys =
        KeysOf(a, {"anchor", "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"});
    // Read first, so a more exact key wins wherever it stands in the file: "anchor": "top" with
    // "pivot": [0.5, 0.5] keeps both anchors at (0.5, 1) and only moves the pivot to the centre.
    With(keys, "anchor", [&](const At& p) { RectPreset(p, plan); });
    With(keys, "anchorMin", [&](const At& p) { plan.anchorMin = Pair(p, -10, 10); });
    With(keys, "anchorMax", [&](const At& p) { plan.anchorMax = Pair(p, -10, 10); });
    With(keys, "pivot", [&](const At& p) { plan.pivot = Pair(p, -10, 10); });
    With(keys, "anchoredPosition", [&](const At& p) { plan.anchoredPosition = Pair(p); });
    With(keys, "sizeDelta", [&](const At& p) { plan.sizeDelta = Pair(p); });
  }

  static void RectPreset(const At& a, NodePlan& plan) {
    struct Anchor {
      float x, y;
    };
    // Apart from the table below because its two anchors differ. With the anchors at the parent's
    // corners, a sizeDelta of 0 makes the element exactly as large as its parent.
    if (String(a) == "stretch") {
      plan.anchorMin = Vector3{0, 0, 0};
      plan.anchorMax = Vector3{1, 1, 0};
      plan.pivot = Vector3{0.5f, 0.5f, 0};
      plan.sizeDelta = Vector3{0, 0, 0};
      return;
    }
    Anchor p = Choice<Anchor>(a, {{"center", {0.5f, 0.5f}},
                                  {"top", {0.5f, 1}},
                                  {"bottom", {0.5f, 0}},
                                  {"left", {0, 0.5f}},
                                  {"right", {1, 0.5f}},
                                  {"top-left", {0, 1}},
                                  {"top-right", {1, 1}},
                                  {"bottom-left", {0, 0}},
                                  {"bottom-right", {1, 0}}});
    // The pivot goes to the same point as the anchors, so the element lies inside its parent: with
    // "top-right" its own top right corner is on the parent's. The size is not touched and stays
    // at the default unless sizeDelta is given.
    plan.anchorMin = plan.anchorMax = plan.pivot = Vector3{p.x, p.y, 0};
  }

  static void CompileCanvas(const At& a, NodePlan& plan) {
    const Keys keys = KeysOf(a, {"referenceResolution", "matchWidthOrHeight", "sortingOrder"});
    // Filled while compiling and applied when the step runs. Values are therefore checked once,
    // and every build from the plan gives a new component the same settings.
    Sets<Canvas> sets;
    With(keys, "referenceResolution",
         [&](const At& p) { Put(sets, &Canvas::referenceResolution, Pair(p, 1, kMaxCoordinate)); });
    With(keys, "matchWidthOrHeight",
         [&](const At& p) { Put(sets, &Canvas::matchWidthOrHeight, Number(p, 0, 1)); });
    With(keys, "sortingOrder",
         [&](const At& p) { Put(sets, &Canvas::sortingOrder, Integer(p, -32768, 32767)); });
    plan.steps.push_back([sets = std::move(sets)](Builder&, Object* o) {
      ApplySets(sets, *o->AddComponent<Canvas>());
    });
  }

  static void CompileCanvasGroup(const At& a, NodePlan& plan) {
    Sets<CanvasGroup> sets;
    if (a.v.is_boolean()) {
      // false is the same as leaving the key out; true adds a group with its default settings.
      // Anything that is neither boolean nor object is refused by OnlyKeys.
      if (!Bool(a)) return;
    } else {
      OnlyKeys(a, {"alpha", "interactable", "blocksRaycasts"});
      With(a, "alpha", [&](const At& p) { Put(sets, &CanvasGroup::alpha, Number(p, 0, 1)); });
      With(a, "interactable", [&](const At& p) { Put(sets, &CanvasGroup::interactable, Bool(p)); });
      With(a, "blocksRaycasts",
           [&](const At& p) { Put(sets, &CanvasGroup::blocksRaycasts, Bool(p)); });
    }
    plan.steps.push_back([sets = std::move(sets)](Builder&, Object* o) {
      ApplySets(sets, *o->AddComponent<CanvasGroup>());
    });
  }

  // ---- widgets ----

  static void CompileImage(const At& a, NodePlan& plan) {
    const Keys keys = KeysOf(a, {"picture", "color", "type", "border", "fillAmount",
                                 "preserveAspect", "raycastTarget", "nativeSize"});
    Sets<Image> sets;
    // Kept apart from the sets because it is no field but a call to make after them.
    bool nativeSize = false;
    With(keys, "picture", [&](const At& p) { Put(sets, &Image::picture, String(p)); });
    With(keys, "color", [&](const At& p) { Put(sets, &Image::color, ColorValue(p)); });
    With(keys, "type", [&](const At& p) {
      Put(sets, &Image::type,
          Choice<Image::Type>(p, {{"simple", Image::Type::Simple},
                                  {"sliced", Image::Type::Sliced},
                                  {"filled", Image::Type::Filled},
                                  {"tiled", Image::Type::Tiled}}));
    });
    With(keys, "border", [&](const At& p) {
      if (!p.v.is_array() || p.v.size() != 4) p.Wrong("[left, top, right, bottom]");
      Put(sets, &Image::border,
          Image::Border{Number(p.Item(0), 0, kMaxCoordinate), Number(p.Item(1), 0, kMaxCoordinate),
                        Number(p.Item(2), 0, kMaxCoordinate),
                        Number(p.Item(3), 0, kMaxCoordinate)});
    });
    With(keys, "fillAmount", [&](const At& p) { Put(sets, &Image::fillAmount, Number(p, 0, 1)); });
    With(keys, "preserveAspect", [&](const At& p) { Put(sets, &Image::preserveAspect, Bool(p)); });
    With(keys, "raycastTarget", [&](const At& p) { Put(sets, &Image::raycastTarget, Bool(p)); });
    With(keys, "nativeSize", [&](const At& p) { nativeSize = Bool(p); });
    plan.steps.push_back([sets = std::move(sets), nativeSize](Builder&, Object* o) {
      auto* image = o->AddComponent<Image>();
      ApplySets(sets, *image);
      // Last, so it runs with the picture, type and border in place. The rect from the file was
      // written before any step.
      if (nativeSize) image->SetNativeSize();
    });
  }

  static void CompileLabel(const At& a, NodePlan& plan) {
    const Keys keys = KeysOf(a, {"text", "fontSize", "color", "align", "valign", "bold", "wrap",
                                 "outline", "outlineColor", "outlineWidth", "shadow", "shadowColor",
                                 "shadowOffset", "raycastTarget"});
    Sets<Label> sets;
    With(keys, "text", [&](const At& p) { Put(sets, &Label::text, String(p)); });
    With(keys, "fontSize", [&](const At& p) { Put(sets, &Label::fontSize, Number(p, 1, 2000)); });
    With(keys, "color", [&](const At& p) { Put(sets, &Label::color, ColorValue(p)); });
    With(keys, "align", [&](const At& p) {
      Put(sets, &Label::alignment,
          Choice<Label::HAlign>(p, {{"left", Label::HAlign::Left},
                                    {"center", Label::HAlign::Center},
                                    {"right", Label::HAlign::Right}}));
    });
    With(keys, "valign", [&](const At& p) {
      Put(sets, &Label::verticalAlignment,
          Choice<Label::VAlign>(p, {{"top", Label::VAlign::Top},
                                    {"middle", Label::VAlign::Middle},
                                    {"bottom", Label::VAlign::Bottom}}));
    });
    With(keys, "bold", [&](const At& p) { Put(sets, &Label::bold, Bool(p)); });
    With(keys, "wrap", [&](const At& p) { Put(sets, &Label::wrap, Bool(p)); });
    With(keys, "outline", [&](const At& p) {
      // A nested object gets the same check for unknown keys as the label itself, and its faults
      // point inside it, for example to "/label/outline/width".
      OnlyKeys(p, {"color", "width"});
      With(p, "color", [&](const At& q) { Put(sets, &Label::outlineColor, ColorValue(q)); });
      With(p, "width", [&](const At& q) { Put(sets, &Label::outlineWidth, Number(q, 0, 1000)); });
    });
    With(keys, "shadow", [&](const At& p) {
      OnlyKeys(p, {"color", "offset"});
      With(p, "color", [&](const At& q) { Put(sets, &Label::shadowColor, ColorValue(q)); });
      With(p, "offset",
           [&](const At& q) { Put(sets, &Label::shadowOffset, Pair(q, -1000, 1000)); });
    });
    // The same, written flat as the label's own fields are named.
    With(keys, "outlineColor",
         [&](const At& q) { Put(sets, &Label::outlineColor, ColorValue(q)); });
    // The flat keys are read after the nested ones, so when a file gives both, the flat value is
    // set last and stays.
    With(keys, "outlineWidth",
         [&](const At& q) { Put(sets, &Label::outlineWidth, Number(q, 0, 1000)); });
    With(keys, "shadowColor", [&](const At& q) { Put(sets, &Label::shadowColor, ColorValue(q)); });
    With(keys, "shadowOffset",
         [&](const At& q) { Put(sets, &Label::shadowOffset, Pair(q, -1000, 1000)); });
    With(keys, "raycastTarget", [&](const At& p) { Put(sets, &Label::raycastTarget, Bool(p)); });
    plan.steps.push_back([sets = std::move(sets)](Builder&, Object* o) {
      ApplySets(sets, *o->AddComponent<Label>());
    });
  }

  static void CompileButton(const At& a, NodePlan& plan) {
    const Keys keys = KeysOf(a, {"interactable", "clickOnRelease", "onClick"});
    Sets<AnimatedButton> sets;
    std::vector<BindingSpec> bindings;
    With(keys, "interactable",
         [&](const At& p) { Put(sets, &AnimatedButton::interactable, Bool(p)); });
    With(keys, "clickOnRelease",
         [&](const At& p) { Put(sets, &AnimatedButton::clickOnRelease, Bool(p)); });
    With(keys, "onClick", [&](const At& list) {
      ExpectArray(list);
      // Only the form is checked here. Whether the class, the operation and a target exist is left
      // to Builder::Bind, since the target may be a component that is not built yet.
      for (size_t i = 0; i < list.v.size(); ++i) bindings.push_back(ParseBinding(list.Item(i)));
    });
    plan.steps.push_back(
        [sets = std::move(sets), bindings = std::move(bindings)](Builder& b, Object* o) {
          auto* button = o->AddComponent<AnimatedButton>();
          ApplySets(sets, *button);
          // The builder keeps the address of binding, which lives in this closure inside the plan.
          // Listeners are later added in the same order as in the file.
          for (auto& binding : bindings) b.AddBinding(binding, o, button);
        });
  }

  static PathSpec PathOf(const At& p) { return {String(p), p.ptr()}; }

  // A widget's reference to another object of the template, set once every object exists and
  // recorded for the dump as a field set through the registry is.
  template <class W>
  static void LinkLater(Builder& b, const std::optional<PathSpec>& spec, const Ref<W>& ref,
                        const char* className, const char* field, Ref<Object> W::*member) {
    // A reference the file leaves out keeps the component's default; for a scroll view's viewport
    // that means the view's own object.
    if (!spec) return;
    b.Later(*spec, [ref, className, field, member](Object* target) {
      ref.get()->*member = Ref<Object>(target);
      // Without this record FindFieldTarget could not answer for "Slider.fillRect", since the
      // member is written directly and not through the registry.
      ComponentRegistry::RecordLink(ref.get(), className, field, target);
    });
  }

  static void CompileSlider(const At& a, NodePlan& plan) {
    OnlyKeys(a, {"fill", "handle", "value"});
    std::optional<PathSpec> fill, handle;
    // The string is the value's JSON pointer, which Later needs to place an error from the delayed
    // SetValue.
    std::optional<std::pair<float, std::string>> value;
    With(a, "fill", [&](const At& p) { fill = PathOf(p); });
    With(a, "handle", [&](const At& p) { handle = PathOf(p); });
    With(a, "value", [&](const At& p) { value.emplace(Number(p, 0, 1), p.ptr()); });
    plan.steps.push_back([fill, handle, value](Builder& b, Object* o) {
      // Held as a Ref because the links and the value are set by closures that run after the whole
      // tree is built.
      Ref<Slider> ref(o->AddComponent<Slider>());
      LinkLater(b, fill, ref, "Slider", "fillRect", &Slider::fillRect);
      LinkLater(b, handle, ref, "Slider", "handleRect", &Slider::handleRect);
      // The value goes in last, once the fill is known, so the fill follows it from the start.
      if (value) b.Later(value->second, [ref, v = value->first] { ref->SetValue(v); });
    });
  }

  static void CompileScrollView(const At& a, NodePlan& plan) {
    OnlyKeys(a, {"content", "viewport", "vertical", "horizontal", "inertia", "decelerationRate"});
    std::optional<PathSpec> content, viewport;
    Sets<ScrollView> sets;
    With(a, "content", [&](const At& p) { content = PathOf(p); });
    With(a, "viewport", [&](const At& p) { viewport = PathOf(p); });
    With(a, "vertical", [&](const At& p) { Put(sets, &ScrollView::vertical, Bool(p)); });
    With(a, "horizontal", [&](const At& p) { Put(sets, &ScrollView::horizontal, Bool(p)); });
    With(a, "inertia", [&](const At& p) { Put(sets, &ScrollView::inertia, Bool(p)); });
    // The glide multiplies its velocity by rate^dt, so 0 ends it in the first frame in which time
    // passes, 1 would keep its speed until it meets an edge, and anything above 1 would make it
    // faster.
    With(a, "decelerationRate",
         [&](const At& p) { Put(sets, &ScrollView::decelerationRate, Number(p, 0, 1)); });
    plan.steps.push_back([content, viewport, sets = std::move(sets)](Builder& b, Object* o) {
      auto* scroll = o->AddComponent<ScrollView>();
      Ref<ScrollView> ref(scroll);
      LinkLater(b, content, ref, "ScrollView", "content", &ScrollView::content);
      LinkLater(b, viewport, ref, "ScrollView", "viewport", &ScrollView::viewport);
      ApplySets(sets, *scroll);
    });
  }

  static void CompileAnimator(const At& a, NodePlan& plan) {
    Sets<Animator> sets;
    if (a.v.is_string()) {
      sets.push_back(AnimatorPreset(a));
    } else {
      OnlyKeys(a, {"preset", "states", "defaultState"});
      Animator shape;  // the states so far, which the default state must be one of
      auto add = [&](std::function<void(Animator&)> set) {
        set(shape);
        // The same closure has just run on shape and will run on the real Animator at each build,
        // so both end up with the same states in the same order.
        sets.push_back(std::move(set));
      };
      // Preset, then states, then the default: each builds on the one before, and the order in the
      // file does not matter.
      With(a, "preset", [&](const At& p) { add(AnimatorPreset(p)); });
      With(a, "states", [&](const At& list) {
        ExpectArray(list);
        for (size_t i = 0; i < list.v.size(); ++i)
          add([s = State(list.Item(i))](Animator& animator) { animator.AddState(s); });
      });
      With(a, "defaultState", [&](const At& p) {
        std::string name = String(p);
        // Looked up on shape, so the states a preset adds count as well as those listed, and a
        // wrong name is refused before any object exists.
        if (!shape.FindState(name)) Fail(p.ptr(), "no state \"" + name + "\" on this animator");
        add([name](Animator& animator) { animator.defaultState = name; });
      });
    }
    plan.steps.push_back([sets = std::move(sets)](Builder&, Object* o) {
      ApplySets(sets, *o->AddComponent<Animator>());
    });
  }

  static std::function<void(Animator&)> AnimatorPreset(const At& a) {
    enum class Kind { Popup, Pressed };
    Kind kind = Choice<Kind>(a, {{"popup", Kind::Popup}, {"pressed", Kind::Pressed}});
    if (kind == Kind::Popup) return [](Animator& animator) { animator.AddOpenClose(); };
    return [](Animator& animator) { animator.AddPressed(); };
  }

  // Only what a state names is animated: a state that gives no scale leaves the scale alone.
  static AnimState State(const At& a) {
    OnlyKeys(a, {"name", "duration", "scaleFrom", "scaleTo", "alphaFrom", "alphaTo", "offsetFrom",
                 "offsetTo", "ease", "alphaEase", "pingPong"});
    if (!a.Has("name")) Fail(a.ptr(), "a state needs a \"name\"");
    AnimState s;
    s.name = String(a.Key("name"));
    // Either end is enough to switch that part on; the end left out keeps AnimState's default. A
    // state with just a name and "alphaFrom" animates alpha and leaves scale and offset alone.
    s.animateScale = a.Has("scaleFrom") || a.Has("scaleTo");
    s.animateAlpha = a.Has("alphaFrom") || a.Has("alphaTo");
    s.animateOffset = a.Has("offsetFrom") || a.Has("offsetTo");
    auto scale = [](const At& p) {
      Vector3 v = Pair(p, -100, 100);
      return Vector3{v.x, v.y, 1};
    };
    With(a, "duration", [&](const At& p) { s.duration = Number(p, 0, 60); });
    With(a, "scaleFrom", [&](const At& p) { s.scaleFrom = scale(p); });
    With(a, "scaleTo", [&](const At& p) { s.scaleTo = scale(p); });
    With(a, "alphaFrom", [&](const At& p) { s.alphaFrom = Number(p, 0, 1); });
    With(a, "alphaTo", [&](const At& p) { s.alphaTo = Number(p, 0, 1); });
    With(a, "offsetFrom", [&](const At& p) { s.offsetFrom = Pair(p); });
    With(a, "offsetTo", [&](const At& p) { s.offsetTo = Pair(p); });
    auto ease = [](const At& p) {
      return Choice<Ease>(p, {{"linear", Ease::Linear},
                              {"outBack", Ease::OutBack},
                              {"outQuad", Ease::OutQuad},
                              {"inQuad", Ease::InQuad},
                              {"inOutQuart", Ease::InOutQuart},
                              {"inOutCirc", Ease::InOutCirc},
                              {"inOutSine", Ease::InOutSine}});
    };
    With(a, "ease", [&](const At& p) { s.ease = ease(p); });
    // Set apart from "ease", so alpha can follow a curve of its own; both accept the same names.
    With(a, "alphaEase", [&](const At& p) { s.alphaEase = ease(p); });
    With(a, "pingPong", [&](const At& p) { s.pingPong = Bool(p); });
    return s;
  }

  // ---- the game's screen components ----

  // A field of a component as the file sets it: a value at once, references once every
  // object exists.
  struct FieldSpec {
    std::string name, ptr;
    // Points into the registry, so it holds only for the registry generation the plan was compiled
    // under.
    const ComponentField* field;
    // Meaningful only when the field has a setValue; for references it stays at the false that
    // CompileField puts there.
    FieldValue value;             // setValue
    std::vector<PathSpec> paths;  // setList, or the one path of set
  };

  static void CompileComponent(const At& a, NodePlan& plan) {
    OnlyKeys(a, {"type", "fields"});
    if (!a.Has("type")) Fail(a.ptr(), "a component needs a \"type\"");
    At type = a.Key("type");
    std::string className = String(type);
    const ComponentClass* cls = ComponentRegistry::Global().Find(className);
    if (!cls) Fail(type.ptr(), "unknown component class " + className);
    std::vector<FieldSpec> fields;
    With(a, "fields", [&](const At& list) {
      ExpectObject(list);
      // The library's default object keeps its keys sorted, so fields are set in order of their
      // names and not as written. A setter must not count on another field having been set before
      // it.
      for (auto it = list.v.begin(); it != list.v.end(); ++it) {
        At value{it.value(), &list, At::Via::Key, it.key()};
        const ComponentField* field = cls->Field(it.key());
        if (!field) Fail(value.ptr(), className + " has no field " + it.key());
        // Comes after the lookup of the name, so a misspelt field is refused even when its value
        // is null.
        if (value.v.is_null()) continue;  // left unset on purpose
        fields.push_back(CompileField(className, *field, value));
      }
    });
    plan.steps.push_back(
        [className, typePtr = type.ptr(), fields = std::move(fields)](Builder& b, Object* o) {
          const ComponentRegistry& reg = ComponentRegistry::Global();
          Component* c = nullptr;
          // The factory is game code: an exception from it is reported at the component's "type",
          // and the nullptr test below covers a class that could not be created without throwing.
          Builder::Guarded(typePtr, [&] { c = reg.Create(className, o); });
          if (!c) Fail(typePtr, "could not create a " + className);
          Ref<Component> ref(c);
          for (const FieldSpec& f : fields) SetField(b, ref, f);
        });
  }

  static FieldSpec CompileField(const std::string& className, const ComponentField& field,
                                const At& value) {
    FieldSpec spec{field.name, value.ptr(), &field, false, {}};
    // Which setter the registry gives decides how the value is read: setValue takes a plain value,
    // setList an array of paths, and otherwise a single path is expected.
    if (field.setValue) {
      spec.value = ValueOf(value);
    } else if (field.setList) {
      ExpectArray(value);
      for (size_t i = 0; i < value.v.size(); ++i) spec.paths.push_back(PathOf(value.Item(i)));
    } else {
      if (!value.v.is_string())
        value.Wrong("a path to an object (" + className + "." + field.name + ")");
      // The path and the field are the same value in the file, so they share one pointer.
      spec.paths.push_back({value.v.get<std::string>(), spec.ptr});
    }
    return spec;
  }

  // Called during the build, when f already lives in the plan's step; that is why the delayed
  // closures below may capture it by reference.
  static void SetField(Builder& b, const Ref<Component>& ref, const FieldSpec& f) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    auto check = [](const Ref<Component>& ref, const FieldSpec& f, bool ok,
                    const std::string& why) {
      // Tested before ok: if the component is gone, that is the real cause, and a failed setter
      // would only hide it.
      if (!ref) Fail(f.ptr, "the component was destroyed while the template loaded");
      if (!ok) Fail(f.ptr, why);
    };
    if (f.field->setValue) {
      std::string why;
      bool ok = false;
      // A plain value needs no other object, so it is set at once and is in place before any
      // reference is resolved.
      Builder::Guarded(f.ptr, [&] { ok = reg.SetFieldValue(ref.get(), f.name, f.value, &why); });
      check(ref, f, ok, why);
    } else if (f.field->setList) {
      b.Later(f.ptr, [&b, &reg, ref, &f, check] {
        std::vector<Object*> targets;
        // Every path is resolved before the list is set, so one missing object leaves the field
        // untouched. Each carries its own pointer, and the fault names the item, such as
        // "/components/0/fields/slots/2".
        for (auto& path : f.paths) targets.push_back(b.Resolve(path.path, path.ptr));
        std::string why;
        // "ref &&" keeps the registry from being called with a destroyed component. check takes
        // why by reference, so the text written while its arguments are evaluated still reaches
        // the message.
        check(ref, f, ref && reg.SetFieldList(ref.get(), f.name, targets, &why), why);
      });
    } else {
      b.Later(f.ptr, [&b, &reg, ref, &f, check] {
        // paths[0] exists: CompileField stores one path for a field of this kind or refuses the
        // value.
        Object* target = b.Resolve(f.paths[0].path, f.ptr);
        std::string why;
        check(ref, f, ref && reg.SetField(ref.get(), f.name, target, &why), why);
      });
    }
  }
};

// Gives the root object its name: "ui/Shop.json" becomes "Shop". A file called just ".json" keeps
// that name, and a path that ends in '/' falls back to "Template".
std::string Stem(const std::string& file) {
  size_t slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  if (base.size() > 5 && base.ends_with(".json")) base.resize(base.size() - 5);
  return base.empty() ? std::string("Template") : base;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the news.
// A number too big for a double is reported without a place, so find its literal in the text.
std::string JsonFault(const json::exception& e, const std::string& text) {
  std::string s = e.what();
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  size_t open = s.find("parsing '");
  if (s.find(" at line ") == std::string::npos && open != std::string::npos) {
    // 9 is the length of "parsing '", so from is the first character of the quoted number and to
    // the quote that closes it.
    size_t from = open + 9, to = s.find('\'', from);
    // Finds the first occurrence of the literal in the text; if there is none, the message stays
    // without a place.
    size_t at = to == std::string::npos ? std::string::npos : text.find(s.substr(from, to - from));
    if (at != std::string::npos) {
      size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
      size_t lineStart = text.rfind('\n', at);
      // Columns count from 1. If the newline before the number is at index 1 and the number at
      // index 8, it stands at column 8 - 2 + 1 = 7; on the first line the count starts from index
      // 0.
      size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
      s += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
  }
  return s;
}

// Templates read and checked before, by their text: a popup is built many times a game, and a
// bot plays thousands of games, each building the same screens. A plan holds the component
// classes and fields it was checked against, so registering any class again reads the text
// anew. Bounded so that generated templates cannot grow it without end; shared by every
// thread's game. A refused text is not kept: it is read and refused the same way every time.
class Plans {
 public:
  static std::shared_ptr<const NodePlan> Find(const std::string& text, uint64_t generation) {
    Plans& p = Get();
    std::lock_guard<std::mutex> lock(p.mutex_);
    auto it = p.plans_.find(text);
    // An entry from another generation is treated as absent but left in the map; the Keep that
    // follows a successful compile replaces it. Returning a shared_ptr lets a build go on with its
    // plan even if the entry is replaced meanwhile.
    return it != p.plans_.end() && it->second.generation == generation ? it->second.plan : nullptr;
  }
  static void Keep(const std::string& text, std::shared_ptr<const NodePlan> plan,
                   uint64_t generation) {
    // 8 MiB, counted over the texts alone and not over the plans made from them.
    constexpr size_t kMaxBytes = size_t{8} << 20;
    Plans& p = Get();
    std::lock_guard<std::mutex> lock(p.mutex_);
    // The same text again, for instance under a new generation. The key stays, so bytes_ does not
    // change, and this works even when the store is full.
    if (auto it = p.plans_.find(text); it != p.plans_.end()) {
      it->second = {std::move(plan), generation};
    } else if (p.bytes_ + text.size() <= kMaxBytes) {
      p.plans_.emplace(text, Entry{std::move(plan), generation});
      p.bytes_ += text.size();
    }
  }

 private:
  static Plans& Get() {
    static Plans plans;
    return plans;
  }
  struct Entry {
    // const because several threads may build from one plan at the same moment, after the lock is
    // released. Steps must therefore not change what they captured.
    std::shared_ptr<const NodePlan> plan;
    uint64_t generation;
  };
  // Guards plans_ and bytes_, which have to change together. Compiling and building happen outside
  // it.
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> plans_;
  size_t bytes_ = 0;
};

}  // namespace

void SetComponentResolver(ComponentResolver resolver) {
  Resolver() = std::move(resolver);
}

// Text to plan to objects: a known text skips straight to the build, a new one is parsed, compiled
// and kept first. On any fault it returns nullptr with the reason in error, if error is given.
Object* InstantiateTemplateText(const std::string& text, const std::string& file, Object* parent,
                                std::string* error) {
  Builder builder;
  auto refuse = [&](const std::string& pointer, const std::string& message) -> Object* {
    // Whatever was built hangs below the root, so destroying the root removes it all. After a
    // fault in parsing or compiling there is no root and nothing to do.
    if (Object* half = builder.root.get()) E().DestroyImmediate(half);
    // Reads like "Shop.json: /children/0/rect: expected an object, found 7"; with an empty pointer
    // the middle part is dropped.
    if (error) *error = file + ": " + (pointer.empty() ? "" : pointer + ": ") + message;
    return nullptr;
  };
  // Reading the file's values and building from them fail alike: at a place in the file, or
  // in game code called on the way.
  auto guarded = [&](auto&& run) -> Object* {
    try {
      return run();
    } catch (const Fault& f) {
      return refuse(f.pointer, f.message);
    } catch (const std::exception& e) {
      return refuse("", std::string("could not be built: ") + e.what());
    } catch (...) {
      return refuse("", "could not be built");
    }
  };
  // Read before compiling: if another thread registers a class meanwhile, the plan is kept under a
  // number that no longer matches and will not be found again.
  const uint64_t generation = ComponentRegistry::Global().generation();
  std::shared_ptr<const NodePlan> plan = Plans::Find(text, generation);
  if (!plan) {
    json doc;
    try {
      doc = json::parse(text);
    } catch (const json::exception& e) {
      // A syntax error has no JSON pointer, since no document exists yet, so it is reported by
      // line and column instead.
      return refuse("", "not valid JSON: " + JsonFault(e, text));
    } catch (...) {
      return refuse("", "could not be read");
    }
    // guarded returns nullptr from a refusal, and the closure below returns nullptr on success as
    // well, so a flag has to tell the two apart.
    bool planned = false;
    Object* refused = guarded([&]() -> Object* {
      plan = std::make_shared<const NodePlan>(Compiler::Compile(doc));
      planned = true;
      return nullptr;
    });
    if (!planned) return refused;
    // Kept before building, so a template that game code refuses during the build is still not
    // parsed again on the next try.
    Plans::Keep(text, plan, generation);
  }
  // plan is held by this function for the whole call, as the builder's pointers into it require.
  return guarded([&] { return builder.Build(*plan, Stem(file), parent); });
}

Object* InstantiateTemplate(const std::string& file, Object* parent, std::string* error) {
  std::string path = file;
  // A plain name is looked up among the game's own screens: "Shop" becomes "ui/Shop.json" under
  // the asset directory. A name that already ends in ".json" is used as a path just as given.
  if (!file.ends_with(".json")) path = E().resources.assetDir() + "/ui/" + file + ".json";
  // Screens are small; a template far larger than any we ship is refused unread.
  std::string why;
  std::shared_ptr<const std::string> text = ReadKeptText(path, 4u * 1024 * 1024, &why);
  if (!text) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  // Passing the full path makes error messages name the real file, while Stem still takes the
  // root's name from its last part.
  return InstantiateTemplateText(*text, path, parent, error);
}

// ---------------------------------------------------------------- introspection

namespace {

void Walk(const Object* o, bool activeOnly, const std::function<bool(const Object*)>& visit) {
  // Leaves out the whole subtree, not just the object, so testing activeSelf at each level is
  // enough for everything below the starting point. Inactive parents above that point are not
  // looked at.
  if (activeOnly && !o->activeSelf()) return;
  // Returning true ends the descent at this object only; the caller's loop still goes on to its
  // siblings.
  if (visit(o)) return;
  for (auto& child : o->children()) Walk(child.get(), activeOnly, visit);
}

// Depth-first over root's subtree, or over every scene root; stops once visit returns true.
void WalkScene(const Object* root, bool activeOnly,
               const std::function<bool(const Object*)>& visit) {
  bool done = false;
  auto wrapped = [&](const Object* o) {
    // Once done is set, every later call returns true without asking visit again. The siblings
    // Walk still passes over therefore cost one check each, and a found result cannot be
    // overwritten.
    if (!done) done = visit(o);
    return done;
  };
  if (root) {
    Walk(root, activeOnly, wrapped);
    return;
  }
  const auto& roots = E().roots();
  for (size_t i = 0; i < roots.size() && !done; ++i) Walk(roots[i].get(), activeOnly, wrapped);
}

// A binding asked for without an argument matches it with any argument: scripts press
// "UI_Level.BeginBoosterClick" and pick the slot by k.
bool SameBinding(std::string_view bound, std::string_view asked) {
  if (bound == asked) return true;
  // The character after the match must be '(': "Shop.Buy" finds "Shop.Buy(6)" but not
  // "Shop.BuyAll". The size test keeps that index in range. If asked has an argument itself, only
  // an equal text matches.
  return asked.find('(') == std::string_view::npos && bound.size() > asked.size() &&
         bound.starts_with(asked) && bound[asked.size()] == '(';
}

}  // namespace

std::vector<std::string> FieldsReferringTo(const Object* object) {
  if (!object) return {};
  return ComponentRegistry::LinksTo(object);
}

std::vector<std::string> ClickBindings(const Object* object) {
  std::vector<std::string> out;
  if (!object) return out;
  // Lists names as ParseBinding wrote them, with their arguments, in the order the listeners were
  // added. An object without a button gives an empty list.
  if (auto* button = object->GetComponent<AnimatedButton>())
    for (auto& b : button->onClick) out.push_back(b.name);
  return out;
}

Object* FindClickElement(std::string_view binding, size_t k, const Object* root, bool activeOnly) {
  const Object* found = nullptr;
  WalkScene(root, activeOnly, [&](const Object* o) {
    auto* button = o->GetComponent<AnimatedButton>();
    if (!button) return false;
    for (auto& b : button->onClick)
      if (SameBinding(b.name, binding)) {
        // k counts from 0 in depth-first order and runs down across all objects visited: with k =
        // 1 the first matching button lowers it to 0 and the second is returned.
        if (k == 0) {
          found = o;
          return true;
        }
        --k;
        break;  // one element counts once, however often it names the binding
      }
    return false;
  });
  // The walk reads through const pointers, but callers get an object they may act on, for example
  // to click it.
  return const_cast<Object*>(found);
}

Object* FindFieldTarget(std::string_view classField, const Object* root) {
  size_t dot = classField.find('.');
  // Both names are needed: "Slider.fillRect" splits into the class "Slider" and the field
  // "fillRect", and a text without a dot finds nothing.
  if (dot == std::string_view::npos) return nullptr;
  std::string_view className = classField.substr(0, dot), field = classField.substr(dot + 1);
  // Fetched once before the walk, so the list is not asked for again at each object.
  std::vector<FieldLink> links = ComponentRegistry::Links();
  Object* found = nullptr;
  // Inactive objects are searched too, so a reference held by a closed popup can be found.
  WalkScene(root, false, [&](const Object* o) {
    for (auto& c : o->components())
      for (auto& link : links)
        if (link.owner == c.get() && link.className == className && link.field == field) {
          found = link.target.get();
          return true;
        }
    return false;
  });
  return found;
}

}  // namespace engine
