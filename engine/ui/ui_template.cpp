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

ComponentResolver& Resolver() {
  static ComponentResolver resolver;
  return resolver;
}

struct Fault {
  std::string pointer;
  std::string message;
};

[[noreturn]] void Fail(const std::string& pointer, std::string message) {
  throw Fault{pointer, std::move(message)};
}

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
    default:
      return "an unexpected value";
  }
}

// A value and where it sits in the file. The JSON pointer is spelt out only when a message
// or a later check needs it: building a screen walks thousands of values.
struct At {
  enum class Via { Top, Key, Index, Same };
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
    if (it == v.end()) return {v.at(std::string(k)), this, Via::Key, k};  // throws
    return {*it, this, Via::Key, k};
  }
  At Item(size_t i) const { return {v.at(i), this, Via::Index, {}, i}; }
  bool Has(std::string_view k) const { return v.is_object() && v.find(k) != v.end(); }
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
  ExpectObject(a);
  for (auto it = a.v.begin(); it != a.v.end(); ++it) {
    if (it.key() == "comment") continue;
    bool known = false;
    for (auto k : allowed) known = known || it.key() == k;
    if (!known) Fail(a.ptr() + "/" + EscapeKey(it.key()), "unknown key \"" + it.key() + "\"");
  }
}

// An object's values by the keys it may have, found in one pass that also refuses any other
// key (as OnlyKeys does): a node's dozen optional keys then cost no search of the object each.
struct Keys {
  const At& obj;
  std::array<std::string_view, 24> names{};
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
    if (i == k.count) Fail(a.ptr() + "/" + EscapeKey(key), "unknown key \"" + key + "\"");
    k.values[i] = &it.value();
  }
  return k;
}

template <class F>
void With(const Keys& keys, std::string_view key, F&& apply) {
  for (size_t i = 0; i < keys.count; ++i)
    if (keys.names[i] == key) {
      if (keys.values[i]) apply(At{*keys.values[i], &keys.obj, At::Via::Key, keys.names[i]});
      return;
    }
}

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
  double d = a.v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    Fail(a.ptr(), "number out of range (" + a.v.dump() + "; from " + json(lo).dump() + " to " +
                      json(hi).dump() + ")");
  return static_cast<float>(d);
}

int Integer(const At& a, int64_t lo, int64_t hi) {
  if (!a.v.is_number_integer()) a.Wrong("a whole number");
  bool inRange = a.v.is_number_unsigned() ? a.v.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                          : a.v.get<int64_t>() >= lo && a.v.get<int64_t>() <= hi;
  if (!inRange)
    Fail(a.ptr(), "number out of range (" + a.v.dump() + "; from " + std::to_string(lo) + " to " +
                      std::to_string(hi) + ")");
  return static_cast<int>(a.v.get<int64_t>());
}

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
  float channel[4] = {1, 1, 1, 1};
  for (size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) Fail(a.ptr(), "not a hex colour: \"" + s + "\"");
    channel[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {channel[0], channel[1], channel[2], channel[3]};
}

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
  if (a.v.is_number()) return a.v.get<double>();
  if (a.v.is_string()) return a.v.get<std::string>();
  a.Wrong("true or false, a number or a string");
}

struct PendingBinding {
  Ref<Object> object;
  Ref<AnimatedButton> button;
  std::string className, operation, ptr;
  std::optional<FieldValue> argument;
  std::string text;  // the name the dump shows, the argument written as JSON
};

// "Class.Operation" or "Class.Operation(argument)", the argument a JSON value (6, true,
// "Shop"); refused unless both names are there.
PendingBinding ParseBinding(const At& a) {
  std::string s = String(a);
  PendingBinding b;
  b.ptr = a.ptr();
  b.text = s;
  std::string name = s;
  size_t open = s.find('(');
  if (open != std::string::npos) {
    if (s.back() != ')')
      Fail(a.ptr(), "expected \"Class.Operation(argument)\", found \"" + s + "\"");
    std::string arg = s.substr(open + 1, s.size() - open - 2);
    json value;
    try {
      value = json::parse(arg);
    } catch (const json::exception&) {
      Fail(a.ptr(), "the argument in \"" + s + "\" is not a number, true, false or a \"text\"");
    }
    b.argument = ValueOf(At{value, &a, At::Via::Same});
    name = s.substr(0, open);
  }
  if (b.argument) b.text = name + "(" + Describe(*b.argument) + ")";
  size_t dot = name.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() ||
      name.find('.', dot + 1) != std::string::npos)
    Fail(a.ptr(), "expected \"Class.Operation\", found \"" + s + "\"");
  b.className = name.substr(0, dot);
  b.operation = name.substr(dot + 1);
  return b;
}

