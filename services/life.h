// Lives: the map's lives bar (`Life`, on the object "LifeBar") that runs the refill clock and
// shows the count and the countdown (the lives popup, `LifePopup`, is a screen of flow/). The
// stock itself and its saving are Configuration's (its lives operations are defined in
// life.cpp).
#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Label;
}

class Life : public engine::Component {
 public:
  float oneLifeRecoveryTime = 0;  // seconds; set when the bar starts
  bool runTimer = false;          // the countdown is running
  engine::Label* lifeText = nullptr;
  engine::Label* timerText = nullptr;

  void Start() override;
  void Update() override;
  // Back from the background: the stored state again, and the time away measured anew.
  void OnApplicationPause(bool paused) override;

  // Adds lives, never beyond maxLife (saved at once).
  void AddLife(int count);
  // Takes one life whatever `count` is, never below 0 (saved at once).
  void ReduceLife(int count);
  // The catch-up of time spent away: false when the stock refilled meanwhile.
  bool CheckRecoveryTime();
  // Runs the countdown d seconds on.
  void CalculateTimer(float d);

 private:
  void Refresh();
  void ShowLife();
  engine::Routine Tick();
};

// The screen classes of lives and rewarded videos (Life, VideoAdPanel) for templates; safe to
// call more than once.
// Seconds to the next whole second of shown time: what a countdown on screen waits for, so
// the window and a headless run show the same.
float ToNextWholeSecond();

void RegisterLivesAndAdsClasses();
