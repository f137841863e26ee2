// The lives popup: refills the stock of lives for coins, or opens the coin shop when the
// player has too few.
#pragma once

#include "engine/object.h"

namespace engine {
class Label;
}

class LifePopup : public engine::Component {
 public:
  engine::Label* lifeRemain = nullptr;
  engine::Label* recoveryCost = nullptr;
  engine::Ref<engine::Object> recoveryButton;
  int cost = 0;  // coins for a full refill
  // The coin shop, opened when the refill costs more than the player has.
  engine::Ref<engine::Object> shopPopup;

  void Start() override;
  // Refills the stock for `cost` coins; with too few coins, spends nothing.
  void RecoveryButtonClick();
  void ButtonClickAudio();
  // Closes the popup (its Popup when it was opened by one, else the copy itself).
  void CloseButtonClick();

 private:
  void ShowFull();
};

// Registers LifePopup (fields and operations by name) with the screen classes it needs, the
// lives bar's and the popups'; safe to call more than once.
void RegisterLifePopupClasses();