class Loader {
 public:
  Ref<Object> root;

  Object* Build(const json& doc, const std::string& name, Object* parent) {
    At top{doc};
    ExpectObject(top);
    Object* r = E().CreateObject(name, parent);
    root = Ref<Object>(r);
    BuildNode(top, r, 0);
    for (auto& [ptr, apply] : refs_) Guarded(ptr, apply);
    for (auto& b : bindings_) Bind(b);
    return r;
  }

 private:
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
  // The same, with the place written out only when there is a fault to place.
  template <class F>
  static void Guarded(const At& where, F&& run) {
    try {
      run();
    } catch (const Fault&) {
      throw;
    } catch (const std::exception& e) {
      Fail(where.ptr(), e.what());
    }
  }

  void BuildNode(const At& node, Object* o, int depth) {
    if (depth > kMaxDepth)
      Fail(node.ptr(), "objects nested deeper than " + std::to_string(kMaxDepth));
    const Keys keys = KeysOf(node, {"name", "active", "rect", "scale", "rotation", "image", "label",
                                    "button", "slider", "scrollView", "mask", "canvas",
                                    "canvasGroup", "animator", "components", "children"});
    // The root is named after its template whatever the file calls it.
    With(keys, "name", [&](const At& a) {
      std::string n = String(a);
      if (n.empty() || n.find('/') != std::string::npos)
        Fail(a.ptr(), "an object's name must be non-empty and without '/'");
      if (depth > 0) o->name = n;
    });
    With(keys, "active", [&](const At& a) { o->SetActive(Bool(a)); });
    RectTransform* rect = AddRect(o);
    With(keys, "rect", [&](const At& a) { ApplyRect(a, rect); });
    With(keys, "scale", [&](const At& a) {
      Vector3 v = Pair(a, -100, 100);
      o->localScale = {v.x, v.y, 1};
    });
    With(keys, "rotation", [&](const At& a) { o->localEulerAngles.z = Number(a, -3600, 3600); });
    With(keys, "canvas", [&](const At& a) { ApplyCanvas(a, o); });
    With(keys, "canvasGroup", [&](const At& a) { ApplyCanvasGroup(a, o); });
    With(keys, "image", [&](const At& a) { ApplyImage(a, o); });
    With(keys, "label", [&](const At& a) { ApplyLabel(a, o); });
    With(keys, "mask", [&](const At& a) {
      if (Bool(a)) o->AddComponent<RectMask>();
    });
    With(keys, "button", [&](const At& a) { ApplyButton(a, o); });
    With(keys, "slider", [&](const At& a) { ApplySlider(a, o); });
    With(keys, "scrollView", [&](const At& a) { ApplyScrollView(a, o); });
    With(keys, "animator", [&](const At& a) { ApplyAnimator(a, o); });
    With(keys, "components", [&](const At& list) {
      ExpectArray(list);
      for (size_t i = 0; i < list.v.size(); ++i) ApplyComponent(list.Item(i), o);
    });
    With(keys, "children", [&](const At& list) {
      ExpectArray(list);
      for (size_t i = 0; i < list.v.size(); ++i) {
        At child = list.Item(i);
        ExpectObject(child);
        BuildNode(child, E().CreateObject("Object", o), depth + 1);
      }
    });
  }

  // ---- layout ----

  static void ApplyRect(const At& a, RectTransform* rect) {
    // "stretch" alone fills the parent; an "anchor" preset sets anchors and pivot together,
    // and any key written after it overrides one part.
    if (a.v.is_string()) {
      RectPreset(a, rect);
      return;
    }
    const Keys keys =
        KeysOf(a, {"anchor", "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"});
    With(keys, "anchor", [&](const At& p) { RectPreset(p, rect); });
    With(keys, "anchorMin", [&](const At& p) { rect->anchorMin = Pair(p, -10, 10); });
    With(keys, "anchorMax", [&](const At& p) { rect->anchorMax = Pair(p, -10, 10); });
    With(keys, "pivot", [&](const At& p) { rect->pivot = Pair(p, -10, 10); });
    With(keys, "anchoredPosition", [&](const At& p) { rect->anchoredPosition = Pair(p); });
    With(keys, "sizeDelta", [&](const At& p) { rect->sizeDelta = Pair(p); });
  }

