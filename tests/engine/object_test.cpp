// Objects, components, deferred destruction and weak handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

struct Probe : engine::Component {
  std::vector<std::string>* log;
  std::string tag;
  Probe(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  void Awake() override { log->push_back(tag + ":awake"); }
  void Start() override { log->push_back(tag + ":start"); }
  void Update() override { log->push_back(tag + ":update"); }
  void OnDestroy() override { log->push_back(tag + ":destroy"); }
};

TEST(EngineObjects, LifecycleHooksRunInOrder) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still logs
  engine::Engine eng;
  engine::Object* o = eng.CreateObject("A");
  o->AddComponent<Probe>(&log, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"a:awake"}));
  eng.Step();
  eng.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:start", "a:update", "a:update"}));
}

TEST(EngineObjects, DestroyIsDeferredToEndOfFrameAndHandlesTestFalse) {
  std::vector<std::string> log;  // outlives the engine, whose teardown still logs
  engine::Engine eng;
  engine::Object* parent = eng.CreateObject("Parent");
  engine::Object* child = eng.CreateObject("Child", parent);
  auto* probe = child->AddComponent<Probe>(&log, "c");
  engine::Ref<engine::Object> parentRef(parent), childRef(child);
  engine::Ref<Probe> probeRef(probe);

  struct Killer : engine::Component {
    engine::Object* victim;
    bool sawAliveAfterDestroy = false;
    explicit Killer(engine::Object* v) : victim(v) {}
    void Update() override {
      if (!victim) return;
      engine::Destroy(victim);
      sawAliveAfterDestroy = engine::Ref<engine::Object>(victim) && victim->destroyed();
      victim = nullptr;
    }
  };
  auto* killer = eng.CreateObject("Killer")->AddComponent<Killer>(parent);
  eng.Step();
  EXPECT_TRUE(killer->sawAliveAfterDestroy);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(log.back(), "c:destroy");
  EXPECT_EQ(eng.Find("Child"), nullptr);
}

TEST(EngineObjects, FindSkipsInactiveAndWorldPositionFollowsParents) {
  engine::Engine eng;
  engine::Object* board = eng.CreateObject("Board");
  board->localPosition = {1, 2, 0};
  board->localScale = {2, 2, 1};
  engine::Object* cell = eng.CreateObject("Node 0", board);
  cell->localPosition = {0.5f, -1, 0};
  EXPECT_TRUE(engine::NearlyEqual(cell->position(), {2, 0, 0}));
  cell->SetPosition({3, 3, 0});
  EXPECT_TRUE(engine::NearlyEqual(cell->localPosition, {1, 0.5f, 0}));
  EXPECT_EQ(eng.Find("Node 0"), cell);
  board->SetActive(false);
  EXPECT_EQ(eng.Find("Node 0"), nullptr);

  engine::Object* other = eng.CreateObject("Other");
  cell->SetParent(other, /*keepWorld=*/true);
  EXPECT_TRUE(engine::NearlyEqual(cell->position(), {3, 3, 0}));
  EXPECT_EQ(eng.Find("Node 0"), cell);
}

TEST(EngineObjects, TemplatesAreNamedCloneAndUnknownPathsAreSkipped) {
  engine::Engine eng;
  engine::GetLogSink().toStderr = false;
  eng.resources.Register("Prefabs/items/bluebox", [](engine::Object& o) { o.localScale = {2, 2, 2}; });
  engine::Object* o = eng.resources.Instantiate("Prefabs/items/bluebox");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name, "bluebox(Clone)");
  EXPECT_EQ(o->localScale.x, 2);
  EXPECT_EQ(eng.resources.Instantiate("Prefabs/items/nothing"), nullptr);
  EXPECT_EQ(engine::GetLogSink().lines.back(), "Resource not found: Prefabs/items/nothing");
  engine::GetLogSink().toStderr = true;
}

TEST(EngineObjects, SceneChangeKeepsOnlySurvivors) {
  engine::Engine eng;
  int built = 0;
  eng.RegisterScene("Play", [&] {
    ++built;
    eng.CreateObject("Board");
  });
  engine::Object* keep = eng.CreateObject("Configuration");
  keep->dontDestroyOnLoad = true;
  eng.CreateObject("Temporary");
  eng.LoadScene("Play");
  EXPECT_EQ(built, 1);
  EXPECT_NE(eng.Find("Configuration"), nullptr);
  EXPECT_EQ(eng.Find("Temporary"), nullptr);
  EXPECT_NE(eng.Find("Board"), nullptr);
  EXPECT_EQ(eng.activeScene(), "Play");
}

}  // namespace

