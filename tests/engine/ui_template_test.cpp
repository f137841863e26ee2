// Screen templates: building and wiring a screen from JSON, refusing broken ones whole, and
// what the dump learns from a built screen.
#include "engine/ui/ui_template.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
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

namespace {

using engine::ComponentRegistry;
using engine::Object;

// A screen class as the game writes one: fields to other elements, operations for buttons.
struct UI_Probe : engine::Component {
  // Counts the living probes of all engines, derived classes included. The tests compare it with 0
  // after a refusal, which shows that components already made for the template are gone too and
  // not merely detached.
  static inline int live = 0;
  UI_Probe() { ++live; }
  ~UI_Probe() override { --live; }
  engine::Ref<Object> panel;
  engine::Label* movesText = nullptr;
  std::vector<engine::Image*> starsGold;
  int booster = 0;
  bool fail = false;
  float duration = 0.5f;
  std::string bgActive;
  // Each operation adds its name here, so a test can check which operations ran, in what order and
  // how often. The list is not cleared between taps.
  std::vector<std::string> calls;
  void PlayButtonClick() { calls.push_back("Play"); }
  void CloseButtonClick() { calls.push_back("Close"); }
  // Takes its argument from the binding: "UI_Probe.BoosterClick(7)" leaves "Booster7" in the list.
  void BoosterClick(int kind) { calls.push_back("Booster" + std::to_string(kind)); }
};

// Ties each name used in JSON to a member. The kind of field decides what the template may write
// there: a path for an object or a widget, an array of paths for a list, and a plain value for the
// rest. Calling it again under the same name replaces the earlier registration.
void RegisterProbe() {
  ComponentRegistry::Global().Register<UI_Probe>(
      "UI_Probe",
      {engine::ObjectField("panel", &UI_Probe::panel),
       engine::WidgetField<UI_Probe, engine::Label>("movesText", &UI_Probe::movesText),
       engine::WidgetListField<UI_Probe, engine::Image>("starsGold", &UI_Probe::starsGold),
       engine::ValueField("booster", &UI_Probe::booster),
       engine::ValueField("fail", &UI_Probe::fail),
       engine::ValueField("duration", &UI_Probe::duration),
       engine::ValueField("bgActive", &UI_Probe::bgActive)},
      {engine::Operation("PlayButtonClick", &UI_Probe::PlayButtonClick),
       engine::Operation("CloseButtonClick", &UI_Probe::CloseButtonClick),
       engine::Operation("BoosterClick", &UI_Probe::BoosterClick)});
}

// Starts from the test directory fixed at build time, so the fixtures are found whatever the
// working directory is.
std::string Fixture(const std::string& name) {
  return std::string(CORAL_TEST_DIR) + "/engine/fixtures/ui/" + name;
}

class UiTemplate : public ::testing::Test {
 protected:
  // The registry is global and outlives a test, and one test registers UI_Probe with other fields.
  // Registering before each test makes the result independent of their order.
  void SetUp() override { RegisterProbe(); }
  // The resolver is global as well and may hold a pointer to a component of this test's engine. It
  // is cleared here, before the engine member is destroyed.
  void TearDown() override { engine::SetComponentResolver({}); }

  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) eng.Step();
  }
  // A finger's tap on the element, then long enough for the button's delayed call.
  void Tap(Object* element) {
    engine::Vector3 at = element->GetComponent<engine::RectTransform>()->ScreenCenter();
    eng.input.Push(engine::Input::EventType::Down, at);
    // The press gets a frame of its own, so the button sees the finger down before it sees it
    // lifted.
    eng.Step();
    eng.input.Push(engine::Input::EventType::Up, at);
    Steps(30);
  }
  // Walks down one name at a time and stops with null at the first step that is missing. For
  // "Panel/Moves" the first round takes "Panel" and sets start to 6; the second finds no further
  // slash, takes "Moves" and sets start to 12, past the length of 11, which ends the loop.
  Object* At(Object* root, const std::string& path) {
    Object* o = root;
    size_t start = 0;
    while (o && start <= path.size()) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      o = o->FindChild(path.substr(start, slash - start));
      start = slash + 1;
    }
    return o;
  }

  // A new engine for each test. Templates built without a parent become roots of it, which is why
  // the refusal tests look at its roots.
  engine::Engine eng;
};

