// The lives popup: refills the stock of lives for coins, or opens the coin shop when the
// player has too few.
#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Label;
}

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

// Registers LifePopup (fields and operations by name) with the screen classes it needs, the
// lives bar's and the popups'; safe to call more than once.
void RegisterLifePopupClasses();
