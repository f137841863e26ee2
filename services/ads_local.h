// The local rewarded-video service: it behaves like a real mediation service, drawing its
// "video" as a full-screen panel (assets/ui/VideoAd.json) with a 5-second countdown and a
// close button. Closing before the countdown ends earns nothing. What the next videos do
// (watched, closed early, failing to show, none to show) is chosen by the run: scripted
// sessions set it with their `video` command.
//
// Its interstitial is a full-screen panel (assets/ui/InterstitialAd.json) that can be closed
// after a 3-second countdown, and its banner a strip along the bottom of the screen
// (assets/ui/BannerAd.json). Both stay over whatever scene is shown.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "services/ads.h"

namespace engine {
class Label;
}

enum class VideoOutcome {
  Reward,  // shown in full; the player closes it after the countdown
  Close,   // the viewer closes it early
  Fail,    // the show fails
  None,    // no video to show
};

// "reward", "close", "fail", "none"; nullopt for anything else.
std::optional<VideoOutcome> ParseVideoOutcome(const std::string& word);

class LocalRewardedVideo : public RewardedVideoService {
 public:
  static constexpr float kVideoSeconds = 5;
  // With Close: how long the viewer watches before closing.
  static constexpr float kEarlyCloseSeconds = 2;
  static inline const std::string kTemplate = "VideoAd";

  // What every video does from now on (per game thread, like the game it serves).
  static inline thread_local VideoOutcome outcome = VideoOutcome::Reward;

  void Init(const std::string& appKey, const std::string& adUnit, Events events) override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo(const std::string& placement) override;
  void OnPause(bool paused) override;
  std::string Name() const override { return "LocalAds"; }

 private:
  Events events_;
  std::string adUnit_;
  bool initialized_ = false;
};

class LocalDisplayAds : public DisplayAdService {
 public:
  // An interstitial takes this long to load.
  static constexpr float kLoadSeconds = 0.5f;
  // The interstitial can be closed once it has been on screen this long.
  static constexpr float kSkipSeconds = 3;
  static inline const std::string kInterstitialTemplate = "InterstitialAd";
  static inline const std::string kBannerTemplate = "BannerAd";
  // Whether loads find an ad (false: every interstitial load fails with "no fill"). Per game
  // thread; scripted sessions set it with `ad fill` / `ad nofill`.
  static inline thread_local bool fill = true;
  static constexpr int kNoFillCode = 509;

  void Init(const std::string& appKey, Events events) override;
  void LoadInterstitial(const std::string& adUnit) override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial(const std::string& placement) override;
  void LoadBanner(const std::string& adUnit) override;
  void DestroyBanner() override;
  void OnPause(bool paused) override;
  std::string Name() const override { return "LocalAds"; }

 private:
  // Shared with loads still under way, which may finish after the service is gone.
  struct State {
    bool loaded = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  Events events_;
  bool initialized_ = false;
};

// The interstitial's panel: its close button appears once the countdown has run while the
// app is in front.
class InterstitialAdPanel : public engine::Component {
 public:
  engine::Label* countdownText = nullptr;
  engine::Ref<engine::Object> closeButton;

  DisplayAdService::Events events;  // set by the service when it opens the panel
  bool paused = false;

  void Start() override;
  void CloseButtonClick();

 private:
  engine::Routine Play();
  bool done_ = false;
};

// The video's panel. It counts down while the app is in front, reports the reward when the
// countdown ends and the close when its button is pressed.
class VideoAdPanel : public engine::Component {
 public:
  engine::Label* countdownText = nullptr;
  engine::Label* messageText = nullptr;
  engine::Ref<engine::Object> closeButton;

  // Set by the service when it opens the panel.
  VideoOutcome outcome = VideoOutcome::Reward;
  std::string placement;
  RewardedVideoService::Events events;
  bool paused = false;

  void Start() override;
  void CloseButtonClick();
  // The video itself, pressed: the advertiser's page would open.
  void VideoClick();

 private:
  engine::Routine Play();
  void Finish();
  bool done_ = false;
  bool rewarded_ = false;
};

// The panels' classes for templates (called by RegisterLivesAndAdsClasses).
void RegisterVideoAdClasses();
