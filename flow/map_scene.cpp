// The level map.
#include "flow/map_scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_template.h"
#include "flow/popup.h"
#include "flow/popup_manager.h"
#include "flow/sfx_manager.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/core_data.h"
#include "flow/life_popup.h"
#include "services/life.h"

namespace {

// Runs the level map: builds its screen, lays out the level buttons along a winding path, scrolls
// to the right one and opens the level popup. BuildMapScene registers the classes, instantiates
// the template and has LevelPath create the buttons; each UILevel then takes its number from its
// place among its siblings and its state from the opened level. Both a tap and the automatic popup
// load the level through StageLoader before the popup opens. CoreData, Configuration and
// StageLoader carry progress, the popup request and the chosen level between these parts.
constexpr const char* kMapTemplate = "MapScene";
constexpr const char* kLevelPopupOpen = "LevelPopup(Clone)";

// Without player data the map acts as for a new player, with level 1 opened.
int OpenedLevel() {
  return CoreData::instance ? CoreData::instance->openedLevel : 1;
}
int MaxLevel() {
  return Configuration::instance ? Configuration::instance->maxLevel : 100;
}

void ClickSound() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
}

// An object that is still found but already destroyed counts as closed, so a popup on its way out
// does not block the next one.
bool IsOpen(const char* name) {
  engine::Object* o = engine::E().Find(name);
  return o && !o->destroyed();
}

// Sets `help` of the tutorial, when the scene has one.
void AskForHelp() {
  // The tutorial is reached by object, class and field name through the registry, so this code
  // needs no header of it; a scene without one is left alone.
  engine::Object* help = engine::E().Find("Help");
  if (!help) return;
  auto& registry = engine::ComponentRegistry::Global();
  if (engine::Component* c = registry.FindOn(help, "Help"))
    registry.SetFieldValue(c, "help", engine::FieldValue(true));
}

// Loads level n for the popup. A level that will not load leaves the one loaded before, and
// the level number with it, so the play scene never gets a number that is not its level.
bool LoadLevelForPopup(int level) {
  StageLoader* loader = StageLoader::instance;
  if (!loader) return false;
  const int before = loader->Stage;
  loader->Stage = level;
  // Success is judged by lastError being empty after the load, so an error left from an earlier
  // level would make a good one look broken.
  loader->lastError.clear();
  loader->LoadLevel(false);
  if (loader->lastError.empty()) return true;
  // Copied before lastError is cleared, because the message below still needs the text.
  const std::string why = loader->lastError;
  loader->Stage = before;
  loader->lastError.clear();
  ShowMessage("Level " + std::to_string(level) + " cannot be opened (" + why + ")");
  return false;
}

// The search begins with `o` itself and gives null for a null start or when no ancestor fits.
engine::Object* FindUp(engine::Object* o, const std::function<bool(engine::Object*)>& is) {
  for (; o; o = o->parent())
    if (is(o)) return o;
  return nullptr;
}

