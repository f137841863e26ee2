// The in-level displays over the board: UITop (level, the score counted up, the moves drawn
// three times, the star bar whose marks turn gold) and UITarget (up to four goals, each an
// icon with its count, a tick once met; in a popup with `fail` set, a tick or a cross). Both
// only show what the board controller pushes into them.
#pragma once

#include <array>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine
class itemGrid;

class UITop : public engine::Component {
 public:
  engine::Label* levelText = nullptr;
  engine::Label* scoreText = nullptr;
  engine::Label* movesText = nullptr;
  engine::Label* movesTextShadow = nullptr;
  engine::Label* movesTextDark = nullptr;
  engine::Slider* progess = nullptr;  // the score progress bar
  engine::Image* doll = nullptr;      // a decoration; never changed here
  engine::Image* progressStar1 = nullptr;
  engine::Image* progressStar2 = nullptr;
  engine::Image* progressStar3 = nullptr;

  float progress = 0;  // the fill the bar is moving to
  float progress1 = 0.33f, progress2 = 0.66f, progress3 = 1.0f;
  int star1 = 0, star2 = 0, star3 = 0;
  bool greeting1 = false, greeting2 = false, greeting3 = false;
  float duration = 0.5f;
  int start = 0;  // the score the last finished count ended on
  int moves = 0;

  void Start() override;

  void UpdateScoreAmount(int score);
  void UpdateProgressBar(int score);
  // Shows one move less (never below 0); `effect` plays the ring over the moves.
  void DecreaseMoves(int effect);
  void SetMoves(int moves);

  engine::Routine StartUpdateScore(int target);
  engine::Routine StartUpdateProgress(float progress);
  engine::Routine Star2Gold(engine::Image* progressStar);

  // Where the moves number is, in world units (the ring effect and the stars of the bonus
  // play start there).
  engine::Vector3 MovesWorldPosition() const;

 private:
  void WriteMoves();
  void SetScoreText(int value);
};

class UITarget : public engine::Component {
 public:
  std::array<engine::Image*, 4> target{};         // target1 .. target4: the goal icons
  std::array<engine::Label*, 4> targetAmount{};   // target1Amount .. target4Amount
  std::array<engine::Image*, 4> targetTick{};     // target1Tick .. target4Tick
  std::array<engine::Image*, 4> targetCross{};    // target1Cross .. target4Cross
  bool fail = false;  // set in the template: report ticks and crosses, not counts
  // Set in the template of a display that shows a level before it is played (the level
  // popup): the loaded level's amounts, never another display's counts, which on the map
  // could only be those of a popup still closing for another level.
  bool levelAmounts = false;

  void Start() override;
  // A piece reached goal slot `target` (1..4; other values do nothing).
  void UpdateTargetAmount(int target);
  // Hides every present object of `from`, then shows `select` if present.
  static void SetStatus(const std::array<engine::Object*, 3>& from, engine::Object* select);

  // The count slot k (1..4) shows: its amount label's text as a number (0 when it is none).
  int Count(int k) const;
  // Closes up the slots a level uses in the middle of their panel.
  void CentreShownSlots();
  // Where slot k's icon is, in world units: the flying pieces land there.
  engine::Vector3 SlotWorldPosition(int k) const;
};

// Keeps its object at the world point under a screen element, so world things (the flying
// goal pieces, effects) can head for a place on the screen's display.
class ScreenAnchor : public engine::Component {
 public:
  engine::Ref<engine::Object> element;
  void Start() override { Follow(); }
  // Follows again only when the screen or the view has changed: layout is fixed otherwise.
  void Update() override;
  void Follow();

 private:
  struct View {
    int width = 0, height = 0;
    float size = 0;
    engine::Vector3 at;
    bool operator==(const View&) const = default;
  };
  static View CurrentView();
  View followed_;
};

// The world point under the centre of a screen element (through the main camera).
engine::Vector3 ScreenElementWorldPosition(const engine::Object* element);

// Builds the play screen (the top display, the goal slots and the booster bar) from its
// template, and points the board's UITop, UITarget and target1..target4 at it. Returns the
// screen, or nullptr (logged) when its template is refused.
engine::Object* AttachLevelDisplay(itemGrid& grid);

// Registers the display's classes (fields and operations by name) for screen templates.
void RegisterLevelDisplayClasses();