  static void RectPreset(const At& a, RectTransform* rect) {
    struct Anchor {
      float x, y;
    };
    if (String(a) == "stretch") {
      rect->anchorMin = {0, 0, 0};
      rect->anchorMax = {1, 1, 0};
      rect->pivot = {0.5f, 0.5f, 0};
      rect->sizeDelta = {0, 0, 0};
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
    rect->anchorMin = rect->anchorMax = rect->pivot = {p.x, p.y, 0};
  }

  static void ApplyCanvas(const At& a, Object* o) {
    const Keys keys = KeysOf(a, {"referenceResolution", "matchWidthOrHeight", "sortingOrder"});
    auto* canvas = o->AddComponent<Canvas>();
    With(keys, "referenceResolution",
         [&](const At& p) { canvas->referenceResolution = Pair(p, 1, kMaxCoordinate); });
    With(keys, "matchWidthOrHeight",
         [&](const At& p) { canvas->matchWidthOrHeight = Number(p, 0, 1); });
    With(keys, "sortingOrder",
         [&](const At& p) { canvas->sortingOrder = Integer(p, -32768, 32767); });
  }

  static void ApplyCanvasGroup(const At& a, Object* o) {
    if (a.v.is_boolean()) {
      if (Bool(a)) o->AddComponent<CanvasGroup>();
      return;
    }
    OnlyKeys(a, {"alpha", "interactable", "blocksRaycasts"});
    auto* group = o->AddComponent<CanvasGroup>();
    With(a, "alpha", [&](const At& p) { group->alpha = Number(p, 0, 1); });
    With(a, "interactable", [&](const At& p) { group->interactable = Bool(p); });
    With(a, "blocksRaycasts", [&](const At& p) { group->blocksRaycasts = Bool(p); });
  }

  // ---- widgets ----

  static void ApplyImage(const At& a, Object* o) {
    const Keys keys = KeysOf(a, {"picture", "color", "type", "border", "fillAmount",
                                 "preserveAspect", "raycastTarget", "nativeSize"});
    auto* image = o->AddComponent<Image>();
    With(keys, "picture", [&](const At& p) { image->picture = String(p); });
    With(keys, "color", [&](const At& p) { image->color = ColorValue(p); });
    With(keys, "type", [&](const At& p) {
      image->type = Choice<Image::Type>(p, {{"simple", Image::Type::Simple},
                                            {"sliced", Image::Type::Sliced},
                                            {"filled", Image::Type::Filled},
                                            {"tiled", Image::Type::Tiled}});
    });
    With(keys, "border", [&](const At& p) {
      if (!p.v.is_array() || p.v.size() != 4) p.Wrong("[left, top, right, bottom]");
      image->border = {Number(p.Item(0), 0, kMaxCoordinate), Number(p.Item(1), 0, kMaxCoordinate),
                       Number(p.Item(2), 0, kMaxCoordinate), Number(p.Item(3), 0, kMaxCoordinate)};
    });
    With(keys, "fillAmount", [&](const At& p) { image->fillAmount = Number(p, 0, 1); });
    With(keys, "preserveAspect", [&](const At& p) { image->preserveAspect = Bool(p); });
    With(keys, "raycastTarget", [&](const At& p) { image->raycastTarget = Bool(p); });
    With(keys, "nativeSize", [&](const At& p) {
      if (Bool(p)) image->SetNativeSize();
    });
  }

  static void ApplyLabel(const At& a, Object* o) {
    const Keys keys = KeysOf(a, {"text", "fontSize", "color", "align", "valign", "bold", "wrap",
                                 "outline", "outlineColor", "outlineWidth", "shadow", "shadowColor",
                                 "shadowOffset", "raycastTarget"});
    auto* label = o->AddComponent<Label>();
    With(keys, "text", [&](const At& p) { label->text = String(p); });
    With(keys, "fontSize", [&](const At& p) { label->fontSize = Number(p, 1, 2000); });
    With(keys, "color", [&](const At& p) { label->color = ColorValue(p); });
    With(keys, "align", [&](const At& p) {
      label->alignment = Choice<Label::HAlign>(p, {{"left", Label::HAlign::Left},
                                                   {"center", Label::HAlign::Center},
                                                   {"right", Label::HAlign::Right}});
    });
    With(keys, "valign", [&](const At& p) {
      label->verticalAlignment = Choice<Label::VAlign>(p, {{"top", Label::VAlign::Top},
                                                           {"middle", Label::VAlign::Middle},
                                                           {"bottom", Label::VAlign::Bottom}});
    });
    With(keys, "bold", [&](const At& p) { label->bold = Bool(p); });
    With(keys, "wrap", [&](const At& p) { label->wrap = Bool(p); });
    With(keys, "outline", [&](const At& p) {
      OnlyKeys(p, {"color", "width"});
      With(p, "color", [&](const At& q) { label->outlineColor = ColorValue(q); });
      With(p, "width", [&](const At& q) { label->outlineWidth = Number(q, 0, 1000); });
    });
    With(keys, "shadow", [&](const At& p) {
      OnlyKeys(p, {"color", "offset"});
      With(p, "color", [&](const At& q) { label->shadowColor = ColorValue(q); });
      With(p, "offset", [&](const At& q) { label->shadowOffset = Pair(q, -1000, 1000); });
    });
    // The same, written flat as the label's own fields are named.
    With(keys, "outlineColor", [&](const At& q) { label->outlineColor = ColorValue(q); });
    With(keys, "outlineWidth", [&](const At& q) { label->outlineWidth = Number(q, 0, 1000); });
    With(keys, "shadowColor", [&](const At& q) { label->shadowColor = ColorValue(q); });
    With(keys, "shadowOffset", [&](const At& q) { label->shadowOffset = Pair(q, -1000, 1000); });
    With(keys, "raycastTarget", [&](const At& p) { label->raycastTarget = Bool(p); });
  }

  void ApplyButton(const At& a, Object* o) {
    const Keys keys = KeysOf(a, {"interactable", "clickOnRelease", "onClick"});
    auto* button = o->AddComponent<AnimatedButton>();
    With(keys, "interactable", [&](const At& p) { button->interactable = Bool(p); });
    With(keys, "clickOnRelease", [&](const At& p) { button->clickOnRelease = Bool(p); });
    With(keys, "onClick", [&](const At& list) {
      ExpectArray(list);
      for (size_t i = 0; i < list.v.size(); ++i) {
        At item = list.Item(i);
        PendingBinding b = ParseBinding(item);
        b.object = Ref<Object>(o);
        b.button = Ref<AnimatedButton>(button);
        bindings_.push_back(std::move(b));
      }
    });
  }

  void ApplySlider(const At& a, Object* o) {
    OnlyKeys(a, {"fill", "handle", "value"});
    auto* slider = o->AddComponent<Slider>();
    Ref<Slider> ref(slider);
    With(a, "fill", [&](const At& p) {
      Later(p, [ref](Object* target) {
        ref->fillRect = Ref<Object>(target);
        ComponentRegistry::RecordLink(ref.get(), "Slider", "fillRect", target);
      });
    });
    With(a, "handle", [&](const At& p) {
      Later(p, [ref](Object* target) {
        ref->handleRect = Ref<Object>(target);
        ComponentRegistry::RecordLink(ref.get(), "Slider", "handleRect", target);
      });
    });
    // The value goes in last, once the fill is known, so the fill follows it from the start.
    With(a, "value", [&](const At& p) {
      float value = Number(p, 0, 1);
      refs_.emplace_back(p.ptr(), [ref, value] { ref->SetValue(value); });
    });
  }

  void ApplyScrollView(const At& a, Object* o) {
    OnlyKeys(a, {"content", "viewport", "vertical", "horizontal", "inertia", "decelerationRate"});
    auto* scroll = o->AddComponent<ScrollView>();
    Ref<ScrollView> ref(scroll);
    With(a, "content", [&](const At& p) {
      Later(p, [ref](Object* target) {
        ref->content = Ref<Object>(target);
        ComponentRegistry::RecordLink(ref.get(), "ScrollView", "content", target);
      });
    });
    With(a, "viewport", [&](const At& p) {
      Later(p, [ref](Object* target) {
        ref->viewport = Ref<Object>(target);
        ComponentRegistry::RecordLink(ref.get(), "ScrollView", "viewport", target);
      });
    });
    With(a, "vertical", [&](const At& p) { scroll->vertical = Bool(p); });
    With(a, "horizontal", [&](const At& p) { scroll->horizontal = Bool(p); });
    With(a, "inertia", [&](const At& p) { scroll->inertia = Bool(p); });
    With(a, "decelerationRate", [&](const At& p) { scroll->decelerationRate = Number(p, 0, 1); });
  }

  static void ApplyAnimator(const At& a, Object* o) {
    auto* animator = o->AddComponent<Animator>();
    if (a.v.is_string()) {
      AnimatorPreset(a, *animator);
      return;
    }
    OnlyKeys(a, {"preset", "states", "defaultState"});
    With(a, "preset", [&](const At& p) { AnimatorPreset(p, *animator); });
    With(a, "states", [&](const At& list) {
      ExpectArray(list);
      for (size_t i = 0; i < list.v.size(); ++i) animator->AddState(State(list.Item(i)));
    });
    With(a, "defaultState", [&](const At& p) {
      std::string name = String(p);
      if (!animator->FindState(name)) Fail(p.ptr(), "no state \"" + name + "\" on this animator");
      animator->defaultState = name;
    });
  }

  static void AnimatorPreset(const At& a, Animator& animator) {
    enum class Kind { Popup, Pressed };
    Kind kind = Choice<Kind>(a, {{"popup", Kind::Popup}, {"pressed", Kind::Pressed}});
    if (kind == Kind::Popup)
      animator.AddOpenClose();
    else
      animator.AddPressed();
  }

  // Only what a state names is animated: a state that gives no scale leaves the scale alone.
  static AnimState State(const At& a) {
    OnlyKeys(a, {"name", "duration", "scaleFrom", "scaleTo", "alphaFrom", "alphaTo", "offsetFrom",
                 "offsetTo", "ease", "alphaEase", "pingPong"});
    if (!a.Has("name")) Fail(a.ptr(), "a state needs a \"name\"");
    AnimState s;
    s.name = String(a.Key("name"));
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
    With(a, "alphaEase", [&](const At& p) { s.alphaEase = ease(p); });
    With(a, "pingPong", [&](const At& p) { s.pingPong = Bool(p); });
    return s;
  }

  // ---- the game's screen components ----

  void ApplyComponent(const At& a, Object* o) {
    OnlyKeys(a, {"type", "fields"});
    if (!a.Has("type")) Fail(a.ptr(), "a component needs a \"type\"");
    At type = a.Key("type");
    std::string className = String(type);
    const ComponentClass* cls = ComponentRegistry::Global().Find(className);
    if (!cls) Fail(type.ptr(), "unknown component class " + className);
    Component* c = nullptr;
    Guarded(type.ptr(), [&] { c = ComponentRegistry::Global().Create(className, o); });
    if (!c) Fail(type.ptr(), "could not create a " + className);
    Ref<Component> ref(c);
    With(a, "fields", [&](const At& fields) {
      ExpectObject(fields);
      for (auto it = fields.v.begin(); it != fields.v.end(); ++it) {
        At value{it.value(), &fields, At::Via::Key, it.key()};
        const ComponentField* field = cls->Field(it.key());
        if (!field) Fail(value.ptr(), className + " has no field " + it.key());
        if (value.v.is_null()) continue;  // left unset on purpose
        SetField(ref, className, *field, value);
      }
    });
  }

  // Values go in at once; references once every object exists.
  void SetField(const Ref<Component>& ref, const std::string& className,
                const ComponentField& field, const At& value) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    std::string name = field.name;
    constexpr const char* kGone = "the component was destroyed while the template loaded";
    if (field.setValue) {
      // Set at once: the place is only written out for a fault.
      FieldValue v = ValueOf(value);
      std::string why;
      bool ok = false;
      Guarded(value, [&] { ok = reg.SetFieldValue(ref.get(), name, v, &why); });
      if (!ref) Fail(value.ptr(), kGone);
      if (!ok) Fail(value.ptr(), why);
      return;
    }
    std::string ptr = value.ptr();
    auto check = [ref, ptr](bool ok, const std::string& why) {
      if (!ref) Fail(ptr, kGone);
      if (!ok) Fail(ptr, why);
    };
    if (field.setList) {
      ExpectArray(value);
      std::vector<std::pair<std::string, std::string>> paths;  // path, where it is written
      for (size_t i = 0; i < value.v.size(); ++i) {
        At item = value.Item(i);
        paths.emplace_back(String(item), item.ptr());
      }
      refs_.emplace_back(ptr, [this, &reg, ref, name, paths, check] {
        std::vector<Object*> targets;
        for (auto& [path, where] : paths) targets.push_back(Resolve(path, where));
        std::string why;
        check(ref && reg.SetFieldList(ref.get(), name, targets, &why), why);
      });
    } else {
      if (!value.v.is_string()) value.Wrong("a path to an object (" + className + "." + name + ")");
      std::string path = value.v.get<std::string>();
      refs_.emplace_back(ptr, [this, &reg, ref, name, path, ptr, check] {
        Object* target = Resolve(path, ptr);
        std::string why;
        check(ref && reg.SetField(ref.get(), name, target, &why), why);
      });
    }
  }

