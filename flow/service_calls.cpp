// The popups' calls on the outside services.
#include "flow/service_calls.h"

#include "engine/log.h"
#include "foundation/configuration.h"
#include "services/ads.h"
#include "services/analytics.h"

bool RequestRewardedVideo(std::function<void()> onReward, std::function<void()> onClose) {
  if (!Ads_IS::instance) {
    engine::Log("Rewarded video: no advertising service");
    return false;
  }
  return Ads_IS::ShowRewardAd(std::move(onReward), std::move(onClose));
}

void SendProgression(const std::string& status, int level, int score) {
  if (!Analytics::instance) return;
  const Analytics::ProgressionStatus s = status == "start"      ? Analytics::ProgressionStatus::Start
                                         : status == "complete" ? Analytics::ProgressionStatus::Complete
                                                                : Analytics::ProgressionStatus::Fail;
  Analytics::instance->ProgressEvent(s, std::to_string(level), score);
}

bool TakeLife() { return Configuration::instance ? Configuration::instance->TakeLife() : true; }

void GiveLife() {
  if (Configuration::instance) Configuration::instance->GiveLife();
}

int LivesLeft() { return Configuration::instance ? Configuration::instance->life : 0; }

