// The local rewarded-video service and its full-screen video panel.
#include "services/ads_local.h"

#include <mutex>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_template.h"

namespace {

// Delivers a service event on the next frame (or after `delay`), as a real service's
// call-back would come: never inside the call that asked for it.
class DeferredEvent : public engine::Component {
 public:
  // Filled in by Later after AddComponent has returned, and read by Start, so Start has to run
  // later than that.
  std::function<void()> event;
  float delay = 0;
  void Start() override {
    if (delay > 0) {
      StartCoroutine(Deliver());
      return;
    }
    // The member is emptied before the call, so the function runs at most once. The temporary
    // holding it lives until the call ends, whatever the call does to this object.
    if (event) std::exchange(event, nullptr)();
    engine::Destroy(gameObject());
  }

 private:
  engine::Routine Deliver() {
    co_await engine::Wait(delay);
    if (event) std::exchange(event, nullptr)();
    engine::Destroy(gameObject());
  }
};

// Hangs the event on an object of its own that outlives scene changes, so an answer still arrives
// if the scene is switched while it is pending. The object destroys itself once the event has run.
void Later(std::function<void()> event, float delay = 0, const char* name = "VideoAdEvent") {
  engine::Object* o = engine::E().CreateObject(name);
  o->dontDestroyOnLoad = true;
  auto* deferred = o->AddComponent<DeferredEvent>();
  deferred->event = std::move(event);
  deferred->delay = delay;
}

// Set when an interstitial opens and cleared by its close button. While set, ShowInterstitial does
// nothing and OnPause has a panel to reach.
thread_local engine::Ref<InterstitialAdPanel> interstitialShowing;
thread_local engine::Ref<engine::Object> banner;

// The panel of the video on screen, if any (the service shows one at a time).
thread_local engine::Ref<VideoAdPanel> showing;

// A panel's labels start out null, so one without a given label simply goes without that text.
void SetText(engine::Label* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

// The match is exact, including case: "Reward" gives nullopt, not Reward.
std::optional<VideoOutcome> ParseVideoOutcome(const std::string& word) {
  if (word == "reward") return VideoOutcome::Reward;
  if (word == "close") return VideoOutcome::Close;
  if (word == "fail") return VideoOutcome::Fail;
  if (word == "none") return VideoOutcome::None;
  return std::nullopt;
}

// May be called again to replace the call-backs, but a panel already open keeps the copy it was
// given.
void LocalRewardedVideo::Init(const std::string& /*appKey*/, const std::string& adUnit,
                              Events events) {
  events_ = std::move(events);
  adUnit_ = adUnit;
  initialized_ = true;
}

// Fail still counts as available, because that failure is reported only when the show is tried.
// None is the outcome that says no up front.
bool LocalRewardedVideo::IsRewardedVideoAvailable() const {
  return initialized_ && outcome != VideoOutcome::None && !showing;
}

// A refusal or failure reaches the caller through showFailed on a later frame. On success nothing
// is reported here, and the panel sends the remaining events from its own copy of the call-backs.
void LocalRewardedVideo::ShowRewardedVideo(const std::string& placement) {
  Events events = events_;
  if (!IsRewardedVideoAvailable()) {
    Later([events] {
      if (events.showFailed) events.showFailed("no video available");
    });
    return;
  }
  if (outcome == VideoOutcome::Fail) {
    Later([events] {
      if (events.showFailed) events.showFailed("the video failed to play");
    });
    return;
  }
  // Comes before the template is built, since the build has to know the VideoAdPanel class.
  // Repeated calls register nothing more.
  RegisterVideoAdClasses();
  std::string error;
  engine::Object* root = engine::InstantiateTemplate(kTemplate, nullptr, &error);
  VideoAdPanel* panel = root ? root->GetComponent<VideoAdPanel>() : nullptr;
  if (!panel) {
    engine::Log("LocalAds: " + (root ? kTemplate + " has no VideoAdPanel" : error));
    // The template was built but lacks the panel component. Without this its object would stay on
    // screen with nothing to close it.
    if (root) engine::Destroy(root);
    Later([events] {
      if (events.showFailed) events.showFailed("the video panel could not be built");
    });
    return;
  }
  // The video stays over whatever scene is shown until it is closed.
  root->dontDestroyOnLoad = true;
  // The panel gets its own copy, so changing the static outcome during a video affects only the
  // next one.
  panel->outcome = outcome;
  panel->placement = placement;
  panel->events = std::move(events);
  // From here until Finish, no other video is available and OnPause reaches this panel.
  showing = panel;
}

// Only sets a flag. The panel's countdown looks at it once a second, when its wait ends.
void LocalRewardedVideo::OnPause(bool paused) {
  if (showing) showing->paused = paused;
}

// ---------------------------------------------------------------- interstitials, banner

void LocalDisplayAds::Init(const std::string& /*appKey*/, Events events) {
  events_ = std::move(events);
  initialized_ = true;
}

void LocalDisplayAds::LoadInterstitial(const std::string& /*adUnit*/) {
  if (!initialized_) return;
  // The pending load holds the state and copies of the call-backs rather than the service itself.
  // The fill setting is also read now, so changing it during the half second of loading does not
  // alter this load's result.
  std::shared_ptr<State> state = state_;
  Events events = events_;
  const bool found = fill;
  Later(
      [state, events, found] {
        if (!found) {
          if (events.interstitialFailedToLoad)
            events.interstitialFailedToLoad("no fill", kNoFillCode);
          return;
        }
        // Set before the call-back, so a handler can show the ad at once. It is a flag, not a
        // count: two loads finished before a show still give one interstitial.
        state->loaded = true;
        if (events.interstitialLoaded) events.interstitialLoaded();
      },
      kLoadSeconds, "InterstitialLoad");
}

bool LocalDisplayAds::IsInterstitialReady() const {
  return initialized_ && state_->loaded;
}

// Without a loaded ad, or with one already on screen, this returns silently and no event is sent.
void LocalDisplayAds::ShowInterstitial(const std::string& /*placement*/) {
  if (!IsInterstitialReady() || interstitialShowing) return;
  // Cleared before the panel is built, so a failed build uses up the ad too and a new load is
  // needed.
  state_->loaded = false;  // an ad shows once
  RegisterVideoAdClasses();
  std::string error;
  engine::Object* root = engine::InstantiateTemplate(kInterstitialTemplate, nullptr, &error);
  InterstitialAdPanel* panel = root ? root->GetComponent<InterstitialAdPanel>() : nullptr;
  Events events = events_;
  if (!panel) {
    engine::Log("LocalAds: " +
                (root ? kInterstitialTemplate + " has no InterstitialAdPanel" : error));
    if (root) engine::Destroy(root);
    // Nothing came on screen: the controller hears it closed, so it can ask for another.
    Later([events] {
      if (events.interstitialClosed) events.interstitialClosed();
    });
    return;
  }
  root->dontDestroyOnLoad = true;
  panel->events = std::move(events);
  interstitialShowing = panel;
}

// A banner already up is kept, so repeated loads do not stack strips on top of each other.
void LocalDisplayAds::LoadBanner(const std::string& /*adUnit*/) {
  if (!initialized_ || banner) return;
  std::string error;
  engine::Object* root = engine::InstantiateTemplate(kBannerTemplate, nullptr, &error);
  if (!root) {
    engine::Log("LocalAds: " + error);
    return;
  }
  root->dontDestroyOnLoad = true;
  banner = root;
}

void LocalDisplayAds::DestroyBanner() {
  if (banner) engine::Destroy(banner.get());
  banner = nullptr;
}

void LocalDisplayAds::OnPause(bool paused) {
  if (interstitialShowing) interstitialShowing->paused = paused;
}

void InterstitialAdPanel::Start() {
  if (closeButton) closeButton->SetActive(false);
  StartCoroutine(Play());
}

// With 3 seconds the text counts 3, 2, 1 and then goes blank as the button appears. A second that
// ends while paused is not counted, so the wait grows by the time spent in the background.
engine::Routine InterstitialAdPanel::Play() {
  int left = static_cast<int>(LocalDisplayAds::kSkipSeconds);
  SetText(countdownText, "You can close this in " + std::to_string(left));
  while (left > 0) {
    co_await engine::Wait(1.0f);
    if (done_) co_return;
    if (paused) continue;
    --left;
    SetText(countdownText,
            left > 0 ? "You can close this in " + std::to_string(left) : std::string());
  }
  if (closeButton) closeButton->SetActive(true);
}

void InterstitialAdPanel::CloseButtonClick() {
  if (done_) return;
  // Set first, so a second press does nothing and a countdown still waiting ends at its next
  // wake-up.
  done_ = true;
  engine::Destroy(gameObject());
  // Cleared before the call-back, so a handler that shows another interstitial is not turned away.
  // The comparison keeps a panel from clearing a reference to a different one.
  if (interstitialShowing.get() == this) interstitialShowing = nullptr;
  if (events.interstitialClosed) events.interstitialClosed();
}

// ---------------------------------------------------------------- the panel

void VideoAdPanel::Start() {
  SetText(countdownText, std::to_string(static_cast<int>(LocalRewardedVideo::kVideoSeconds)));
  SetText(messageText, "Watch to the end for your reward");
  StartCoroutine(Play());
}

// Each unpaused second moves left down and watched up. With Close the panel finishes when watched
// reaches 2 and left is 3, so the reward below is never reached. Otherwise left runs from 5 to 0,
// the reward is reported, and the panel stays open until its button is pressed.
engine::Routine VideoAdPanel::Play() {
  int left = static_cast<int>(LocalRewardedVideo::kVideoSeconds);
  int watched = 0;
  while (left > 0) {
    co_await engine::Wait(1.0f);
    // The panel was closed during the wait: stopping here is what makes an early close earn
    // nothing.
    if (done_) co_return;
    if (paused) continue;  // a video in the background does not play on
    --left;
    ++watched;
    SetText(countdownText, std::to_string(left));
    if (outcome == VideoOutcome::Close &&
        watched >= static_cast<int>(LocalRewardedVideo::kEarlyCloseSeconds)) {
      Finish();
      co_return;
    }
  }
  rewarded_ = true;
  SetText(messageText, "Reward earned! Close the video to collect it");
  if (events.rewarded) events.rewarded(placement);
}

void VideoAdPanel::CloseButtonClick() {
  Finish();
}

// A click is only reported; the countdown runs on and the panel stays open.
void VideoAdPanel::VideoClick() {
  if (!done_ && events.clicked) events.clicked(placement);
}

// Shared by the close button and the scripted early close; done_ makes sure closed is sent once
// even if both happen. The showing reference is cleared before the call-back, so a handler can
// start the next video straight away.
void VideoAdPanel::Finish() {
  if (done_) return;
  done_ = true;
  engine::Destroy(gameObject());
  if (showing.get() == this) showing = nullptr;
  if (events.closed) events.closed();
}

// The flag is shared by all threads, although the ads' own state is per thread, because the
// registry is global. The strings tie class, field and operation names to members, so they must
// change together with the templates that use them.
void RegisterVideoAdClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ObjectField;
    using engine::Operation;
    using engine::WidgetField;
    engine::ComponentRegistry::Global().Register<VideoAdPanel>(
        "VideoAdPanel",
        {WidgetField<VideoAdPanel, engine::Label>("countdownText", &VideoAdPanel::countdownText),
         WidgetField<VideoAdPanel, engine::Label>("messageText", &VideoAdPanel::messageText),
         ObjectField("closeButton", &VideoAdPanel::closeButton)},
        {Operation("CloseButtonClick", &VideoAdPanel::CloseButtonClick),
         Operation("VideoClick", &VideoAdPanel::VideoClick)});
    engine::ComponentRegistry::Global().Register<InterstitialAdPanel>(
        "InterstitialAdPanel",
        {WidgetField<InterstitialAdPanel, engine::Label>("countdownText",
                                                         &InterstitialAdPanel::countdownText),
         ObjectField("closeButton", &InterstitialAdPanel::closeButton)},
        {Operation("CloseButtonClick", &InterstitialAdPanel::CloseButtonClick)});
  });
}
