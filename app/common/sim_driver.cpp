// Headless play driver.
#include "app/common/sim_driver.h"

#include <algorithm>
#include <string_view>

#include "board/item.h"
#include "board/item_grid.h"
#include "board/node.h"
#include "engine/render.h"
#include "flow/sfx_manager.h"
#include "services/analytics.h"
#include "services/core_data.h"

namespace {

// These are compared whole in LevelEnded, so the "(Clone)" ending has to be part of each name.
constexpr std::string_view kEndPopups[] = {"WinPopup(Clone)", "LosePopup(Clone)"};

// The size test comes first because the unsigned subtraction would wrap for a shorter string. For
// "WinPopup(Clone)" and "(Clone)" the sizes are 15 and 7, so the comparison starts at index 8.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// The hooks are shared slots holding a single handler, and each lambda captures `this`. A second
// recording driver would therefore replace the first one's hooks. Sounds are recorded only if the
// SFXManager exists by now.
SimDriver::SimDriver(engine::Engine& eng, bool recordEvents) : eng_(eng), record_(recordEvents) {
  if (record_ && SFXManager::instance) {
    SFXManager::instance->onRequest = [this](const SfxRequest& r) {
      Record({eng_.clock.shownTime(), "sound", r.name, r.played ? 1 : 0});
    };
  }
  if (record_) CoreData::onSave = [this] { Record({eng_.clock.shownTime(), "save", "items.dat"}); };
  if (record_) {
    Analytics::onEvent = [this](const nlohmann::ordered_json& line) {
      // A line without a "type" gives an event with an empty name. "type" and "time" are left out
      // of the fields because the event already carries them as its name and `t`.
      SimEvent e{eng_.clock.shownTime(), "analytics", line.value("type", std::string())};
      for (auto& [k, v] : line.items())
        if (k != "type" && k != "time") e.fields[k] = v;
      Record(std::move(e));
    };
  }
}

// The hooks would otherwise call into a destroyed driver. One that does not record leaves them
// alone, since they may belong to another.
SimDriver::~SimDriver() {
  if (record_ && SFXManager::instance) SFXManager::instance->onRequest = nullptr;
  if (record_) CoreData::onSave = nullptr;
  if (record_) Analytics::onEvent = nullptr;
}

// Only a successful lookup is kept; while there is no board, every call searches again.
itemGrid* SimDriver::board() const {
  if (!board_) {
    engine::Object* o = eng_.Find("Board");
    board_ = o ? o->GetComponent<itemGrid>() : nullptr;
  }
  return board_.get();
}

engine::Object* SimDriver::canvas() const {
  if (!canvas_) canvas_ = eng_.Find("Canvas");
  return canvas_.get();
}

bool SimDriver::ReadyForPress() const {
  const itemGrid* b = board();
  return b && b->TakesPress();
}

bool SimDriver::LevelEnded() const {
  // The end popups are opened under the canvas; looking there is much cheaper than a search
  // of the whole scene after every frame.
  engine::Object* c = canvas();
  if (!c) return false;
  // An inactive end popup does not count here, although PopupNames would still list it.
  for (auto& child : c->children())
    if (!child->destroyed() && child->activeSelf())
      for (std::string_view name : kEndPopups)
        if (child->name == name) return true;
  return false;
}

std::vector<std::string> SimDriver::PopupNames() const {
  std::vector<std::string> open;
  if (engine::Object* c = canvas())
    for (auto& child : c->children())
      if (!child->destroyed() && EndsWith(child->name, "(Clone)")) open.push_back(child->name);
  return open;
}

// Keeps the last match, so a later child of the canvas counts as being in front of an earlier one.
engine::Object* SimDriver::FrontPopup() const {
  engine::Object* front = nullptr;
  if (engine::Object* c = canvas())
    for (auto& child : c->children())
      if (!child->destroyed() && EndsWith(child->name, "(Clone)")) front = child.get();
  return front;
}

void SimDriver::Observe() {
  if (!record_) return;
  const double t = eng_.clock.shownTime();
  if (const itemGrid* b = board()) {
    int s = static_cast<int>(b->state);
    // lastState_ starts at -1, so the first look normally records the state the board is already
    // in.
    if (s != lastState_) {
      lastState_ = s;
      Record({t, "state", Name(b->state)});
    }
  }
  // Popups are copies named "<Template>(Clone)" under the canvas.
  std::vector<std::string> open = PopupNames();
  for (const std::string& name : open)
    if (std::find(openPopups_.begin(), openPopups_.end(), name) == openPopups_.end())
      Record({t, "popup", name});
  // Replacing the whole list forgets closed popups, so one that opens again later is recorded
  // again. Closing itself makes no event.
  openPopups_ = std::move(open);
}

bool SimDriver::StepOnce(int64_t limitUnits) {
  bool stepped = true;
  if (stepEveryFrame) {
    // A frame that would end past the limit is not begun, and neither Observe nor onFrame runs.
    // One ending exactly on the limit still runs.
    if (eng_.clock.shownUnits() + engine::kFrameUnits > limitUnits) return false;
    if (stepFrame)
      stepFrame();
    else
      eng_.Step();
  } else {
    stepped = eng_.StepToNextEvent(limitUnits);
  }
  Observe();
  if (onFrame) onFrame();
  return stepped;
}

bool SimDriver::RunUntilReady() {
  // Fixed once before the loop, so the patience covers the whole wait and not each step.
  const int64_t limit = eng_.clock.shownUnits() + engine::SecondsToUnits(kPatienceSeconds);
  Observe();
  while (!ReadyForPress() && !LevelEnded()) {
    if (!StepOnce(limit)) return false;
    // Leaving here still returns true, so with stopWhen set a true result does not prove that the
    // board is ready.
    if (stopWhen && stopWhen()) break;
  }
  return true;
}

bool SimDriver::CanPress() const { return ReadyForPress() && !eng_.input.HasPending(); }

std::optional<engine::Vector3> SimDriver::CellScreenPoint(int row, int col) const {
  itemGrid* b = board();
  engine::Camera* cam = engine::Camera::main();
  Node* node = b ? b->GetNode(row, col) : nullptr;
  // The node serves only to prove that the cell exists; the position comes from the board.
  if (!b || !cam || !node) return std::nullopt;
  engine::Vector3 world = b->gameObject()->TransformPoint(b->NodeLocalPosition(row, col));
  return cam->WorldToScreenPoint(world);
}

bool SimDriver::Press(int row, int col) {
  const std::optional<engine::Vector3> screen = CellScreenPoint(row, col);
  if (!screen) return false;
  eng_.input.Push(engine::Input::EventType::Down, *screen);
  eng_.input.Push(engine::Input::EventType::Up, *screen);
  return true;
}

SimTap SimDriver::Tap(int row, int col) {
  SimTap tap{row, col, false};
  // RunUntilReady also succeeds when the level has ended, hence the second test.
  if (!RunUntilReady() || LevelEnded()) return tap;
  if (!Press(row, col)) return tap;
  const int64_t limit = eng_.clock.shownUnits() + engine::SecondsToUnits(kPatienceSeconds);
  while (eng_.input.HasPending()) StepOnce(limit);
  // The press resolves on its own frame or the next one, always before the release.
  tap.accepted = board()->lockSwap;
  // `accepted` is read before this run, which carries on until the board is ready again. The
  // result is ignored, so an accepted tap does not promise that the turn finished.
  RunUntilReady();
  return tap;
}

void SimDriver::Settle(double seconds) {
  const int64_t limit = eng_.clock.shownUnits() + engine::SecondsToUnits(seconds);
  while (eng_.clock.shownUnits() < limit)
    if (!StepOnce(limit)) break;
  // Looks once even when the loop never ran, as with zero seconds.
  Observe();
}

void SimDriver::Record(SimEvent e) {
  if (onEvent)
    onEvent(e);
  else
    events_.push_back(std::move(e));
}

nlohmann::ordered_json SimDriver::EventJson(const SimEvent& e) {
  // Times in whole milliseconds keep the output identical across runs and machines.
  double t = static_cast<double>(static_cast<long long>(e.t * 1000.0 + 0.5)) / 1000.0;
  nlohmann::ordered_json j = {{"t", t}, {"type", e.type}, {"name", e.name}};
  // -1 marks an event that is not a sound, and the key is then left out; 0 is written as false.
  if (e.played >= 0) j["played"] = e.played == 1;
  if (e.fields.is_object())
    for (auto& [k, v] : e.fields.items()) j[k] = v;
  return j;
}

nlohmann::ordered_json SimDriver::EventsJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const SimEvent& e : events_) out.push_back(EventJson(e));
  return out;
}
