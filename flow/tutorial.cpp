#include "flow/tutorial.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>
#include <vector>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_template.h"
#include "flow/booster.h"
#include "flow/popup.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"

namespace {

constexpr int kBoardLevels[] = {1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 15, 16, 18, 25, 31, 61, 76};
// The levels whose step 2 comes from pressing the booster the level opens.
constexpr int kBoosterLevels[] = {7, 12, 15, 18, 25};
constexpr int kMapLevels[] = {10, 20, 23};
// How many steps the board shows by itself, one per ready board; the rest come from buttons.
struct Steps {
  int level, last;
};
constexpr Steps kShownSteps[] = {{1, 3}, {2, 3}, {3, 5}, {4, 3}, {5, 2}};
// Canvas units the arrow travels down and back in one bob.
constexpr float kArrowTravel = 36;
constexpr float kArrowPeriod = 1.5f;

template <size_t N>
bool In(const int (&list)[N], int v) {
  return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

itemGrid* BoardOf(engine::Object* o) { return o && !o->destroyed() ? o->GetComponent<itemGrid>() : nullptr; }

itemGrid* Board() { return BoardOf(engine::E().Find("Board")); }

constexpr const char* kLevelPopupOpen = "LevelPopup(Clone)";
// Above the screen and its popups, under the scene fade.
constexpr int kHelpCanvasOrder = 20;

// The object of that name, found again only once the one kept is gone or inactive: the step
// controller asks for the board and the screen's canvas every frame, and a search by name
// walks the whole scene.
engine::Object* Kept(engine::Ref<engine::Object>& kept, const char* name) {
  engine::Object* o = kept.get();
  if (o && !o->destroyed() && o->activeInHierarchy()) return o;
  o = engine::E().Find(name);
  kept = engine::Ref<engine::Object>(o);
  return o;
}

// A popup that dims the screen is up (not a word of praise flying over the board).
bool DimmingPopupOpen(engine::Object* canvas) {
  if (!canvas) return false;
  for (const auto& child : canvas->children()) {
    if (!child || child->destroyed() || !child->activeSelf()) continue;
    if (auto* popup = child->GetComponent<Popup>(); popup && popup->dimsScreen && !popup->closing())
      return true;
  }
  return false;
}

void SetSwallowed(bool on) {
  if (Configuration::instance) Configuration::instance->touchIsSwallowed = on;
}

bool IsUnder(const engine::Object* o, const engine::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// "Path/To/Object": the first part anywhere in the scene, the rest child by child.
engine::Object* FindPath(const std::string& path) {
  std::stringstream parts(path);
  std::string part;
  engine::Object* o = nullptr;
  while (std::getline(parts, part, '/')) {
    o = o ? o->FindInSubtree(part) : engine::E().Find(part);
    if (!o || o->destroyed()) return nullptr;
  }
  return o;
}

bool HoldsPiece(const Node* node) {
  return node && node->item && !node->item->destroying && node->item->Matchable();
}

// The cells a "tap this group" step points at: the biggest group of two or more of a goal
// colour (of any colour when no goal asks for one), the first in board order among equals; a
// special piece when there is no group. Read from the board only: no draw of any generator.
std::vector<std::pair<int, int>> GroupToTap(itemGrid& board) {
  std::vector<int> goalColors;
  if (const StageLoader* level = StageLoader::instance) {
    const std::pair<TARGET_TYPE, int> goals[] = {{level->target1Type, level->target1Color},
                                                 {level->target2Type, level->target2Color},
                                                 {level->target3Type, level->target3Color},
                                                 {level->target4Type, level->target4Color}};
    for (const auto& [type, color] : goals)
      if (type == TARGET_TYPE::ITEM && color > 0) goalColors.push_back(color);
  }
  const int rows = board.height(), cols = board.width();
  std::vector<char> seen(static_cast<size_t>(rows * cols), 0);
  std::vector<std::pair<int, int>> best;
  bool bestOfGoal = false;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      Node* start = board.GetNode(r, c);
      if (!HoldsPiece(start) || seen[static_cast<size_t>(r * cols + c)]) continue;
      const int color = start->item->color;
      std::vector<std::pair<int, int>> group;
      std::vector<Node*> open{start};
      seen[static_cast<size_t>(r * cols + c)] = 1;
      while (!open.empty()) {
        Node* n = open.back();
        open.pop_back();
        group.emplace_back(n->i, n->j);
        for (Node* m : {n->LeftNeighbor(), n->RightNeighbor(), n->TopNeighbor(), n->BottomNeighbor()}) {
          if (!HoldsPiece(m) || m->item->color != color) continue;
          char& mark = seen[static_cast<size_t>(m->i * cols + m->j)];
          if (!mark) mark = 1, open.push_back(m);
        }
      }
      if (group.size() < 2) continue;
      const bool ofGoal = std::find(goalColors.begin(), goalColors.end(), color) != goalColors.end();
      if ((ofGoal && !bestOfGoal) || (ofGoal == bestOfGoal && group.size() > best.size()))
        best = std::move(group), bestOfGoal = ofGoal;
    }
  if (best.empty()) {
    board.HideHint();
    if (board.GetHintBySpecial())
      for (const auto& item : board.hintItems)
        if (item && item->node) best.emplace_back(item->node->i, item->node->j);
    board.hintItems.clear();
  }
  return best;
}

std::string StepName(int level, int number, bool begin) {
  return "Level " + std::to_string(level) + (begin ? " Begin" : "") + " Step " +
         std::to_string(number);
}

std::string StepTemplate(int level, int number, bool begin) {
  return "Level" + std::to_string(level) + (begin ? "Begin" : "") + "Step" +
         std::to_string(number);
}

void SetRect(engine::Object* o, float x, float y, float w, float h) {
  if (!o) return;
  engine::RectTransform* r = engine::AddRect(o);
  r->anchorMin = r->anchorMax = {0, 0, 0};
  r->pivot = {0, 0, 0};
  r->anchoredPosition = {x, y, 0};
  r->sizeDelta = {std::max(w, 0.0f), std::max(h, 0.0f), 0};
}

// Moves the arrow to and from what it points at, for as long as it lives. (A routine's
// parameters live in its frame; a lambda's captures would not outlive the lambda.)
engine::Routine BobArrow(engine::Ref<engine::Object> arrow) {
  const float start = engine::Time();
  while (arrow) {
    const float t = std::fmod((engine::Time() - start) / kArrowPeriod, 1.0f) * 2;
    // Towards what it points at: down, or up when it is turned to point up from below.
    const float toward = arrow->localEulerAngles.z > 90 ? 1.0f : -1.0f;
    engine::AddRect(arrow.get())->animatedOffset.y = toward * kArrowTravel * (t <= 1 ? t : 2 - t);
    co_await engine::NextFrame();
  }
}

}  // namespace

engine::Routine Help::ShowWhenSettled(engine::Ref<itemGrid> grid) {
  // So the hole lands on pieces that are really there.
  while (grid && (grid->state != GAME_STATE::WAITING_USER_SWAP || grid->lockSwap))
    co_await engine::Wait(0.1f);
  waiting_ = false;
  if (grid && help) Show();
}

// ---------------------------------------------------------------- Help

int Help::Level() {
  return StageLoader::instance ? StageLoader::instance->Stage : 0;
}

bool Help::LevelIsNew() {
  const int opened = CoreData::instance ? CoreData::instance->openedLevel : 1;
  return opened <= Level();
}

void Help::Awake() {
  if (instance && instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void Help::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (Booster::instance && armed_) Booster::instance->onTutorial = nullptr;
}

void Help::Start() {
  if (instance != this || onMap) return;
  if (In(kBoardLevels, Level())) help = true;
  // The bar reports its moments only on the levels that open a booster; the tutorial acts
  // on those with a booster step.
  if (Booster* bar = Booster::instance) {
    armed_ = true;
    engine::Ref<Help> self(this);
    bar->onTutorial = [self](Booster::TutorialMoment moment, BOOSTER_TYPE kind) {
      if (!self) return;
      if (moment == Booster::TutorialMoment::ButtonPressed) self->BoosterPressed(kind);
      if (moment == Booster::TutorialMoment::BoosterUsed) self->Hide();
    };
  }
}

void Help::Update() {
  if (onMap) {
    // A level popup closed without a choice takes its step with it; the step shows again
    // when a popup of the level opens next.
    engine::Object* popup = engine::E().Find(kLevelPopupOpen);
    const bool popupUp = popup && !popup->destroyed() && !(popup->GetComponent<Popup>() &&
                                                           popup->GetComponent<Popup>()->closing());
    if (current && step > 0 && !popupUp) {
      current->SetActive(false);
      step = 0;
    }
    if (!help) return;
    // The level popup asks once it has opened; the step waits for its slots to be laid out.
    if (!popupUp || !FindPath(std::string(kLevelPopupOpen) + "/Boosters")) return;
    help = false;
    ShowOnMap();
    return;
  }
  itemGrid* board = BoardOf(Kept(board_, "Board"));
  if (board && (board->state != GAME_STATE::WAITING_USER_SWAP || board->lockSwap))
    turnSinceStep_ = true;
  auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
  if (!group) return;
  bool aside = DimmingPopupOpen(Kept(canvas_, "Canvas"));
  if (!aside && current && current->activeSelf())
    if (auto* panel = current->GetComponent<HelpPopup>(); panel && panel->passThrough)
      if (board)
        aside = board->state != GAME_STATE::WAITING_USER_SWAP || board->lockSwap;
  group->alpha = aside ? 0.0f : 1.0f;
  group->blocksRaycasts = !aside;
}

void Help::BoardReady(itemGrid& board) {
  if (waiting_ || (step > 0 && !turnSinceStep_)) return;
  waiting_ = true;
  StartCoroutine(ShowWhenSettled(engine::Ref<itemGrid>(&board)));
}

engine::Object* Help::ShowStep(int level, int number, bool begin) {
  std::string error;
  engine::Object* panel =
      engine::InstantiateTemplate(StepTemplate(level, number, begin), gameObject(), &error);
  if (!panel) {
    // A step that will not build must not leave the board waiting for it.
    engine::Log("Help: " + error);
    SelfDisactive();
    return nullptr;
  }
  panel->name = StepName(level, number, begin);
  panel->localScale = engine::Vector3::one();
  if (auto* popup = panel->GetComponent<HelpPopup>()) {
    if (popup->focus == "hint")
      if (itemGrid* board = Board()) popup->cells = GroupToTap(*board);
    popup->Layout();
  }
  if (current && current.get() != panel) current->SetActive(false);
  current = engine::Ref<engine::Object>(panel);
  step = number;
  turnSinceStep_ = false;
  gameObject()->SetActive(true);
  return panel;
}

void Help::Show() {
  if (!LevelIsNew()) {
    SelfDisactive();
    return;
  }
  const int level = Level();
  int next = 0;
  if (level == 1) {
    // Its step 2 comes from the next button, not from a ready board.
    next = step == 0 ? 1 : step == 2 ? 3 : 0;
  } else if (auto s = std::find_if(std::begin(kShownSteps), std::end(kShownSteps),
                                   [&](const Steps& e) { return e.level == level; });
             s != std::end(kShownSteps)) {
    next = step < s->last ? step + 1 : 0;
  } else if (In(kBoardLevels, level) && step == 0) {
    next = 1;
  }
  if (next == 0) return;
  ShowStep(level, next, false);
}

void Help::ShowOnMap() {
  if (!LevelIsNew()) return;
  const int level = Level();
  if (!In(kMapLevels, level) || step != 0) return;
  ShowStep(level, 1, true);
}

void Help::BoosterPressed(BOOSTER_TYPE) {
  const int level = Level();
  if (!help || !In(kBoosterLevels, level) || step != 1 || !LevelIsNew()) return;
  if (current) current->SetActive(false);
  ShowStep(level, 2, false);
}

void Help::BeginBoosterPressed() {
  if (onMap && In(kMapLevels, Level()) && step == 1) SelfDisactive();
}

void Help::Hide() {
  const int level = Level();
  if (In(kBoardLevels, level) && level != 13 && level != 16 && level != 31 && level != 61 &&
      level != 76 && current)
    current->SetActive(false);
  const bool ends = level == 6 || level == 9 || level == 16 || level == 31 || level == 61 ||
                    level == 76 || (In(kBoosterLevels, level) && step == 2);
  if (ends) {
    step = 0;
    SelfDisactive();
  }
}

void Help::SelfDisactive() {
  SetSwallowed(false);
  if (itemGrid* board = Board()) {
    board->checkHintCall = 0;
    board->Hint();
  }
  help = false;
  gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- HelpPopup

void HelpPopup::Start() {
  const int level = Help::Level();
  static constexpr int kBobbing[] = {1, 2, 3, 4, 5, 6, 7, 10, 12, 15, 18, 20, 23, 25};
  if (!arrow || !In(kBobbing, level)) return;
  std::vector<engine::Object*> arrows{arrow.get()};
  // The oven swaps two pieces: its second step points at both.
  if (level == 25 && Help::instance && Help::instance->step == 2)
    if (engine::Object* parent = arrow->parent()) {
      const size_t at = arrow->SiblingIndex() + 1;
      if (at < parent->children().size()) arrows.push_back(parent->children()[at].get());
    }
  for (engine::Object* a : arrows) StartCoroutine(BobArrow(engine::Ref<engine::Object>(a)));
}

void HelpPopup::OnDestroy() {
  Swallow(false);
}

void HelpPopup::Swallow(bool on) {
  swallowing_ = on;
  SetSwallowed(on);
}

void HelpPopup::NextButtonDown() { Swallow(true); }
void HelpPopup::SkipButtonDown() { Swallow(true); }
void HelpPopup::MaskDown() { Swallow(true); }
void HelpPopup::MaskUp() { Swallow(false); }

void HelpPopup::NextButtonUp() {
  Swallow(false);
  Help* help = Help::instance;
  const int level = Help::Level();
  if (!help || (level != 1 && level != 13) || help->step != 1) return;
  if (help->ShowStep(level, 2, false)) gameObject()->SetActive(false);
}

void HelpPopup::SkipButtonUp() {
  Swallow(false);
  if (Help* help = Help::instance) {
    help->step = 0;
    help->SelfDisactive();
  }
}

void HelpPopup::Update() {
  Layout();
  // The board must not take a press that begins on the panel, wherever it is lifted.
  engine::Engine& eng = engine::E();
  engine::Object* pressed = eng.hasEventSystem() ? eng.eventSystem().pressedObject() : nullptr;
  const bool onMe = pressed && IsUnder(pressed, gameObject());
  if (onMe && !holding_) {
    holding_ = true;
    if (!swallowing_) MaskDown();
  } else if (!onMe && holding_) {
    holding_ = false;
    if (swallowing_) MaskUp();
  }
}

bool HelpPopup::FocusRect(engine::UIRect& out) const {
  engine::Canvas* canvas = engine::CanvasOf(gameObject());
  if (!canvas || focus.empty()) return false;
  std::istringstream words(focus);
  std::string kind;
  words >> kind;
  auto screenToCanvas = [&](float x, float y) {
    return engine::ScreenToCanvas(canvas, {x, y, 0});
  };
  if (kind == "object") {
    std::string path;
    std::getline(words >> std::ws, path);
    engine::Object* target = FindPath(path);
    auto* rect = target ? target->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !target->activeInHierarchy()) return false;
    const engine::UIRect s = rect->ScreenRect();
    const engine::Vector3 a = screenToCanvas(s.x, s.y + s.h), b = screenToCanvas(s.x + s.w, s.y);
    out = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    return true;
  }
  itemGrid* board = Board();
  engine::Camera* cam = engine::Camera::main();
  if (!board || !cam) return false;
  int r0 = 0, c0 = 0, r1 = board->height() - 1, c1 = board->width() - 1;
  if (kind == "cells") {
    words >> r0 >> c0 >> r1 >> c1;
  } else if (kind == "hint" && !cells.empty()) {
    r0 = r1 = cells.front().first;
    c0 = c1 = cells.front().second;
    for (const auto& [i, j] : cells) {
      r0 = std::min(r0, i), r1 = std::max(r1, i);
      c0 = std::min(c0, j), c1 = std::max(c1, j);
    }
  } else if (kind != "board" && kind != "hint") {
    // "hint" with no move to show (the board is about to shuffle) points at the whole board.
    return false;
  }
  r0 = std::clamp(r0, 0, board->height() - 1), r1 = std::clamp(r1, r0, board->height() - 1);
  c0 = std::clamp(c0, 0, board->width() - 1), c1 = std::clamp(c1, c0, board->width() - 1);
  const float half = itemGrid::NodeSize() * 0.5f;
  engine::Object* grid = board->gameObject();
  const engine::Vector3 topLeft =
      grid->TransformPoint(board->NodeLocalPosition(r0, c0) + engine::Vector3{-half, half, 0});
  const engine::Vector3 bottomRight =
      grid->TransformPoint(board->NodeLocalPosition(r1, c1) + engine::Vector3{half, -half, 0});
  const engine::Vector3 s0 = cam->WorldToScreenPoint(topLeft), s1 = cam->WorldToScreenPoint(bottomRight);
  const engine::Vector3 a = screenToCanvas(s0.x, s0.y), b = screenToCanvas(s1.x, s1.y);
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return true;
}

void HelpPopup::Layout() {
  engine::Canvas* canvas = engine::CanvasOf(gameObject());
  if (!canvas) return;
  const engine::Vector3 size = canvas->size();
  engine::UIRect hole;
  if (!FocusRect(hole)) hole = {size.x * 0.5f, size.y * 0.5f, 0, 0};
  // A little room round the target so its edge is not cut by the dark.
  constexpr float kMargin = 14;
  const bool any = hole.w > 0;
  if (any) hole = {hole.x - kMargin, hole.y - kMargin, hole.w + 2 * kMargin, hole.h + 2 * kMargin};
  SetRect(maskBottom.get(), 0, 0, size.x, hole.y);
  SetRect(maskTop.get(), 0, hole.y + hole.h, size.x, size.y - hole.y - hole.h);
  SetRect(maskLeft.get(), 0, hole.y, hole.x, hole.h);
  SetRect(maskRight.get(), hole.x + hole.w, hole.y, size.x - hole.x - hole.w, hole.h);
  if (shield) {
    shield->SetActive(any && !passThrough);
    SetRect(shield.get(), hole.x, hole.y, hole.w, hole.h);
  }
  if (frame) {
    frame->SetActive(any);
    SetRect(frame.get(), hole.x - 8, hole.y - 8, hole.w + 16, hole.h + 16);
  }
  // The panel goes on the roomier side of the hole, the arrow just above the hole (below it
  // when the hole is at the top of the screen).
  const float above = size.y - hole.y - hole.h, below = hole.y;
  const bool panelAbove = above >= below;
  if (panel) {
    engine::RectTransform* r = engine::AddRect(panel.get());
    // A narrow screen draws the whole panel smaller rather than squeezing what is in it.
    const float scale = std::min(1.0f, (size.x - 40) / std::max(r->sizeDelta.x, 1.0f));
    panel->localScale = {scale, scale, 1};
    const float h = r->sizeDelta.y * scale, w = r->sizeDelta.x * scale;
    const float room = panelAbove ? above : below;
    float y = panelAbove ? hole.y + hole.h + (room - h) * 0.5f : (room - h) * 0.5f;
    if (any) y = panelAbove ? std::max(hole.y + hole.h + 150, std::min(y, size.y - h - 330))
                            : std::min(hole.y - h - 150, std::max(y, 260.0f));
    SetRect(panel.get(), (size.x - w) * 0.5f, y, r->sizeDelta.x, r->sizeDelta.y);
  }
  if (arrow) {
    engine::RectTransform* r = engine::AddRect(arrow.get());
    const float w = r->sizeDelta.x, h = r->sizeDelta.y;
    const bool arrowAbove = above >= h + 40 || !any;
    const float y = arrowAbove ? hole.y + hole.h + 10 : hole.y - h - 10;
    // A second arrow right after the first (the oven's two pieces) shares the hole with it.
    engine::Object* second = nullptr;
    if (engine::Object* parent = arrow->parent()) {
      const size_t at = arrow->SiblingIndex() + 1;
      if (at < parent->children().size() && parent->children()[at]->name == "Arrow2")
        second = parent->children()[at].get();
    }
    const float share = second ? 3.0f : 2.0f;
    auto place = [&](engine::Object* a, float part) {
      a->SetActive(any);
      SetRect(a, hole.x + hole.w * part / share - w * 0.5f, y, w, h);
      engine::AddRect(a)->pivot = {0.5f, 0.5f, 0};
      engine::AddRect(a)->anchoredPosition += engine::Vector3{w * 0.5f, h * 0.5f, 0};
      a->localEulerAngles = {0, 0, arrowAbove ? 0.0f : 180.0f};
    };
    place(arrow.get(), 1);
    if (second) place(second, 2);
  }
}

// ---------------------------------------------------------------- registration

void RegisterTutorialClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ObjectField;
    using engine::Operation;
    using engine::ValueField;
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<Help>("Help",
                            {ValueField("step", &Help::step), ObjectField("current", &Help::current),
                             ValueField("help", &Help::help), ValueField("onMap", &Help::onMap)},
                            {Operation("Show", &Help::Show), Operation("ShowOnMap", &Help::ShowOnMap),
                             Operation("Hide", &Help::Hide),
                             Operation("SelfDisactive", &Help::SelfDisactive)});
    registry.Register<HelpPopup>(
        "HelpPopup",
        {ObjectField("arrow", &HelpPopup::arrow), ObjectField("maskTop", &HelpPopup::maskTop),
         ObjectField("maskBottom", &HelpPopup::maskBottom),
         ObjectField("maskLeft", &HelpPopup::maskLeft),
         ObjectField("maskRight", &HelpPopup::maskRight), ObjectField("frame", &HelpPopup::frame),
         ObjectField("panel", &HelpPopup::panel), ObjectField("shield", &HelpPopup::shield),
         ValueField("focus", &HelpPopup::focus), ValueField("passThrough", &HelpPopup::passThrough)},
        {Operation("NextButtonDown", &HelpPopup::NextButtonDown),
         Operation("SkipButtonDown", &HelpPopup::SkipButtonDown),
         Operation("MaskDown", &HelpPopup::MaskDown), Operation("MaskUp", &HelpPopup::MaskUp),
         Operation("NextButtonUp", &HelpPopup::NextButtonUp),
         Operation("SkipButtonUp", &HelpPopup::SkipButtonUp)});
    // The board asks at each ready moment.
    itemGrid::tutorialTakesTurn = [](itemGrid& board) {
      Help* help = Help::instance;
      if (!help || !help->help || help->onMap) return false;
      help->BoardReady(board);
      return true;
    };
  });
}

engine::Object* CreateHelp(bool onMap) {
  RegisterTutorialClasses();
  engine::Object* o = engine::E().CreateObject("Help");
  engine::AddRect(o)->Stretch();
  o->AddComponent<engine::Canvas>()->sortingOrder = kHelpCanvasOrder;
  o->AddComponent<engine::CanvasGroup>();
  o->AddComponent<Help>()->onMap = onMap;
  return o;
}
