// Advertisements: `Ads_IS`, the game-wide controller that shows a rewarded video on request
// and tells the caller whether the player earned the reward, over a mediation service
// (RewardedVideoService; the game ships the local one of ads_local.h). It also shows
// interstitials and a bottom banner (DisplayAdService), which no flow of the game asks for
// yet.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

// What the controller needs of a mediation service's rewarded videos. Events come back on
// the main thread, later than the call that caused them.
class RewardedVideoService {
 public:
  struct Events {
    std::function<void(const std::string& placement)> rewarded;
    std::function<void()> closed;
    std::function<void(const std::string& placement)> clicked;
    std::function<void(const std::string& error)> showFailed;
  };
  virtual ~RewardedVideoService() = default;
  virtual void Init(const std::string& appKey, const std::string& adUnit, Events events) = 0;
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo(const std::string& placement) = 0;
  virtual void OnPause(bool paused) = 0;
  // The service's name as ad events report it.
  virtual std::string Name() const = 0;
};

// What the controller needs of the service's interstitials and banner. Events come back on
// the main thread, later than the call that caused them.
class DisplayAdService {
 public:
  struct Events {
    std::function<void()> interstitialLoaded;
    std::function<void(const std::string& description, int code)> interstitialFailedToLoad;
    std::function<void()> interstitialClosed;
    std::function<void()> interstitialClicked;
  };
  virtual ~DisplayAdService() = default;
  virtual void Init(const std::string& appKey, Events events) = 0;
  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial(const std::string& placement) = 0;
  // A banner sized to the screen's width along its bottom edge, shown once loaded.
  virtual void LoadBanner(const std::string& adUnit) = 0;
  virtual void DestroyBanner() = 0;
  virtual void OnPause(bool paused) = 0;
  virtual std::string Name() const = 0;
};

class Ads_IS : public engine::Component {
 public:
  // The first Ads_IS created; a later one removes its own object.
  static inline thread_local Ads_IS* instance = nullptr;
  // The advertising network's application id and the mediation service's key (8 lowercase
  // hexadecimal characters): configuration handed to the service.
  static inline const std::string appId = "coral-rush-local";
  static inline const std::string appKey = "c07a1b05";
  static inline const std::string rewardedVideoAdUnit = "RewardedVideo";
  static inline const std::string rewardedVideoPlacement = "DefaultRewardedVideo";
  static inline const std::string interstitialAdUnit = "Interstitial";
  static inline const std::string interstitialPlacement = "DefaultInterstitial";
  static inline const std::string bannerAdUnit = "Banner";
  // A run inside the engine's editor, where every video counts as watched. The game and the
  // simulator are never one; tests set it.
  static inline thread_local bool developmentRun = false;

  struct Prefs {
    static inline const std::string AdsRemoved = "AdsRemoved";
  };

  bool init = false;
  std::function<void()> OnRewardDone, OnRewardClosed, OnRewardFailed;
  std::function<void()> OnInterstitialClosed, OnInterstitialFailedToLoad;
  bool adsRemoved = false;
  bool rewarded = false;         // the current video has granted its reward
  bool rewardAdShowing = false;  // a rewarded video is on screen
  bool interstitialShowing = false;

  // The services; the local ones unless a test gives others before the first frame.
  std::unique_ptr<RewardedVideoService> service;
  std::unique_ptr<DisplayAdService> displayService;

  ~Ads_IS() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // False without a controller or a video to show.
  static bool IsRVLoaded();
  // Shows a rewarded video: _OnRewardDone runs when a fully watched video closes,
  // _OnRewardClosed when one closes early. False (and neither runs) when nothing can be
  // shown; a video that fails to show runs neither either. bruteForce grants at once.
  // _OnRewardFailed runs when a video that was asked for fails to show after all.
  static bool ShowRewardAd(std::function<void()> _OnRewardDone,
                           std::function<void()> _OnRewardClosed, bool bruteForce = false,
                           std::function<void()> _OnRewardFailed = {});

  // The service's events.
  void HandleRVDone(const std::string& placement);
  void RewardDone(const std::string& placement);
  void HandleRVClosed();
  void HandleRVClicked(const std::string& placement);
  void HandleRVShowFailed(const std::string& error);

  // Loads and shows the bottom banner; HideBanner takes it away.
  void RequestBanner();
  void HideBanner();
  // Loads an interstitial for the next ShowAd.
  void RequestInt();
  // Shows a loaded interstitial: false without a controller, with ads removed, or with none
  // loaded yet (one is asked for then). A callback left empty keeps the one given before.
  static bool ShowAd(std::function<void()> _OnInterstitialClosed = {},
                     std::function<void()> _OnInterstitialFailedToLoad = {});
  void HandleOnIntFailedToLoad(const std::string& description, int code);
  void HandleOnIntClosed();
  void HandleOnIntClicked();

 private:
  void Subscribe();
  bool subscribed_ = false;
  bool interstitialLoading_ = false;
};
