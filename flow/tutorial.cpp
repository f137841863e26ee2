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
#include "engine/ui/image.h"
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

// The cells a "tap this group" step points at: a group of `least` to `most` pieces (two or
// more when no group fits), of a goal colour before any other (any colour when no goal asks
// for one), the biggest, the first in board order among equals; a special piece when there
// is no group. Read from the board only: no draw of any generator.
std::vector<std::pair<int, int>> GroupToTap(itemGrid& board, int least, int most) {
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
  struct Found {
    std::vector<std::pair<int, int>> cells;
    bool ofGoal = false;
  };
  std::vector<Found> groups;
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
      groups.push_back({std::move(group), ofGoal});
    }
  auto pick = [&](bool inRange) {
    const Found* best = nullptr;
    for (const Found& g : groups) {
      const int n = static_cast<int>(g.cells.size());
      if (inRange && (n < least || n > most)) continue;
      if (!best || (g.ofGoal && !best->ofGoal) ||
          (g.ofGoal == best->ofGoal && g.cells.size() > best->cells.size()))
        best = &g;
    }
    return best;
  };
  const Found* chosen = pick(true);
  if (!chosen) chosen = pick(false);
  std::vector<std::pair<int, int>> best = chosen ? chosen->cells : std::vector<std::pair<int, int>>{};
  if (best.empty()) {
    board.HideHint();
    if (board.GetHintBySpecial())
      for (const auto& item : board.hintItems)
        if (item && item->node) best.emplace_back(item->node->i, item->node->j);
    board.hintItems.clear();
  }
  return best;
}

