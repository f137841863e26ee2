// The rewarded-video controller: showing a video, recording its reward, and handing the
// result to the caller when the video closes.
#include "services/ads.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "services/ads_local.h"
#include "services/analytics.h"

namespace {

void Ad(Analytics::AdAction action, const std::string& sdk, const std::string& unit) {
  if (Analytics::instance)
    Analytics::instance->AdEvent(action, Analytics::AdType::RewardedVideo, sdk, unit);
}

void StopAdTimer() {
  if (Analytics::instance) Analytics::instance->StopTimer(Ads_IS::rewardedVideoAdUnit);
}

}  // namespace

Ads_IS::~Ads_IS() {
  if (instance == this) instance = nullptr;
}

void Ads_IS::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
  init = true;
  adsRemoved = engine::E().settings.GetInt(Prefs::AdsRemoved, 0) == 1;
}

void Ads_IS::Start() {
  if (instance != this) return;
  Subscribe();
}

void Ads_IS::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  if (!service) service = std::make_unique<LocalRewardedVideo>();
  // The service may call back after this controller is gone: the events look it up again.
  RewardedVideoService::Events events;
  events.rewarded = [](const std::string& placement) {
    if (instance) instance->HandleRVDone(placement);
  };
  events.closed = [] {
    if (instance) instance->HandleRVClosed();
  };
  events.clicked = [](const std::string& placement) {
    if (instance) instance->HandleRVClicked(placement);
  };
  events.showFailed = [](const std::string& error) {
    if (instance) instance->HandleRVShowFailed(error);
  };
  service->Init(appKey, rewardedVideoAdUnit, std::move(events));
}

void Ads_IS::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Ads_IS::OnApplicationPause(bool paused) {
  if (service) service->OnPause(paused);
  if (rewardAdShowing && Analytics::instance) {
    if (paused)
      Analytics::instance->PauseTimer(rewardedVideoAdUnit);
    else
      Analytics::instance->ResumeTimer(rewardedVideoAdUnit);
  }
}

bool Ads_IS::IsRVLoaded() {
  if (!instance) return false;
  if (developmentRun) return true;
  instance->Subscribe();
  return instance->service && instance->service->IsRewardedVideoAvailable();
}

bool Ads_IS::ShowRewardAd(std::function<void()> _OnRewardDone,
                          std::function<void()> _OnRewardClosed, bool bruteForce) {
  engine::Log("Show Reward Ad");
  if (!instance) return false;
  Ads_IS& self = *instance;
  self.OnRewardDone = std::move(_OnRewardDone);
  self.OnRewardClosed = std::move(_OnRewardClosed);
  if (bruteForce || developmentRun) {
    if (self.OnRewardDone) self.OnRewardDone();
    return true;
  }
  self.Subscribe();
  if (!self.service || !self.service->IsRewardedVideoAvailable()) return false;
  Ad(Analytics::AdAction::Show, self.service->Name(), rewardedVideoAdUnit);
  self.rewardAdShowing = true;
  self.rewarded = false;
  self.service->ShowRewardedVideo(rewardedVideoPlacement);
  if (Analytics::instance) Analytics::instance->StartTimer(rewardedVideoAdUnit);
  return true;
}

void Ads_IS::HandleRVDone(const std::string& placement) {
  RewardDone(placement);
}

void Ads_IS::RewardDone(const std::string& placement) {
  if (rewarded) return;
  rewarded = true;
  rewardAdShowing = false;
  Ad(Analytics::AdAction::RewardReceived, service ? service->Name() : "", placement);
  StopAdTimer();
}

void Ads_IS::HandleRVClosed() {
  const bool earned = rewarded;
  rewarded = false;
  rewardAdShowing = false;
  StopAdTimer();
  // The callbacks belong to this video: taken out first, so one that starts another video
  // does not have its own callbacks cleared behind it.
  std::function<void()> done = std::move(OnRewardDone), closed = std::move(OnRewardClosed);
  OnRewardDone = nullptr;
  OnRewardClosed = nullptr;
  if (earned) {
    if (done) done();
  } else if (closed) {
    closed();
  }
}

void Ads_IS::HandleRVClicked(const std::string& placement) {
  Ad(Analytics::AdAction::Clicked, service ? service->Name() : "", placement);
}

void Ads_IS::HandleRVShowFailed(const std::string& error) {
  engine::Log("Ads_IS: the rewarded video did not show: " + error);
  Ad(Analytics::AdAction::FailedShow, service ? service->Name() : "", rewardedVideoAdUnit);
  StopAdTimer();
  // Nothing is on screen any more: the next request may show a video again.
  rewardAdShowing = false;
  OnRewardDone = nullptr;
  OnRewardClosed = nullptr;
}
