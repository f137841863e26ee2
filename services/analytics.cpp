// Analytics events as JSON lines in the data folder, and the ad duration timers.
#include "services/analytics.h"

#include <filesystem>
#include <sstream>

#include "board/item_grid.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "foundation/stage_loader.h"

// Turns game events into stamped JSON records and tracks how long ads stay up. The event methods
// build an ordered field list and pass it to Send, which puts the time first, has Append write the
// line and then tells onEvent. Append and Flush share the unsynced_ count, which decides when the
// disk is waited for. The timers live apart from the file, keyed by ad unit, and follow the app's
// pauses.
Analytics::~Analytics() {
  Flush();
  if (instance == this) instance = nullptr;
}

// A duplicate returns before dontDestroyOnLoad is set and never becomes the instance.
void Analytics::Awake() {
  if (instance && instance != this) {
    engine::E().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject()->dontDestroyOnLoad = true;
}

// The check matters for a duplicate: its removal must not clear the pointer to the instance in
// use.
void Analytics::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Analytics::OnApplicationQuit() {
  if (instance != this) return;
  // A destructor does the flush so that each return below reaches it, and so that it runs after
  // the fail event has been appended.
  struct FlushAtEnd {
    Analytics* self;
    ~FlushAtEnd() { self->Flush(); }
  } flushAtEnd{this};
  // Only a level being played is failed by leaving: quitting from the map, or after the
  // level has ended, abandons nothing.
  engine::Object* boardObject = engine::E().Find("Board");
  const itemGrid* board = boardObject ? boardObject->GetComponent<itemGrid>() : nullptr;
  if (!board || !StageLoader::instance) return;
  if (board->state == GAME_STATE::PRE_WIN_AUTO_PLAYING) return;
  for (const char* ended : {"CompletedPopup(Clone)", "WinPopup(Clone)", "LostPopup(Clone)"})
    if (engine::E().Find(ended)) return;
  // The stage number goes out as text with a score of 0: stage 12 gives progression01 "12".
  ProgressEvent(ProgressionStatus::Fail, std::to_string(StageLoader::instance->Stage), 0);
}

void Analytics::OnApplicationPause(bool paused) {
  // An app in the background may be ended without another word.
  if (paused) Flush();
  // Pausing and resuming only look timers up and never add or erase one, so the map can be walked
  // meanwhile.
  for (auto& [unit, timer] : timers_) {
    (void)timer;
    if (paused)
      PauseTimer(unit);
    else
      ResumeTimer(unit);
  }
}

const char* Analytics::Name(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "?";
}

const char* Analytics::Name(AdAction action) {
  switch (action) {
    case AdAction::Clicked:
      return "clicked";
    case AdAction::Show:
      return "show";
    case AdAction::FailedShow:
      return "failed_show";
    case AdAction::RewardReceived:
      return "reward_received";
  }
  return "?";
}

const char* Analytics::Name(AdType type) {
  switch (type) {
    case AdType::RewardedVideo:
      return "rewarded_video";
    case AdType::Interstitial:
      return "interstitial";
    case AdType::Banner:
      return "banner";
  }
  return "?";
}

void Analytics::Send(nlohmann::ordered_json fields, bool sync) {
  nlohmann::ordered_json line;
  // The local date and time: in a scripted session that is the simulated one, so the file
  // repeats byte for byte.
  line["time"] = engine::LocalClock::ToIso(engine::E().localClock.Now());
  // Copied after the time, so the fields keep the caller's order behind it.
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (!dataDir.empty()) Append(line.dump(), sync);
  // Called even when no folder is set or the write failed.
  if (onEvent) onEvent(line);
}

void Analytics::Append(const std::string& line, bool sync) {
  const std::string path = dataDir + fileName;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // The extra 1 counts the line break. With a cap of 1048576 and a file of 1048500 bytes, a line
  // of 75 still fits and one of 76 moves the file aside. An empty or missing file is never moved,
  // so a line longer than the cap still gets written.
  if (!ec && size > 0 && size + line.size() + 1 > maxBytes) {
    // The lines moved aside are waited for first: the rename must not outrun them.
    Flush();
    if (!engine::files::Rename(path, dataDir + previousFileName))
      engine::Log("Analytics: could not move " + path + " aside; it grows past its cap");
  }
  ++unsynced_;
  // The count already includes this line, so the 32nd since the last wait triggers the next one. A
  // failed write leaves the count raised, and once it has reached 32 the following line tries to
  // sync again.
  const bool syncNow = sync || unsynced_ >= kSyncEvery;
  if (!engine::files::AppendLine(path, line, syncNow)) {
    engine::Log("Analytics: could not write to " + path);
    return;
  }
  if (syncNow) unsynced_ = 0;
}

// The count is cleared only on success, so a failed wait is tried again by the next flush.
void Analytics::Flush() {
  if (unsynced_ == 0 || dataDir.empty()) return;
  if (engine::files::SyncFile(dataDir + fileName)) unsynced_ = 0;
}

bool Analytics::HasBusinessEvent(const std::string& receipt) {
  if (dataDir.empty()) return false;
  for (const std::string* name : {&previousFileName, &fileName}) {
    // The limit leaves room for a file that outgrew the cap through one long line or a failed
    // rename.
    engine::files::ReadResult file = engine::files::ReadRegularFile(dataDir + *name, 2 * maxBytes + 4096);
    if (!file) continue;
    std::istringstream lines(file.bytes);
    for (std::string text; std::getline(lines, text);) {
      // Cheap test first: most lines are not business events.
      if (text.find("\"business\"") == std::string::npos) continue;
      // Exceptions are off: a line cut short parses to a discarded value, which is not an object
      // and is skipped.
      nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_object() && j.value("type", std::string()) == "business" &&
          j.value("receipt", std::string()) == receipt)
        return true;
    }
  }
  return false;
}