// The cell of a group the arrow points at: in the group's top row, the one nearest the middle
// of its box, passing over a piece marked to become a special (a tap there would trade the
// mark for the tapped group's own breaker).
std::pair<int, int> CellToPointAt(itemGrid& board, const std::vector<std::pair<int, int>>& cells) {
  if (cells.empty()) return {-1, -1};
  auto marked = [&](const std::pair<int, int>& cell) {
    Node* n = board.GetNode(cell.first, cell.second);
    return n && n->item && n->item->next != ITEM_TYPE::NONE;
  };
  const bool anyUnmarked = std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return !marked(c); });
  int c0 = cells.front().second, c1 = c0;
  for (const auto& [i, j] : cells) c0 = std::min(c0, j), c1 = std::max(c1, j);
  const float middle = (c0 + c1) * 0.5f;
  // Top of its column within the group, so nothing of the group lies between it and the arrow.
  auto topOfColumn = [&](const std::pair<int, int>& cell) {
    return std::none_of(cells.begin(), cells.end(), [&](const auto& o) {
      return o.second == cell.second && o.first < cell.first;
    });
  };
  const bool anyOpen = std::any_of(cells.begin(), cells.end(), [&](const auto& c) {
    return !marked(c) && topOfColumn(c);
  });
  std::pair<int, int> best{-1, -1};
  for (const auto& cell : cells) {
    if (anyUnmarked && marked(cell)) continue;
    if (anyOpen && !topOfColumn(cell)) continue;
    if (best.first < 0 || cell.first < best.first ||
        (cell.first == best.first &&
         std::fabs(static_cast<float>(cell.second) - middle) < std::fabs(static_cast<float>(best.second) - middle)))
      best = cell;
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
  // The booster step's booster was disarmed without being used (a use ends the tutorial as
  // it happens): back to the step that shows the button, which the player may skip.
  if (help && board && step == 2 && In(kBoosterLevels, Level()) && board->booster == BOOSTER_TYPE::NONE &&
      current && current->activeSelf())
    ShowStep(Level(), 1, false);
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
    std::istringstream words(popup->focus);
    std::string kind;
    words >> kind;
    if (itemGrid* board = Board(); board && kind == "hint") {
      int least = 2, most = board->width() * board->height();
      char dash = 0;
      if (std::string range; words >> range) {
        std::istringstream(range) >> least >> dash >> most;
      }
      popup->cells = GroupToTap(*board, least, most);
      popup->pointAt = CellToPointAt(*board, popup->cells);
    } else if (itemGrid* board = Board(); board && kind == "rainbow") {
      popup->cells.clear();
      for (int i = 0; i < board->height() && popup->cells.empty(); ++i)
        for (int j = 0; j < board->width(); ++j)
          if (Node* n = board->GetNode(i, j); n && n->item && n->item->type == ITEM_TYPE::ITEM_COLORCONE) {
            popup->cells.emplace_back(i, j);
            break;
          }
      popup->pointAt = popup->cells.empty() ? std::pair{-1, -1} : popup->cells.front();
    } else if (kind == "cells") {
      int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
      words >> r0 >> c0 >> r1 >> c1;
      popup->pointAt = {std::min(r0, r1), std::min(c0, c1) + std::abs(c1 - c0) / 2};
    }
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
  } else if (level == 13) {
    // Step 2 from the next button; then the move that lets a group of 10 form by itself, and
    // the move that clears it and frees its rainbow, each followed by the step that shows it.
    next = step == 0 ? 1 : step == 2 || step == 3 ? step + 1 : 0;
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

void Help::BoosterPressed(BOOSTER_TYPE kind) {
  const int level = Level();
  if (!help || !In(kBoosterLevels, level) || step != 1 || !LevelIsNew()) return;
  // With none in stock the press opens the purchase popup and arms nothing: step 1 stays, with
  // its Skip, until the booster is really armed.
  if (Booster::Stock(kind) <= 0) return;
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
  } else if ((kind == "hint" || kind == "rainbow") && !cells.empty()) {
    r0 = r1 = cells.front().first;
    c0 = c1 = cells.front().second;
    for (const auto& [i, j] : cells) {
      r0 = std::min(r0, i), r1 = std::max(r1, i);
      c0 = std::min(c0, j), c1 = std::max(c1, j);
    }
  } else if (kind != "board" && kind != "hint" && kind != "rainbow") {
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

bool HelpPopup::PointRect(engine::UIRect& out) const {
  engine::Canvas* canvas = engine::CanvasOf(gameObject());
  itemGrid* board = Board();
  engine::Camera* cam = engine::Camera::main();
  if (!canvas || !board || !cam || pointAt.first < 0 || pointAt.first >= board->height() ||
      pointAt.second < 0 || pointAt.second >= board->width())
    return false;
  const float half = itemGrid::NodeSize() * 0.5f;
  engine::Object* grid = board->gameObject();
  const engine::Vector3 centre = board->NodeLocalPosition(pointAt.first, pointAt.second);
  const engine::Vector3 s0 = cam->WorldToScreenPoint(grid->TransformPoint(centre + engine::Vector3{-half, half, 0}));
  const engine::Vector3 s1 = cam->WorldToScreenPoint(grid->TransformPoint(centre + engine::Vector3{half, -half, 0}));
  const engine::Vector3 a = engine::ScreenToCanvas(canvas, {s0.x, s0.y, 0});
  const engine::Vector3 b = engine::ScreenToCanvas(canvas, {s1.x, s1.y, 0});
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return true;
}

bool HelpPopup::KeepClearRect(engine::Canvas* canvas, const std::string& path, engine::UIRect& out) {
  engine::Object* gear = FindPath(path);
  auto* rect = gear ? gear->GetComponent<engine::RectTransform>() : nullptr;
  if (!canvas || !rect || !gear->activeInHierarchy()) return false;
  const engine::UIRect s = rect->ScreenRect();
  const engine::Vector3 a = engine::ScreenToCanvas(canvas, {s.x, s.y + s.h, 0});
  const engine::Vector3 b = engine::ScreenToCanvas(canvas, {s.x + s.w, s.y, 0});
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  return out.w > 0 && out.h > 0;
}

namespace {

// The screen less the given rectangles, as rectangles: bands between the rectangles' edges,
// each cut where a rectangle crosses it, neighbouring pieces of a band joined.
std::vector<engine::UIRect> Darkened(float width, float height, const std::vector<engine::UIRect>& clear) {
  std::vector<float> ys{0, height};
  for (const engine::UIRect& r : clear)
    for (float y : {r.y, r.y + r.h}) ys.push_back(std::clamp(y, 0.0f, height));
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<engine::UIRect> out;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const float y0 = ys[k], y1 = ys[k + 1];
    if (y1 <= y0) continue;
    // The parts of this band the rectangles take, left to right.
    std::vector<std::pair<float, float>> taken;
    for (const engine::UIRect& r : clear)
      if (r.w > 0 && r.y < y1 && r.y + r.h > y0)
        taken.emplace_back(std::clamp(r.x, 0.0f, width), std::clamp(r.x + r.w, 0.0f, width));
    std::sort(taken.begin(), taken.end());
    float x = 0;
    for (const auto& [a, b] : taken) {
      if (a > x) out.push_back({x, y0, a - x, y1 - y0});
      x = std::max(x, b);
    }
    if (x < width) out.push_back({x, y0, width - x, y1 - y0});
  }
  return out;
}

}  // namespace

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
  std::vector<engine::UIRect> clear;
  if (any) clear.push_back(hole);
  if (engine::UIRect gear; KeepClearRect(canvas, "UITop/Settings", gear)) clear.push_back(gear);
  if (engine::UIRect more; !alsoClear.empty() && KeepClearRect(canvas, alsoClear, more)) clear.push_back(more);
  const std::vector<engine::UIRect> dark = Darkened(size.x, size.y, clear);
  std::vector<engine::Object*> masks;
  // Bottom first: the pieces come bottom band first, and with no hole the bottom one is the
  // whole screen under the settings button.
  for (engine::Object* m : {maskBottom.get(), maskTop.get(), maskLeft.get(), maskRight.get()})
    if (m) masks.push_back(m);
  if (!masks.empty()) {
    while (masks.size() + extraMasks_.size() < dark.size()) {
      // A copy of the first dark piece, drawn with the others under the panel and the arrow.
      engine::Object* extra = engine::E().CreateObject("Mask", gameObject());
      auto* image = extra->AddComponent<engine::Image>();
      if (const auto* model = masks.front()->GetComponent<engine::Image>()) {
        image->picture = model->picture;
        image->color = model->color;
        image->raycastTarget = model->raycastTarget;
      }
      extra->SetSiblingIndex(masks.back()->SiblingIndex() + 1);
      extraMasks_.emplace_back(extra);
    }
    for (const auto& extra : extraMasks_)
      if (extra) masks.push_back(extra.get());
    for (size_t k = 0; k < masks.size(); ++k) {
      const bool used = k < dark.size();
      masks[k]->SetActive(used);
      if (used) SetRect(masks[k], dark[k].x, dark[k].y, dark[k].w, dark[k].h);
    }
  }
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
    float scale = std::min(1.0f, (size.x - 40) / std::max(r->sizeDelta.x, 1.0f));
    float h = r->sizeDelta.y * scale, w = r->sizeDelta.x * scale;
    const float room = panelAbove ? above : below;
    float y = panelAbove ? hole.y + hole.h + (room - h) * 0.5f : (room - h) * 0.5f;
    if (any) y = panelAbove ? std::max(hole.y + hole.h + 150, std::min(y, size.y - h - 330))
                            : std::min(hole.y - h - 150, std::max(y, 260.0f));
    // Nor over the settings button: where it would reach the button's height, it is drawn
    // smaller, in the room to the button's left.
    float x = (size.x - w) * 0.5f;
    if (engine::UIRect gear; KeepClearRect(canvas, "UITop/Settings", gear) && y + h > gear.y &&
                             y < gear.y + gear.h && x + w > gear.x) {
      const float roomLeft = std::max(gear.x - 30, 1.0f);
      scale *= std::min(1.0f, roomLeft / std::max(w, 1.0f));
      h = r->sizeDelta.y * scale, w = r->sizeDelta.x * scale;
      x = std::max(0.0f, (roomLeft - w) * 0.5f + 10);
    }
    panel->localScale = {scale, scale, 1};
    SetRect(panel.get(), x, y, r->sizeDelta.x, r->sizeDelta.y);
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
    // Over a group, the arrow points at one of its cells rather than between two of them.
    if (engine::UIRect cell; !second && any && PointRect(cell)) {
      engine::RectTransform* placed = engine::AddRect(arrow.get());
      placed->anchoredPosition.x = cell.x + cell.w * 0.5f;
      // Right over that cell, when it is not on the group's top edge.
      if (arrowAbove) placed->anchoredPosition.y = cell.y + cell.h + 10 + h * 0.5f;
    }
  }
  // The cell the arrow points at, as a spot a finger (or a scripted touch) can find.
  if (engine::Object* spot = gameObject()->FindInSubtree("Point")) {
    engine::UIRect cell;
    const bool shown = any && PointRect(cell);
    spot->SetActive(shown);
    if (shown) SetRect(spot, cell.x, cell.y, cell.w, cell.h);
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
         ValueField("focus", &HelpPopup::focus), ValueField("passThrough", &HelpPopup::passThrough),
         ValueField("alsoClear", &HelpPopup::alsoClear)},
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
