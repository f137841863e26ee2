// The start scene: the title and its play button, the start-up settings (frame rate, the
// revenue model) and the device back key, which sends the app to the background.
#pragma once

#include <string>

#include "engine/object.h"
#include "services/remote_settings.h"

class StartUp : public engine::Component, public RevModelListener {
 public:
  static inline thread_local StartUp* instance = nullptr;
  engine::Ref<engine::Object> coinsPanel;  // the coin counter, shown only when coins can be spent

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The revenue model as delivered by remote settings: "Ads" or "IAP". Writing it switches
  // the model and shows or hides the coin panel.
  const std::string& revModel() const { return _revModel; }
  void revModel(const std::string& value) override;

 private:
  std::string _revModel;
};

// The title screen's play button: the scene change of the SceneTransition on its object.
class MenuScene : public engine::Component {
 public:
  void Start() override;
  void PlayButtonClick();
};

// Builds the start scene from its template.
void BuildStartScene(engine::Engine& eng);
void RegisterStartSceneClasses();
