// The settings screen of the play scene: the settings button (and the back key) pause the
// board and open the settings popup, whose controls resume, go back to the map or replay the
// level through the map; the popup also carries the sound and music switches.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "foundation/configuration.h"

class PopupOpener;
class itemGrid;

class UISettings : public engine::Component {
 public:
  // True while the board takes taps; false while the settings popup is open. The board reads
  // it as Configuration::isclick (the turn engine sits below flow/).
  static inline thread_local bool& isclick = Configuration::isclick;
  // Name of the open settings popup.
  static inline const std::string kPopupName = "SettingsPopup(Clone)";

  PopupOpener* settingsPopup = nullptr;  // the opener of the settings popup
  itemGrid* itmInstance = nullptr;       // the play board, taken at start

  void Start() override;
  // The back key opens the popup, or, while it is open, closes it as its close button does.
  void Update() override;
  void OnDestroy() override;

  void SettingsClick();

  // Whether opening the popup paused a board that was waiting for a tap (resume then gives
  // the board back); a board in the middle of a turn finishes it and is left as it is.
  static inline thread_local bool m_pausedBoard = false;
};

class UISettingsPopup : public engine::Component {
 public:
  // The scene change to the map: scene name, fade length and colour.
  std::string toMap = "Map";
  float toMapDuration = 1.0f;
  engine::Color toMapColor{0, 0, 0, 1};

  void CloseButtonClick();
  void GoToMap();
  void Replay();
  void ButtonClickAudio();

 private:
  void Close();
};

// Registers UISettings, UISettingsPopup, PopupOpener and the sound classes (fields and
// operations by name) for screen templates.
void RegisterSettingsClasses();