TEST_F(UiTemplate, BuildsTheTreeWiresFieldsAndItsButtonsCallOperationsWhenTapped) {
  std::string error;
  Object* root = engine::InstantiateTemplate(Fixture("sample_popup.json"), nullptr, &error);
  // The later checks go through root, so the test stops here when nothing was built and prints the
  // template's own message.
  ASSERT_NE(root, nullptr) << error;
  EXPECT_EQ(root->name, "sample_popup");
  ASSERT_NE(root->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(root->GetComponent<engine::Canvas>()->sortingOrder, 5);

  Object* moves = At(root, "Panel/Moves");
  ASSERT_NE(moves, nullptr);
  auto* label = moves->GetComponent<engine::Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "25");
  EXPECT_EQ(label->fontSize, 96);
  EXPECT_EQ(label->outlineWidth, 4);
  // A two-digit hex alpha of 80 is 128 of 255, about 0.502, and not exactly one half.
  EXPECT_NEAR(label->outlineColor.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(label->shadowOffset, (engine::Vector3{0, -6, 0}));

  auto* probe = root->GetComponent<UI_Probe>();
  ASSERT_NE(probe, nullptr);
  // The same pointer is expected, since the field has to refer to the element in this tree. An
  // equal label elsewhere would not do.
  EXPECT_EQ(probe->movesText, label);
  EXPECT_EQ(probe->panel.get(), At(root, "Panel"));
  // The order counts: the list follows the order of the paths in the template.
  EXPECT_EQ(probe->starsGold,
            (std::vector<engine::Image*>{At(root, "Panel/Star1")->GetComponent<engine::Image>(),
                                         At(root, "Panel/Star2")->GetComponent<engine::Image>()}));
  EXPECT_EQ(probe->booster, 6);
  EXPECT_TRUE(probe->fail);
  EXPECT_FLOAT_EQ(probe->duration, 0.75f);
  EXPECT_EQ(probe->bgActive, "art/ui/on.svg");

  // What a template builds does not start in the frame that builds it, so a few frames pass before
  // the first tap.
  Steps(2);
  Tap(At(root, "Panel/Play"));
  // One tap runs both bindings of the button, in the order the template lists them.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Play", "Close"}));
  Tap(At(root, "Panel/Close"));
  Tap(At(root, "Panel/Slot"));
  // The list still holds the first tap's two calls. Close adds one, and Slot adds the booster with
  // the argument from its binding.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Play", "Close", "Close", "Booster7"}));
}

TEST_F(UiTemplate, TheDumpSeesWhichFieldsReferToAnElementAndWhatItsClickCalls) {
  std::string error;
  Object* root = engine::InstantiateTemplate(Fixture("sample_popup.json"), nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  Object* moves = At(root, "Panel/Moves");
  Object* play = At(root, "Panel/Play");
  Object* close = At(root, "Panel/Close");

  // The field holds a Label, but the question is asked about the object that carries it. The
  // answer has the form Class.field.
  EXPECT_EQ(engine::FieldsReferringTo(moves), (std::vector<std::string>{"UI_Probe.movesText"}));
  EXPECT_EQ(engine::FieldsReferringTo(At(root, "Panel")),
            (std::vector<std::string>{"UI_Probe.panel"}));
  // Being clickable is not being referred to: Play has bindings but no field points at it, and
  // Moves is the other way round.
  EXPECT_TRUE(engine::FieldsReferringTo(play).empty());
  EXPECT_EQ(engine::ClickBindings(play),
            (std::vector<std::string>{"UI_Probe.PlayButtonClick", "UI_Probe.CloseButtonClick"}));
  EXPECT_TRUE(engine::ClickBindings(moves).empty());

  // The reverse lookup takes the same text that FieldsReferringTo gives out, so a name from a dump
  // leads back to its element.
  EXPECT_EQ(engine::FindFieldTarget("UI_Probe.movesText"), moves);
  // An entry of a list field carries its index, counted from 0, so the second star is [1].
  EXPECT_EQ(engine::FieldsReferringTo(At(root, "Panel/Star2")),
            (std::vector<std::string>{"UI_Probe.starsGold[1]"}));
  EXPECT_EQ(engine::FindFieldTarget("UI_Probe.starsGold[0]"), At(root, "Panel/Star1"));
  // A binding with an argument shows it; asked for without one, it is still found.
  Object* slot = At(root, "Panel/Slot");
  EXPECT_EQ(engine::ClickBindings(slot), (std::vector<std::string>{"UI_Probe.BoosterClick(7)"}));
  EXPECT_EQ(engine::FindClickElement("UI_Probe.BoosterClick"), slot);
  EXPECT_EQ(engine::FindClickElement("UI_Probe.BoosterClick(7)"), slot);
  // An argument that is given must match the bound one, so asking for 8 does not find the button
  // bound with 7.
  EXPECT_EQ(engine::FindClickElement("UI_Probe.BoosterClick(8)"), nullptr);
  EXPECT_EQ(engine::FindFieldTarget("UI_Probe.nothing"), nullptr);
  // Two elements call CloseButtonClick: counted in tree order, inactive ones skipped.
  EXPECT_EQ(engine::FindClickElement("UI_Probe.CloseButtonClick", 0), play);
  EXPECT_EQ(engine::FindClickElement("UI_Probe.CloseButtonClick", 1), close);
  EXPECT_EQ(engine::FindClickElement("UI_Probe.CloseButtonClick", 2), nullptr);
  // With Play inactive the count starts at Close, so index 0 now means another element than
  // before.
  play->SetActive(false);
  EXPECT_EQ(engine::FindClickElement("UI_Probe.CloseButtonClick", 0), close);
  // The last argument lets inactive elements count again, which brings Play back to index 0.
  EXPECT_EQ(engine::FindClickElement("UI_Probe.CloseButtonClick", 0, nullptr, false), play);

  // A field set again by a script is what the dump reports from then on.
  std::string why;
  // The setting goes through the registry, because that is where the link is recorded. The new
  // link must replace the old one, so Panel loses its entry when Close gains it.
  ASSERT_TRUE(
      ComponentRegistry::Global().SetField(root->GetComponent<UI_Probe>(), "panel", close, &why))
      << why;
  EXPECT_EQ(engine::FieldsReferringTo(close), (std::vector<std::string>{"UI_Probe.panel"}));
  EXPECT_TRUE(engine::FieldsReferringTo(At(root, "Panel")).empty());
}

TEST_F(UiTemplate, ABindingCallsTheNearestComponentOfItsClass) {
  // Two probes sit on one path: Deep lies under Inner, which lies under the root. From Deep the
  // search upwards meets Inner's probe first; Side has no probe of its own and reaches the root's.
  const char* text = R"({
    "components": [{"type": "UI_Probe"}],
    "children": [
      {"name": "Inner", "components": [{"type": "UI_Probe"}],
       "children": [{"name": "Deep", "button": {"onClick": ["UI_Probe.PlayButtonClick"]}}]},
      {"name": "Side", "button": {"onClick": ["UI_Probe.CloseButtonClick"]}}
    ]})";
  std::string error;
  Object* root = engine::InstantiateTemplateText(text, "nearest.json", nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  auto* outer = root->GetComponent<UI_Probe>();
  auto* inner = At(root, "Inner")->GetComponent<UI_Probe>();
  // Press stands in for a touch and tells whether the button took it. The bound operation follows
  // later, so frames are stepped before the calls are checked.
  ASSERT_TRUE(At(root, "Inner/Deep")->GetComponent<engine::AnimatedButton>()->Press());
  ASSERT_TRUE(At(root, "Side")->GetComponent<engine::AnimatedButton>()->Press());
  Steps(30);
  EXPECT_EQ(inner->calls, (std::vector<std::string>{"Play"}));
  EXPECT_EQ(outer->calls, (std::vector<std::string>{"Close"}));
}

TEST_F(UiTemplate, AClassOutsideTheTemplateComesFromTheGamesResolver) {
  // The button names a class that no element of this template carries, so the binding can only be
  // met from outside.
  const char* text = R"({"children": [
      {"name": "Go", "button": {"onClick": ["UI_Probe.PlayButtonClick"]}}]})";
  std::string error;
  // With no resolver set the template is refused when it is built, not when the button is pressed.
  // The message leads to the exact entry of onClick.
  EXPECT_EQ(engine::InstantiateTemplateText(text, "global.json", nullptr, &error), nullptr);
  EXPECT_NE(error.find("global.json: /children/0/button/onClick/0: no UI_Probe"), std::string::npos)
      << error;

  auto* global = eng.CreateObject("Services")->AddComponent<UI_Probe>();
  // The resolver answers for one class and returns null for the others. It holds a plain pointer,
  // so it must not be used once the engine has destroyed the component; TearDown removes it in
  // time.
  engine::SetComponentResolver([global](std::string_view className) -> engine::Component* {
    return className == "UI_Probe" ? global : nullptr;
  });
  Object* root = engine::InstantiateTemplateText(text, "global.json", nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  ASSERT_TRUE(At(root, "Go")->GetComponent<engine::AnimatedButton>()->Press());
  Steps(30);
  // The press ends at the very component the resolver returned, though it lives under another
  // root.
  EXPECT_EQ(global->calls, (std::vector<std::string>{"Play"}));
}

