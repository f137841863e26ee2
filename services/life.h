// Lives: the map's lives bar (`Life`, on the object "LifeBar") that runs the refill clock and
// shows the count and the countdown, and the lives popup (`LifePopup`) that refills the stock
// for coins. The stock itself and its saving are Configuration's (its lives operations are
// defined in life.cpp).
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

class LifePopup : public engine::Component {
 public:
  engine::Label* lifeRemain = nullptr;
  engine::Label* recoveryCost = nullptr;
  // The time to the next life as the lives bar shows it, ticking while the popup is open.
  engine::Label* timerText = nullptr;
  engine::Ref<engine::Object> recoveryButton;
  // Shown in the refill button's place once the stock is full.
  engine::Ref<engine::Object> playButton;
  int cost = 0;  // coins for a full refill
  // The coin shop, opened when the refill costs more than the player has.
  engine::Ref<engine::Object> shopPopup;
  // What Play does: set by whoever opened the popup on the way to a level (start it, or
  // open its popup); without it Play only closes the popup.
  std::function<void()> onPlay;

  void Start() override;
  void Update() override;
  // Refills the stock for `cost` coins; with too few coins, spends nothing.
  void RecoveryButtonClick();
  // Closes the popup and goes on to the level it was opened for.
  void PlayButtonClick();
  void ButtonClickAudio();
  // Closes the popup (its Popup when it was opened by one, else the copy itself).
  void CloseButtonClick();

 private:
  void ShowFull();
  void Refresh();
  void Close();
  engine::Routine Tick();
  bool full_ = false;
};

// The screen classes of lives and rewarded videos (Life, LifePopup, VideoAdPanel) for
// templates; safe to call more than once.
void RegisterLivesAndAdsClasses();
