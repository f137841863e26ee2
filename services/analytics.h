// Analytics: the game's progression, design and ad events, and ad duration timers. There is
// no outside service behind it: every event is written as one JSON line to analytics.jsonl in
// the player's data folder, so a person can read what the game would have sent. The file is
// kept under a size cap: past it, it becomes analytics.jsonl.1 (replacing the one before) and
// a new one starts. Lines are handed to the system as they happen, so a game that is killed
// loses none; the disk is waited for every kSyncEvery lines, when the app goes to the
// background or quits, and at once for a business event (a purchase is complete only after).
// A machine that loses power can lose the other lines since the last wait.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/object.h"

class Analytics : public engine::Component {
 public:
  enum class ProgressionStatus { Start, Complete, Fail };
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
  enum class AdType { RewardedVideo, Interstitial, Banner };

  // The first Analytics created; a later one removes its own object.
  static inline thread_local Analytics* instance = nullptr;
  // Folder of analytics.jsonl, set before the component is created (empty: nothing written).
  static inline thread_local std::string dataDir;
  // Told of every event with its line's fields (the simulator lists them as events).
  static inline thread_local std::function<void(const nlohmann::ordered_json&)> onEvent;
  static inline const std::string fileName = "analytics.jsonl";
  static inline const std::string previousFileName = "analytics.jsonl.1";
  // The size past which the file is moved aside (set lower by tests).
  static inline thread_local size_t maxBytes = 1024 * 1024;
  static constexpr int kSyncEvery = 32;

  // Whether the log (the file or the one before it) holds a business event with this receipt:
  // how a purchase found granted after a crash knows whether its event went out.
  static bool HasBusinessEvent(const std::string& receipt);
  // Waits until every line written so far is on the disk.
  void Flush();

  ~Analytics() override;
  void Awake() override;
  void OnDestroy() override;
  // Closing the app during a level counts as failing it.
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

  void ProgressEvent(ProgressionStatus status, const std::string& progression01);
  void ProgressEvent(ProgressionStatus status, const std::string& progression01, int score);
  void ProgressEvent(ProgressionStatus status, const std::string& progression01,
                     const std::string& progression02, int score);
  void ProgressEvent(ProgressionStatus status, const std::string& progression01,
                     const std::string& progression02, const std::string& progression03, int score);
  void DesignEvent(const std::string& eventName);
  // A store purchase granted: the cost in US cents, "Coins" or "Pack", the product id, where
  // it was bought ("Shop_Map") and the store's receipt.
  void BusinessEvent(int cost, const std::string& itemType, const std::string& itemId,
                     const std::string& cartType, const std::string& receipt);
  void AdEvent(AdAction adAction, AdType adType, const std::string& sdkName,
               const std::string& adUnitId);

  // How long an ad has been on screen, in game seconds, not counting time in the
  // background. StopTimer returns the duration (0 for a timer never started) and forgets it.
  void StartTimer(const std::string& adUnitId);
  double StopTimer(const std::string& adUnitId);
  void PauseTimer(const std::string& adUnitId);
  void ResumeTimer(const std::string& adUnitId);

  static const char* Name(ProgressionStatus status);
  static const char* Name(AdAction action);
  static const char* Name(AdType type);

 private:
  void Send(nlohmann::ordered_json fields, bool sync = false);
  void Append(const std::string& line, bool sync);
  struct Timer {
    double total = 0;
    double since = 0;
    bool running = false;
  };
  std::map<std::string, Timer> timers_;
  int unsynced_ = 0;
};

// An analytics design event ("RevModel:IAP"); nothing without an analytics service.
void SendDesignEvent(const std::string& name);
