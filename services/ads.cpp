// The advertisement controller: showing a rewarded video, recording its reward, and handing
// the result to the caller when the video closes; interstitials and the banner.
#include "services/ads.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "services/ads_local.h"
#include "services/analytics.h"

namespace {

// Labels every event as a rewarded video; ShowAd calls AdEvent itself for interstitials. Without
// an Analytics instance the event is dropped.
void Ad(Analytics::AdAction action, const std::string& sdk, const std::string& unit) {
  if (Analytics::instance)
    Analytics::instance->AdEvent(action, Analytics::AdType::RewardedVideo, sdk, unit);
}

// Timers are keyed by ad unit, so the unit must be the one given to StartTimer. The default fits
// the rewarded video; closing an interstitial passes its own unit.
void StopAdTimer(const std::string& unit = Ads_IS::rewardedVideoAdUnit) {
  if (Analytics::instance) Analytics::instance->StopTimer(unit);
}

}  // namespace

// The test keeps a dying duplicate from clearing the pointer to the controller in use.
Ads_IS::~Ads_IS() {
  if (instance == this) instance = nullptr;
}

void Ads_IS::Awake() {
  // A duplicate returns before init is set, so it never takes over the instance and Start and
  // OnDestroy do nothing for it.
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
  init = true;
  // Only a stored 1 turns ads off.
  adsRemoved = engine::E().settings.GetInt(Prefs::AdsRemoved, 0) == 1;
}

void Ads_IS::Start() {
  if (instance != this) return;
  Subscribe();
  // An interstitial is loaded ahead, so the first one asked for can show; with ads removed
  // none will ever be asked for.
  if (!adsRemoved) RequestInt();
}

// Connects the services once; later calls return at the flag. Entry points that need a service
// call it themselves, so they also work when used before Start.
void Ads_IS::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  // A service already assigned is kept. One assigned after this call would not receive Init or the
  // events.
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

  if (!displayService) displayService = std::make_unique<LocalDisplayAds>();
  DisplayAdService::Events display;
  display.interstitialLoaded = [] {
    // Only ends the wait for the load; whether there is something to show is asked of the service.
    if (instance) instance->interstitialLoading_ = false;
  };
  display.interstitialFailedToLoad = [](const std::string& description, int code) {
    if (instance) instance->HandleOnIntFailedToLoad(description, code);
  };
  display.interstitialClosed = [] {
    if (instance) instance->HandleOnIntClosed();
  };
  display.interstitialClicked = [] {
    if (instance) instance->HandleOnIntClicked();
  };
  displayService->Init(appKey, std::move(display));
}

void Ads_IS::OnDestroy() {
  // The banner belongs to the controller: it does not outlive it.
  if (instance == this && init && displayService) displayService->DestroyBanner();
  // Cleared last, because the banner test above needs the pointer. From here on, late service
  // events find no instance and do nothing.
  if (instance == this) instance = nullptr;
}

void Ads_IS::OnApplicationPause(bool paused) {
  if (service) service->OnPause(paused);
  if (displayService) displayService->OnPause(paused);
  if (!Analytics::instance) return;
  // Pairs each showing flag with the unit its timer runs under. With only rewardAdShowing set,
  // just the RewardedVideo timer is paused or resumed.
  for (auto [showing, unit] : {std::pair{rewardAdShowing, &rewardedVideoAdUnit},
                               std::pair{interstitialShowing, &interstitialAdUnit}}) {
    if (!showing) continue;
    if (paused)
      Analytics::instance->PauseTimer(*unit);
    else
      Analytics::instance->ResumeTimer(*unit);
  }
}

bool Ads_IS::IsRVLoaded() {
  if (!instance) return false;
  if (developmentRun) return true;
  instance->Subscribe();
  return instance->service && instance->service->IsRewardedVideoAvailable();
}

// All three callbacks are replaced, empty ones included. A forced or development run calls the
// reward callback before returning and touches neither service nor analytics. Otherwise the
// outcome arrives later through HandleRVClosed or HandleRVShowFailed.
bool Ads_IS::ShowRewardAd(std::function<void()> _OnRewardDone,
                          std::function<void()> _OnRewardClosed, bool bruteForce,
                          std::function<void()> _OnRewardFailed) {
  engine::Log("Show Reward Ad");
  if (!instance) return false;
  Ads_IS& self = *instance;
  self.OnRewardDone = std::move(_OnRewardDone);
  self.OnRewardClosed = std::move(_OnRewardClosed);
  self.OnRewardFailed = std::move(_OnRewardFailed);
  if (bruteForce || developmentRun) {
    if (self.OnRewardDone) self.OnRewardDone();
    return true;
  }
  self.Subscribe();
  if (!self.service || !self.service->IsRewardedVideoAvailable()) return false;
  Ad(Analytics::AdAction::Show, self.service->Name(), rewardedVideoAdUnit);
  self.rewardAdShowing = true;
  // If this stayed true from before, RewardDone would ignore the new video's reward and an early
  // close would count as earned.
  self.rewarded = false;
  self.service->ShowRewardedVideo(rewardedVideoPlacement);
  // The service's events come later than the call that caused them, so the timer starts before any
  // of them can stop it.
  if (Analytics::instance) Analytics::instance->StartTimer(rewardedVideoAdUnit);
  return true;
}

