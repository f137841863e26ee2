// Scripted sessions.
#include "app/common/session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/common/board_dump.h"
#include "app/common/bot.h"
#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "board/item_grid.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_template.h"
#include "flow/transition.h"
#include "foundation/configuration.h"
#include "foundation/stage_loader.h"
#include "services/ads_local.h"
#include "services/iap_manager.h"
#include "services/core_data.h"

namespace {

using json = nlohmann::ordered_json;

// A session's local clock starts here, so its output repeats; `clock` moves it.
constexpr const char* kSessionLocalStart = "2026-01-05T09:00:00";
// The longest `settle` waits before it says the game never settled.
constexpr double kSettleLimitSeconds = 120;
// How long an open popup (or a scene without a board) must stay as it is before `settle`
// takes it as waiting for the player.
constexpr double kPopupQuietSeconds = 2;

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A decimal number of seconds, bounded; nullopt for anything else.
std::optional<double> Seconds(const std::string& text, double lo, double hi) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

bool VisibleInHierarchy(const engine::Object& o) {
  for (const engine::Object* p = &o; p; p = p->parent()) {
    if (!p->activeSelf()) return false;
    if (auto* image = p->GetComponent<engine::Image>(); image && !image->visible && p == &o)
      return false;
    if (auto* label = p->GetComponent<engine::Label>(); label && !label->visible && p == &o)
      return false;
  }
  return engine::GroupAlpha(o) > 0;
}

// "Canvas/Panel/Play": the object's path up to its scene root.
std::string PathOf(const engine::Object& o) {
  std::string path = o.name;
  for (const engine::Object* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

void CollectUi(const engine::Object& o, std::vector<const engine::Object*>& out) {
  if (o.destroyed() || !o.activeSelf()) return;
  if (o.GetComponent<engine::RectTransform>()) out.push_back(&o);
  for (auto& child : o.children()) CollectUi(*child, out);
}

// Every active element of every canvas, in drawing order.
std::vector<const engine::Object*> UiElements(engine::Engine& eng) {
  std::vector<const engine::Object*> out;
  if (!eng.hasEventSystem()) return out;
  for (engine::Canvas* canvas : eng.eventSystem().CanvasesInDrawOrder())
    if (canvas && canvas->gameObject()->activeInHierarchy()) CollectUi(*canvas->gameObject(), out);
  return out;
}

// An element named by an object name or a '/'-joined path suffix.
engine::Object* FindByPath(engine::Engine& eng, const std::string& target) {
  for (const engine::Object* o : UiElements(eng)) {
    const std::string path = PathOf(*o);
    if (path == target || o->name == target || EndsWith(path, "/" + target))
      return const_cast<engine::Object*>(o);
  }
  return nullptr;
}

json Rect(const engine::RectTransform& rect) {
  const engine::UIRect r = rect.ScreenRect();
  auto round = [](float v) { return std::round(v * 10.0f) / 10.0f; };
  return json::array({round(r.x), round(r.y), round(r.w), round(r.h)});
}

}  // namespace

void PicturelessHost::RunFrame(engine::Engine& eng) { eng.Step(); }

void PicturelessHost::ApplyScreenSize(engine::Engine& eng) {
  eng.screenWidth = 540;
  eng.screenHeight = 960;
}

Session::Session(GameOptions options, SessionHost& host, std::ostream& out)
    : options_(std::move(options)), host_(host), out_(out) {
  LocalRewardedVideo::outcome = VideoOutcome::Reward;  // until the script says otherwise
  LocalDisplayAds::fill = true;
  LocalStore::outcome = StoreOutcome::Ok;
  localStart_ = *engine::LocalClock::FromIso(kSessionLocalStart);
}

Session::~Session() {
  Stop();
  if (spill_) std::fclose(spill_);
}

void Session::Spill(const json& event) {
  if (!spill_) {
    events_.push_back(event);
    return;
  }
  const std::string text = (spilledAny_ ? "," : "") + event.dump();
  std::fwrite(text.data(), 1, text.size(), spill_);
  spilledAny_ = true;
}

bool Session::PrintEvents(std::string* why) {
  if (!spill_) {
    json tail;
    tail["events"] = events_;
    out_ << tail.dump() << "\n";
    return true;
  }
  // The same bytes as the whole list dumped at once.
  out_ << "{\"events\":[";
  if (std::fflush(spill_) != 0 || std::ferror(spill_) || std::fseek(spill_, 0, SEEK_SET) != 0) {
    *why = "the session's events could not be kept in a scratch file";
    return false;
  }
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, spill_)) > 0;) out_.write(buffer, static_cast<std::streamsize>(n));
  out_ << "]}\n";
  return true;
}

