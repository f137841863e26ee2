// Plays a level headless: runs the clock until the board would take a press, presses on a
// cell through the same input path as the window, and records what happened (sounds, popups,
// state changes, saves) with the simulated time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

class itemGrid;

struct SimEvent {
  double t = 0;      // simulated seconds
  std::string type;  // "sound", "popup", "state", "save", "analytics"
  std::string name;
  int played = -1;  // sounds: 1 played, 0 held back (throttled or sound off); -1 otherwise
  nlohmann::ordered_json fields;  // analytics: the event's own fields
};

struct SimTap {
  int row = 0, col = 0;
  bool accepted = false;
};

class SimDriver {
 public:
  // Longest stretch of simulated time the driver waits for the board before giving up.
  static constexpr double kPatienceSeconds = 600;

  SimDriver(engine::Engine& eng, bool recordEvents);
  ~SimDriver();

  itemGrid* board() const;
  // True when the board would take a press now.
  bool ReadyForPress() const;
  // True once the level has reached its end (a win or lose popup is open).
  bool LevelEnded() const;
  // The names of the open popups ("LevelPopup(Clone)"), in the order they were opened, and the
  // front-most one (nullptr when none is open).
  std::vector<std::string> PopupNames() const;
  engine::Object* FrontPopup() const;

  // True when a press can go in now: the board would take it and no earlier press or release
  // is still queued. The window's scripted taps and Tap below both press exactly then, which
  // is what makes the two play one game.
  bool CanPress() const;
  // Queues a press and a release on the cell's centre, through the same input path as a
  // finger. False (nothing queued) when there is no board, camera or such cell.
  bool Press(int row, int col);
  // Where a finger presses the cell: its centre in screen pixels; nullopt when there is no
  // board, camera or such cell.
  std::optional<engine::Vector3> CellScreenPoint(int row, int col) const;

  // Runs until the board would take a press or the level has ended (or `stopWhen`, when
  // set, says so after a frame); false on time-out.
  bool RunUntilReady();
  // Presses and releases on the cell, then runs until the board is ready again or the level
  // has ended. The tap is accepted when the board took the press.
  SimTap Tap(int row, int col);
  // Runs the clock on for that many simulated seconds.
  void Settle(double seconds);

  // Set: RunUntilReady, Tap included, also stops after a frame at which it gives true (a
  // player ahead that has seen what it wanted need not watch the rest of the turn).
  std::function<bool()> stopWhen;
  double time() const { return eng_.clock.shownTime(); }
  // Called after every simulated frame.
  std::function<void()> onFrame;
  // Step every frame as the window does, instead of jumping over idle frames (same game,
  // slower; tests compare the two).
  bool stepEveryFrame = false;
  // With stepEveryFrame: how one frame is run (the window also draws and presents it); a
  // plain engine step when unset.
  std::function<void()> stepFrame;
  const std::vector<SimEvent>& events() const { return events_; }
  nlohmann::ordered_json EventsJson() const;
  // Set: every event goes to it as it happens instead of being kept (a long session's
  // memory then stays flat); events() stays empty.
  std::function<void(const SimEvent&)> onEvent;
  // One event as EventsJson lists it.
  static nlohmann::ordered_json EventJson(const SimEvent& e);
  // Notes what changed since the last look (the board's state, the popups open); run after
  // every frame, whoever steps it.
  void Observe();

 private:
  bool StepOnce(int64_t limitUnits);
  void Record(SimEvent e);
  engine::Object* canvas() const;

  engine::Engine& eng_;
  bool record_;
  std::vector<SimEvent> events_;
  int lastState_ = -1;
  std::vector<std::string> openPopups_;
  mutable engine::Ref<itemGrid> board_;
  mutable engine::Ref<engine::Object> canvas_;
};
