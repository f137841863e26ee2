// The guided steps shown the first time a player reaches certain levels: on the board (a
// move, a booster) and on the map (a pre-level booster of the level popup). Help decides
// which step shows and when the tutorial is over; HelpPopup is the step panel itself, which
// darkens the screen around what it talks about and points at it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Canvas;
}
#include "foundation/board_types.h"

class itemGrid;

class Help : public engine::Component {
 public:
  // One per scene; thread-local because simulations run games side by side.
  static inline thread_local Help* instance = nullptr;

  int step = 0;                      // number of the step shown last on this level
  engine::Ref<engine::Object> current;  // the step panel shown last
  bool help = false;                 // a step shows when the board is next ready
  bool onMap = false;                // this controller serves the map

  void Awake() override;
  void Start() override;
  // On the map: the level popup asks for help a moment after it opens and the step then shows
  // over it; a popup closed without a choice takes its step away. In a level: the step steps
  // aside while a popup is up or the board is busy with the move it asked for.
  void Update() override;
  void OnDestroy() override;

  void Show();
  void ShowOnMap();
  void Hide();
  void SelfDisactive();

  // Booster bar moments on the level that opens a booster (see Booster::onTutorial).
  void BoosterPressed(BOOSTER_TYPE kind);
  // A pre-level booster slot of the level popup was pressed.
  void BeginBoosterPressed();

  // The level this controller works on: the play scene's or the one the level popup shows.
  static int Level();
  // Whether the level is the highest one opened, the only time a tutorial shows.
  static bool LevelIsNew();
  // Builds the step panel of `level` and `number` ("Begin" steps for the map) under this
  // object and makes it `current`; the one shown before is hidden so two masks never stack.
  engine::Object* ShowStep(int level, int number, bool begin);

 private:
  bool armed_ = false;  // the board hook and the bar are wired
  // A step is due: it shows once the turn has fully settled.
  engine::Routine ShowWhenSettled(engine::Ref<itemGrid> grid);

 public:
  // The board says it is ready for a move. One turn can say so more than once (a chain runs
  // one round of matches after another): a step shows once per turn, when it has settled.
  void BoardReady(itemGrid& board);

 private:
  bool waiting_ = false;         // a step waits for the board to settle
  bool turnSinceStep_ = false;   // the board has played a turn since the last step showed
  engine::Ref<engine::Object> board_, canvas_;  // found by name once, while they last
};

class HelpPopup : public engine::Component {
 public:
  engine::Ref<engine::Object> arrow;  // may be absent
  // The dark parts around the hole, and the panel with the words and the buttons.
  engine::Ref<engine::Object> maskTop, maskBottom, maskLeft, maskRight, frame, panel;
  // What the hole is over: "hint" (a group to tap; "hint N-M" one of N to M pieces),
  // "rainbow" (the first rainbow on the board),
  // "board", "cells R0 C0 R1 C1" (rows and columns from the top left, inclusive), "object
  // Path/To/Object" (a screen element, first name found anywhere in the scene), or "" for no
  // hole.
  std::string focus;
  std::vector<std::pair<int, int>> cells;  // the group to tap, for "hint"
  // The cell the arrow points at (row, column), for "hint" and "cells"; -1 when none.
  std::pair<int, int> pointAt{-1, -1};
  // A press in the hole goes to what is under it (a move, a booster button, a slot); when
  // false the hole only shows, and the step's own button is the way on.
  bool passThrough = true;
  engine::Ref<engine::Object> shield;  // covers the hole when it does not let presses through
  // A screen element ("Path/To/Object") left uncovered besides the hole: the armed booster's
  // button, which disarms it. The settings button is always left uncovered.
  std::string alsoClear;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void NextButtonDown();
  void SkipButtonDown();
  void MaskDown();
  void MaskUp();
  void NextButtonUp();
  void SkipButtonUp();

  // The hole in this panel's canvas units (bottom-left corner, size); false when there is
  // nothing to point at (yet).
  bool FocusRect(engine::UIRect& out) const;
  // The canvas rectangle of an element the dark must leave uncovered, if it is shown.
  static bool KeepClearRect(engine::Canvas* canvas, const std::string& path, engine::UIRect& out);
  // Places the dark parts, the frame, the panel and the arrow round the hole; every frame, and
  // once as the step is built, so its first frame already shows it in place.
  void Layout();

 private:
  void Swallow(bool on);
  // The cell `pointAt` names, in this panel's canvas units; false when there is none.
  bool PointRect(engine::UIRect& out) const;
  // Dark pieces beyond the four named ones, made when the hole and the settings button
  // leave more than four pieces of screen to darken.
  std::vector<engine::Ref<engine::Object>> extraMasks_;
  bool holding_ = false;  // a finger went down on this panel and is still down
  bool swallowing_ = false;
};

void RegisterTutorialClasses();

// The scene's tutorial controller ("Help", a canvas over the screen and its popups). The
// simulator's `run` and `bot`, which play levels as a designer or a bot does, go without.
engine::Object* CreateHelp(bool onMap);
