// Popups: the opener that places a copy of a popup's screen template under the scene's screen
// canvas, the popup component with its dimming backdrop and its open and close animations,
// the message and busy popups of PopupManager, and the set of openers a play board uses.
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

class itemGrid;

class Popup : public engine::Component {
 public:
  engine::Color backgroundColor{10.0f / 255, 10.0f / 255, 10.0f / 255, 0.6f};
  engine::Ref<engine::Object> m_background;
  // A word shown over the board while it plays on (praise, "+5 Moves") neither dims the
  // screen nor holds the player's taps.
  bool dimsScreen = true;

  // Called by the opener once the popup is in place: the backdrop fades in behind it.
  void Open();
  // Plays the popup's "Close" state, fades the backdrop out, and removes both 0.5 s later.
  void Close();
  bool closing() const { return closing_; }

 private:
  engine::Routine FadeBackdrop(float from, float to, float seconds);
  engine::Routine RemoveLater();
  bool closing_ = false;
};

class PopupOpener : public engine::Component {
 public:
  // The popup's template: a screen template name under assets/ui ("LevelPopup"). The open
  // copy is named after it plus "(Clone)", which is how the game finds open popups. A name
  // with no template yet opens a plain card carrying `title`.
  std::string popupPrefab;
  std::string title;
  engine::Ref<engine::Object> m_canvas;

  void Start() override;
  // Opens a copy under the canvas (the object "Canvas" unless set) and returns it; nullptr
  // when no template name is set or its template is refused (logged).
  engine::Object* OpenPopup();
  std::string CloneName() const;
  bool HasTemplate() const;
};

// Opens the popup of that template name under the scene's canvas, as an opener would.
engine::Object* OpenPopupNamed(const std::string& templateName, const std::string& title = {});

// Closes the open popup of that name ("LosePopup(Clone)"); false when none is open.
bool ClosePopup(const std::string& openName);
// The open popup of that name, or nullptr (one that is closing counts as gone).
engine::Object* FindOpenPopup(const std::string& openName);
// Whether a screen template of that name ships.
bool PopupTemplateExists(const std::string& name);

// The scene's message and busy popups.
class PopupManager : public engine::Component {
 public:
  static inline thread_local PopupManager* instance = nullptr;
  std::string popupPrefab = "MessagePopup";
  std::string callbackPopupPrefab = "ConfirmPopup";
  std::string loaderPrefab = "LoaderPopup";
  engine::Ref<engine::Object> canvas;
  engine::Ref<engine::Object> popupGO, loadingPanel, buyCoinsGO, upgradeSpinToWinGO;

  void Awake() override;
  void OnDestroy() override;

  void Show(const std::string& text);
  void Show(const std::string& text, const std::string& callbackButtonText,
            const std::string& cancelButtonText, std::function<void()> positiveButtonCallback);
  void Load(const std::string& text);
  void HidePopups();
  void HidePopup();
  void HideLoader();
  void HideBuyCoins();
  void HideUpgradeSpinToWin();

 private:
  engine::Object* Place(const std::string& templateName);
};

// A message popup from anywhere: through the scene's PopupManager (made when missing).
void ShowMessage(const std::string& text);

// Gives the board its nine level popups (goals, completed, win, lose, no moves, five more
// moves and the three praise popups) as openers on a "Popups" child of the board object.
void AttachLevelPopups(itemGrid& grid);

void RegisterPopupClasses();