namespace {

// A component that refuses to be the second of its kind, as the game's services do.
struct OnlyOne : engine::Component {
  static inline OnlyOne* instance = nullptr;
  void Awake() override {
    if (instance) {
      engine::Destroy(gameObject());
      return;
    }
    instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

TEST(EngineObjects, AnObjectDestroyingItselfInAwakeOutlivesAddComponent) {
  engine::Engine eng;
  OnlyOne* first = eng.CreateObject("A")->AddComponent<OnlyOne>();
  engine::Object* second = eng.CreateObject("B");
  OnlyOne* copy = second->AddComponent<OnlyOne>();
  // The copy is still there for the caller to look at; it goes with the next frame.
  EXPECT_TRUE(copy->gameObject()->destroyed());
  EXPECT_EQ(OnlyOne::instance, first);
  engine::Ref<engine::Object> ref(second);
  eng.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(OnlyOne::instance, first);
}

// Many classes, so that the look-up's per-class memory has classes sharing a place in it.
template <int N>
struct Kind : engine::Component {};
struct SubKind : Kind<3> {};
struct SubSubKind : SubKind {};

// The components of an object are asked for, by class, many times over in every order: the
// answer is always the first that is one, exactly as a dynamic_cast of each would say.
TEST(EngineObjects, GetComponentFindsTheFirstOfTheClassOrDerivedFromIt) {
  engine::Engine eng;
  engine::Object* a = eng.CreateObject("A");
  a->AddComponent<Kind<0>>();
  a->AddComponent<SubSubKind>();
  a->AddComponent<Kind<3>>();
  a->AddComponent<Kind<7>>();
  engine::Object* b = eng.CreateObject("B");
  b->AddComponent<Kind<3>>();
  b->AddComponent<SubKind>();
  engine::Object* c = eng.CreateObject("C");
  c->AddComponent<Kind<5>>();
  c->AddComponent<Kind<9>>();
  c->AddComponent<Kind<11>>();
  c->AddComponent<Kind<13>>();
  c->AddComponent<Kind<15>>();
  c->AddComponent<Kind<17>>();
  c->AddComponent<Kind<19>>();

  auto reference = [](const engine::Object* o, auto* type) -> engine::Component* {
    using T = std::remove_pointer_t<decltype(type)>;
    for (auto& comp : o->components())
      if (dynamic_cast<T*>(comp.get())) return comp.get();
    return nullptr;
  };
  auto check = [&](const engine::Object* o, auto* type, const char* what) {
    using T = std::remove_pointer_t<decltype(type)>;
    EXPECT_EQ(static_cast<engine::Component*>(o->GetComponent<T>()), reference(o, type))
        << o->name << " asked for " << what;
  };
  for (int round = 0; round < 3; ++round)
    for (const engine::Object* o : {a, b, c, a, c, b}) {
      check(o, static_cast<Kind<3>*>(nullptr), "Kind<3>");
      check(o, static_cast<SubKind*>(nullptr), "SubKind");
      check(o, static_cast<SubSubKind*>(nullptr), "SubSubKind");
      check(o, static_cast<Kind<0>*>(nullptr), "Kind<0>");
      check(o, static_cast<Kind<7>*>(nullptr), "Kind<7>");
      check(o, static_cast<Kind<19>*>(nullptr), "Kind<19>");
      check(o, static_cast<Kind<21>*>(nullptr), "Kind<21>");
      check(o, static_cast<engine::Component*>(nullptr), "Component");
    }
  EXPECT_EQ(a->GetComponent<Kind<3>>(), a->GetComponent<SubSubKind>());  // derived, listed first
  EXPECT_EQ(b->GetComponent<SubKind>(), b->components()[1].get());
  EXPECT_EQ(c->GetComponent<Kind<3>>(), nullptr);
}

// A component's Update can be switched on and off while the frame's updates run: one switched
// off is not called again, one switched on is called in this frame too, after those already
// called, and once however often it was switched.
TEST(EngineObjects, UpdatesSwitchedDuringTheFrameTakeEffectAtOnce) {
  struct Switcher : engine::Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void()> onUpdate;
    void Update() override {
      log->push_back(tag);
      if (auto f = std::exchange(onUpdate, {})) f();
    }
  };
  struct Case {
    const char* name;
    bool secondStartsOn;
    std::function<void(Switcher& first, Switcher& second)> during;  // inside first's Update
    std::vector<std::string> frame, next;
  };
  const Case cases[] = {
      {"switched off before its turn", true, [](Switcher&, Switcher& b) { b.SetUpdating(false); },
       {"a"}, {"a"}},
      {"switched on", false, [](Switcher&, Switcher& b) { b.SetUpdating(true); }, {"a", "b"},
       {"a", "b"}},
      {"switched off and on again before its turn", true,
       [](Switcher&, Switcher& b) {
         b.SetUpdating(false);
         b.SetUpdating(true);
       },
       {"a", "b"}, {"a", "b"}},
      {"one already called switches itself off and on", true,
       [](Switcher& a, Switcher&) {
         a.SetUpdating(false);
         a.SetUpdating(true);
       },
       {"a", "b", "a"}, {"b", "a"}},
      {"one already called switches itself off", true,
       [](Switcher& a, Switcher&) { a.SetUpdating(false); }, {"a", "b"}, {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    engine::Engine eng;
    auto* a = eng.CreateObject("A")->AddComponent<Switcher>();
    auto* b = eng.CreateObject("B")->AddComponent<Switcher>();
    a->log = b->log = &log;
    a->tag = "a";
    b->tag = "b";
    b->SetUpdating(c.secondStartsOn);
    eng.Step();  // both start
    log.clear();
    a->onUpdate = [&] { c.during(*a, *b); };
    eng.Step();
    EXPECT_EQ(log, c.frame);
    log.clear();
    eng.Step();
    EXPECT_EQ(log, c.next);
  }
}

// Whether an object is active in the hierarchy is remembered between questions: every change
// above it, made after it was last asked, must still show in the next answer.
TEST(EngineObjects, ActiveInHierarchyFollowsEveryChangeAboveIt) {
  struct Case {
    const char* name;
    std::function<void(engine::Object& top, engine::Object& middle, engine::Object& leaf,
                       engine::Object& hidden)>
        change;
    bool active;
  };
  using engine::Object;
  const Case cases[] = {
      {"top switched off", [](Object& top, Object&, Object&, Object&) { top.SetActive(false); },
       false},
      {"middle switched off and on",
       [](Object&, Object& middle, Object&, Object&) {
         middle.SetActive(false);
         middle.SetActive(true);
       },
       true},
      {"leaf moved under a hidden object",
       [](Object&, Object&, Object& leaf, Object& hidden) { leaf.SetParent(&hidden); }, false},
      {"top moved under a hidden object",
       [](Object& top, Object&, Object&, Object& hidden) { top.SetParent(&hidden); }, false},
      {"middle moved under a hidden object",
       [](Object&, Object& middle, Object&, Object& hidden) { middle.SetParent(&hidden, false); },
       false},
      {"top switched off, leaf moved to the scene's top",
       [](Object& top, Object&, Object& leaf, Object&) {
         top.SetActive(false);
         leaf.SetParent(nullptr);
       },
       true},
      {"hidden one switched on, middle moved under it",
       [](Object&, Object& middle, Object&, Object& hidden) {
         hidden.SetActive(true);
         middle.SetParent(&hidden);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine eng;
    Object* top = eng.CreateObject("Top");
    Object* middle = eng.CreateObject("Middle", top);
    Object* leaf = eng.CreateObject("Leaf", middle);
    Object* hidden = eng.CreateObject("Hidden");
    hidden->SetActive(false);
    ASSERT_TRUE(leaf->activeInHierarchy());
    ASSERT_FALSE(hidden->activeInHierarchy());
    c.change(*top, *middle, *leaf, *hidden);
    EXPECT_EQ(leaf->activeInHierarchy(), c.active);
    // Asked again with nothing changed, the answer is the same.
    EXPECT_EQ(leaf->activeInHierarchy(), c.active);
  }
}

// A component waiting under an inactive object starts on the first frame after its object
// becomes active, however that happens: switched on, or moved out from under the inactive one.
TEST(EngineObjects, AWaitingComponentStartsOnceItsObjectIsActive) {
  struct Case {
    const char* name;
    std::function<void(engine::Object& hidden, engine::Object& child, engine::Object& shown)> wake;
  };
  const Case cases[] = {
      {"parent switched on",
       [](engine::Object& hidden, engine::Object&, engine::Object&) { hidden.SetActive(true); }},
      {"moved under an active parent", [](engine::Object&, engine::Object& child,
                                          engine::Object& shown) { child.SetParent(&shown); }},
      {"moved to the scene's top",
       [](engine::Object&, engine::Object& child, engine::Object&) { child.SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    engine::Engine eng;
    engine::Object* hidden = eng.CreateObject("Hidden");
    hidden->SetActive(false);
    engine::Object* shown = eng.CreateObject("Shown");
    engine::Object* child = eng.CreateObject("Child", hidden);
    child->AddComponent<Probe>(&log, "c");
    for (int k = 0; k < 3; ++k) eng.Step();
    // Something else switched on meanwhile changes nothing for it.
    engine::Object* other = eng.CreateObject("Other");
    other->SetActive(false);
    other->SetActive(true);
    eng.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"c:awake"}));
    c.wake(*hidden, *child, *shown);
    eng.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"c:awake", "c:start", "c:update"}));
    log.clear();  // the engine's teardown logs the destruction after this scope's checks
  }
}

}  // namespace
