// Opening and closing popups, the manager's message popups, and the play board's openers.
#include "flow/popup.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "flow/board_screens.h"
#include "services/notices.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_template.h"

namespace {

// Opens, dims, fades and removes popups. A PopupOpener turns a template name into an object under
// the canvas, starts its opening motion and hands it to its Popup component, which puts a backdrop
// behind it and later takes both away. Open copies are found again by name, the template name plus
// "(Clone)"; closing renames the object first, so lookups pass it by. PopupManager keeps its own
// message, confirm and loader popups beside this and removes them without a closing animation. The
// remaining functions connect popups to the services, to a board's grid and to the component
// registry.
constexpr int kPopupLayer = 30;  // above the board and the flying goal pieces
// Seconds. Removal has to come after the backdrop's fade: it is clear at 0.2 and both objects go
// at 0.5. A kRemoveAfter below kBackdropOut would cut the fade short.
constexpr float kBackdropIn = 0.4f, kBackdropOut = 0.2f, kRemoveAfter = 0.5f;

// Finds the canvas by name or builds a full-screen one, so callers need no null check and a scene
// without a canvas can still show popups.
engine::Object* CanvasObject() {
  if (engine::Object* canvas = engine::E().Find("Canvas")) return canvas;
  engine::Object* canvas = engine::E().CreateObject("Canvas");
  engine::AddRect(canvas)->Stretch();
  canvas->AddComponent<engine::Canvas>();
  return canvas;
}

// "Popups/WinPopup" gives "WinPopup"; a name without a slash comes back unchanged, and one ending
// in a slash gives an empty string.
std::string LastSegment(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PopupTemplateExists(const std::string& name) {
  // Only a bare file name may reach the path below. A slash or a dot is refused, so a name such as
  // "../x" cannot lead out of the ui folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('.') != std::string::npos)
    return false;
  // With an error_code the check does not throw; a file system error simply reads as "no such
  // template".
  std::error_code ec;
  return std::filesystem::is_regular_file(engine::E().resources.assetDir() + "/ui/" + name + ".json", ec);
}

// ---------------------------------------------------------------- Popup

void Popup::Open() {
  engine::Engine& eng = engine::E();
  engine::Object* self = gameObject();
  engine::Object* parent = self->parent();
  // Only a screen popup dims the screen behind it; a bare title card (a popup without its
  // template) leaves the screen as it is.
  if (!dimsScreen || !parent || !parent->GetComponent<engine::RectTransform>() ||
      !self->GetComponent<engine::RectTransform>())
    return;
  // The backdrop is a sibling of the popup, not its child, so it can be drawn behind it. The price
  // is that RemoveLater must destroy it separately.
  engine::Object* backdrop = eng.CreateObject("PopupBackground", parent);
  engine::AddRect(backdrop)->Stretch();
  auto* image = backdrop->AddComponent<engine::Image>();
  image->color = backgroundColor;  // takes the presses that miss the popup
  // The fade drives the group's alpha and leaves the image's own colour alone, so a full fade ends
  // at backgroundColor's alpha (0.6 by default). Starting at 0 keeps the backdrop from flashing up
  // before the first fade step.
  backdrop->AddComponent<engine::CanvasGroup>()->alpha = 0;
  // If the popup is child 1, the backdrop takes place 1 and the popup moves to 2.
  backdrop->SetSiblingIndex(self->SiblingIndex());  // directly behind the popup
  m_background = backdrop;
  StartCoroutine(FadeBackdrop(0, 1, kBackdropIn));
}

// Moves the backdrop's alpha in a straight line over `seconds` of frame time. Opening runs 0 to 1
// over 0.4 s, so 0.1 s in the alpha is 0.25. Without a backdrop it does nothing, which lets Close
// call it for popups that never dimmed the screen.
engine::Routine Popup::FadeBackdrop(float from, float to, float seconds) {
  engine::Ref<engine::Object> backdrop = m_background;
  float t = 0;
  while (t < seconds) {
    // Tested again after each frame's wait, because the backdrop can be destroyed while the
    // routine sleeps.
    if (!backdrop) co_return;
    if (auto* group = backdrop->GetComponent<engine::CanvasGroup>())
      group->alpha = from + (to - from) * std::clamp(t / seconds, 0.0f, 1.0f);
    co_await engine::NextFrame();
    t += engine::E().clock.deltaTime();
  }
  // The loop leaves as soon as t reaches `seconds`, without writing that last step, so the exact
  // end value is set here.
  if (backdrop)
    if (auto* group = backdrop->GetComponent<engine::CanvasGroup>()) group->alpha = to;
}

void Popup::Close() {
  // A second call would add the name suffix again and start a second fade and a second removal.
  if (closing_) return;
  closing_ = true;
  // From now on it is not open: a search by its open name finds the next copy, not this one.
  gameObject()->name += " (closing)";
  // The "Close" trigger is sent only from the "Open" state; in other states, or without an
  // animator, the popup just stays until RemoveLater takes it.
  if (auto* animator = gameObject()->GetComponent<engine::Animator>();
      animator && animator->currentState() == "Open")
    animator->SetTrigger("Close");
  // A closing popup takes no more presses: they go to what it uncovers.
  auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
  // The template may have no CanvasGroup, and one is needed to switch off input for the whole
  // popup.
  if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
  group->interactable = false;
  group->blocksRaycasts = false;
  // Nor does its backdrop, while it fades: the screen behind takes presses again at once.
  if (m_background)
    if (auto* group = m_background->GetComponent<engine::CanvasGroup>()) group->blocksRaycasts = false;
  // Both routines start together: the fade takes 0.2 s and the removal waits 0.5 s, so the fade is
  // done first.
  StartCoroutine(FadeBackdrop(1, 0, kBackdropOut));
  StartCoroutine(RemoveLater());
}

engine::Routine Popup::RemoveLater() {
  co_await engine::Wait(kRemoveAfter);
  // The backdrop goes first and the popup's own object last, since this routine belongs to a
  // component on that object.
  if (m_background) engine::Destroy(m_background.get());
  engine::Destroy(gameObject());
}

// ---------------------------------------------------------------- PopupOpener

void PopupOpener::Start() {
  // A canvas set beforehand is kept. None is created here; OpenPopup does that when it still has
  // none.
  if (!m_canvas) m_canvas = engine::E().Find("Canvas");
}

// The name given to open copies. FindOpenPopup and ClosePopup must be asked for exactly this:
// "LosePopup" becomes "LosePopup(Clone)".
std::string PopupOpener::CloneName() const { return LastSegment(popupPrefab) + "(Clone)"; }

// Checks the same two sources that OpenPopup tries. When both fail, OpenPopup still opens
// something, the bare title card.
bool PopupOpener::HasTemplate() const {
  return PopupTemplateExists(popupPrefab) || engine::E().resources.Has(popupPrefab);
}

// Tries three sources in order: a screen template, a registered resource, then a plain text card.
// A template that exists but cannot be built is an error and returns nullptr; it does not fall
// through to the card.
engine::Object* PopupOpener::OpenPopup() {
  if (popupPrefab.empty()) {
    engine::Log("PopupOpener: no popup template set");
    return nullptr;
  }
  // Looked up again when the reference is empty, so opening works even before Start has run.
  if (!m_canvas) m_canvas = CanvasObject();
  engine::Engine& eng = engine::E();
  engine::Object* popup = nullptr;
  if (PopupTemplateExists(popupPrefab)) {
    std::string error;
    popup = engine::InstantiateTemplate(popupPrefab, m_canvas.get(), &error);
    if (!popup) {
      engine::Log("PopupOpener: " + error);
      return nullptr;
    }
  } else if (eng.resources.Has(popupPrefab)) {
    popup = eng.resources.Instantiate(popupPrefab);
  }
  // Decided before the fallback card is made, so the card counts as not being a screen popup and
  // gets the scale tween below in place of an animator.
  const bool screen = popup && popup->GetComponent<engine::RectTransform>();
  if (!popup) {
    // No art yet: a bare card carrying the popup's title.
    popup = eng.CreateObject(CloneName());
    auto* label = popup->AddComponent<engine::Text>();
    label->text = title.empty() ? LastSegment(popupPrefab) : title;
    label->fontSize = 0.6f;
    label->sortingLayer = kPopupLayer;
  }
  popup->name = CloneName();
  popup->SetActive(true);
  // The resource copy and the card were made without a parent and move here. keepWorld=false makes
  // them take their local placement under the canvas.
  if (popup->parent() != m_canvas.get()) popup->SetParent(m_canvas.get(), /*keepWorld=*/false);
  if (screen) {
    // A screen popup opens by its own "Open" state (a template without one gets the usual).
    auto* animator = popup->GetComponent<engine::Animator>();
    if (!animator) {
      animator = popup->AddComponent<engine::Animator>();
      animator->AddOpenClose();
    }
    animator->SetTrigger("Open");
  } else {
    // Grows from nothing to full size in 0.3 s; OutBack overshoots slightly before it settles.
    popup->localScale = {0, 0, 0};
    engine::TweenSpec grow;
    grow.kind = engine::TweenSpec::Kind::Scale;
    grow.to = engine::Vector3::one();
    grow.duration = 0.3f;
    grow.ease = engine::Ease::OutBack;
    grow.name = "PopupOpen";
    eng.tweens.Start(popup, grow);
  }
  // A template may bring its own Popup with dimsScreen already set; otherwise a default one is
  // added, which dims the screen if the popup is a screen popup.
  Popup* component = popup->GetComponent<Popup>();
  if (!component) component = popup->AddComponent<Popup>();
  // Must follow the parenting above: Open reads the popup's parent and its place among the
  // siblings to put the backdrop.
  component->Open();
  return popup;
}

// One shared opener serves these calls and is set anew each time. Its template and title matter
// only during OpenPopup, so popups opened earlier are not affected.
engine::Object* OpenPopupNamed(const std::string& templateName, const std::string& title) {
  engine::Object* holder = engine::E().Find("Popup Openers");
  if (!holder) holder = engine::E().CreateObject("Popup Openers");
  auto* opener = holder->GetComponent<PopupOpener>();
  if (!opener) opener = holder->AddComponent<PopupOpener>();
  opener->popupPrefab = templateName;
  opener->title = title;
  return opener->OpenPopup();
}

// Destruction can leave an object findable for a while, hence the destroyed() test. An object
// without a Popup component counts as open.
engine::Object* FindOpenPopup(const std::string& openName) {
  engine::Object* open = engine::E().Find(openName);
  if (!open || open->destroyed()) return nullptr;
  if (auto* popup = open->GetComponent<Popup>(); popup && popup->closing()) return nullptr;
  return open;
}

// A popup with a Popup component closes with its animation and is removed later; one without it is
// destroyed directly. A popup that is already closing gives false.
bool ClosePopup(const std::string& openName) {
  engine::Object* open = FindOpenPopup(openName);
  if (!open) return false;
  if (Popup* popup = open->GetComponent<Popup>())
    popup->Close();
  else
    engine::Destroy(open);
  return true;
}

// ---------------------------------------------------------------- PopupManager

void PopupManager::Awake() {
  // The first manager stays the shared one. A later one leaves `instance` alone, and OnDestroy
  // clears it only for the manager that holds it.
  if (!instance) instance = this;
}

void PopupManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Hides the manager's other popups before building the new one, so at most one of them is up. They
// are gone even when the new template then fails and nullptr is returned. The caller stores the
// result in the field that the matching Hide method drops.
engine::Object* PopupManager::Place(const std::string& templateName) {
  HidePopups();
  if (!canvas) canvas = CanvasObject();
  std::string error;
  engine::Object* popup = engine::InstantiateTemplate(templateName, canvas.get(), &error);
  if (!popup) {
    engine::Log("PopupManager: " + error);
    return nullptr;
  }
  popup->name = templateName + "(Clone)";
  if (auto* rect = popup->GetComponent<engine::RectTransform>()) rect->Stretch();
  return popup;
}

namespace {

// A missing root, child or label is skipped, so a template may leave out parts it does not need.
void SetText(engine::Object* root, const char* name, const std::string& text) {
  engine::Object* o = root ? root->FindInSubtree(name) : nullptr;
  if (auto* label = o ? o->GetComponent<engine::Label>() : nullptr) label->text = text;
}

void OnPress(engine::Object* root, const char* name, std::function<void()> call) {
  engine::Object* o = root ? root->FindInSubtree(name) : nullptr;
  if (auto* button = o ? o->GetComponent<engine::AnimatedButton>() : nullptr)
    button->AddListener(std::string("PopupManager.") + name, std::move(call));
}

}  // namespace

namespace {

// Removes a manager popup now (they have no closing animation) and forgets it.
void Drop(engine::Ref<engine::Object>& popup) {
  if (popup) engine::Destroy(popup.get());
  popup.reset();
}

// A press on the backdrop or on `Close` removes the popup.
void CloseOnPress(engine::Object* popup) {
  // The handlers hold a Ref rather than a raw pointer, because the popup can be gone by other
  // means before the press arrives.
  engine::Ref<engine::Object> self(popup);
  auto close = [self] {
    if (self) engine::Destroy(self.get());
  };
  OnPress(popup, "Backdrop", close);
  OnPress(popup, "Close", close);
}

}  // namespace

void PopupManager::Show(const std::string& text) {
  engine::Object* popup = Place(popupPrefab);
  if (!popup) return;
  popupGO = popup;
  SetText(popup, "Text", text);
  CloseOnPress(popup);
}

// The two button texts are ignored, so the template's own labels stay. Only "Confirm" runs the
// callback; "Backdrop" and "Close" just remove the popup. An empty callback is allowed.
void PopupManager::Show(const std::string& text, const std::string& /*callbackButtonText*/,
                        const std::string& /*cancelButtonText*/,
                        std::function<void()> positiveButtonCallback) {
  engine::Object* popup = Place(callbackPopupPrefab);
  if (!popup) return;
  popupGO = popup;
  SetText(popup, "Text", text);
  CloseOnPress(popup);
  engine::Ref<engine::Object> self(popup);
  OnPress(popup, "Confirm", [self, positiveButtonCallback] {
    // Removing the popup can free this very call-back (at once, outside a frame): what it
    // still needs is taken out first.
    std::function<void()> answer = positiveButtonCallback;
    if (self) engine::Destroy(self.get());
    if (answer) answer();
  });
}

// Only a press on the backdrop is wired here; otherwise the loader stays until HideLoader,
// HidePopups or the next popup from Place removes it.
void PopupManager::Load(const std::string& text) {
  engine::Object* popup = Place(loaderPrefab);
  if (!popup) return;
  loadingPanel = popup;
  SetText(popup, "Text", text);
  engine::Ref<engine::Object> self(popup);
  OnPress(popup, "Backdrop", [self] {
    if (self) engine::Destroy(self.get());
  });
}

void PopupManager::HidePopups() {
  Drop(loadingPanel);
  Drop(popupGO);
  Drop(buyCoinsGO);
  Drop(upgradeSpinToWinGO);
}

void PopupManager::HidePopup() { Drop(popupGO); }
void PopupManager::HideLoader() { Drop(loadingPanel); }
void PopupManager::HideBuyCoins() { Drop(buyCoinsGO); }
void PopupManager::HideUpgradeSpinToWin() { Drop(upgradeSpinToWinGO); }

void ShowMessage(const std::string& text) {
  engine::Log("Message: " + text);
  PopupManager* manager = PopupManager::instance;
  // Uses the component that AddComponent returns, so the call does not depend on `instance` being
  // set yet.
  if (!manager) manager = engine::E().CreateObject("PopupManager")->AddComponent<PopupManager>();
  manager->Show(text);
}

namespace {

void ShowBusy(const std::string& text) {
  PopupManager* manager = PopupManager::instance;
  if (!manager) manager = engine::E().CreateObject("PopupManager")->AddComponent<PopupManager>();
  manager->Load(text);
}

// The services' messages and busy notice are popups of ours.
[[maybe_unused]] const bool kServiceNoticesShown = [] {
  // Runs while this source file's statics are initialised, so no setup call is needed. The
  // services reach the popups through these two pointers and need not include flow code.
  ServiceNotices::showMessage = &ShowMessage;
  ServiceNotices::showBusy = &ShowBusy;
  return true;
}();

}  // namespace

// ---------------------------------------------------------------- the board's openers

void AttachLevelPopups(itemGrid& grid) {
  // An existing "Popups" child is reused, but the openers are added anew on each call, and the
  // grid then points at the newest set. The holder owns them; the grid only keeps pointers.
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
  // The board tells the screens what it did through this; it never calls them itself.
  auto* screens = holder->AddComponent<BoardScreens>();
  // The two are linked both ways: the screens read the grid, and the grid reports to them as its
  // listener.
  screens->grid = &grid;
  grid.listener = screens;
}

void RegisterPopupClasses() {
  // Makes repeated calls harmless: the registration runs once per process.
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<Popup>("Popup", {engine::ValueField("dimsScreen", &Popup::dimsScreen)},
                             {engine::Operation("Close", &Popup::Close)});
    registry.Register<PopupOpener>("PopupOpener", {engine::ValueField("popupPrefab", &PopupOpener::popupPrefab),
                                                   engine::ValueField("title", &PopupOpener::title)},
                                   {{"OpenPopup", [](engine::Component* c) {
                                       // The lambda drops OpenPopup's return value to fit an
                                       // operation, and the cast turns a call on some other
                                       // component into a no-op.
                                       if (auto* o = dynamic_cast<PopupOpener*>(c)) o->OpenPopup();
                                     }}});
  });
}
