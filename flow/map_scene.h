// The level map: MapScene (the top bar's coins, stars and lives, scrolling to a level, the
// level popup it opens by itself after a level), UILevel (one button per level: locked,
// current or opened with its best stars), the menu and map layers, the scrolled content's
// sizes, and LevelPath, which lays the buttons along the winding path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "foundation/board_types.h"

namespace engine {
class Engine;
class Image;
class Label;
class RectTransform;
class ScrollView;
}  // namespace engine
class PopupOpener;

class MapScene : public engine::Component {
 public:
  static inline thread_local MapScene* Instance = nullptr;

  PopupOpener* levelPopup = nullptr;
  engine::Label* coinText = nullptr;
  engine::Label* starText = nullptr;
  PopupOpener* shopPopup = nullptr;           // unset until the map has its coin shop
  engine::Ref<engine::Object> levels;         // child n is the button of level n
  engine::Ref<engine::Object> scrollContent;  // the scrolled rectangle
  PopupOpener* lifePopup = nullptr;
  float canvasHeight = 0;  // the screen's height in canvas units, set at start
  engine::Ref<engine::Object> _avatar;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void CoinButtonClick();
  void UpdateCoinAmountLabel();
  void LifeButtonClick();
  void FoundTargetButtonClick();
  void ButtonClickAudio();
  // Where the current level's button sits in the levels' space; (0, 0, 0) when no level is
  // current.
  engine::Vector3 TargetPosition() const;
  // TargetPosition, also before the buttons have started (while the menu layer hides them).
  engine::Vector3 CurrentButtonPosition() const;

  engine::Routine OpenLevelPopup();
  // Glides the content to `target` (its anchored position) over about a second.
  engine::Routine ScrollContent(engine::Vector3 target);
  engine::Routine Delay(float delay, std::function<void()> _OnComplete);

  // The content's anchored position that puts a button at levels-space `at` in the middle of
  // the screen.
  engine::Vector3 ContentPositionFor(engine::Vector3 at) const;
  engine::ScrollView* View() const;

 private:
  int StarTotal() const;
  uint64_t scrollGeneration_ = 0;  // a newer scroll ends an older one
};

class UILevel : public engine::Component {
 public:
  int level = 0;
  MAP_LEVEL_STATUS status = MAP_LEVEL_STATUS::LOCKED;
  engine::Image* background = nullptr;
  engine::Label* number = nullptr;
  engine::Image* star1 = nullptr;
  engine::Image* star2 = nullptr;
  engine::Image* star3 = nullptr;
  std::string openedBackgroundSprite, currentBackgroundSprite, lockedBackgroundSprite;
  std::string starGoldSprite, starGreySprite;
  engine::Ref<engine::Object> button;
  PopupOpener* levelPopup = nullptr;  // unset: the map's

  void Start() override;
  void LevelClick();
  void ShowHelp(int level);
  engine::Routine StartShowHelp(int level);

 private:
  void ShowStars();
  void PlacePointer();
};

// Keeps "TargetPointer" bobbing over the current level.
class PointerBob : public engine::Component {
 public:
  float height = 20;    // canvas units
  float period = 1.0f;  // seconds one way
  void Start() override;

 private:
  engine::Routine Bob();
};

class MenuController : public engine::Component {
 public:
  engine::Ref<engine::Object> menucanvas;
  engine::Ref<engine::Object> mapCanvas;
  engine::Ref<engine::Object> AdditionalCanvas;
  // Set by the start screen's play button: the map's next start shows its title layer once,
  // although "canvas" says the map layer. Every later visit of the run lands on the map.
  static inline thread_local bool titleOnNextStart = false;

  void Start() override;
  void playButton();
};

class UIScrollContent : public engine::Component {
 public:
  std::vector<engine::Image*> images;  // the background pieces, stacked
  void Start() override;
};

class UIScrollViewport : public engine::Component {
 public:
  engine::RectTransform* canvas = nullptr;
  void Start() override;
};

// Lays one button per level (copies of `buttonTemplate`, named "Level n") and the dashes of
// the trail between them under the map's levels, from the top of the content downwards.
class LevelPath : public engine::Component {
 public:
  engine::Ref<engine::Object> levels;
  engine::Ref<engine::Object> trail;  // the dashes go here, under the buttons
  std::string buttonTemplate = "MapLevelButton";
  std::string dashPicture;
  float top = 520;        // depth of level 1's centre below the content's top
  float spacing = 240;    // depth between neighbouring levels
  float amplitude = 300;  // how far the path swings either side of the middle
  float period = 7;       // levels per full swing
  float dashSize = 26;
  int dashesPerGap = 4;

  // Where level n's button sits in the levels' space (y up, the content's top at 0).
  engine::Vector3 LevelPosition(int n) const;
  // Builds buttons 1..count; false (logged) when the button template is refused.
  bool Build(int count);
};

// Builds the map scene (its camera and screen) from assets/ui/MapScene.json.
void BuildMapScene(engine::Engine& eng);
// Registers the map's classes (fields and operations by name) for screen templates.
void RegisterMapClasses();