  // ---- references, once every object exists ----

  void Later(const At& pathValue, std::function<void(Object*)> apply) {
    std::string path = String(pathValue), ptr = pathValue.ptr();
    refs_.emplace_back(ptr,
                       [this, path, ptr, apply = std::move(apply)] { apply(Resolve(path, ptr)); });
  }

  Object* Resolve(const std::string& path, const std::string& ptr) {
    Object* at = root.get();
    if (!at) Fail(ptr, "the template's root was destroyed while it loaded");
    if (path.empty() || path == ".") return at;
    std::string walked;
    size_t start = 0;
    while (start <= path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      std::string_view part(path.data() + start, slash - start);
      walked += (walked.empty() ? "" : "/") + std::string(part);
      if (part.empty()) Fail(ptr, "empty object name in path \"" + path + "\"");
      Object* found = nullptr;
      int count = 0;
      for (auto& child : at->children())
        if (child->name == part) {
          if (!found) found = child.get();
          ++count;
        }
      if (!found) Fail(ptr, "no object \"" + walked + "\" in the template");
      if (count > 1) Fail(ptr, "more than one object \"" + walked + "\" in the template");
      at = found;
      start = slash + 1;
    }
    return at;
  }

  // The component a binding calls: on the button's object, else the nearest ancestor within
  // the template, else anywhere in the template, else a game-wide instance.
  Component* Nearest(Object* from, const std::string& className) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    for (Object* o = from; o; o = o->parent()) {
      if (Component* c = reg.FindOn(o, className)) return c;
      if (o == root.get()) break;
    }
    if (Component* c = FindBelow(root.get(), className)) return c;
    if (Resolver()) return Resolver()(className);
    return nullptr;
  }

  static Component* FindBelow(Object* o, const std::string& className) {
    if (!o) return nullptr;
    if (Component* c = ComponentRegistry::Global().FindOn(o, className)) return c;
    for (auto& child : o->children())
      if (Component* c = FindBelow(child.get(), className)) return c;
    return nullptr;
  }

  void Bind(const PendingBinding& b) {
    const ComponentClass* cls = ComponentRegistry::Global().Find(b.className);
    if (!cls) Fail(b.ptr, "unknown component class " + b.className);
    const ComponentOperation* op = cls->Operation(b.operation);
    if (!op || (!op->call && !op->callWith))
      Fail(b.ptr, b.className + " has no operation " + b.operation);
    const std::string full = b.className + "." + b.operation;
    if (b.argument && !op->callWith) Fail(b.ptr, full + " takes no argument");
    if (!b.argument && !op->call) Fail(b.ptr, full + " needs an argument");
    if (b.argument && op->accepts && !op->accepts(*b.argument))
      Fail(b.ptr, full + " cannot take " + Describe(*b.argument));
    if (!b.object || !b.button) Fail(b.ptr, "the button was destroyed while the template loaded");
    Component* target = Nearest(b.object.get(), b.className);
    if (!target) Fail(b.ptr, "no " + b.className + " in the template or in the game");
    Ref<Component> ref(target);
    if (b.argument) {
      auto call = op->callWith;
      FieldValue arg = *b.argument;
      b.button->AddListener(b.text, [ref, call, arg] {
        if (Component* c = ref.get()) call(c, arg);
      });
    } else {
      auto call = op->call;
      b.button->AddListener(b.text, [ref, call] {
        if (Component* c = ref.get()) call(c);
      });
    }
  }

  // Where each was written, and what resolves and sets it (may Fail).
  std::vector<std::pair<std::string, std::function<void()>>> refs_;
  std::vector<PendingBinding> bindings_;
};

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
    size_t from = open + 9, to = s.find('\'', from);
    size_t at = to == std::string::npos ? std::string::npos : text.find(s.substr(from, to - from));
    if (at != std::string::npos) {
      size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
      size_t lineStart = text.rfind('\n', at);
      size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
      s += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
  }
  return s;
}