TEST_F(UiTemplate, SlidersAndScrollViewsGetTheirPartsAndTheDumpSeesThem) {
  // Paths start at the template's root even when they are written on a nested element: Bar names
  // its own child as "Bar/Fill", not "Fill".
  const char* text = R"({"children": [
      {"name": "Bar", "slider": {"fill": "Bar/Fill", "value": 0.25},
       "children": [{"name": "Fill", "rect": "stretch", "image": {}}]},
      {"name": "List", "scrollView": {"viewport": "List/View", "content": "List/View/Items",
                                      "horizontal": true, "vertical": false},
       "children": [{"name": "View", "mask": true, "children": [{"name": "Items"}]}]}]})";
  std::string error;
  Object* root = engine::InstantiateTemplateText(text, "widgets.json", nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  auto* slider = At(root, "Bar")->GetComponent<engine::Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->fillRect.get(), At(root, "Bar/Fill"));
  EXPECT_FLOAT_EQ(slider->value, 0.25f);
  auto* scroll = At(root, "List")->GetComponent<engine::ScrollView>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->content.get(), At(root, "List/View/Items"));
  EXPECT_EQ(scroll->viewport.get(), At(root, "List/View"));
  EXPECT_TRUE(scroll->horizontal);
  EXPECT_FALSE(scroll->vertical);
  EXPECT_NE(At(root, "List/View")->GetComponent<engine::RectMask>(), nullptr);
  // Built-in widgets record their links as registered classes do, so the dump reports a slider's
  // fill under the widget's class name.
  EXPECT_EQ(engine::FieldsReferringTo(At(root, "Bar/Fill")),
            (std::vector<std::string>{"Slider.fillRect"}));
  EXPECT_EQ(engine::FindFieldTarget("ScrollView.content"), At(root, "List/View/Items"));
}

TEST_F(UiTemplate, PlacementAndAnimatorStatesComeFromTheTemplate) {
  // An animator is either the name of a preset or an object with its own states. Popup uses the
  // first form and Glow the second.
  const char* text = R"({"children": [
      {"name": "Popup", "animator": "popup", "scale": [0.5, 2], "rotation": -15},
      {"name": "Glow", "animator": {"states": [{"name": "Pulse", "duration": 0.4,
                                                "alphaFrom": 0.2, "alphaTo": 1,
                                                "ease": "inOutSine", "pingPong": true}],
                                    "defaultState": "Pulse"}}]})";
  std::string error;
  Object* root = engine::InstantiateTemplateText(text, "animators.json", nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  auto* popup = At(root, "Popup")->GetComponent<engine::Animator>();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(popup->FindState("Open"), nullptr);
  EXPECT_NE(popup->FindState("Close"), nullptr);
  // The template gives two numbers for the scale, so x and y are taken from it and z stays 1.
  EXPECT_EQ(popup->gameObject()->localScale, (engine::Vector3{0.5f, 2, 1}));
  EXPECT_EQ(popup->gameObject()->localEulerAngles.z, -15);
  auto* glow = At(root, "Glow")->GetComponent<engine::Animator>();
  ASSERT_NE(glow, nullptr);
  const engine::AnimState* pulse = glow->FindState("Pulse");
  ASSERT_NE(pulse, nullptr);
  // Only what a state mentions is animated. Pulse gives alpha values alone, so playing it must
  // leave the element's scale and offset as they are.
  EXPECT_FALSE(pulse->animateScale);
  EXPECT_FALSE(pulse->animateOffset);
  EXPECT_TRUE(pulse->animateAlpha);
  EXPECT_FLOAT_EQ(pulse->alphaFrom, 0.2f);
  EXPECT_EQ(pulse->ease, engine::Ease::InOutSine);
  EXPECT_TRUE(pulse->pingPong);
  EXPECT_EQ(glow->defaultState, "Pulse");
}

// Each broken template is refused with the file, the JSON pointer of the fault and the fault,
// and nothing of it stays in the scene.
struct Broken {
  const char* what;
  // A string of its own, because most cases are made at run time by Replace or Nested; the other
  // members point at literals.
  std::string text;
  const char* pointer;  // empty: the fault has no place in the tree (the file as a whole)
  const char* fault;
};

// Puts depth children inside one another, so the tree has depth + 1 levels. Nested(1) gives
// {"name": "N", "children": [{"name": "N"}]}, and Nested(100) has 101 levels, well past the limit
// of 64.
std::string Nested(int depth) {
  std::string s = R"({"name": "N")";
  for (int i = 0; i < depth; ++i) s += R"(, "children": [{"name": "N")";
  for (int i = 0; i < depth; ++i) s += "}]";
  return s + "}";
}

// The smallest screen that uses each thing a case breaks.
constexpr const char* kGood = R"json({
  "components": [{"type": "UI_Probe", "fields": {"movesText": "Panel/Moves", "booster": 6,
                                                 "starsGold": ["Panel/Star"]}}],
  "children": [
    {"name": "Panel", "children": [{"name": "Moves", "label": {"text": "3"}},
                                   {"name": "Star", "image": {}}]},
    {"name": "Play", "button": {"onClick": ["UI_Probe.PlayButtonClick"]}},
    {"name": "Slot", "button": {"onClick": ["UI_Probe.BoosterClick(6)"]}}]})json";

