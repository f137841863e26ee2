// The popups that prepare a level: the level start popup (UI_Level) with its three pre-level
// boosters, and the booster purchase popup (UI_Booster) of both scenes.
#pragma once

#include <array>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/board_types.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class PopupOpener;
class SceneTransition;

class UI_Level : public engine::Component {
 public:
  engine::Label* levelText = nullptr;
  std::array<engine::Image*, 3> starsSilver{}, starsGold{};
  // Per pre-level slot 1..3 (index 0..2).
  std::array<engine::Image*, 3> tick{}, add{}, bg{}, booster{};
  std::array<engine::Label*, 3> number{}, lockedText{};
  std::array<engine::Ref<engine::Object>, 3> locked{};
  std::array<engine::Ref<PopupOpener>, 3> beginBoosterPopup{};
  std::array<bool, 3> avaialbe{};
  std::string bgActive = "art/UI/BoosterButton.svg", bgInactive = "art/UI/BoosterButtonLocked.svg";
  engine::Ref<SceneTransition> transition;

  void Start() override;
  void BeginBoosterClick(int booster);
  void PlayButtonClick();
  void ButtonClickAudio();

  // Slot n (1..3) stock label shows `amount` and the slot is armed (after a purchase).
  void ShowBought(int slot, int amount);
};

class UI_Booster : public engine::Component {
 public:
  BOOSTER_TYPE booster = BOOSTER_TYPE::NONE;
  engine::Label* cost = nullptr;
  engine::Ref<engine::Object> iconRect, equipTextRect, equipRect, boosterNameRect;
  engine::Image* icon = nullptr;
  std::string adIcon = "art/UI/VideoIcon.svg", coinIcon = "art/UI/CoinSmall.svg";
  engine::Ref<engine::Object> adText;
  bool clicking = false;
  engine::Ref<PopupOpener> shopPopup;

  void Start() override;
  void BuyButtonClick(int package);
  engine::Routine ResetButtonClick();
  void CloseButtonClick();
  void ButtonClickAudio();

  static int Price(BOOSTER_TYPE booster);

 private:
  void Grant(int amount);
  // The in-level bar shows the new stock and arms the booster; its purchase popup closes.
  static void BarUpdate(BOOSTER_TYPE booster, int amount);
};

void RegisterLevelPopupClasses();