// Without a score the key is left out altogether, which differs from a score of 0.
void Analytics::ProgressEvent(ProgressionStatus status, const std::string& progression01) {
  Send({{"type", "progression"}, {"status", Name(status)}, {"progression01", progression01}});
}

void Analytics::ProgressEvent(ProgressionStatus status, const std::string& progression01,
                              int score) {
  Send({{"type", "progression"},
        {"status", Name(status)},
        {"progression01", progression01},
        {"score", score}});
}

void Analytics::ProgressEvent(ProgressionStatus status, const std::string& progression01,
                              const std::string& progression02, int score) {
  Send({{"type", "progression"},
        {"status", Name(status)},
        {"progression01", progression01},
        {"progression02", progression02},
        {"score", score}});
}

void Analytics::ProgressEvent(ProgressionStatus status, const std::string& progression01,
                              const std::string& progression02, const std::string& progression03,
                              int score) {
  Send({{"type", "progression"},
        {"status", Name(status)},
        {"progression01", progression01},
        {"progression02", progression02},
        {"progression03", progression03},
        {"score", score}});
}

void Analytics::DesignEvent(const std::string& eventName) {
  Send({{"type", "design"}, {"eventName", eventName}});
}

// The amount stays in cents: 499 is written for 4.99 USD.
void Analytics::BusinessEvent(int cost, const std::string& itemType, const std::string& itemId,
                              const std::string& cartType, const std::string& receipt) {
  Send({{"type", "business"},
        {"currency", "USD"},
        {"amount", cost},
        {"itemType", itemType},
        {"itemId", itemId},
        {"cartType", cartType},
        {"receipt", receipt}},
       /*sync=*/true);
}

void Analytics::AdEvent(AdAction adAction, AdType adType, const std::string& sdkName,
                        const std::string& adUnitId) {
  Send({{"type", "ad"},
        {"adAction", Name(adAction)},
        {"adType", Name(adType)},
        {"sdkName", sdkName},
        {"adUnitId", adUnitId}});
}

// Starting a unit that already has a timer replaces it and drops the time gathered so far.
void Analytics::StartTimer(const std::string& adUnitId) {
  timers_[adUnitId] = Timer{0, engine::E().clock.time(), true};
}

double Analytics::StopTimer(const std::string& adUnitId) {
  auto it = timers_.find(adUnitId);
  if (it == timers_.end()) return 0;
  Timer t = it->second;
  timers_.erase(it);
  // Started at 10, paused at 13, resumed at 20 and stopped at 22: total holds 3, the running
  // stretch adds 2, and the result is 5.
  return t.total + (t.running ? engine::E().clock.time() - t.since : 0);
}

void Analytics::PauseTimer(const std::string& adUnitId) {
  auto it = timers_.find(adUnitId);
  // A timer already paused is left alone; adding the stretch since its old start again would count
  // background time.
  if (it == timers_.end() || !it->second.running) return;
  it->second.total += engine::E().clock.time() - it->second.since;
  it->second.running = false;
}

void Analytics::ResumeTimer(const std::string& adUnitId) {
  auto it = timers_.find(adUnitId);
  // Moving the start of a running timer would lose the stretch not yet added to total.
  if (it == timers_.end() || it->second.running) return;
  it->second.since = engine::E().clock.time();
  it->second.running = true;
}

void SendDesignEvent(const std::string& name) {
  if (Analytics::instance) Analytics::instance->DesignEvent(name);
}