// Changes the first match only, so the text to replace must single out its place: the first
// "children" is the root's. A text that is not found fails the test, since the case would
// otherwise run on the unbroken template.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(UiTemplate, BrokenTemplatesAreRefusedWithWhereAndWhyAndLeaveNothingBehind) {
  const std::string good = kGood;
  // Each case breaks one thing, and its pointer counts from 0 in kGood: Panel is /children/0, Play
  // /children/1 and Slot /children/2. Moving an element in kGood means changing these pointers.
  // Range, kind and existence are told apart by the fault's wording, so the texts are part of what
  // is checked.
  const Broken cases[] = {
      {"field target missing", Replace(good, R"("Panel/Moves")", R"("Panel/Nope")"),
       "/components/0/fields/movesText", "no object \"Panel/Nope\""},
      {"field target lacks the widget", Replace(good, R"("Panel/Moves")", R"("Panel")"),
       "/components/0/fields/movesText", "cannot refer to Panel"},
      {"unknown field", Replace(good, R"("movesText")", R"("moves")"), "/components/0/fields/moves",
       "UI_Probe has no field moves"},
      {"unknown class", Replace(good, R"("type": "UI_Probe")", R"("type": "UI_Nope")"),
       "/components/0/type", "unknown component class UI_Nope"},
      {"component without a type", Replace(good, R"("type": "UI_Probe", )", ""), "/components/0",
       "needs a \"type\""},
      {"unknown operation", Replace(good, "UI_Probe.PlayButtonClick", "UI_Probe.PlayButon"),
       "/children/1/button/onClick/0", "UI_Probe has no operation PlayButon"},
      {"binding to an unknown class", Replace(good, "UI_Probe.PlayButtonClick", "UI_Nope.Play"),
       "/children/1/button/onClick/0", "unknown component class UI_Nope"},
      {"binding to a class the template lacks",
       R"({"children": [{"name": "Play", "button": {"onClick": ["UI_Probe.PlayButtonClick"]}}]})",
       "/children/0/button/onClick/0", "no UI_Probe in the template"},
      {"binding without a class", Replace(good, "UI_Probe.PlayButtonClick", "PlayButtonClick"),
       "/children/1/button/onClick/0", "expected \"Class.Operation\""},
      {"value of the wrong kind", Replace(good, R"("booster": 6)", R"("booster": "six")"),
       "/components/0/fields/booster", "UI_Probe.booster cannot take \"six\""},
      {"fraction for a whole number", Replace(good, R"("booster": 6)", R"("booster": 6.5)"),
       "/components/0/fields/booster", "UI_Probe.booster cannot take 6.5"},
      {"whole number beyond an int", Replace(good, R"("booster": 6)", R"("booster": 3e9)"),
       "/components/0/fields/booster", "cannot take 3000000000"},
      {"list for a value", Replace(good, R"("booster": 6)", R"("booster": [6])"),
       "/components/0/fields/booster", "expected true or false, a number or a string"},
      {"number for a reference", Replace(good, R"("Panel/Moves")", "7"),
       "/components/0/fields/movesText", "expected a path to an object (UI_Probe.movesText)"},
      {"path for a list", Replace(good, R"(["Panel/Star"])", R"("Panel/Star")"),
       "/components/0/fields/starsGold", "expected an array"},
      {"list naming a missing object",
       Replace(good, R"(["Panel/Star"])", R"(["Panel/Star", "Panel/Star9"])"),
       "/components/0/fields/starsGold/1", "no object \"Panel/Star9\""},
      {"list naming an object without the widget",
       Replace(good, R"(["Panel/Star"])", R"(["Panel/Star", "Panel/Moves"])"),
       "/components/0/fields/starsGold", "cannot refer to [Star, Moves]"},
      {"argument to an operation that takes none",
       Replace(good, "UI_Probe.PlayButtonClick", "UI_Probe.PlayButtonClick(1)"),
       "/children/1/button/onClick/0", "UI_Probe.PlayButtonClick takes no argument"},
      {"no argument to an operation that needs one",
       Replace(good, "UI_Probe.BoosterClick(6)", "UI_Probe.BoosterClick"),
       "/children/2/button/onClick/0", "UI_Probe.BoosterClick needs an argument"},
      {"argument of the wrong kind",
       Replace(good, "UI_Probe.BoosterClick(6)", "UI_Probe.BoosterClick(true)"),
       "/children/2/button/onClick/0", "UI_Probe.BoosterClick cannot take true"},
      {"argument that is no value",
       Replace(good, "UI_Probe.BoosterClick(6)", "UI_Probe.BoosterClick(six)"),
       "/children/2/button/onClick/0", "is not a number, true, false or a \"text\""},
      {"argument left open", Replace(good, "UI_Probe.BoosterClick(6)", "UI_Probe.BoosterClick(6"),
       "/children/2/button/onClick/0", "expected \"Class.Operation(argument)\""},
      {"text where a number goes", Replace(good, R"("text": "3")", R"("fontSize": "big")"),
       "/children/0/children/0/label/fontSize", "expected a number, found a string"},
      {"object where a list goes", R"({"children": {"name": "A"}})", "/children",
       "expected an array, found an object"},
      {"number where true/false goes", R"({"active": 1})", "/active",
       "expected true or false, found 1"},
      {"short pair", R"({"rect": {"sizeDelta": [10]}})", "/rect/sizeDelta",
       "expected [x, y], found an array of 1"},
      {"fill past the whole", R"({"image": {"fillAmount": 1.5}})", "/image/fillAmount",
       "out of range"},
      {"negative font size", R"({"label": {"fontSize": -3}})", "/label/fontSize", "out of range"},
      {"position off any screen", R"({"rect": {"anchoredPosition": [0, 1e12]}})",
       "/rect/anchoredPosition/1", "out of range"},
      {"order beyond an int", R"({"canvas": {"sortingOrder": 4294967296}})", "/canvas/sortingOrder",
       "out of range"},
      {"order beyond any integer", R"({"canvas": {"sortingOrder": 1e30}})", "/canvas/sortingOrder",
       "expected a whole number, found 1e+30"},
      {"number beyond a double", R"({"label": {"fontSize": 1e400}})", "",
       "not valid JSON: number overflow parsing '1e400' at line 1, column 24"},
      {"cut short", R"({"children": [)", "", "not valid JSON"},
      {"empty file", "", "", "not valid JSON"},
      {"a list at the top", "[1, 2]", "", "expected an object, found an array"},
      {"misspelt key", Replace(good, R"("children")", R"("chidren")"), "/chidren",
       "unknown key \"chidren\""},
      {"colour too short", R"({"image": {"color": "#12345"}})", "/image/color",
       "expected a colour"},
      {"colour not hex", R"({"image": {"color": "#12345G"}})", "/image/color", "not a hex colour"},
      {"unknown alignment", R"({"label": {"align": "middle"}})", "/label/align",
       "\"middle\" is not one of left, center, right"},
      {"unknown animator preset", R"({"animator": "bounce"})", "/animator", "is not one of"},
      {"default state not among the states",
       R"({"animator": {"states": [{"name": "Open"}], "defaultState": "Shut"}})",
       "/animator/defaultState", "no state \"Shut\""},
      {"default state not among the states, before another fault",
       R"({"children": [{"name": "A", "animator": {"preset": "pressed", "defaultState": "Open"}},
                        {"name": "B", "nmae": 1}]})",
       "/children/0/animator/defaultState", "no state \"Open\""},
      {"path naming two objects",
       Replace(good, R"({"name": "Play",)", R"({"name": "Panel"}, {"name": "Play",)"),
       "/components/0/fields/movesText", "more than one object \"Panel\""},
      {"empty step in a path", Replace(good, R"("Panel/Moves")", R"("Panel//Moves")"),
       "/components/0/fields/movesText", "empty object name"},
      {"slider fill missing", R"({"slider": {"fill": "Nope"}})", "/slider/fill",
       "no object \"Nope\""},
      {"name with a slash", R"({"children": [{"name": "A/B"}]})", "/children/0/name",
       "without '/'"},
      {"nested past any screen", Nested(100), "", "nested deeper than 64"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    // A parent of its own for each case gives the refused tree a place where a leftover would
    // show.
    Object* parent = eng.CreateObject("Screens");
    std::string error;
    EXPECT_EQ(engine::InstantiateTemplateText(c.text, "ui/broken.json", parent, &error), nullptr);
    // Only the start of the message is compared with this. A case with an empty pointer therefore
    // asks no more than that the file is named first.
    std::string where = std::string("ui/broken.json: ") + c.pointer;
    // rfind with a start of 0 can match at the beginning only, which makes this a test for a
    // prefix.
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_TRUE(parent->children().empty());
    // The parent is the one root expected. A second would be a half-built screen that was never
    // attached.
    EXPECT_EQ(eng.roots().size(), 1u);
    EXPECT_EQ(UI_Probe::live, 0);
    // Destroyed at once and not at the end of a frame, because no frame is stepped here and the
    // next case again expects a single root.
    eng.DestroyImmediate(parent);
  }
}