// This place is the level number of a button, so the order of the children under `levels` must not
// change before the buttons have started. An object without a parent gives 0.
int SiblingIndex(const engine::Object* o) {
  const engine::Object* parent = o->parent();
  if (!parent) return 0;
  const auto& siblings = parent->children();
  for (size_t k = 0; k < siblings.size(); ++k)
    if (siblings[k].get() == o) return static_cast<int>(k);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- MapScene

void MapScene::Awake() {
  Instance = this;
  engine::Log("MapScene: player data in " + CoreData::dataDir);
}

// Instance is cleared only if it still points here, so a newer map that has already taken over
// keeps its place.
void MapScene::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// Takes the nearest ScrollView above the content that really scrolls this content; one that
// scrolls something else is passed over.
engine::ScrollView* MapScene::View() const {
  engine::Object* content = scrollContent.get();
  if (!content) return nullptr;
  engine::ScrollView* found = nullptr;
  FindUp(content->parent(), [&](engine::Object* o) {
    auto* view = o->GetComponent<engine::ScrollView>();
    if (view && view->content == content) found = view;
    return found != nullptr;
  });
  return found;
}

// Gives the content position that puts a button in the middle of the view. With a canvas 1920 high
// and a button at y = -3000, the content moves to 3000 - 960 = 2040.
engine::Vector3 MapScene::ContentPositionFor(engine::Vector3 at) const {
  // The content hangs from the top of the view: moving it up by d shows d deeper.
  return {0, -at.y - canvasHeight * 0.5f, 0};
}

int MapScene::StarTotal() const {
  int total = 0;
  if (const CoreData* data = CoreData::instance)
    for (int n = 1; n <= data->openedLevel; ++n) total += data->GetLevelStar(n);
  return total;
}

// canvasHeight has to be set first, since each centring below uses it. The view then goes to the
// button of the stage held by StageLoader, or, when that has no button, to the current level a
// moment later.
void MapScene::Start() {
  const engine::Canvas* canvas = engine::CanvasOf(gameObject());
  canvasHeight = canvas ? canvas->size().y : 1920.0f;

  const int coins = CoreData::instance ? CoreData::instance->playerCoin : 0;
  engine::Log("get player coin value " + std::to_string(coins));
  UpdateCoinAmountLabel();

  const Configuration* config = Configuration::instance;
  // Zero means no popup was asked for. The request is left in place here; OpenLevelPopup reads and
  // clears it after its wait.
  if (config && config->autoPopup >= 1 && config->autoPopup <= config->maxLevel)
    StartCoroutine(OpenLevelPopup());

  // The total is out of three stars for each opened level: with 5 levels opened it reads as a
  // number out of 15.
  if (starText)
    starText->text = std::to_string(StarTotal()) + "/" + std::to_string(3 * OpenedLevel());

  engine::ScrollView* view = View();
  if (!view || !levels) return;
  const int stage = StageLoader::instance ? StageLoader::instance->Stage : 0;
  const auto& buttons = levels->children();
  // A level number with no button (the test level 999, say) is taken as a first visit.
  if (stage >= 1 && static_cast<size_t>(stage) < buttons.size()) {
    if (auto* rect = buttons[static_cast<size_t>(stage)]->GetComponent<engine::RectTransform>()) {
      view->SetContentPosition(ContentPositionFor(rect->anchoredPosition));
      return;
    }
  }
  view->SetContentPosition({0, 0, 0});
  // The buttons know which level is current once they have started.
  engine::Ref<MapScene> self(this);
  // The routine holds a Ref and tests it, because the map may be destroyed before the delay is
  // over.
  StartCoroutine(Delay(0.1f, [self] {
    if (!self) return;
    if (engine::ScrollView* v = self->View())
      v->SetContentPosition(self->ContentPositionFor(self->CurrentButtonPosition()));
  }));
}

void MapScene::Update() {
  UpdateCoinAmountLabel();
  if (!engine::E().input.BackPressed()) return;
  if (!IsOpen(kLevelPopupOpen)) {
    engine::Log("MapScene: the back key closes the game");
    engine::E().RequestQuit();
    return;
  }
  // With the level popup open, the back key closes it and hides the tutorial's first child instead
  // of ending the game.
  ClosePopup(kLevelPopupOpen);
  if (engine::Object* help = engine::E().Find("Help"); help && !help->children().empty())
    help->children().front()->SetActive(false);
}

void MapScene::UpdateCoinAmountLabel() {
  if (!coinText) return;
  std::string text = std::to_string(CoreData::instance ? CoreData::instance->playerCoin : 0);
  // Runs every frame, so the label is written only when the number has changed.
  if (coinText->text != text) coinText->text = std::move(text);
}

void MapScene::CoinButtonClick() {
  if (!shopPopup) {
    engine::Log("MapScene: the map has no coin shop yet; the coin button opens nothing");
    return;
  }
  if (!IsOpen("ShopPopupMap(Clone)")) shopPopup->OpenPopup();
}

void MapScene::LifeButtonClick() {
  if (IsOpen("LifePopup(Clone)") || IsOpen("ShopPopupMap(Clone)")) return;
  engine::Object* open = lifePopup ? lifePopup->OpenPopup() : nullptr;
  if (!lifePopup) engine::Log("MapScene: no lives popup set");
  // Opened from the bar, no level was chosen yet: its Play opens the current level's popup.
  if (auto* popup = open ? open->GetComponent<LifePopup>() : nullptr) {
    engine::Ref<MapScene> self(this);
    // Play hands the opened level to OpenLevelPopup through autoPopup, the same way an automatic
    // popup is requested. The Ref is tested since the map may be gone by the time Play is pressed.
    popup->onPlay = [self] {
      if (!self || !Configuration::instance) return;
      Configuration::instance->autoPopup = OpenedLevel();
      self->StartCoroutine(self->OpenLevelPopup());
    };
  }
}

void MapScene::FoundTargetButtonClick() {
  engine::Log("FoundTargetButtonClick Called");
  ClickSound();
  StartCoroutine(ScrollContent(ContentPositionFor(TargetPosition())));
}

void MapScene::ButtonClickAudio() {
  ClickSound();
}

// Finds the button by its status, so it gives a result only after the buttons have started; until
// then, or with no current level, it returns zero. ScrollContent then ends at the top, as the
// centred y of -960 on a 1920 canvas is raised to 0.
engine::Vector3 MapScene::TargetPosition() const {
  if (!levels) return {};
  for (auto& child : levels->children())
    if (auto* button = child->GetComponent<UILevel>();
        button && button->status == MAP_LEVEL_STATUS::CURRENT)
      if (auto* rect = child->GetComponent<engine::RectTransform>()) return rect->anchoredPosition;
  return {};
}

engine::Vector3 MapScene::CurrentButtonPosition() const {
  if (!levels) return {};
  for (auto& child : levels->children())
    if (auto* button = child->GetComponent<UILevel>();
        button && button->status == MAP_LEVEL_STATUS::CURRENT)
      return TargetPosition();
  // Buttons under the hidden map layer (the menu is shown) have not started yet: the
  // current level's button is the one at the opened level's place.
  const auto& buttons = levels->children();
  // Child n is level n, so the opened level serves directly as the index. The UILevel test rejects
  // a child at that place which is no level button.
  const int opened = OpenedLevel();
  if (opened >= 1 && static_cast<size_t>(opened) < buttons.size())
    if (auto* rect = buttons[static_cast<size_t>(opened)]->GetComponent<engine::RectTransform>();
        rect && buttons[static_cast<size_t>(opened)]->GetComponent<UILevel>())
      return rect->anchoredPosition;
  return {};
}

// Opens the popup for the level in autoPopup after half a second. The request is cleared before
// loading, so a level that fails to load is not tried again.
engine::Routine MapScene::OpenLevelPopup() {
  co_await engine::Wait(0.5f);
  Configuration* config = Configuration::instance;
  if (!config) co_return;
  const int level = config->autoPopup;
  config->autoPopup = 0;
  if (!LoadLevelForPopup(level)) co_return;
  if (levelPopup) levelPopup->OpenPopup();
  // The tutorial is asked for half a second after the popup was opened, not together with it.
  co_await engine::Wait(0.5f);
  AskForHelp();
}

// Moves the content to the target in a straight line over about one second of fixed steps. With a
// step of 0.02, t runs 0.02, 0.04 and so on up to 1.
engine::Routine MapScene::ScrollContent(engine::Vector3 target) {
  // Each scroll takes a new number; an older one sees the difference after its next step and
  // stops, so two scrolls never pull at the content in turn.
  const uint64_t mine = ++scrollGeneration_;
  if (target.y < 0) target.y = 0;  // never past the top
  engine::ScrollView* view = View();
  engine::RectTransform* rect =
      scrollContent ? scrollContent->GetComponent<engine::RectTransform>() : nullptr;
  if (!view || !rect) co_return;
  const engine::Vector3 from = rect->anchoredPosition;
  const float step = engine::E().clock.fixedDeltaTime();
  for (float t = step;; t += step) {
    if (t > 1) {
      // The last move sets the target itself, so rounding in t leaves no small gap.
      view->SetContentPosition(target);
      co_return;
    }
    view->SetContentPosition(from + (target - from) * t);
    co_await engine::FixedStep();
    // A finger on the map, or a newer scroll, takes over.
    if (mine != scrollGeneration_ || !scrollContent || view->dragging()) co_return;
  }
}

engine::Routine MapScene::Delay(float delay, std::function<void()> _OnComplete) {
  co_await engine::Wait(delay);
  if (_OnComplete) _OnComplete();
}

// ---------------------------------------------------------------- UILevel

void UILevel::Start() {
  // The number is the button's place under its parent, not a stored value. A level beyond the
  // opened one matches neither branch and keeps the status and picture it came with.
  level = SiblingIndex(gameObject());
  if (number) number->text = std::to_string(level);
  const int opened = OpenedLevel();
  if (level == opened) {
    status = MAP_LEVEL_STATUS::CURRENT;
    if (background && !currentBackgroundSprite.empty())
      background->picture = currentBackgroundSprite;
    // The current level shows no stars unless it is the last one, which has no later level to turn
    // it into an opened one.
    if (level == MaxLevel()) ShowStars();
    PlacePointer();
  } else if (level < opened) {
    status = MAP_LEVEL_STATUS::OPENED;
    if (background && !openedBackgroundSprite.empty()) background->picture = openedBackgroundSprite;
    ShowStars();
  }
}

// Makes all three marks visible, then colours them from the left: 2 stars give gold, gold, grey.
// With a count outside 1 to 3 the marks keep the pictures they already have.
void UILevel::ShowStars() {
  const int stars = CoreData::instance ? CoreData::instance->GetLevelStar(level) : 0;
  engine::Image* marks[] = {star1, star2, star3};
  for (engine::Image* mark : marks)
    if (mark) mark->gameObject()->SetActive(true);
  if (stars < 1 || stars > 3) return;
  for (int k = 0; k < 3; ++k)
    if (marks[k]) marks[k]->picture = k < stars ? starGoldSprite : starGreySprite;
}

// Moves the scene's one pointer under the button's parent and gives it the button's anchors, so
// that both positions are measured from the same point and can simply be added. With a button 100
// high and a pointer 60 high, it sits 50 + 30 + 2 = 82 above the button's position.
void UILevel::PlacePointer() {
  engine::Object* pointer = engine::E().Find("TargetPointer");
  engine::Object* self = gameObject();
  auto* mine = self->GetComponent<engine::RectTransform>();
  if (!pointer || !mine || !self->parent()) return;
  pointer->SetParent(self->parent(), /*keepWorld=*/false);
  engine::RectTransform* rect = engine::AddRect(pointer);
  rect->anchorMin = mine->anchorMin;
  rect->anchorMax = mine->anchorMax;
  // Just over the button, pointing down at it.
  rect->anchoredPosition =
      mine->anchoredPosition +
      engine::Vector3{0, mine->sizeDelta.y * 0.5f + rect->sizeDelta.y * 0.5f + 2, 0};
}

void UILevel::LevelClick() {
  ClickSound();
  // One level popup at a time, whatever reaches the map behind an open one.
  if (status == MAP_LEVEL_STATUS::LOCKED || IsOpen(kLevelPopupOpen)) return;
  // The level is loaded before the popup opens; if that fails, the player gets the message from
  // LoadLevelForPopup and no popup.
  if (!LoadLevelForPopup(level)) return;
  // The button's own opener comes first, and the map's shared one is used when it has none.
  PopupOpener* opener = levelPopup           ? levelPopup
                        : MapScene::Instance ? MapScene::Instance->levelPopup
                                             : nullptr;
  if (opener)
    opener->OpenPopup();
  else
    engine::Log("UILevel: no level popup set");
}

void UILevel::ShowHelp(int lvl) {
  StartCoroutine(StartShowHelp(lvl));
}

engine::Routine UILevel::StartShowHelp(int) {
  co_await engine::Wait(0.5f);
  AskForHelp();
}

// ---------------------------------------------------------------- PointerBob

void PointerBob::Start() {
  StartCoroutine(Bob());
}

// Moves the pointer up and down in a triangle wave: t runs from 0 to 2, rising until 1 and falling
// after it. With a height of 20, both t = 0.5 and t = 1.5 give 10. One way takes `period` seconds,
// so a full cycle takes two.
engine::Routine PointerBob::Bob() {
  engine::RectTransform* rect = engine::AddRect(gameObject());
  const float start = engine::Time();
  for (;;) {
    // The lower bound keeps a period of zero from dividing by zero.
    const float t = std::fmod((engine::Time() - start) / std::max(period, 0.01f), 2.0f);
    // Only animatedOffset is written, so the bobbing does not disturb the anchoredPosition set by
    // PlacePointer.
    rect->animatedOffset.y = height * (t <= 1 ? t : 2 - t);
    co_await engine::NextFrame();
  }
}

// ---------------------------------------------------------------- layers and sizes

void MenuController::Start() {
  const int shown = engine::E().settings.GetInt("canvas", 0);
  engine::Log("canvas " + std::to_string(shown));
  // The flag holds for one start: it is cleared here and keeps the menu up even when the stored
  // setting says 1.
  if (titleOnNextStart) {
    titleOnNextStart = false;
    return;
  }
  if (shown == 1) playButton();
}

void MenuController::playButton() {
  if (menucanvas) menucanvas->SetActive(false);
  if (mapCanvas) mapCanvas->SetActive(true);
  if (AdditionalCanvas) AdditionalCanvas->SetActive(true);
}

// Makes the content as tall as its stacked pictures plus 400: two pictures of 1920 give 4240. Null
// entries add nothing.
void UIScrollContent::Start() {
  float height = 0;
  for (const engine::Image* image : images)
    if (auto* rect = image ? image->gameObject()->GetComponent<engine::RectTransform>() : nullptr)
      height += rect->sizeDelta.y;
  engine::RectTransform* rect = engine::AddRect(gameObject());
  rect->sizeDelta = {1080, height + 400, 0};
}

void UIScrollViewport::Start() {
  engine::RectTransform* rect = engine::AddRect(gameObject());
  // The viewport takes the height of the laid-out canvas, with 1920 when no canvas is set.
  const float height = canvas ? engine::LayoutOf(*canvas->gameObject()).Canvas().h : 1920.0f;
  rect->sizeDelta = {1080, height, 0};
}

// ---------------------------------------------------------------- LevelPath

engine::Vector3 LevelPath::LevelPosition(int n) const {
  const float k = static_cast<float>(n - 1);
  const float phase = 2.0f * 3.14159265f * k / std::max(period, 1.0f);
  // A second, slower swing keeps the path from looking stamped out.
  const float x = amplitude * (0.8f * std::sin(phase) + 0.2f * std::sin(phase * 0.37f + 1.3f));
  return {x, -(top + k * spacing), 0};
}

// Creates the buttons in level order, because UILevel later reads its number from that order. The
// first button must come out as child 1, so `levels` needs one child before this runs. A failed
// button stops the build and returns false, leaving those already made.
bool LevelPath::Build(int count) {
  if (!levels) return false;
  engine::Engine& eng = engine::E();
  engine::Object* parent = levels.get();
  for (int n = 1; n <= count; ++n) {
    std::string error;
    engine::Object* button = engine::InstantiateTemplate(buttonTemplate, parent, &error);
    if (!button) {
      engine::Log("LevelPath: " + error);
      return false;
    }
    button->name = "Level " + std::to_string(n);
    engine::RectTransform* rect = engine::AddRect(button);
    // Anchored to the middle of the upper edge, which is what the negative y of LevelPosition is
    // measured from.
    rect->anchorMin = rect->anchorMax = {0.5f, 1, 0};
    rect->anchoredPosition = LevelPosition(n);
  }
  // The trail: dashes along the straight line between each level and the next.
  if (trail && !dashPicture.empty() && dashesPerGap > 0) {
    for (int n = 0; n < count; ++n) {
      // Gap 0 is a short lead-in that starts 0.6 of a spacing straight above level 1, so the trail
      // does not begin at the button itself.
      const engine::Vector3 a =
          n == 0 ? LevelPosition(1) + engine::Vector3{0, spacing * 0.6f, 0} : LevelPosition(n);
      const engine::Vector3 b = LevelPosition(n + 1);
      for (int k = 1; k <= dashesPerGap; ++k) {
        // Dividing by one more than the dash count keeps both ends free for the buttons: 3 dashes
        // lie at 0.25, 0.5 and 0.75 of the gap.
        const float t = static_cast<float>(k) / static_cast<float>(dashesPerGap + 1);
        engine::Object* dash = eng.CreateObject("Dash", trail.get());
        engine::RectTransform* rect = engine::AddRect(dash);
        rect->anchorMin = rect->anchorMax = {0.5f, 1, 0};
        rect->sizeDelta = {dashSize, dashSize, 0};
        rect->anchoredPosition = a + (b - a) * t;
        auto* image = dash->AddComponent<engine::Image>();
        image->picture = dashPicture;
        // Dashes are decoration and must not catch touches meant for the buttons or the scrolling.
        image->raycastTarget = false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- the scene

void BuildMapScene(engine::Engine& eng) {
  // The classes have to be known before the template is instantiated, since it refers to them by
  // name.
  RegisterMapClasses();
  engine::Object* camObj = eng.CreateObject("Main Camera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographicSize = 10;
  std::string error;
  engine::Object* screen = engine::InstantiateTemplate(kMapTemplate, nullptr, &error);
  if (!screen) {
    engine::Log(error);
    return;
  }
  // Popups open under the screen canvas, which the game finds by this name.
  screen->name = "Canvas";
  // The path is built last because its LevelPath component comes with the template. Without one
  // the screen stays up, but no buttons are created.
  if (engine::Object* pathObj = screen->FindInSubtree("LevelPath"))
    if (auto* path = pathObj->GetComponent<LevelPath>()) path->Build(MaxLevel());
}

// ---------------------------------------------------------------- registration

namespace {

// Shortens the registration of PopupOpener members; the class C is deduced from the member
// pointer.
template <class C>
engine::ComponentField OpenerField(std::string name, PopupOpener* C::*member) {
  return engine::WidgetField<C, PopupOpener>(std::move(name), member);
}

void RegisterOnce() {
  using engine::Image;
  using engine::Label;
  using engine::ObjectField;
  using engine::Operation;
  using engine::ValueField;
  using engine::WidgetField;
  auto& registry = engine::ComponentRegistry::Global();
  // Popup openers are plain scene data: the template names the popup.
  if (!registry.Find("PopupOpener"))
    registry.Register<PopupOpener>("PopupOpener",
                                   {ValueField("popupPrefab", &PopupOpener::popupPrefab),
                                    ValueField("title", &PopupOpener::title)},
                                   {});
  // The strings are the names by which fields and operations are looked up, so they must stay in
  // step with the scene data even when a C++ member is renamed.
  registry.Register<MapScene>(
      "MapScene",
      {OpenerField("levelPopup", &MapScene::levelPopup),
       WidgetField<MapScene, Label>("coinText", &MapScene::coinText),
       WidgetField<MapScene, Label>("starText", &MapScene::starText),
       OpenerField("shopPopup", &MapScene::shopPopup), ObjectField("levels", &MapScene::levels),
       ObjectField("scrollContent", &MapScene::scrollContent),
       OpenerField("lifePopup", &MapScene::lifePopup), ObjectField("_avatar", &MapScene::_avatar)},
      {Operation("CoinButtonClick", &MapScene::CoinButtonClick),
       Operation("UpdateCoinAmountLabel", &MapScene::UpdateCoinAmountLabel),
       Operation("LifeButtonClick", &MapScene::LifeButtonClick),
       Operation("FoundTargetButtonClick", &MapScene::FoundTargetButtonClick),
       Operation("ButtonClickAudio", &MapScene::ButtonClickAudio)});
  registry.Register<UILevel>(
      "UILevel",
      {WidgetField<UILevel, Image>("background", &UILevel::background),
       WidgetField<UILevel, Label>("number", &UILevel::number),
       WidgetField<UILevel, Image>("star1", &UILevel::star1),
       WidgetField<UILevel, Image>("star2", &UILevel::star2),
       WidgetField<UILevel, Image>("star3", &UILevel::star3),
       ValueField("openedBackgroundSprite", &UILevel::openedBackgroundSprite),
       ValueField("currentBackgroundSprite", &UILevel::currentBackgroundSprite),
       ValueField("lockedBackgroundSprite", &UILevel::lockedBackgroundSprite),
       ValueField("starGoldSprite", &UILevel::starGoldSprite),
       ValueField("starGreySprite", &UILevel::starGreySprite),
       ObjectField("button", &UILevel::button), OpenerField("levelPopup", &UILevel::levelPopup)},
      {Operation("LevelClick", &UILevel::LevelClick), Operation("ShowHelp", &UILevel::ShowHelp)});
  registry.Register<PointerBob>(
      "PointerBob",
      {ValueField("height", &PointerBob::height), ValueField("period", &PointerBob::period)}, {});
  registry.Register<MenuController>(
      "MenuController",
      {ObjectField("menucanvas", &MenuController::menucanvas),
       ObjectField("mapCanvas", &MenuController::mapCanvas),
       ObjectField("AdditionalCanvas", &MenuController::AdditionalCanvas)},
      {Operation("playButton", &MenuController::playButton)});
  registry.Register<UIScrollContent>(
      "UIScrollContent",
      {engine::WidgetListField<UIScrollContent, Image>("images", &UIScrollContent::images)}, {});
  registry.Register<UIScrollViewport>(
      "UIScrollViewport",
      {WidgetField<UIScrollViewport, engine::RectTransform>("canvas", &UIScrollViewport::canvas)},
      {});
  registry.Register<LevelPath>(
      "LevelPath",
      {ObjectField("levels", &LevelPath::levels), ObjectField("trail", &LevelPath::trail),
       ValueField("buttonTemplate", &LevelPath::buttonTemplate),
       ValueField("dashPicture", &LevelPath::dashPicture), ValueField("top", &LevelPath::top),
       ValueField("spacing", &LevelPath::spacing), ValueField("amplitude", &LevelPath::amplitude),
       ValueField("period", &LevelPath::period), ValueField("dashSize", &LevelPath::dashSize),
       ValueField("dashesPerGap", &LevelPath::dashesPerGap)},
      {});
}

}  // namespace

// May be called repeatedly; call_once lets the registration run a single time, also when threads
// call it together.
void RegisterMapClasses() {
  static std::once_flag once;
  std::call_once(once, RegisterOnce);
}
