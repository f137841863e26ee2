// The popups' calls on the outside services.
#include "flow/service_calls.h"

#include "engine/log.h"
#include "flow/popup.h"
#include "foundation/configuration.h"
#include "services/ads.h"
#include "services/analytics.h"
#include "flow/life_popup.h"
#include "services/life.h"

namespace {

// A press that asked for a video and got none must not look like a dead button.
void SayNoVideo() { ShowMessage("No video available right now. Try again later."); }

}  // namespace

// True means the service took the request. SayNoVideo is also handed over as the callback for a
// failure that shows up later, while a refusal now is reported here. On false both callbacks are
// dropped.
bool RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onClose) {
  if (!Ads_IS::instance) {
    engine::Log("Rewarded video: no advertising service");
    SayNoVideo();
    return false;
  }
  if (Ads_IS::ShowRewardAd(std::move(onReward), std::move(onClose), false, SayNoVideo)) return true;
  SayNoVideo();
  return false;
}

// Any status other than "start" or "complete" is sent as Fail, so a misspelt word counts as a
// failed level.
void SendProgression(const std::string& status, int level, int score) {
  if (!Analytics::instance) return;
  const Analytics::ProgressionStatus s = status == "start"      ? Analytics::ProgressionStatus::Start
                                         : status == "complete" ? Analytics::ProgressionStatus::Complete
                                                                : Analytics::ProgressionStatus::Fail;
  Analytics::instance->ProgressEvent(s, std::to_string(level), score);
}

// Without a Configuration a level may start freely, although LivesLeft then reports 0.
bool TakeLife() { return Configuration::instance ? Configuration::instance->TakeLife() : true; }

void GiveLife() {
  if (Configuration::instance) Configuration::instance->GiveLife();
}

void OpenLivesPopup(std::function<void()> onPlay) {
  // An open lives popup is reused, and the newest onPlay replaces its earlier one.
  engine::Object* open = FindOpenPopup("LifePopup(Clone)");
  if (!open && PopupTemplateExists("LifePopup")) open = OpenPopupNamed("LifePopup");
  LifePopup* popup = open ? open->GetComponent<LifePopup>() : nullptr;
  // Without the template or its LifePopup component the player gets a plain message, and onPlay
  // never runs.
  if (!popup) {
    ShowMessage("No lives left. Wait for a new life to play.");
    return;
  }
  popup->onPlay = std::move(onPlay);
}

int LivesLeft() { return Configuration::instance ? Configuration::instance->life : 0; }