// A screen's text is read and checked once, then every build follows what was read: each
// build is a tree of its own, an edited file is read again, and the classes are met as they
// are registered at the time of the build.
TEST_F(UiTemplate, ATemplateBuiltAgainIsATreeOfItsOwnFromTheFileAsItIsNow) {
  std::string error;
  // The same text under the same name twice in a row, so the second build may use what the first
  // one read.
  Object* first = engine::InstantiateTemplateText(kGood, "again.json", nullptr, &error);
  ASSERT_NE(first, nullptr) << error;
  Object* second = engine::InstantiateTemplateText(kGood, "again.json", nullptr, &error);
  ASSERT_NE(second, nullptr) << error;
  for (Object* root : {first, second}) {
    auto* probe = root->GetComponent<UI_Probe>();
    ASSERT_NE(probe, nullptr);
    // The reference has to point into the probe's own tree. A second build wired to the first
    // one's objects would fail here.
    EXPECT_EQ(probe->movesText, At(root, "Panel/Moves")->GetComponent<engine::Label>());
    EXPECT_EQ(probe->starsGold,
              (std::vector<engine::Image*>{At(root, "Panel/Star")->GetComponent<engine::Image>()}));
    EXPECT_EQ(probe->booster, 6);
  }
  ASSERT_TRUE(At(second, "Play")->GetComponent<engine::AnimatedButton>()->Press());
  Steps(30);
  // Pressing Play in the second tree must leave the first one's probe alone, so bindings belong to
  // their build just as fields do.
  EXPECT_TRUE(first->GetComponent<UI_Probe>()->calls.empty());
  EXPECT_EQ(second->GetComponent<UI_Probe>()->calls, (std::vector<std::string>{"Play"}));

  // The process id keeps test runs that go on at the same time out of each other's files.
  const std::string dir = ::testing::TempDir() + "ui_edit_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "Edited.json";
  // Both versions have the same path and the same length and are written right after one another.
  // A change must be noticed although the size does not give it away.
  for (const char* moves : {"3", "4"}) {
    ASSERT_TRUE(engine::files::WriteFileAtomic(
        file, Replace(kGood, R"("text": "3")", std::string(R"("text": ")") + moves + "\"")));
    Object* root = engine::InstantiateTemplate(file, nullptr, &error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(At(root, "Panel/Moves")->GetComponent<engine::Label>()->text, moves);
  }
  std::filesystem::remove_all(dir);
}

// A default state may be one a preset adds or one of the states the template lists.
TEST_F(UiTemplate, ADefaultStateMayComeFromAPresetOrTheListedStates) {
  // The second text names its default state ahead of the preset that adds it, and the third mixes
  // listed states with a preset. The name can only be checked once the states from both sources
  // are known.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"animator": {"preset": "popup", "defaultState": "Close"}})", "Close"},
      {R"({"animator": {"defaultState": "Pressed", "preset": "pressed"}})", "Pressed"},
      {R"({"animator": {"states": [{"name": "Glow"}], "preset": "popup", "defaultState": "Glow"}})",
       "Glow"},
  };
  for (const auto& [text, state] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    Object* root = engine::InstantiateTemplateText(text, "states.json", nullptr, &error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(root->GetComponent<engine::Animator>()->defaultState, state);
  }
}

TEST_F(UiTemplate, ATemplateIsCheckedAgainstTheClassesAsRegisteredWhenItIsBuilt) {
  std::string error;
  // This build succeeds, so the text has been read and accepted once before the class changes.
  ASSERT_NE(engine::InstantiateTemplateText(kGood, "classes.json", nullptr, &error), nullptr)
      << error;
  // The class registered again with a field the template sets as a value now a reference.
  ComponentRegistry::Global().Register<UI_Probe>(
      "UI_Probe", {engine::ObjectField("booster", &UI_Probe::panel)},
      {engine::Operation("PlayButtonClick", &UI_Probe::PlayButtonClick)});
  // The text is the same as before, and only the registered class differs. What was accepted
  // earlier must be checked again against it.
  EXPECT_EQ(engine::InstantiateTemplateText(kGood, "classes.json", nullptr, &error), nullptr);
  // The new registration lacks movesText and starsGold too, yet a single fault is reported, that
  // of booster. The whole message is compared, including the value that was found.
  EXPECT_EQ(error,
            "classes.json: /components/0/fields/booster: expected a path to an object "
            "(UI_Probe.booster), found 6");
  // With the old fields back the same text builds again, so neither outcome sticks to the text.
  RegisterProbe();
  EXPECT_NE(engine::InstantiateTemplateText(kGood, "classes.json", nullptr, &error), nullptr)
      << error;

  // A refused text is refused the same way every time it is asked for.
  const std::string broken = Replace(kGood, R"("name": "Play")", R"("nmae": "Play")");
  // The same error string is used for both attempts and compared whole, so a message must replace
  // what was there and not be added to it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(engine::InstantiateTemplateText(broken, "broken.json", nullptr, &error), nullptr);
    EXPECT_EQ(error, "broken.json: /children/1/nmae: unknown key \"nmae\"");
  }
}