// Templates parsed before, by their text: a popup is built many times a game, and a bot plays
// thousands of games, each building the same screens. Bounded so that generated templates
// cannot grow it without end; shared by every thread's game.
std::shared_ptr<const json> Parsed(const std::string& text) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const json>> parsed;
  static size_t bytes = 0;
  constexpr size_t kMaxBytes = size_t{8} << 20;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = parsed.find(text); it != parsed.end()) return it->second;
  }
  auto doc = std::make_shared<const json>(json::parse(text));  // throws on a fault: not kept
  std::lock_guard<std::mutex> lock(mutex);
  if (bytes + text.size() <= kMaxBytes && parsed.emplace(text, doc).second) bytes += text.size();
  return doc;
}

}  // namespace

void SetComponentResolver(ComponentResolver resolver) {
  Resolver() = std::move(resolver);
}

Object* InstantiateTemplateText(const std::string& text, const std::string& file, Object* parent,
                                std::string* error) {
  Loader loader;
  auto refuse = [&](const std::string& pointer, const std::string& message) -> Object* {
    if (Object* half = loader.root.get()) E().DestroyImmediate(half);
    if (error) *error = file + ": " + (pointer.empty() ? "" : pointer + ": ") + message;
    return nullptr;
  };
  std::shared_ptr<const json> doc;
  try {
    doc = Parsed(text);
  } catch (const json::exception& e) {
    return refuse("", "not valid JSON: " + JsonFault(e, text));
  } catch (...) {
    return refuse("", "could not be read");
  }
  try {
    return loader.Build(*doc, Stem(file), parent);
  } catch (const Fault& f) {
    return refuse(f.pointer, f.message);
  } catch (const std::exception& e) {
    return refuse("", std::string("could not be built: ") + e.what());
  } catch (...) {
    return refuse("", "could not be built");
  }
}

