// The start scene.
#include "flow/start_scene.h"

#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/ui_template.h"
#include "flow/map_scene.h"
#include "flow/service_calls.h"
#include "flow/sfx_manager.h"
#include "flow/transition.h"
#include "foundation/configuration.h"

void StartUp::Awake() {
  if (instance) return;
  instance = this;
  RevModelListener::instance = this;
}

void StartUp::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (RevModelListener::instance == this) RevModelListener::instance = nullptr;
}

void StartUp::Start() {
  engine::E().targetFrameRate = 60;
  // Filled only while empty, so a value set before Start is kept.
  if (_revModel.empty()) _revModel = K::Name(K::Config::revModel);
  // Until remote settings say otherwise the model stands as the game was started with.
  if (coinsPanel) coinsPanel->SetActive(K::Config::revModel == K::RevModel::IAP);
}

void StartUp::Update() {
  engine::Engine& eng = engine::E();
  if (eng.input.BackPressed() && eng.moveTaskToBack) eng.moveTaskToBack();
}

void StartUp::revModel(const std::string& value) {
  _revModel = value;
  // The match is exact: "ads" takes the log branch and leaves the model unchanged.
  if (value == "IAP" || value == "Ads") {
    K::Config::revModel = value == "IAP" ? K::RevModel::IAP : K::RevModel::Ads;
    SendDesignEvent("RevModel:" + value);
  } else {
    // An event for a model that did not take effect would mislead whoever reads them.
    engine::Log("StartUp: unknown revenue model '" + value + "'; the model stays " +
                K::Name(K::Config::revModel));
  }
  // Reads the model in effect, not the string, so an unknown value leaves the panel matching the
  // old model.
  if (coinsPanel) coinsPanel->SetActive(K::Config::revModel == K::RevModel::IAP);
}

void MenuScene::Start() { engine::E().targetFrameRate = 60; }

void MenuScene::PlayButtonClick() {
  if (SFXManager::instance) SFXManager::instance->ButtonClickAudio();
  // The title layer greets this first visit of the map; whatever way the player leaves a
  // level later (continue after a win, settings, the lose popup), the map layer is next.
  engine::Settings& settings = engine::E().settings;
  settings.SetInt("canvas", 1);
  settings.Save();
  MenuController::titleOnNextStart = true;
  if (auto* change = gameObject()->GetComponent<SceneTransition>())
    change->PerformTransition();
  else
    engine::Log("MenuScene: no scene change set on " + gameObject()->name);
}

void RegisterStartSceneClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<StartUp>("StartUp", {engine::ObjectField("coinsPanel", &StartUp::coinsPanel)}, {});
    registry.Register<MenuScene>("MenuScene", {},
                                 {engine::Operation("PlayButtonClick", &MenuScene::PlayButtonClick)});
    registry.Register<SceneTransition>(
        "SceneTransition",
        {engine::ValueField("scene", &SceneTransition::scene),
         engine::ValueField("duration", &SceneTransition::duration)},
        {engine::Operation("PerformTransition", &SceneTransition::PerformTransition)});
  });
}

void BuildStartScene(engine::Engine& eng) {
  // Must come before InstantiateTemplate, so the classes are registered when the template is
  // built; repeat calls do nothing.
  RegisterStartSceneClasses();
  eng.CreateObject("Main Camera")->AddComponent<engine::Camera>();
  std::string error;
  engine::Object* screen = engine::InstantiateTemplate("StartScene", nullptr, &error);
  // On failure the camera stays, but the scene has no screen.
  if (!screen) {
    engine::Log("BuildStartScene: " + error);
    return;
  }
  screen->name = "Canvas";
}