bool Session::Start() {
  eng_ = std::make_unique<engine::Engine>();
  host_.ApplyScreenSize(*eng_);
  eng_->localClock.Simulate(localStart_ + static_cast<int64_t>(timeOffset_), &eng_->clock);
  eng_->localClock.Move(localMoved_);
  if (auto err = SetUpGame(*eng_, options_)) {
    startError_ = *err;
    return false;
  }
  // In a session the app's trip to the background is the pause notification, as `pause`
  // sends it; `resume` brings it back.
  eng_->moveTaskToBack = [this] {
    host_.SetBackground(true);
    eng_->Pause(true);
  };
  driver_ = std::make_unique<SimDriver>(*eng_, /*recordEvents=*/true);
  driver_->onEvent = [this](const SimEvent& e) {
    json j = SimDriver::EventJson(e);
    j["t"] = std::round((j["t"].get<double>() + timeOffset_) * 1000.0) / 1000.0;
    Spill(j);
  };
  driver_->stepEveryFrame = host_.stepsEveryFrame();
  if (driver_->stepEveryFrame) driver_->stepFrame = [this] { host_.RunFrame(*eng_); };
  driver_->Settle(0);
  StepOnce(eng_->clock.shownUnits() + engine::kFrameUnits);  // the scene builds itself
  return true;
}

void Session::Stop() {
  if (!eng_) return;
  eng_->Quit();
  if (driver_) timeOffset_ += driver_->time();
  driver_.reset();
  eng_.reset();
}

void Session::StepOnce(int64_t limitUnits) {
  if (host_.stepsEveryFrame()) {
    if (eng_->clock.shownUnits() + engine::kFrameUnits <= limitUnits) host_.RunFrame(*eng_);
  } else {
    eng_->StepToNextEvent(limitUnits);
  }
  // Every frame that ran is looked at, here as in the driver's own steps: a change is listed
  // at the frame it happened on, which the window and a headless run share, not at whichever
  // later frame each happens to look.
  if (driver_) driver_->Observe();
}

bool Session::RunFor(double seconds) {
  driver_->Settle(seconds);
  return true;
}

bool Session::Settle(std::string* why) {
  const int64_t limit = eng_->clock.shownUnits() + engine::SecondsToUnits(kSettleLimitSeconds);
  // A popup waits for the player once it has finished opening and nothing has changed for a
  // while: popups that close by themselves (the goals, praise) are gone by then.
  const int64_t quiet = engine::SecondsToUnits(kPopupQuietSeconds);
  std::vector<std::string> lastPopups;
  std::string lastState;
  int64_t since = eng_->clock.shownUnits();
  auto settled = [&] {
    if (eng_->input.HasPending() || TransitionRunning()) return false;
    itemGrid* board = driver_->board();
    if (board && driver_->ReadyForPress()) return true;
    std::vector<std::string> popups = driver_->PopupNames();
    std::string state = (board ? std::string(Name(board->state)) : std::string()) + "@" + eng_->activeScene();
    if (popups != lastPopups || state != lastState) {
      lastPopups = std::move(popups);
      lastState = std::move(state);
      since = eng_->clock.shownUnits();
      return false;
    }
    // With a board, only a popup can hold the game still; without one (the title, the map),
    // the scene waits for the player once nothing has opened for a while.
    engine::Object* popup = driver_->FrontPopup();
    if (board && !popup) return false;
    if (popup && eng_->tweens.IsTweening(popup)) return false;
    if (auto* animator = popup ? popup->GetComponent<engine::Animator>() : nullptr; animator && animator->IsPlaying())
      return false;
    return eng_->clock.shownUnits() - since >= quiet;
  };
  while (!settled()) {
    if (eng_->clock.shownUnits() >= limit) {
      *why = "the game did not settle within " + std::to_string(static_cast<int>(kSettleLimitSeconds)) +
             " s";
      return false;
    }
    // Headless, step to where the quiet time would end, not a whole quiet time on from now:
    // an event on the way (a routine waking) must not carry the check past the frame the
    // window would stop on.
    StepOnce(std::min(limit, std::max(eng_->clock.shownUnits() + engine::kFrameUnits, since + quiet)));
  }
  return true;
}

