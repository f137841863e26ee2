// The popups at a level's end: the win popup (stars one by one, score, coin bonus, a life
// back), the lose popup (five more moves, skip the level, replay, exit) and the lost popup.
#pragma once

#include <array>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class PopupOpener;
class SceneTransition;

class UIWinPopup : public engine::Component {
 public:
  engine::Label* levelText = nullptr;
  engine::Label* scoreText = nullptr;
  engine::Label* scoreTextShadow = nullptr;
  engine::Label* bonusText = nullptr;
  engine::Image* doll = nullptr;
  engine::Image* star1 = nullptr;
  engine::Image* star2 = nullptr;
  engine::Image* star3 = nullptr;

  void Start() override;
  engine::Routine ShowStars();
  void MapAutoPopup();

 private:
  void ShowStar(int k);
  int stars_ = 0;
  int level_ = 0;
};

class UILosePopup : public engine::Component {
 public:
  engine::Ref<SceneTransition> toMap;
  engine::Ref<engine::Object> coinsPanel;
  engine::Label* coinText = nullptr;
  engine::Label* addMovesText = nullptr;
  engine::Label* addMovesShadow = nullptr;
  engine::Label* addMovesDark = nullptr;
  engine::Label* coinsCount = nullptr;
  engine::Label* skipCost = nullptr;  // the skip button's price, from the same setting it charges
  engine::Ref<engine::Object> continueTextRect;
  engine::Image* continueIcon = nullptr;
  std::string adIcon = "art/UI/VideoIcon.svg", coinIcon = "art/UI/CoinSmall.svg";
  engine::Ref<PopupOpener> shopPopup, lostPopup;

  void Start() override;
  void KeepButtonClick();
  void SkipButtonClick();
  void ReplayButtonClick();
  void ExitButtonClick();
  void FinalExitButtonClick();
  void CloseButtonClick();

 private:
  void KeepPlaying();
};

class UILostPopup : public engine::Component {
 public:
  engine::Ref<SceneTransition> toMap, currentScene;
  engine::Ref<PopupOpener> lostPopup;
  engine::Label* levelText = nullptr;

  void Start() override;
  void ExitButtonClick();
  void ReplayButtonClick();
};

void RegisterEndPopupClasses();
