// The event system: which element a press lands on, and that the game never sees a press
// the screen UI took while it sees every other.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "tests/engine/ui_test_util.h"

namespace {

using engine::Image;
using engine::Object;
using engine::PointerEvent;
using engine::Vector3;
using ui_test::Element;

// The game's side: what Input reports, frame by frame.
struct GameWitness : engine::Component {
  std::vector<std::string> frames;
  void Update() override {
    const engine::Input& in = engine::E().input;
    std::string seen;
    if (in.GetMouseButtonDown(0)) seen += "down ";
    if (in.GetMouseButton(0)) seen += "held ";
    if (in.GetMouseButtonUp(0)) seen += "up ";
    frames.push_back(seen);
  }
};

// The UI's side: the events one element received.
struct Recorder : engine::Component, engine::PointerHandler {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  std::string Name() const { return gameObject()->name; }
  void OnPointerDown(const PointerEvent&) override { log->push_back(Name() + ":down"); }
  void OnPointerUp(const PointerEvent&) override { log->push_back(Name() + ":up"); }
  void OnPointerClick(const PointerEvent&) override { log->push_back(Name() + ":click"); }
  void OnBeginDrag(const PointerEvent&) override { log->push_back(Name() + ":begin"); }
  void OnDrag(const PointerEvent&) override { log->push_back(Name() + ":drag"); }
  void OnEndDrag(const PointerEvent&) override { log->push_back(Name() + ":end"); }
  bool HandlesDrag() const override { return drags; }
  bool drags = false;
};

// Puts an element under a new parent, centred on it.
void MoveUnder(Object* o, Object* parent, float size = 200) {
  o->SetParent(parent, false);
  engine::AddRect(o)->Place({0.5f, 0.5f, 0}, {}, {size, size, 0});
}

// A 540 x 960 screen with a canvas of scale 0.5: canvas units are two screen pixels.
class UiEvents : public ::testing::Test {
 public:  // the case tables below build through the fixture
  void SetUp() override {
    eng_ = std::make_unique<engine::Engine>();
    canvas_ = ui_test::MakeCanvas(*eng_, "Canvas");
    eng_->Step();
  }
  void TearDown() override { eng_.reset(); }
  // A square image `size` canvas units wide centred at a screen point.
  Object* Square(const std::string& name, Object* parent, Vector3 screenCentre, float size = 200) {
    Object* o = Element(*eng_, name, parent, {0, 1}, {screenCentre.x * 2, -screenCentre.y * 2},
                        {size, size});
    o->AddComponent<Image>();
    return o;
  }
  void Tap(Vector3 at) {
    eng_->input.Push(engine::Input::EventType::Down, at);
    eng_->input.Push(engine::Input::EventType::Up, at);
    eng_->Step();
    eng_->Step();
  }
  std::unique_ptr<engine::Engine> eng_;
  engine::Canvas* canvas_ = nullptr;
};

TEST_F(UiEvents, FrontMostEligibleElementUnderThePointerIsHit) {
  struct Case {
    const char* name;
    // Builds "Back" and "Front" overlapping at (100, 100) and changes something.
    std::function<void(UiEvents&, Object* back, Object* front)> change;
    const char* hit;  // name of the element hit at (100, 100), or "" for none
  };
  const Case cases[] = {
      {"the later sibling is in front", [](UiEvents&, Object*, Object*) {}, "Front"},
      {"a child is in front of its parent",
       [](UiEvents&, Object* back, Object* front) { MoveUnder(front, back); }, "Front"},
      {"an inactive element is not hit",
       [](UiEvents&, Object*, Object* front) { front->SetActive(false); }, "Back"},
      {"an invisible image is not hit",
       [](UiEvents&, Object*, Object* front) { front->GetComponent<Image>()->visible = false; },
       "Back"},
      {"a disabled image is not hit",
       [](UiEvents&, Object*, Object* front) { front->GetComponent<Image>()->enabled = false; },
       "Back"},
      {"not a raycast target",
       [](UiEvents&, Object*, Object* front) {
         front->GetComponent<Image>()->raycastTarget = false;
       },
       "Back"},
      {"a group that does not block raycasts lets presses through its whole subtree",
       [](UiEvents&, Object* back, Object* front) {
         back->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
         MoveUnder(front, back);
       },
       ""},
      {"a disabled group lets nothing through",
       [](UiEvents&, Object* back, Object* front) {
         auto* group = back->AddComponent<engine::CanvasGroup>();
         group->blocksRaycasts = false;
         group->enabled = false;
         MoveUnder(front, back);
       },
       "Front"},
      {"a label is not a raycast target unless asked",
       [](UiEvents&, Object*, Object* front) {
         front->GetComponent<Image>()->enabled = false;
         front->AddComponent<engine::Label>()->text = "Hi";
       },
       "Back"},
      {"a label that asks is",
       [](UiEvents&, Object*, Object* front) {
         front->GetComponent<Image>()->enabled = false;
         front->AddComponent<engine::Label>()->raycastTarget = true;
       },
       "Front"},
      {"a button without an image takes presses",
       [](UiEvents&, Object*, Object* front) {
         front->GetComponent<Image>()->enabled = false;
         front->AddComponent<engine::AnimatedButton>();
       },
       "Front"},
      {"a mask clips what lies outside it",
       [](UiEvents& t, Object* back, Object* front) {
         // The front element, 500 pixels wide, hangs out of a small masked parent placed off
         // to the side: it is hit inside the mask only.
         Object* mask = t.Square("Mask", t.canvas_->gameObject(), {300, 300}, 40);
         mask->GetComponent<Image>()->raycastTarget = false;
         mask->AddComponent<engine::RectMask>();
         MoveUnder(front, mask, 1000);
         EXPECT_EQ(engine::RaycastUI({300, 300, 0}), front);
         (void)back;
       },
       "Back"},
      {"an element that takes no presses still holds children that do",
       [](UiEvents& t, Object*, Object* front) {
         // A small wrapper off to the side with a hidden first child: its visible child
         // hangs over the point and is hit there.
         Object* wrapper = t.Square("Wrapper", t.canvas_->gameObject(), {300, 300}, 40);
         wrapper->GetComponent<Image>()->raycastTarget = false;
         t.Square("Hidden", wrapper, {100, 100})->SetActive(false);
         MoveUnder(front, wrapper, 1000);
       },
       "Front"},
      {"a disabled mask clips nothing",
       [](UiEvents& t, Object* back, Object* front) {
         Object* mask = t.Square("Mask", t.canvas_->gameObject(), {300, 300}, 40);
         mask->GetComponent<Image>()->raycastTarget = false;
         mask->AddComponent<engine::RectMask>()->enabled = false;
         MoveUnder(front, mask, 1000);
         (void)back;
       },
       "Front"},
      {"a canvas sorted higher is in front of a later one",
       [](UiEvents& t, Object* back, Object*) {
         engine::Canvas* top = ui_test::MakeCanvas(*t.eng_, "Top", 1);
         back->SetParent(top->gameObject(), false);
         ui_test::MakeCanvas(*t.eng_, "Later", 0);
       },
       "Back"},
      {"of two canvases sorted alike, the later in the tree is in front",
       [](UiEvents& t, Object* back, Object*) {
         engine::Canvas* second = ui_test::MakeCanvas(*t.eng_, "Second", 0);
         back->SetParent(second->gameObject(), false);
       },
       "Back"},
      {"a canvas sorted lower is behind",
       [](UiEvents& t, Object* back, Object*) {
         t.canvas_->sortingOrder = 1;
         engine::Canvas* under = ui_test::MakeCanvas(*t.eng_, "Under", 0);
         back->SetParent(under->gameObject(), false);
       },
       "Front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Object* back = Square("Back", canvas_->gameObject(), {100, 100});
    Object* front = Square("Front", canvas_->gameObject(), {110, 110});
    c.change(*this, back, front);
    Object* hit = engine::RaycastUI({100, 100, 0});
    EXPECT_EQ(hit ? hit->name : std::string(), c.hit);
    EXPECT_EQ(engine::PointerOverUI({100, 100, 0}), std::string(c.hit) != "");
  }
  EXPECT_EQ(engine::RaycastUI({500, 900, 0}), nullptr) << "nothing there";
}

TEST_F(UiEvents, ATurnedElementIsHitOnlyWhereItIs) {
  // A bar 400 x 40 units (200 x 20 pixels) centred at (200, 200), turned 45 degrees: it runs
  // from the bottom-left to the top-right of its 150-pixel box.
  Object* bar = Element(*eng_, "Bar", canvas_->gameObject(), {0, 1}, {400, -400}, {400, 40});
  bar->AddComponent<Image>();
  bar->localEulerAngles.z = 45;
  struct Probe {
    Vector3 at;
    bool hit;
  };
  const Probe probes[] = {{{200, 200, 0}, true},
                          {{250, 150, 0}, true},   // up and right along it
                          {{150, 250, 0}, true},   // down and left
                          {{250, 250, 0}, false},  // inside the box, off the bar
                          {{150, 150, 0}, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.at.x << "," << p.at.y);
    EXPECT_EQ(engine::RaycastUI(p.at) == bar, p.hit);
    EXPECT_EQ(bar->GetComponent<engine::RectTransform>()->ContainsScreenPoint(p.at), p.hit);
  }
}

TEST_F(UiEvents, PressOnTheUiIsHiddenFromTheGameAndOthersAreNot) {
  auto* witness = eng_->CreateObject("Game")->AddComponent<GameWitness>();
  Square("Panel", canvas_->gameObject(), {100, 100});
  eng_->Step();
  witness->frames.clear();

  const auto press = [&](Vector3 at) {
    eng_->input.Push(engine::Input::EventType::Down, at);
    eng_->Step();
    eng_->Step();  // held
    eng_->input.Push(engine::Input::EventType::Up, at);
    eng_->Step();
    eng_->Step();  // after
  };
  press({100, 100, 0});
  EXPECT_EQ(witness->frames, (std::vector<std::string>{"", "", "", ""}));
  witness->frames.clear();
  press({400, 800, 0});
  EXPECT_EQ(witness->frames, (std::vector<std::string>{"down held ", "held ", "up ", ""}));
  // A press that began on the board stays the board's when it is released over the UI.
  witness->frames.clear();
  eng_->input.Push(engine::Input::EventType::Down, {400, 800, 0});
  eng_->input.Push(engine::Input::EventType::Up, {100, 100, 0});
  eng_->Step();
  eng_->Step();
  EXPECT_EQ(witness->frames, (std::vector<std::string>{"down held ", "up "}));
}

TEST_F(UiEvents, ClickNeedsTheReleaseOverTheSameElementAndADragIsNoClick) {
  std::vector<std::string> log;
  Object* list = Square("List", canvas_->gameObject(), {150, 150}, 300);
  auto* listRecorder = list->AddComponent<Recorder>(&log);
  listRecorder->drags = true;
  Object* item = Square("Item", list, {150, 150}, 0);
  engine::AddRect(item)->Place({0.5f, 0.5f}, {}, {100, 100});
  item->AddComponent<Recorder>(&log);
  Square("Other", canvas_->gameObject(), {400, 400})->AddComponent<Recorder>(&log);
  eng_->Step();
  using T = engine::Input::EventType;

  Tap({150, 150, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"Item:down", "Item:up", "Item:click"}));

  log.clear();  // released over another element
  eng_->input.Push(T::Down, {400, 400, 0});
  eng_->input.Push(T::Up, {150, 150, 0});
  eng_->Step();
  eng_->Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Other:down", "Other:up"}));

  log.clear();  // moved a little: still a click
  eng_->input.Push(T::Down, {150, 150, 0});
  eng_->input.Push(T::Move, {153, 152, 0});
  eng_->input.Push(T::Up, {153, 152, 0});
  for (int k = 0; k < 3; ++k) eng_->Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Item:down", "Item:up", "Item:click"}));

  log.clear();  // moved far, frame by frame: a drag of the list, no click
  eng_->input.Push(T::Down, {150, 150, 0});
  eng_->Step();
  eng_->input.Push(T::Move, {150, 180, 0});
  eng_->Step();
  eng_->input.Push(T::Move, {150, 200, 0});
  eng_->Step();
  eng_->input.Push(T::Up, {150, 200, 0});
  eng_->Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Item:down", "List:begin", "List:drag", "List:drag",
                                           "Item:up", "List:end"}));
}

TEST_F(UiEvents, InputSeesAPressWhereItHappenedAndMovesFrameByFrame) {
  using T = engine::Input::EventType;
  engine::Input& in = eng_->input;
  in.Push(T::Move, {5, 5, 0});
  in.Push(T::Down, {10, 10, 0});
  in.Push(T::Move, {20, 20, 0});
  in.Push(T::Move, {30, 30, 0});
  in.Push(T::Up, {40, 40, 0});
  in.Push(T::Move, {50, 50, 0});
  struct Frame {
    bool down, up, moved;
    float x;
  };
  // The press comes with the moves before it; the moves after it and the release come on
  // the next frame; the move after the release on the one after.
  const Frame want[] = {{true, false, true, 10},
                        {false, true, true, 40},
                        {false, false, true, 50},
                        {false, false, false, 50}};
  for (const Frame& f : want) {
    in.BeginFrame();
    EXPECT_EQ(in.PointerDown(), f.down);
    EXPECT_EQ(in.PointerUp(), f.up);
    EXPECT_EQ(in.PointerMoved(), f.moved);
    EXPECT_EQ(in.mousePosition().x, f.x);
  }
}

}  // namespace