bool Session::Press(const std::string& target, std::string* why, std::optional<engine::Vector3> dragBy,
                    bool toWhateverIsThere) {
  engine::Object* element = nullptr;
  if (target.rfind('@', 0) == 0) {
    std::string binding = target.substr(1);
    size_t k = 0;
    if (size_t hash = binding.find('#'); hash != std::string::npos) {
      auto n = ParseInteger(binding.substr(hash + 1), 1, 100000);
      if (!n) {
        *why = "bad index in " + target + " (#K counts from 1)";
        return false;
      }
      k = static_cast<size_t>(*n - 1);
      binding = binding.substr(0, hash);
    }
    element = engine::FindClickElement(binding, k);
  } else if (target.rfind('=', 0) == 0) {
    element = engine::FindFieldTarget(target.substr(1));
  } else {
    element = FindByPath(*eng_, target);
  }
  if (!element) {
    *why = "no element " + target;
    return false;
  }
  auto* rect = element->GetComponent<engine::RectTransform>();
  if (!rect || !element->activeInHierarchy() || !VisibleInHierarchy(*element)) {
    *why = target + " is not shown";
    return false;
  }
  if (auto* button = element->GetComponent<engine::AnimatedButton>(); button && !button->IsInteractable()) {
    *why = target + " is not interactable";
    return false;
  }
  const engine::Vector3 at = rect->ScreenCenter();
  // The press must land on the element (or something of its own), not on what covers it.
  bool reaches = false;
  for (const engine::Object* hit = engine::RaycastUI(at); hit; hit = hit->parent())
    if (hit == element) reaches = true;
  if (!reaches && !toWhateverIsThere) {
    *why = target + " is covered or takes no press";
    return false;
  }
  if (dragBy) {
    // A finger's drag: down, ten moves a frame apart, up where it ended.
    const double frame = 1.0 / 60.0;
    eng_->input.Push(engine::Input::EventType::Down, at);
    RunFor(frame);
    for (int i = 1; i <= 10; ++i) {
      eng_->input.Push(engine::Input::EventType::Move, at + *dragBy * (static_cast<float>(i) / 10.0f));
      RunFor(frame);
    }
    eng_->input.Push(engine::Input::EventType::Up, at + *dragBy);
    RunFor(frame);
    return true;
  }
  eng_->input.Push(engine::Input::EventType::Down, at);
  eng_->input.Push(engine::Input::EventType::Up, at);
  const int64_t limit = eng_->clock.shownUnits() + engine::SecondsToUnits(60);
  while (eng_->input.HasPending() && eng_->clock.shownUnits() < limit) StepOnce(limit);
  // A button answers 0.1 s after the press: let that happen before the next command.
  RunFor(engine::AnimatedButton::kClickDelay + 1.0 / 60.0);
  return true;
}

json Session::Dump() { return DumpGame(*eng_, *driver_, timeOffset_ + driver_->time(), options_.seed); }

