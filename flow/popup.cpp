// Opening and closing popups, and the play board's popup openers.
#include "flow/popup.h"

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "engine/ui/ui_template.h"

namespace {

constexpr int kPopupLayer = 30;  // above the board and the flying goal pieces

engine::Object* CanvasObject() {
  if (engine::Object* canvas = engine::E().Find("Canvas")) return canvas;
  return engine::E().CreateObject("Canvas");
}

std::string LastSegment(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Popup::Open() {
  // The dimming backdrop belongs to the popup art; until a template brings one there is
  // nothing to add.
}

void Popup::Close() {
  if (m_background) engine::Destroy(m_background.get());
  engine::Destroy(gameObject());
}

void PopupOpener::Start() {
  if (!m_canvas) m_canvas = engine::E().Find("Canvas");
}

std::string PopupOpener::CloneName() const {
  return LastSegment(popupPrefab) + "(Clone)";
}

engine::Object* PopupOpener::OpenPopup() {
  if (popupPrefab.empty()) {
    engine::Log("PopupOpener: no popup template set");
    return nullptr;
  }
  if (!m_canvas) m_canvas = CanvasObject();
  engine::Engine& eng = engine::E();
  engine::Object* popup = nullptr;
  if (eng.resources.Has(popupPrefab)) popup = eng.resources.Instantiate(popupPrefab);
  const std::string screen = eng.resources.assetDir() + "/ui/" + LastSegment(popupPrefab) + ".json";
  if (!popup && engine::files::Exists(screen)) {
    std::string error;
    popup = engine::InstantiateTemplate(screen, m_canvas.get(), &error);
    if (!popup) engine::Log("PopupOpener: " + error);
  }
  if (!popup) {
    // No art yet: a bare copy carrying the popup's title.
    popup = eng.CreateObject(CloneName());
    auto* label = popup->AddComponent<engine::Text>();
    label->text = title.empty() ? LastSegment(popupPrefab) : title;
    label->fontSize = 0.6f;
    label->sortingLayer = kPopupLayer;
  }
  popup->name = CloneName();
  popup->SetActive(true);
  popup->SetParent(m_canvas.get(), /*keepWorld=*/false);
  // Grows in from nothing, as the popup templates' opening animation does.
  popup->localScale = {0, 0, 0};
  engine::TweenSpec grow;
  grow.kind = engine::TweenSpec::Kind::Scale;
  grow.to = engine::Vector3::one();
  grow.duration = 0.3f;
  grow.ease = engine::Ease::OutBack;
  grow.name = "PopupOpen";
  eng.tweens.Start(popup, grow);
  Popup* component = popup->GetComponent<Popup>();
  if (!component) component = popup->AddComponent<Popup>();
  component->Open();
  return popup;
}

bool ClosePopup(const std::string& openName) {
  engine::Object* open = engine::E().Find(openName);
  if (!open || open->destroyed()) return false;
  if (Popup* popup = open->GetComponent<Popup>())
    popup->Close();
  else
    engine::Destroy(open);
  return true;
}

void AttachLevelPopups(itemGrid& grid) {
  engine::Object* holder = grid.gameObject()->FindChild("Popups");
  if (!holder) holder = engine::E().CreateObject("Popups", grid.gameObject());
  auto make = [holder](const char* templateName, const char* title) {
    auto* opener = holder->AddComponent<PopupOpener>();
    opener->popupPrefab = templateName;
    opener->title = title;
    return opener;
  };
  grid.targetPopup = make("Target", "Goals");
  grid.completedPopup = make("CompletedPopup", "Level complete!");
  grid.winPopup = make("WinPopup", "You win!");
  grid.losePopup = make("LosePopup", "Out of moves");
  grid.noMatchesPopup = make("NoMatchesdPopup", "No moves possible");
  grid.plus5MovesPopup = make("Plus5MovesPopup", "+5 moves");
  grid.amazingPopup = make("AmazingPopup", "Amazing!");
  grid.excellentPopup = make("ExcellentPopup", "Excellent!");
  grid.greatPopup = make("GreatPopup", "Great!");
}
