// The minimal in-level displays and their placement.
#include "flow/ui_top.h"

#include <algorithm>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/text.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"

namespace {

constexpr int kDisplayLayer = 20;
constexpr float kLineFont = 0.22f;

TARGET_TYPE SlotType(int k) {
  const StageLoader* l = StageLoader::instance;
  if (!l) return TARGET_TYPE::NONE;
  const TARGET_TYPE types[] = {l->target1Type, l->target2Type, l->target3Type, l->target4Type};
  return types[k];
}

int SlotAmount(int k) {
  const StageLoader* l = StageLoader::instance;
  if (!l) return 0;
  const int amounts[] = {l->target1Amount, l->target2Amount, l->target3Amount, l->target4Amount};
  return amounts[k];
}

}  // namespace

void UITop::Awake() {
  if (const StageLoader* l = StageLoader::instance) {
    level = l->Stage;
    moves = l->moves;
  }
  if (const Configuration* c = Configuration::instance; c && c->beginFiveMoves)
    moves += c->plusMoves;
}

void UITop::DecreaseMoves(int /*effect*/) {
  if (moves > 0) --moves;
  Refresh();
}

void UITop::UpdateProgressBar(int newScore) {
  const StageLoader* l = StageLoader::instance;
  const int top = l ? l->score_Star_3 : 0;
  progress = top > 0
                 ? std::clamp(static_cast<float>(newScore) / static_cast<float>(top), 0.0f, 1.0f)
                 : 1.0f;
}

void UITop::UpdateScoreAmount(int newScore) {
  score = newScore;
  Refresh();
}

std::string UITop::LineText() const {
  std::string s = "Level " + std::to_string(level) + "  Moves " + std::to_string(moves) +
                  "  Score " + std::to_string(score) + "  Goals";
  const UITarget* goals = gameObject() ? gameObject()->GetComponent<UITarget>() : nullptr;
  for (int k = 0; k < 4; ++k) s += " " + std::to_string(goals ? goals->Shown(k) : 0);
  return s;
}

void UITop::Refresh() {
  if (line) line->text = LineText();
}

void UITarget::Awake() {
  for (int k = 0; k < 4; ++k) amounts[static_cast<size_t>(k)] = SlotAmount(k);
}

void UITarget::UpdateTargetAmount(int target) {
  if (target < 1 || target > 4) return;
  int& a = amounts[static_cast<size_t>(target - 1)];
  a = std::max(0, a - 1);
  if (UITop* top = gameObject()->GetComponent<UITop>()) top->Refresh();
}

int UITarget::Shown(int k) const {
  if (k < 0 || k > 3) return 0;
  if (SlotType(k) == TARGET_TYPE::SCORE) {
    const UITop* top = gameObject()->GetComponent<UITop>();
    return std::max(0, SlotAmount(k) - (top ? top->score : 0));
  }
  return amounts[static_cast<size_t>(k)];
}

void AttachLevelDisplay(itemGrid& grid) {
  engine::Engine& eng = engine::E();
  // Top edge of the view: the main camera's when there is one, else the default camera's.
  float halfHeight = 8.0f, camX = 0, camY = 0;
  if (engine::Camera* cam = engine::Camera::main()) {
    halfHeight = cam->orthographicSize;
    camX = cam->gameObject()->position().x;
    camY = cam->gameObject()->position().y;
  }
  const float aspect =
      static_cast<float>(eng.screenWidth) / static_cast<float>(std::max(1, eng.screenHeight));
  const float halfWidth = halfHeight * aspect;

  engine::Object* ui = eng.CreateObject("UITop");
  ui->localPosition = {camX, camY + halfHeight - 0.5f, 0};
  auto* text = ui->AddComponent<engine::Text>();
  text->fontSize = kLineFont;
  text->sortingLayer = kDisplayLayer;
  auto* top = ui->AddComponent<UITop>();
  auto* goals = ui->AddComponent<UITarget>();
  top->line = text;
  // Roughly under the "Moves" word of the centred line.
  engine::Object* movesAnchor = eng.CreateObject("movesText", ui);
  movesAnchor->localPosition = {-halfWidth * 0.3f, 0, 0};
  top->movesText = movesAnchor;

  // The goal counters close the line, so the slots sit along its right end.
  for (int k = 0; k < 4; ++k) {
    engine::Object* slot = eng.CreateObject("Target" + std::to_string(k + 1), ui);
    slot->localPosition = {halfWidth * (0.55f + 0.1f * static_cast<float>(k)), 0, 0};
    goals->slots[static_cast<size_t>(k)] = slot;
  }
  top->Refresh();

  grid.UITop = top;
  grid.UITarget = goals;
  grid.target1 = goals->slots[0];
  grid.target2 = goals->slots[1];
  grid.target3 = goals->slots[2];
  grid.target4 = goals->slots[3];
}