json DumpGame(engine::Engine& eng, const SimDriver& driver, double time, uint64_t seed) {
  json out;
  out["t"] = std::round(time * 1000.0) / 1000.0;
  out["scene"] = eng.activeScene();
  out["popups"] = driver.PopupNames();
  json ui = json::array();
  for (const engine::Object* o : UiElements(eng)) {
    json e;
    e["path"] = PathOf(*o);
    if (auto refs = engine::FieldsReferringTo(o); !refs.empty()) e["refs"] = refs;
    if (auto clicks = engine::ClickBindings(o); !clicks.empty()) e["onClick"] = clicks;
    if (auto* label = o->GetComponent<engine::Label>()) e["text"] = label->text;
    if (auto* image = o->GetComponent<engine::Image>(); image && !image->picture.empty())
      e["sprite"] = image->picture;
    e["visible"] = VisibleInHierarchy(*o);
    auto* button = o->GetComponent<engine::AnimatedButton>();
    e["interactable"] = button ? button->IsInteractable() : engine::GroupsInteractable(*o);
    e["rect"] = Rect(*o->GetComponent<engine::RectTransform>());
    ui.push_back(std::move(e));
  }
  out["ui"] = std::move(ui);
  if (const CoreData* data = CoreData::instance) {
    out["progress"] = {{"coins", data->playerCoin},
                       {"openedLevel", data->openedLevel},
                       {"singleBreaker", data->singleBreaker},
                       {"rowBreaker", data->rowBreaker},
                       {"columnBreaker", data->columnBreaker},
                       {"rainbowBreaker", data->rainbowBreaker},
                       {"ovenBreaker", data->ovenBreaker},
                       {"beginFiveMoves", data->beginFiveMoves},
                       {"beginRainbow", data->beginRainbow},
                       {"beginBombBreaker", data->beginBombBreaker}};
  }
  out["localTime"] = engine::LocalClock::ToIso(eng.localClock.Now());
  const engine::MusicTrack music = engine::CurrentMusic();
  out["music"] = {{"clip", music.clip},
                  {"volume", music.volume},
                  {"paused", music.paused},
                  {"audible", music.audible()}};
  out["effects"] = {{"listenerVolume", engine::AudioListener::volume()}};
  if (const Configuration* config = Configuration::instance)
    out["lives"] = {{"life", config->life}, {"timer", config->timer}, {"timerText", config->LifeTimerText()}};
  if (itemGrid* board = driver.board()) {
    json full = DumpBoard(*board, StageLoader::instance ? StageLoader::instance->Stage : 0, seed);
    json b;
    b["state"] = full["state"];
    b["moveLeft"] = full["moveLeft"];
    b["score"] = full["score"];
    b["star"] = board->star;
    b["booster"] = Name(board->booster);
    b["targetLeft"] = full["targetLeft"];
    b["items"] = full["items"];
    out["board"] = std::move(b);
  }
  return out;
}

