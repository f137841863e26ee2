// The popups' calls on the outside services.
#include "flow/service_calls.h"

#include <algorithm>

#include "engine/log.h"
#include "foundation/configuration.h"

bool RequestRewardedVideo(std::function<void()> /*onReward*/, std::function<void()> /*onClose*/) {
  engine::Log("Rewarded video: no video service in this build");
  return false;
}

void SendProgression(const std::string& status, int level, int score) {
  engine::Log("Progression " + status + " " + std::to_string(level) + " " + std::to_string(score));
}

bool TakeLife() {
  Configuration* c = Configuration::instance;
  if (!c) return true;
  if (c->life < 1) return false;
  --c->life;
  return true;
}

void GiveLife() {
  if (Configuration* c = Configuration::instance) c->life = std::min(c->maxLife, c->life + 1);
}

int LivesLeft() { return Configuration::instance ? Configuration::instance->life : 0; }
