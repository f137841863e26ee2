// Pausing the board under the settings popup, the popup's controls, and the classes by name.
#include "flow/ui_settings.h"

#include <mutex>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "flow/popup.h"
#include "flow/sfx_manager.h"
#include "flow/transition.h"
#include "foundation/stage_loader.h"

namespace {

void Click() {
  if (SFXManager* sfx = SFXManager::instance) sfx->PlaySingleSound(sfx->Click);
}

itemGrid* Board() {
  engine::Object* board = engine::E().Find("Board");
  return board ? board->GetComponent<itemGrid>() : nullptr;
}

bool SettingsOpen() {
  engine::Object* open = engine::E().Find(UISettings::kPopupName);
  return open && !open->destroyed();
}

// Gives back a board that the popup paused.
void ResumeBoard() {
  UISettings::isclick = true;
  if (!UISettings::m_pausedBoard) return;
  UISettings::m_pausedBoard = false;
  // Anything else that took the board meanwhile (it cannot, while taps are held) keeps it.
  if (itemGrid* board = Board(); board && board->state == GAME_STATE::OPENING_POPUP)
    board->state = GAME_STATE::WAITING_USER_SWAP;
}

}  // namespace

// ---------------------------------------------------------------- UISettings

void UISettings::Start() {
  isclick = true;
  m_pausedBoard = false;
  // The play screen is built from its template beside the board, not on the board's object.
  itmInstance = gameObject()->GetComponent<itemGrid>();
  if (!itmInstance) itmInstance = Board();
}

void UISettings::OnDestroy() {
  // The flag outlives the scene; a new play scene must not start with its taps held.
  isclick = true;
  m_pausedBoard = false;
}

void UISettings::Update() {
  if (!engine::E().input.BackPressed()) return;
  if (engine::Object* open = engine::E().Find(kPopupName); open && !open->destroyed()) {
    if (auto* popup = open->GetComponent<UISettingsPopup>()) popup->CloseButtonClick();
    return;
  }
  SettingsClick();
}

void UISettings::SettingsClick() {
  if (SettingsOpen()) return;  // a second press under the backdrop, or the back key twice
  itemGrid* board = itmInstance ? itmInstance : Board();
  // Over a level-end or goals popup the board is not the player's to pause: resuming would
  // hand it back under that popup.
  if (board && (board->state == GAME_STATE::OPENING_POPUP ||
                board->state == GAME_STATE::PRE_WIN_AUTO_PLAYING))
    return;
  isclick = false;
  engine::Log("Settings Clicked. Game Paused. Interstitial could be shown");
  engine::Log("setting button clicked");
  Click();
  if (board) {
    board->HideHint();
    // A board waiting for a tap stops there (its hint routine waits for it). One in the
    // middle of a turn keeps its state: the turn finishes its falls and then waits for the
    // popup to close before it decides between win, lose and the next tap.
    if (board->state == GAME_STATE::WAITING_USER_SWAP && !board->lockSwap) {
      board->state = GAME_STATE::OPENING_POPUP;
      m_pausedBoard = true;
    }
  }
  if (settingsPopup)
    settingsPopup->OpenPopup();
  else
    engine::Log("UISettings: no settings popup set");
}

// ---------------------------------------------------------------- UISettingsPopup

void UISettingsPopup::Close() {
  engine::Object* root = gameObject();
  while (root->parent() && root->name != UISettings::kPopupName) root = root->parent();
  if (auto* popup = root->GetComponent<Popup>())
    popup->Close();
  else
    engine::Destroy(root);
}

void UISettingsPopup::CloseButtonClick() {
  Click();
  engine::Settings& s = engine::E().settings;
  s.SetInt("canvas", 1);  // the map then opens on its map layer
  s.Save();
  ResumeBoard();
  Close();
}

void UISettingsPopup::GoToMap() {
  Click();
  ResumeBoard();
  Transition::LoadLevel(toMap, toMapDuration, toMapColor);
}

void UISettingsPopup::Replay() {
  Click();
  if (Configuration::instance && StageLoader::instance)
    Configuration::instance->autoPopup = StageLoader::instance->Stage;
  ResumeBoard();
  Transition::LoadLevel(toMap, toMapDuration, toMapColor);
}

void UISettingsPopup::ButtonClickAudio() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

// ---------------------------------------------------------------- by name

void RegisterSettingsClasses() {
  RegisterSoundClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::Operation;
    using engine::ValueField;
    using engine::WidgetField;
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    registry.Register<UISettings>(
        "UISettings",
        {WidgetField<UISettings, PopupOpener>("settingsPopup", &UISettings::settingsPopup)},
        {Operation("SettingsClick", &UISettings::SettingsClick)});
    registry.Register<UISettingsPopup>(
        "UISettingsPopup",
        {ValueField("toMap", &UISettingsPopup::toMap),
         ValueField("toMapDuration", &UISettingsPopup::toMapDuration)},
        {Operation("CloseButtonClick", &UISettingsPopup::CloseButtonClick),
         Operation("GoToMap", &UISettingsPopup::GoToMap),
         Operation("Replay", &UISettingsPopup::Replay),
         Operation("ButtonClickAudio", &UISettingsPopup::ButtonClickAudio)});
    // Until popups are registered with the rest of the popup flow, the settings button needs
    // its opener by name.
    if (!registry.Find("PopupOpener"))
      registry.Register<PopupOpener>("PopupOpener",
                                     {ValueField("popupPrefab", &PopupOpener::popupPrefab)},
                                     {{"OpenPopup", [](engine::Component* c) {
                                         if (auto* opener = dynamic_cast<PopupOpener*>(c))
                                           opener->OpenPopup();
                                       }}});
  });
}