bool Session::Execute(const std::string& rawLine, std::string* why, bool checkOnly) {
  std::string line = rawLine;
  if (size_t hash = line.find('#'); hash != std::string::npos) {
    // '#' starts a comment, except in a press target's "#K".
    const std::vector<std::string> words = Words(line.substr(0, hash));
    if (!(words.size() == 2 && words[0] == "press" && words[1][0] == '@')) line = line.substr(0, hash);
  }
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return true;
  const std::string& cmd = words[0];
  if (!checkOnly && !eng_ && cmd != "restart") {
    *why = "the game has closed (the back key on the map closes it; restart starts it again)";
    return false;
  }
  auto need = [&](size_t n, const char* usage) {
    if (words.size() == n + 1) return true;
    *why = std::string("usage: ") + usage;
    return false;
  };
  if (cmd == "press") {
    // Names may hold spaces ("Level 12"): the target is the rest of the line.
    if (words.size() < 2) return need(1, "press TARGET");
    std::string target = words[1];
    for (size_t k = 2; k < words.size(); ++k) target += " " + words[k];
    return checkOnly || Press(target, why);
  }
  if (cmd == "drag") {
    // drag TARGET DX,DY: the target may hold spaces, the distance (screen pixels) comes last.
    if (words.size() < 3) return need(2, "drag TARGET DX,DY");
    const std::string& by = words.back();
    const size_t comma = by.find(',');
    auto dx = comma == std::string::npos ? std::nullopt : Seconds(by.substr(0, comma), -1e5, 1e5);
    auto dy = comma == std::string::npos ? std::nullopt : Seconds(by.substr(comma + 1), -1e5, 1e5);
    if (!dx || !dy) {
      *why = "drag needs DX,DY in pixels, got '" + by + "'";
      return false;
    }
    std::string target = words[1];
    for (size_t k = 2; k + 1 < words.size(); ++k) target += " " + words[k];
    return checkOnly || Press(target, why, engine::Vector3{static_cast<float>(*dx), static_cast<float>(*dy), 0});
  }
  if (cmd == "touch") {
    // A finger on the spot where the element is, whatever takes it there (a board cell that
    // a tutorial step shows through its hole, say).
    if (words.size() < 2) {
      *why = "touch needs a TARGET";
      return false;
    }
    std::string target = words[1];
    for (size_t k = 2; k < words.size(); ++k) target += " " + words[k];
    return checkOnly || Press(target, why, std::nullopt, /*toWhateverIsThere=*/true);
  }
  if (cmd == "play") {
    if (words.size() != 2 || words[1] != "greedy") {
      *why = "play needs 'greedy'";
      return false;
    }
    if (checkOnly) return true;
    if (!driver_->board()) {
      *why = "there is no board in this scene";
      return false;
    }
    // Taps as the greedy bot does (the first best in board order) until the level ends.
    constexpr int kMaxTaps = 500;
    for (int taps = 0; taps < kMaxTaps; ++taps) {
      if (!driver_->RunUntilReady()) {
        *why = "the board never became ready for a tap";
        return false;
      }
      itemGrid* board = driver_->board();
      if (!board || driver_->LevelEnded()) return true;
      const auto cells = UsefulTaps(*board);
      if (cells.empty()) {
        driver_->Settle(1.0);  // a board without moves regenerates by itself
        continue;
      }
      const auto [i, j] = cells[GreedyPick(*board, cells, 0)];
      if (!driver_->Tap(i, j).accepted) {
        *why = "the board refused the tap at " + std::to_string(i) + "," + std::to_string(j) +
               " (is a tutorial step still showing?)";
        return false;
      }
    }
    *why = "the level did not end within " + std::to_string(kMaxTaps) + " taps";
    return false;
  }
  if (cmd == "tap" || cmd == "press-cell") {
    if (!need(1, cmd == "tap" ? "tap ROW,COL" : "press-cell ROW,COL")) return false;
    const size_t comma = words[1].find(',');
    auto r = comma == std::string::npos ? std::nullopt : ParseInteger(words[1].substr(0, comma), 0, 1000);
    auto c = comma == std::string::npos ? std::nullopt : ParseInteger(words[1].substr(comma + 1), 0, 1000);
    if (!r || !c) {
      *why = cmd + " needs ROW,COL, got '" + words[1] + "'";
      return false;
    }
    if (checkOnly) return true;
    if (!driver_->board()) {
      *why = "there is no board in this scene";
      return false;
    }
    if (cmd == "tap") {
      driver_->Tap(static_cast<int>(*r), static_cast<int>(*c));
      return true;
    }
    // A finger on the cell now, whatever the board is doing: the press lands and the session
    // goes on with the next command without waiting for any turn.
    if (!driver_->Press(static_cast<int>(*r), static_cast<int>(*c))) {
      *why = "no cell " + words[1] + " on this board";
      return false;
    }
    const int64_t limit = eng_->clock.shownUnits() + engine::SecondsToUnits(60);
    while (eng_->input.HasPending() && eng_->clock.shownUnits() < limit) StepOnce(limit);
    return true;
  }
  if (cmd == "wait") {
    if (!need(1, "wait SECONDS")) return false;
    auto s = Seconds(words[1], 0, 36000);
    if (!s) {
      *why = "wait needs seconds (0 to 36000), got '" + words[1] + "'";
      return false;
    }
    return checkOnly || RunFor(*s);
  }
  if (cmd == "settle") {
    if (!need(0, "settle")) return false;
    return checkOnly || Settle(why);
  }
  if (cmd == "clock") {
    if (!need(1, "clock +SECONDS | clock -SECONDS")) return false;
    const std::string& arg = words[1];
    auto s = arg.size() > 1 && (arg[0] == '+' || arg[0] == '-') ? Seconds(arg.substr(1), 0, 1e10)
                                                                  : std::nullopt;
    if (!s) {
      *why = "clock needs +SECONDS or -SECONDS, got '" + arg + "'";
      return false;
    }
    if (checkOnly) return true;
    const int64_t moved = static_cast<int64_t>(std::llround(*s)) * (arg[0] == '-' ? -1 : 1);
    localMoved_ += moved;
    eng_->localClock.Move(moved);
    // What reads the clock sees the move on the next frame, headless as in the window.
    eng_->RequestNextFrame();
    return true;
  }
  if (cmd == "video") {
    if (!need(1, "video reward|close|fail|none")) return false;
    auto outcome = ParseVideoOutcome(words[1]);
    if (!outcome) {
      *why = "video needs reward, close, fail or none, got '" + words[1] + "'";
      return false;
    }
    if (checkOnly) return true;
    LocalRewardedVideo::outcome = *outcome;
    return true;
  }
  if (cmd == "ad") {
    // The game's own flows never show these: the command asks as a flow would.
    constexpr const char* usage = "ad interstitial|banner|banner-off|fill|nofill";
    if (!need(1, usage)) return false;
    const std::string& what = words[1];
    if (checkOnly && (what == "fill" || what == "nofill")) return true;
    if (what == "fill" || what == "nofill") {
      LocalDisplayAds::fill = what == "fill";
      return true;
    }
    if (what != "interstitial" && what != "banner" && what != "banner-off") {
      *why = std::string("usage: ") + usage;
      return false;
    }
    if (checkOnly) return true;
    if (!Ads_IS::instance) {
      *why = "there is no ad controller";
      return false;
    }
    if (what == "interstitial")
      Ads_IS::ShowAd();  // not shown (ads removed, none loaded) is an answer, not a fault
    else if (what == "banner")
      Ads_IS::instance->RequestBanner();
    else
      Ads_IS::instance->HideBanner();
    // What was asked for comes on screen on the next frame, headless as in the window.
    RunFor(1.0 / 60.0);
    return true;
  }
  if (cmd == "store") {
    std::string reason;
    auto outcome = LocalStore::ParseOutcome({words.begin() + 1, words.end()}, &reason, why);
    if (!outcome) return false;
    if (checkOnly) return true;
    LocalStore::outcome = *outcome;
    if (*outcome == StoreOutcome::Fail) LocalStore::failReason = reason;
    return true;
  }
  if (cmd == "pause" || cmd == "resume") {
    if (!need(0, cmd == "pause" ? "pause" : "resume")) return false;
    if (checkOnly) return true;
    host_.SetBackground(cmd == "pause");
    eng_->Pause(cmd == "pause");
    return true;
  }
  if (cmd == "back") {
    if (!need(0, "back")) return false;
    if (checkOnly) return true;
    eng_->input.Push(engine::Input::EventType::Back);
    const int64_t limit = eng_->clock.shownUnits() + engine::SecondsToUnits(60);
    while (eng_->input.HasPending() && eng_->clock.shownUnits() < limit) StepOnce(limit);
    // The app closes as it does on a phone: quit notifications, and nothing more runs.
    if (eng_->quitRequested()) Stop();
    return true;
  }
  if (cmd == "restart") {
    if (!need(0, "restart")) return false;
    if (checkOnly) return true;
    Stop();
    if (!Start()) {
      *why = "the game did not start again: " + startError_;
      return false;
    }
    return true;
  }
  if (cmd == "dump") {
    if (!need(0, "dump")) return false;
    if (checkOnly) return true;
    out_ << Dump().dump() << "\n";
    return true;
  }
  if (cmd == "shot") {
    if (!need(1, "shot FILE")) return false;
    return checkOnly || host_.Shot(*eng_, words[1], why);
  }
  *why = "unknown command '" + cmd + "'";
  return false;
}

int Session::Run(std::istream& script, const std::string& scriptName, std::ostream& err) {
  // Every line is read and checked before the game starts: a typo on the last line is
  // reported at once, not after playing everything above it.
  std::vector<std::string> lines;
  for (std::string line; std::getline(script, line);) lines.push_back(std::move(line));
  auto refuse = [&](size_t index, const std::string& why) {
    err << scriptName << ":" << index + 1 << ": " << why << "\n";
    return 2;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string why;
    if (!Execute(lines[i], &why, /*checkOnly=*/true)) return refuse(i, why);
  }
  spill_ = std::tmpfile();
  if (!Start()) {
    err << startError_ << "\n";
    return 2;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string why;
    if (!Execute(lines[i], &why)) return refuse(i, why);
  }
  Stop();
  std::string why;
  if (!PrintEvents(&why)) {
    err << scriptName << ": " << why << "\n";
    return 1;
  }
  return 0;
}

std::vector<std::string> SessionCommandNames() {
  return {"press",  "touch", "tap",  "press-cell", "play", "wait", "settle",  "clock", "video", "ad", "store",
          "drag",   "pause",  "resume", "back", "restart", "dump",  "shot"};
}
