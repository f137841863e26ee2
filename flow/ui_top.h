// The in-level displays, kept minimal until the real top bar exists: one line of text at the
// top of the screen with the level, moves, score and the four goal counters, and the four
// goal slot objects the flying pieces head for.
#pragma once

#include <array>
#include <string>

#include "engine/object.h"

namespace engine {
class Text;
}
class itemGrid;

class UITop : public engine::Component {
 public:
  engine::Ref<engine::Object> movesText;  // where the pre-win stars start from
  engine::Text* line = nullptr;           // the shared line, on this component's object
  int level = 0;
  int moves = 0;       // moves shown; never below 0
  int score = 0;       // score shown
  float progress = 0;  // share of the three-star score reached, 0..1

  // Reads the level number and the move budget (plus the armed five-moves booster).
  void Awake() override;

  // Shows one move less. The argument asks for the ring effect, which has no art yet.
  void DecreaseMoves(int effect);
  void UpdateProgressBar(int newScore);
  void UpdateScoreAmount(int newScore);

  // Rewrites the line from this display and the goal display beside it.
  void Refresh();
  std::string LineText() const;
};

class UITarget : public engine::Component {
 public:
  // The display's own goal counts, lowered as each flying piece arrives.
  std::array<int, 4> amounts{};
  std::array<engine::Ref<engine::Object>, 4> slots;  // target1 .. target4

  void Awake() override;

  // A piece reached goal slot `target` (1..4; other values do nothing).
  void UpdateTargetAmount(int target);
  // What the line shows for slot k (0-based): a score goal counts down with the shown score.
  int Shown(int k) const;
};

// Builds the display object "UITop" with both components and the slot objects, placed at the
// top of the main camera's view, and points the board's UITop, UITarget and target1..target4
// at them.
void AttachLevelDisplay(itemGrid& grid);