void Ads_IS::HandleRVDone(const std::string& placement) {
  RewardDone(placement);
}

// Only records the reward; the caller's callback waits for HandleRVClosed. A repeated reward event
// stops at the first test, so one video reports RewardReceived once.
void Ads_IS::RewardDone(const std::string& placement) {
  if (rewarded) return;
  rewarded = true;
  rewardAdShowing = false;
  Ad(Analytics::AdAction::RewardReceived, service ? service->Name() : "", placement);
  StopAdTimer();
}

void Ads_IS::HandleRVClosed() {
  // Read before the reset. A reward followed by a close gives true and runs done; a close alone
  // gives false and runs closed.
  const bool earned = rewarded;
  rewarded = false;
  rewardAdShowing = false;
  StopAdTimer();
  // The callbacks belong to this video: taken out first, so one that starts another video
  // does not have its own callbacks cleared behind it.
  std::function<void()> done = std::move(OnRewardDone), closed = std::move(OnRewardClosed);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  OnRewardDone = nullptr;
  OnRewardClosed = nullptr;
  OnRewardFailed = nullptr;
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
  // Neither the reward nor the no-reward call-back runs; the asker may still say so.
  std::function<void()> failed = std::move(OnRewardFailed);
  // Emptied before the call, so a callback that asks for another video keeps the callbacks it has
  // just stored.
  OnRewardFailed = nullptr;
  if (failed) failed();
}

// ---------------------------------------------------------------- banner and interstitials

void Ads_IS::RequestBanner() {
  engine::Log("Ads_IS: requesting a banner at the bottom of the screen");
  Subscribe();
  if (displayService) displayService->LoadBanner(bannerAdUnit);
}

void Ads_IS::HideBanner() {
  // No Subscribe here: without a service no banner was loaded.
  if (displayService) displayService->DestroyBanner();
}

void Ads_IS::RequestInt() {
  Subscribe();
  // At most one load is under way, and none starts while an interstitial is ready, so repeated
  // calls are harmless.
  if (!displayService || interstitialLoading_ || displayService->IsInterstitialReady()) return;
  // Stays set until the loaded or failed event clears it.
  interstitialLoading_ = true;
  displayService->LoadInterstitial(interstitialAdUnit);
}

bool Ads_IS::ShowAd(std::function<void()> _OnInterstitialClosed,
                    std::function<void()> _OnInterstitialFailedToLoad) {
  if (!instance || instance->adsRemoved) return false;
  Ads_IS& self = *instance;
  // HandleOnIntClosed does not clear these callbacks, so one given here also serves later
  // interstitials until another replaces it.
  if (_OnInterstitialClosed) self.OnInterstitialClosed = std::move(_OnInterstitialClosed);
  if (_OnInterstitialFailedToLoad)
    self.OnInterstitialFailedToLoad = std::move(_OnInterstitialFailedToLoad);
  self.Subscribe();
  // One at a time: a second request while one is up would stack them.
  if (self.interstitialShowing || !self.displayService ||
      !self.displayService->IsInterstitialReady()) {
    self.RequestInt();
    return false;
  }
  if (Analytics::instance)
    Analytics::instance->AdEvent(Analytics::AdAction::Show, Analytics::AdType::Interstitial,
                                 self.displayService->Name(), interstitialAdUnit);
  self.interstitialShowing = true;
  self.displayService->ShowInterstitial(interstitialPlacement);
  if (Analytics::instance) Analytics::instance->StartTimer(interstitialAdUnit);
  // Asks for the next interstitial while this one is up, so a later ShowAd can find one ready.
  self.RequestInt();
  return true;
}

void Ads_IS::HandleOnIntFailedToLoad(const std::string& description, int code) {
  // Cleared before the callback, which may then call RequestInt and really start a new load.
  interstitialLoading_ = false;
  engine::Log("Ads_IS: the interstitial did not load: " + description + " (code " +
              std::to_string(code) + ")");
  if (OnInterstitialFailedToLoad) OnInterstitialFailedToLoad();
}

void Ads_IS::HandleOnIntClosed() {
  // Cleared before the callback, so a ShowAd made from it is not refused as a second one on
  // screen.
  interstitialShowing = false;
  StopAdTimer(interstitialAdUnit);
  if (OnInterstitialClosed) OnInterstitialClosed();
}

// Interstitial clicks are not reported to analytics, unlike those on rewarded videos.
void Ads_IS::HandleOnIntClicked() {}