TEST_F(UiTemplate, AFieldSetterThatThrowsRefusesTheTemplateAtThatField) {
  // An empty component is enough, because its one registered field has a setter that throws before
  // it touches anything.
  struct Fussy : engine::Component {};
  ComponentRegistry::Global().Register<Fussy>(
      "UI_Fussy",
      {{"target", [](engine::Component*, Object*) -> bool { throw std::runtime_error("no"); }}},
      {});
  std::string error;
  EXPECT_EQ(engine::InstantiateTemplateText(
                R"({"components": [{"type": "UI_Probe"}, {"type": "UI_Fussy",
                                    "fields": {"target": ""}}]})",
                "fussy.json", nullptr, &error),
            nullptr);
  // The exception must not leave the call. Its text becomes the fault, placed at the field that
  // was being set.
  EXPECT_EQ(error, "fussy.json: /components/1/fields/target: no");
  EXPECT_TRUE(eng.roots().empty());
  // A probe stands before the failing component in the same list, so this also covers a component
  // that had nothing wrong with it.
  EXPECT_EQ(UI_Probe::live, 0);
}

// Popups open from a button's call, inside a frame: a refused one is gone at once there too,
// and a good one starts on the next frame.
TEST_F(UiTemplate, TemplatesOpenedDuringAFrameAreRefusedOrStartedLikeAnyOther) {
  // Builds from inside Update and records what it sees there. The checks after Step would miss a
  // leftover that is only removed at the end of the frame.
  struct Opener : engine::Component {
    std::string text;
    Object* built = nullptr;
    // Starts at a number no case produces, so a 0 afterwards shows that Update ran and counted.
    size_t childrenAfter = 99;
    std::string error;
    void Update() override {
      // The text is emptied as it is handed over, so each text set by the test is built once and
      // not again on every later frame.
      if (!text.empty())
        built = engine::InstantiateTemplateText(std::exchange(text, {}), "popup.json", gameObject(),
                                                &error);
      // Counted right after the build, still inside the frame: a refused popup must be off its
      // parent by now.
      childrenAfter = gameObject()->children().size();
    }
  };
  auto* opener = eng.CreateObject("Canvas")->AddComponent<Opener>();
  opener->text = Replace(kGood, "UI_Probe.PlayButtonClick", "UI_Probe.Nothing");
  eng.Step();
  EXPECT_EQ(opener->built, nullptr);
  EXPECT_NE(opener->error.find("UI_Probe has no operation Nothing"), std::string::npos);
  EXPECT_EQ(opener->childrenAfter, 0u);
  // Being off the parent is not enough; the refused popup's probe has to be destroyed as well.
  EXPECT_EQ(UI_Probe::live, 0);

  // Start notes whether movesText was already set when it ran, which depends on the fields being
  // wired before the component starts.
  struct Starter : UI_Probe {
    bool started = false;
    void Start() override { started = movesText != nullptr; }
  };
  // The field is declared on the base class and registered for the derived one, so a class can
  // reuse the members it inherits.
  ComponentRegistry::Global().Register<Starter>(
      "UI_Starter",
      {engine::WidgetField<UI_Probe, engine::Label>("movesText", &UI_Probe::movesText)}, {});
  opener->text = R"({"components": [{"type": "UI_Starter", "fields": {"movesText": "M"}}],
                     "children": [{"name": "M", "label": {}}]})";
  eng.Step();
  ASSERT_NE(opener->built, nullptr) << opener->error;
  auto* starter = opener->built->GetComponent<Starter>();
  // The popup was built during the frame that has just ended, and Start has not run yet. One more
  // step runs it, with the label in place.
  EXPECT_FALSE(starter->started);
  eng.Step();
  EXPECT_TRUE(starter->started) << "Start sees the fields the template set";
}

