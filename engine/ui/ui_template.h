// Screens and popups as data: a JSON template under assets/ui/ builds an object tree with its
// rects, widgets and screen components, and wires the components' fields and the buttons'
// bindings by name. Also what a scripted session's dump asks of a built screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

// A template is one object node; every node may have (all optional):
//   "name", "active" (default true), "comment" (ignored),
//   "rect": {"anchor": "center" | "top" | "bottom-left" | ... | "stretch", "anchorMin",
//            "anchorMax", "pivot", "anchoredPosition", "sizeDelta"} (each [x, y]; the anchor
//            preset first, the others override it), or just "stretch" to fill the parent,
//   "scale": [x, y], "rotation": degrees (turned about the pivot),
//   "canvas": {"referenceResolution", "matchWidthOrHeight", "sortingOrder"},
//   "canvasGroup": true or {"alpha", "interactable", "blocksRaycasts"},
//   "image": {"picture", "color" "#RRGGBB[AA]", "type" simple|sliced|filled|tiled,
//             "border" [l, t, r, b], "fillAmount", "preserveAspect", "raycastTarget",
//             "nativeSize"},
//   "label": {"text", "fontSize", "color", "align" left|center|right,
//             "valign" top|middle|bottom, "bold", "wrap", "outline" {"color", "width"},
//             "shadow" {"color", "offset"} (or outlineColor, outlineWidth, shadowColor,
//             shadowOffset), "raycastTarget"},
//   "mask": true,
//   "button": {"interactable", "clickOnRelease", "onClick": ["Class.Operation", ...]},
//   "slider": {"fill": path, "handle": path, "value"},
//   "scrollView": {"content": path, "viewport": path, "vertical", "horizontal", "inertia",
//                  "decelerationRate"},
//   "animator": "popup" | "pressed" or {"preset", "states": [{"name", "duration",
//               "scaleFrom", "scaleTo", "alphaFrom", "alphaTo", "offsetFrom", "offsetTo",
//               "ease", "alphaEase", "pingPong"}], "defaultState"},
//   "components": [{"type": "UI_Level", "fields": {"field": value}}], where the value is
//               what the field takes: a path, a list of paths, or true/false, a number or a
//               text; null leaves it unset,
//   "children": [nodes].
// A path is "/"-joined object names from the template's root ("" is the root itself). A
// binding is "Class.Operation" or "Class.Operation(argument)" with a JSON value (6, true,
// "Shop") for operations that take one. It calls the nearest component of its class: on the
// button's object, then its ancestors, then anywhere in the template, then the game's
// resolver. Unknown keys are refused, so a misspelt one never silently drops part of a screen.
//
// Fields and bindings are wired once every object and component exists, which is after the
// components' Awake: a screen class reads its fields in Start or later.

// Builds the template and returns its root, named after the template (the caller may rename
// it), under parent (nullptr: a scene root). `file` is a template name ("LevelPopup", read
// from the assets folder's ui/LevelPopup.json) or a path to a .json file. A template that
// cannot be read, is not valid JSON, has a value of the wrong type or out of range, or refers
// to a missing object, class, field or operation is refused: nullptr, nothing of it left in
// the scene, and "<file>: <JSON pointer>: <fault>" in *error.
Object* InstantiateTemplate(const std::string& file, Object* parent = nullptr,
                            std::string* error = nullptr);
// The same from text already read; `file` names it in messages and names the root.
Object* InstantiateTemplateText(const std::string& text, const std::string& file,
                                Object* parent = nullptr, std::string* error = nullptr);

// Finds the component a binding names when its class is not in the template (a game-wide
// instance such as a booster bar's). Set once at start-up; nullptr from it refuses the
// template. The hook is shared by every thread, so it must look at the calling thread's game.
using ComponentResolver = std::function<Component*(std::string_view className)>;
void SetComponentResolver(ComponentResolver resolver);

// ---- what the dump and scripted sessions ask ----

// "Class.field" for every recorded field that refers to this object ("Class.field[i]" for
// the i-th of a list).
std::vector<std::string> FieldsReferringTo(const Object* object);
// "Class.Operation" for each binding of the object's button, in call order.
std::vector<std::string> ClickBindings(const Object* object);
// The k-th object (from 0, depth-first in tree order, under root or over every scene root)
// whose button calls the binding; "Class.Operation" also matches bindings of it with any
// argument. With activeOnly, inactive subtrees are skipped.
Object* FindClickElement(std::string_view binding, size_t k = 0, const Object* root = nullptr,
                         bool activeOnly = true);
// The object a "Class.field" refers to, for the first component of that class (in tree
// order, under root or anywhere) that has the field recorded; nullptr if none.
Object* FindFieldTarget(std::string_view classField, const Object* root = nullptr);

}  // namespace engine
