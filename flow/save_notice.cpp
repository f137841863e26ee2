// The notice that progress cannot be saved.
#include "flow/save_notice.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/ui_template.h"

// Show builds the notice from its template and adds a SaveNotice, whose Start runs the coroutine
// that removes it again.
void SaveNotice::Show() {
  std::string error;
  engine::Object* root = engine::InstantiateTemplate(kTemplate, nullptr, &error);
  if (!root) {
    engine::Log("SaveNotice: " + error);
    return;
  }
  root->dontDestroyOnLoad = true;
  root->AddComponent<SaveNotice>();
}

void SaveNotice::Start() {
  StartCoroutine(GoAway());
}

engine::Routine SaveNotice::GoAway() {
  co_await engine::Wait(kSeconds);
  // Takes the whole object, not just this component.
  engine::Destroy(gameObject());
}