TEST_F(UiTemplate, AFileThatIsNoTemplateIsRefusedByNameUnread) {
  const std::string dir = ::testing::TempDir() + "ui_odd_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  // Opening a FIFO to read waits for a writer, and none comes here. The kind of file has to be
  // checked before it is opened, or this test would hang.
  ASSERT_EQ(::mkfifo((dir + "Fifo.json").c_str(), 0644), 0);
  std::FILE* f = std::fopen((dir + "Huge.json").c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The number 1e400 is well formed but too large for a double, so the refusal has to come from
  // parsing and must still name the file.
  std::fprintf(f, R"({"name": "Huge", "rect": {"anchoredPosition": [1e400, 0]}})");
  std::fclose(f);
  const std::pair<const char*, const char*> cases[] = {
      {"Fifo.json", "Fifo.json: is a FIFO, not a regular file"},
      {"Huge.json", "Huge.json: not valid JSON"},
  };
  for (const auto& [file, fault] : cases) {
    std::string error;
    // A full path is used as it stands, while the next test passes a bare name.
    EXPECT_EQ(engine::InstantiateTemplate(dir + file, nullptr, &error), nullptr);
    EXPECT_NE(error.find(fault), std::string::npos) << error;
  }
  EXPECT_TRUE(eng.roots().empty());
  std::filesystem::remove_all(dir);
}

TEST_F(UiTemplate, AMissingFileIsRefusedByName) {
  std::string error;
  // A bare name is looked up as ui/<name>.json, and the message gives that path, not only the name
  // that was asked for.
  EXPECT_EQ(engine::InstantiateTemplate("NoSuchScreen", nullptr, &error), nullptr);
  EXPECT_NE(error.find("ui/NoSuchScreen.json: does not exist"), std::string::npos) << error;
  EXPECT_TRUE(eng.roots().empty());
}

// Any value of any type in place of each value of a good screen: built or refused, never a
// crash, and a refused one leaves nothing.
TEST_F(UiTemplate, EveryValueSwappedForAnyOtherKindIsBuiltOrRefusedCleanly) {
  auto text = engine::files::ReadFile(Fixture("sample_popup.json"));
  // The parse below needs the contents, so an unreadable fixture ends the test here.
  ASSERT_TRUE(text);
  const nlohmann::json good = nlohmann::json::parse(*text);
  // One of nearly every JSON kind, with a negative, a huge and a fractional number, and with two
  // strings of which one reads as a colour. Whatever a key expects, most of these do not fit it.
  const nlohmann::json swaps[] = {nullptr,
                                  true,
                                  -1,
                                  1e30,
                                  0.5,
                                  "x",
                                  "#FFFFFF",
                                  nlohmann::json::array(),
                                  nlohmann::json::object()};
  // Flattening gives one entry per leaf, from its JSON pointer to its value. Objects and arrays
  // with contents are not replaced as a whole, only the values inside them.
  const nlohmann::json leaves = good.flatten();
  int refused = 0;
  for (auto& [pointer, value] : leaves.items()) {
    for (const auto& swap : swaps) {
      // Each swap starts from a new copy of the good document, so exactly one value is wrong at a
      // time.
      nlohmann::json doc = good;
      doc[nlohmann::json::json_pointer(pointer)] = swap;
      std::string error;
      Object* root = engine::InstantiateTemplateText(doc.dump(), "swapped.json", nullptr, &error);
      // A swap may happen to fit its key, and a built screen is then no failure. It is destroyed
      // at once, because the checks for a refused one expect no roots and no living probes.
      if (root) {
        eng.DestroyImmediate(root);
        continue;
      }
      ++refused;
      // The swapped document is still valid JSON, so a refusal must point at a place within it:
      // the slash is the start of the pointer.
      EXPECT_EQ(error.rfind("swapped.json: /", 0), 0u) << pointer << " = " << swap << ": " << error;
      EXPECT_TRUE(eng.roots().empty()) << pointer << " = " << swap;
      EXPECT_EQ(UI_Probe::live, 0) << pointer << " = " << swap;
    }
  }
  // Guards against a loop that checks nothing, as it would if every swap were accepted.
  EXPECT_GT(refused, 0);
}

TEST(ComponentRegistry, AClassRegisteredWithABareFactoryIsFoundSetAndCalledByName) {
  // Local to the test, so the registry reaches it only through the factory and the functions given
  // below.
  struct Counter : engine::Component {
    engine::Ref<Object> target;
    int hits = 0;
  };
  ComponentRegistry& reg = ComponentRegistry::Global();
  // This form takes a function that makes the component and no class type. Hit has only the call
  // without an argument. Add leaves that one empty and gives a call with a value and a test of
  // which values it takes.
  reg.Register(
      "UI_Counter", [](Object* o) -> engine::Component* { return o->AddComponent<Counter>(); },
      {engine::ObjectField("target", &Counter::target), engine::ValueField("hits", &Counter::hits)},
      {{"Hit", [](engine::Component* c) { ++static_cast<Counter*>(c)->hits; }},
       {"Add",
        {},
        [](engine::Component* c, const engine::FieldValue& v) {
          // std::get throws for another alternative, so this relies on the test below having
          // accepted the value first.
          static_cast<Counter*>(c)->hits += static_cast<int>(std::get<double>(v));
        },
        [](const engine::FieldValue& v) { return std::holds_alternative<double>(v); }}});
  engine::Engine eng;
  Object* o = eng.CreateObject("Holder");
  Object* other = eng.CreateObject("Other");
  auto* byHand = o->AddComponent<Counter>();  // not made by the factory: not known as one
  engine::Component* made = reg.Create("UI_Counter", o);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(reg.ClassOf(byHand), nullptr);
  // The component added by hand is of the same C++ type and comes first on the object, yet the one
  // made through the registry is found.
  EXPECT_EQ(reg.FindOn(o, "UI_Counter"), made);
  EXPECT_EQ(reg.Create("UI_Nothing", o), nullptr);

  std::string error;
  EXPECT_TRUE(reg.SetField(made, "target", other, &error)) << error;
  EXPECT_EQ(static_cast<Counter*>(made)->target.get(), other);
  // The link is listed under the registered name, not the C++ name Counter.
  EXPECT_EQ(engine::FieldsReferringTo(other), (std::vector<std::string>{"UI_Counter.target"}));
  EXPECT_FALSE(reg.SetField(made, "aim", other, &error));
  EXPECT_EQ(error, "UI_Counter has no field aim");
  // The registry has no class for this component, so it has no fields to set, though the member
  // exists.
  EXPECT_FALSE(reg.SetField(byHand, "target", other, &error));

  EXPECT_TRUE(reg.Call(made, "Hit", &error));
  EXPECT_EQ(static_cast<Counter*>(made)->hits, 1);
  EXPECT_FALSE(reg.Call(made, "Miss", &error));
  EXPECT_EQ(error, "UI_Counter has no operation Miss");
  EXPECT_TRUE(reg.Call(made, "Add", engine::FieldValue{2.0}, &error)) << error;
  // One from Hit and two from Add make 3. The refused calls that follow must not change it.
  EXPECT_EQ(static_cast<Counter*>(made)->hits, 3);
  // Add has no call without an argument, and asking for one gives a message instead of running an
  // empty function.
  EXPECT_FALSE(reg.Call(made, "Add", &error));
  EXPECT_EQ(error, "UI_Counter.Add takes an argument");
  EXPECT_FALSE(reg.Call(made, "Add", engine::FieldValue{"two"}, &error));
  EXPECT_EQ(error, "UI_Counter.Add cannot take \"two\"");
  EXPECT_FALSE(reg.Call(made, "Hit", engine::FieldValue{true}, &error));
  EXPECT_EQ(error, "UI_Counter.Hit takes no argument");

  // The value arrives as the double 10.0 and is stored as the int 10, which works because it is
  // whole and in range.
  EXPECT_TRUE(reg.SetFieldValue(made, "hits", engine::FieldValue{10.0}, &error)) << error;
  EXPECT_EQ(static_cast<Counter*>(made)->hits, 10);
  // References and values have separate setters, and using the wrong one is refused with a message
  // that says which kind the field is.
  EXPECT_FALSE(reg.SetFieldValue(made, "target", engine::FieldValue{1.0}, &error));
  EXPECT_EQ(error, "UI_Counter.target is a reference, not a value");
  EXPECT_FALSE(reg.SetField(made, "hits", other, &error));
  EXPECT_EQ(error, "UI_Counter.hits is not a reference to one object");

  auto names = reg.ClassNames();
  // Find below does not need the order; it is checked because the list is promised sorted to
  // whoever prints it.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "UI_Counter"), names.end());

  // The record of a link goes with its component.
  eng.DestroyImmediate(o);
  // The target is still alive here. Only the component that referred to it is gone, and its entry
  // must have gone with it.
  EXPECT_TRUE(engine::FieldsReferringTo(other).empty());
}

// The dump's record holds one link per field, however the settings of several components'
// fields interleave and however many dead components' links are swept away meanwhile.
TEST(ComponentRegistry, AFieldSetAgainKeepsOneLinkWhateverWasSetAndSweptBetween) {
  // Two fields of the same kind, so a link mixed up between fields of one component can be told
  // from one mixed up between components.
  struct Pair : engine::Component {
    engine::Ref<Object> left, right;
  };
  ComponentRegistry& reg = ComponentRegistry::Global();
  reg.Register<Pair>(
      "UI_Pair",
      {engine::ObjectField("left", &Pair::left), engine::ObjectField("right", &Pair::right)}, {});
  // The assertion needs a function that returns nothing, which this lambda is. It stops the lambda
  // only, and the checks at the end of the round then show the missing link.
  auto set = [&](engine::Component* c, const char* field, Object* target) {
    std::string error;
    ASSERT_TRUE(reg.SetField(c, field, target, &error)) << error;
  };
  // Enough rounds of dead links before that some sweep falls between two fields of one owner.
  for (int dead = 0; dead < 40; ++dead) {
    SCOPED_TRACE("dead links before: " + std::to_string(dead));
    // The engine is new in each round while the registry stays the same, so later rounds also meet
    // what the earlier ones left in the record.
    engine::Engine eng;
    Object* x = eng.CreateObject("X");
    Object* y = eng.CreateObject("Y");
    for (int k = 0; k < dead; ++k) {
      // Each of these leaves a link to X whose owner is destroyed at once. A dead link must never
      // be counted among X's referrers below.
      Object* gone = eng.CreateObject("Gone");
      set(gone->AddComponent<Pair>(), "left", x);
      eng.DestroyImmediate(gone);
    }
    auto* p = eng.CreateObject("P")->AddComponent<Pair>();
    auto* q = eng.CreateObject("Q")->AddComponent<Pair>();
    set(p, "left", x);
    set(p, "right", y);
    set(p, "left", y);  // again, right after its own fields
    set(q, "left", x);
    set(p, "right", x);  // again, after another component's
    set(q, "left", y);   // again, after another component's field was set again
    // The last settings are p.left = Y, p.right = X and q.left = Y. X was set in p.left and q.left
    // before, so a link that was added and not replaced would show here as an extra UI_Pair.left.
    EXPECT_EQ(engine::FieldsReferringTo(x), (std::vector<std::string>{"UI_Pair.right"}));
    // The two equal entries belong to p and q. A field set again keeps one link per component, not
    // one per field name.
    EXPECT_EQ(engine::FieldsReferringTo(y),
              (std::vector<std::string>{"UI_Pair.left", "UI_Pair.left"}));
  }
}

TEST(ComponentRegistry, TemplateValuesConvertOnlyWhenTheyFitTheField) {
  using engine::FieldValue;
  using engine::FromFieldValue;
  // A one-byte enum, so a number can be a fine int and still not fit: 200 is beyond 127.
  enum class Kind : int8_t { A = 1 };
  // The first argument only gives the type and takes the converted value. It is a copy, so the
  // result is just whether the value fitted.
  auto fits = [](auto probe, const FieldValue& v) { return FromFieldValue(v, probe); };
  struct Case {
    const char* what;
    bool got, want;
  };
  // The limits are tried on both sides. For int64 the value 2^63 is one past the largest, but that
  // largest number has no exact double and rounds up to 2^63, so a plain comparison with it would
  // let this value through. Kinds do not mix either: true is not 1, and the text "1" is not a
  // number.
  const Case cases[] = {
      {"int max", fits(int{}, 2147483647.0), true},
      {"int max + 1", fits(int{}, 2147483648.0), false},
      {"int min", fits(int{}, -2147483648.0), true},
      {"int with a fraction", fits(int{}, 6.5), false},
      {"int far beyond", fits(int{}, 1e30), false},
      {"int64 at 2^63", fits(int64_t{}, 9223372036854775808.0), false},
      {"uint8 255", fits(uint8_t{}, 255.0), true},
      {"uint8 256", fits(uint8_t{}, 256.0), false},
      {"uint8 -1", fits(uint8_t{}, -1.0), false},
      {"enum in range", fits(Kind{}, 1.0), true},
      {"enum beyond its type", fits(Kind{}, 200.0), false},
      {"int from true", fits(int{}, true), false},
      {"bool from 1", fits(bool{}, 1.0), false},
      {"float from text", fits(float{}, std::string("1")), false},
      {"text from text", fits(std::string{}, std::string("a")), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A popup class and one derived from it, both registered: each instance is its own class, and
// a binding to the base's operation reaches a derived instance.
struct UI_Popup : engine::Component {
  // A count and not a flag, so an operation that ran twice would be noticed.
  int closes = 0;
  void Close() { ++closes; }
};
// Adds nothing of its own, so the two classes can be told apart by their type alone.
struct UI_LevelPopup : UI_Popup {};

TEST(ComponentRegistry, ADerivedClassIsItselfAndStillAnswersToItsBase) {
  ComponentRegistry& reg = ComponentRegistry::Global();
  reg.Register<UI_Popup>("UI_Popup", {}, {engine::Operation("Close", &UI_Popup::Close)});
  // Registered without operations: Close is known for the base class only and has to be found from
  // there.
  reg.Register<UI_LevelPopup>("UI_LevelPopup", {}, {});
  engine::Engine eng;
  std::string error;
  Object* root = engine::InstantiateTemplateText(
      R"({"components": [{"type": "UI_LevelPopup"}],
          "children": [{"name": "X", "button": {"onClick": ["UI_Popup.Close"]}}]})",
      "derived.json", nullptr, &error);
  ASSERT_NE(root, nullptr) << error;
  auto* popup = root->GetComponent<UI_LevelPopup>();
  // The object is also a UI_Popup, and the more general class must not be the answer.
  EXPECT_EQ(reg.ClassOf(popup)->name, "UI_LevelPopup");
  // Looking for the base by name accepts the derived instance. The button's binding depends on
  // this, as the template has no plain UI_Popup.
  EXPECT_EQ(reg.FindOn(root, "UI_Popup"), popup);
  ASSERT_TRUE(root->FindChild("X")->GetComponent<engine::AnimatedButton>()->Press());
  // The button makes its call some frames after the press, so the count is read only after these.
  for (int i = 0; i < 30; ++i) eng.Step();
  EXPECT_EQ(popup->closes, 1);
}

}  // namespace
