// The local rewarded-video service: it behaves like a real mediation service, drawing its
// "video" as a full-screen panel (assets/ui/VideoAd.json) with a 5-second countdown and a
// close button. Closing before the countdown ends earns nothing. What the next videos do
// (watched, closed early, failing to show, none to show) is chosen by the run: scripted
// sessions set it with their `video` command.
#pragma once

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

// The panel's class for templates (called by RegisterLivesAndAdsClasses).
void RegisterVideoAdClasses();