Object* InstantiateTemplate(const std::string& file, Object* parent, std::string* error) {
  std::string path = file;
  if (!file.ends_with(".json")) path = E().resources.assetDir() + "/ui/" + file + ".json";
  // Screens are small; a template far larger than any we ship is refused unread.
  files::ReadResult text = files::ReadRegularFile(path, 4u * 1024 * 1024);
  if (!text) {
    if (error) *error = path + ": " + text.error;
    return nullptr;
  }
  return InstantiateTemplateText(text.bytes, path, parent, error);
}

// ---------------------------------------------------------------- introspection

namespace {

void Walk(const Object* o, bool activeOnly, const std::function<bool(const Object*)>& visit) {
  if (activeOnly && !o->activeSelf()) return;
  if (visit(o)) return;
  for (auto& child : o->children()) Walk(child.get(), activeOnly, visit);
}

// Depth-first over root's subtree, or over every scene root; stops once visit returns true.
void WalkScene(const Object* root, bool activeOnly,
               const std::function<bool(const Object*)>& visit) {
  bool done = false;
  auto wrapped = [&](const Object* o) {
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
        if (k == 0) {
          found = o;
          return true;
        }
        --k;
        break;  // one element counts once, however often it names the binding
      }
    return false;
  });
  return const_cast<Object*>(found);
}

Object* FindFieldTarget(std::string_view classField, const Object* root) {
  size_t dot = classField.find('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string_view className = classField.substr(0, dot), field = classField.substr(dot + 1);
  std::vector<FieldLink> links = ComponentRegistry::Links();
  Object* found = nullptr;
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
