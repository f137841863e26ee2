// The engine context: the frame loop, the routine scheduler, objects and scenes.
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "engine/log.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
// One engine per thread: the bot plays on several threads at once.
thread_local Engine* g_current = nullptr;
}

int64_t SecondsToUnits(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds > 1e9) seconds = 1e9;
  return static_cast<int64_t>(std::ceil(seconds * kUnitsPerSecond - 1e-3));
}

namespace detail {
namespace {
thread_local std::coroutine_handle<> t_handedOver;
}

void HandOver(std::coroutine_handle<> next) noexcept {
  // Only a routine resumed by RunRoutine may hand over: anything else would leave the next
  // one to whichever loop runs after.
  assert(!t_handedOver && "a routine handed over twice");
  t_handedOver = next;
}

void RunRoutine(std::coroutine_handle<> first) {
  // A routine started from inside a running one (StartRoutine) runs a loop of its own, nested,
  // which has handed over everything by the time the outer routine goes on.
  for (std::coroutine_handle<> h = first; h; h = std::exchange(t_handedOver, {})) h.resume();
}

void Suspend(RoutineRecord* record, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
             std::function<bool()>&& until) {
  Engine::current().SuspendRoutine(record, leaf, kind, seconds, std::move(until));
}
void SuspendToFixedStep(RoutineRecord* record, std::coroutine_handle<> leaf, int64_t units) {
  Engine& eng = Engine::current();
  eng.SuspendRoutine(record, leaf, WaitKind::FixedStep, 0, {});
  record->dueUnits = std::max(record->dueUnits, units);
}
}  // namespace detail

Engine::Engine() {
  assert(!g_current && "only one Engine at a time");
  g_current = this;
}

Engine::~Engine() {
  tearingDown_ = true;
  // Routines first: their frames may hold handles to objects.
  records_.clear();
  waitingOfKind_ = {};
  tweens.Clear();
  while (!roots_.empty()) {
    std::unique_ptr<Object> last = std::move(roots_.back());
    roots_.pop_back();
    last.reset();
  }
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  assert(g_current && "no Engine exists");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

EventSystem& Engine::eventSystem() {
  if (!eventSystem_) eventSystem_ = std::make_unique<EventSystem>();
  return *eventSystem_;
}

// ---------------------------------------------------------------- objects

Object* Engine::CreateObject(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(std::move(name));
  Object* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    // As with components: room for a few children at the first spares the early growth.
    if (parent->children_.capacity() == 0) parent->children_.reserve(4);
    parent->children_.push_back(std::move(obj));
  } else {
    roots_.push_back(std::move(obj));
  }
  return raw;
}

std::unique_ptr<Object> Engine::TakeRoot(Object* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(),
                         [&](const std::unique_ptr<Object>& p) { return p.get() == object; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<Object> owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

void Engine::AdoptRoot(std::unique_ptr<Object> object) {
  object->parent_ = nullptr;
  roots_.push_back(std::move(object));
}

void Engine::Destroy(Object* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  destroyQueue_.emplace_back(object);
  // Outside a frame it goes at once, except while a component is being added: the object may
  // be destroying itself from its own Awake, and AddComponent is about to hand it back. Then it
  // waits for the end of the next frame (or FlushDestroyed).
  if (!inFrame_ && attaching_ == 0) ProcessDestroyQueue();
}

void Engine::FlushDestroyed() {
  if (!inFrame_) ProcessDestroyQueue();
}

void Engine::DestroyImmediate(Object* object) {
  if (object) DeleteObject(object);
}

void Engine::DeleteObject(Object* object) {
  ownerMayHaveGone_ = true;
  if (Object* p = object->parent_) {
    std::unique_ptr<Object> owned = p->DetachChild(object);
    owned.reset();
  } else {
    std::unique_ptr<Object> owned = TakeRoot(object);
    owned.reset();
  }
}

void Engine::ProcessDestroyQueue() {
  while (!destroyQueue_.empty()) {
    // The queue takes over the buffer of a batch done before, so that it does not grow from
    // nothing each frame; a queue emptied from within a deletion takes none and grows anew.
    std::vector<Ref<Object>> batch = std::exchange(spareDestroyQueue_, {});
    batch.clear();
    batch.swap(destroyQueue_);
    for (auto& ref : batch)
      if (Object* o = ref.get()) DeleteObject(o);
    batch.clear();
    if (batch.capacity() > spareDestroyQueue_.capacity()) spareDestroyQueue_ = std::move(batch);
  }
  SweepDeadRoutines();
}

static Object* FindActive(const Object& o, const std::string& name) {
  if (!o.activeSelf()) return nullptr;
  if (o.name == name) return const_cast<Object*>(&o);
  for (auto& c : o.children())
    if (Object* f = FindActive(*c, name)) return f;
  return nullptr;
}

Object* Engine::Find(const std::string& name) const {
  for (auto& r : roots_)
    if (Object* f = FindActive(*r, name)) return f;
  return nullptr;
}

static void VisitActive(Object& o, const std::function<void(Object&)>& fn) {
  if (!o.activeSelf()) return;
  fn(o);
  for (size_t i = 0; i < o.children().size(); ++i) VisitActive(*o.children()[i], fn);
}

void Engine::ForEachActive(const std::function<void(Object&)>& fn) const {
  for (size_t i = 0; i < roots_.size(); ++i) VisitActive(*roots_[i], fn);
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, std::function<void()> build) {
  scenes_[name] = std::move(build);
}

void Engine::LoadScene(const std::string& name) {
  if (!scenes_.count(name)) {
    Log("Scene not found: " + name);
    return;
  }
  pendingScene_ = name;
  if (!inFrame_) FinishFrame();
}

// ---------------------------------------------------------------- routines

void Engine::StartRoutine(Routine&& routine, Trackable* owner) {
  if (!routine.handle) return;
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextRoutineId_++;
  rec->root = std::move(routine);
  rec->owner = Ref<Trackable>(owner);
  rec->hasOwner = owner != nullptr;
  RoutineRecord* raw = rec.get();
  raw->root.handle.promise().record = raw;
  records_.emplace(raw->id, std::move(rec));
  raw->leaf = raw->root.handle;
  Resume(raw);
}

void Engine::SuspendRoutine(RoutineRecord* record, std::coroutine_handle<> leaf,
                            detail::WaitKind kind, double seconds, std::function<bool()>&& until) {
  StopWaiting(record);
  record->leaf = leaf;
  record->kind = kind;
  record->waiting = true;
  ++WaitingOf(kind);
  record->armedFrame = clock.frameCount;
  // Most waits have no condition, and most routines never had one: nothing to move then.
  if (until || record->until) record->until = std::move(until);
  switch (kind) {
    case detail::WaitKind::Seconds:
      record->dueUnits = clock.nowUnits + SecondsToUnits(seconds);
      break;
    case detail::WaitKind::FixedStep:
      record->dueUnits = clock.nextFixedUnits;
      break;
    default:
      record->dueUnits = clock.nowUnits;
      break;
  }
}

void Engine::Resume(RoutineRecord* record) {
  uint64_t id = record->id;
  StopWaiting(record);
  detail::RunRoutine(record->leaf);
  auto it = records_.find(id);
  if (it != records_.end() && it->second->root.handle.done()) records_.erase(it);
}

void Engine::RunDueRoutines(detail::WaitKind kind) {
  // Collect first: routines resumed now may start or suspend others, which wait for later.
  // Nested calls happen (a routine resumed here may end a frame's work that runs routines),
  // so each depth of nesting has a buffer of its own, kept for the next frames. A nested call
  // may add one, moving the others: the buffer is reached by its place, never held by reference.
  const size_t slot = dueDepth_++;
  if (slot == dueBuffers_.size()) dueBuffers_.emplace_back();
  dueBuffers_[slot].clear();
  {
    std::vector<DueRoutine>& due = dueBuffers_[slot];
    for (auto& [id, rec] : records_) {
      if (!rec->waiting || rec->kind != kind) continue;
      bool ready = false;
      switch (kind) {
        case detail::WaitKind::Seconds:
          // A wait always spans at least one frame, even a wait of 0 s.
          ready = rec->dueUnits <= clock.nowUnits && rec->armedFrame < clock.frameCount;
          break;
        case detail::WaitKind::NextFrame:
          ready = rec->armedFrame < clock.frameCount;
          break;
        case detail::WaitKind::EndOfFrame:
          ready = true;
          break;
        case detail::WaitKind::FixedStep:
          ready = rec->dueUnits <= fixedBoundary_;
          break;
        case detail::WaitKind::Until:
          ready = rec->armedFrame < clock.frameCount;
          break;
      }
      if (ready) due.push_back({rec->dueUnits, id});
    }
    if (kind == detail::WaitKind::Seconds && due.size() > 1) {
      // Earlier deadlines first; equal deadlines in start order (ids grow with it, and the walk
      // above went in id order, so the pair is a key no two share).
      std::sort(due.begin(), due.end(), [](const DueRoutine& a, const DueRoutine& b) {
        return a.dueUnits != b.dueUnits ? a.dueUnits < b.dueUnits : a.id < b.id;
      });
    }
  }
  for (size_t k = 0; k < dueBuffers_[slot].size(); ++k) {
    const uint64_t id = dueBuffers_[slot][k].id;
    auto it = records_.find(id);
    if (it == records_.end()) continue;
    RoutineRecord* rec = it->second.get();
    if (!rec->waiting || rec->kind != kind) continue;
    if (rec->hasOwner && !rec->owner) {
      StopWaiting(rec);
      records_.erase(it);
      continue;
    }
    if (kind == detail::WaitKind::Until && !rec->until()) continue;
    Resume(rec);
  }
  --dueDepth_;
}

void Engine::SweepDeadRoutines() {
  // Owners are objects and components, and both only go through DeleteObject or Unregister:
  // with neither since the last sweep, no routine can have lost its owner. A routine running
  // right now whose owner is gone is left for the next sweep, which must then look again.
  if (!ownerMayHaveGone_) return;
  bool runningOrphan = false;
  for (auto it = records_.begin(); it != records_.end();) {
    RoutineRecord* rec = it->second.get();
    if (rec->hasOwner && !rec->owner) {
      if (rec->waiting) {
        StopWaiting(rec);
        it = records_.erase(it);
        continue;
      }
      runningOrphan = true;
    }
    ++it;
  }
  ownerMayHaveGone_ = runningOrphan;
}

// ---------------------------------------------------------------- frames

void Engine::Register(Component* c) {
  c->registryIndex_ = 0;  // registered; frames reach it through the lists below
  if (c->updates_) {
    c->updaterIndex_ = updaters_.size();
    updaters_.push_back(c);
  }
  pendingStart_.push_back(c);
  pendingQuietEpoch_ = 0;
}

void Engine::SetUpdating(Component* c, bool on) {
  bool listed = c->updaterIndex_ < updaters_.size() && updaters_[c->updaterIndex_] == c;
  if (on && !listed) {
    c->updaterIndex_ = updaters_.size();
    // Turned on during this frame's updates: it is updated in this frame too, after those
    // already called (a tap flagged by the board is resolved on the frame of the press).
    updaters_.push_back(c);
  } else if (!on && listed) {
    updaters_[c->updaterIndex_] = nullptr;
    c->updaterIndex_ = SIZE_MAX;
    ++updaterHoles_;
  }
}

void Engine::Unregister(Component* c) {
  ownerMayHaveGone_ = true;
  if (tearingDown_) {  // everything goes: no list needs to stay right
    c->registryIndex_ = c->updaterIndex_ = SIZE_MAX;
    return;
  }
  if (c->updaterIndex_ < updaters_.size() && updaters_[c->updaterIndex_] == c) {
    updaters_[c->updaterIndex_] = nullptr;
    ++updaterHoles_;
  }
  if (!c->started_) std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
  std::replace(frameComponents_.begin(), frameComponents_.end(), c, static_cast<Component*>(nullptr));
  c->registryIndex_ = c->updaterIndex_ = SIZE_MAX;
}

void Engine::CompactUpdaters() {
  if (updaterHoles_ == 0) return;
  size_t out = 0;
  for (Component* c : updaters_)
    if (c) {
      c->updaterIndex_ = out;
      updaters_[out++] = c;
    }
  updaters_.resize(out);
  updaterHoles_ = 0;
}

static bool Live(const Component* c) {
  return c && c->enabled && !c->gameObject()->destroyed() && c->gameObject()->activeInHierarchy();
}

void Engine::Step(const std::function<void()>& draw) {
  // Looked at again after each frame: the frame that ends the hurry stops it.
  for (int ahead = 0; ahead < fastForward; ++ahead) {
    RunFrame({});
    clock.aheadUnits += kFrameUnits;
  }
  RunFrame(draw);
}

void Engine::RunFrame(const std::function<void()>& draw) {
  inFrame_ = true;
  frameRequested_ = false;
  clock.frameCount += 1;
  clock.nowUnits += kFrameUnits;
  tweens.nowUnits_ = clock.nowUnits;

  // Fixed steps that fall inside this frame.
  while (clock.nextFixedUnits <= clock.nowUnits) {
    fixedBoundary_ = clock.nextFixedUnits;
    clock.nextFixedUnits += kFixedUnits;
    RunRoutines(detail::WaitKind::FixedStep);
  }

  input.BeginFrame();
  // Screen UI first: a press it takes must already be hidden when the game's updates look.
  if (eventSystem_ && !eventSystem_->empty()) eventSystem_->Process(*this);

  // Components added during the frame start on the next one. A component removed during the
  // frame is cleared from the snapshot as it goes.
  if (!pendingStart_.empty() && !PendingQuiet()) {
    frameComponents_.swap(pendingStart_);
    pendingStart_.clear();
    for (size_t k = 0; k < frameComponents_.size(); ++k) {
      Component* c = frameComponents_[k];
      if (!c) continue;
      if (Live(c)) {
        c->started_ = true;
        c->Start();
      } else if (frameComponents_[k]) {
        pendingStart_.push_back(c);  // inactive: starts once its object is active
      }
    }
    // When every one left waits under an inactive object, none can start until an object
    // is switched on or moved: the frames until then need not look at them.
    const bool quiet = std::none_of(pendingStart_.begin(), pendingStart_.end(), [](Component* c) {
      return c && c->gameObject()->activeInHierarchy();
    });
    if (quiet) pendingQuietEpoch_ = detail::activationEpoch;
  }
  // Straight down the list, which stays in place until the frame ends (holes are only closed
  // then): one switched off meanwhile leaves a hole, one switched on or added goes to the end
  // and is reached in this frame too (added ones have not started: they wait for the next).
  for (size_t k = 0; k < updaters_.size(); ++k) {
    Component* c = updaters_[k];
    if (c && c->started_ && Live(c)) c->Update();
  }
  frameComponents_.clear();

  RunRoutines(detail::WaitKind::NextFrame);
  RunRoutines(detail::WaitKind::Seconds);
  RunRoutines(detail::WaitKind::Until);

  tweens.Advance(clock.nowUnits);

  if (draw) draw();

  RunRoutines(detail::WaitKind::EndOfFrame);
  FinishFrame();
  inFrame_ = false;
}

void Engine::FinishFrame() {
  ProcessDestroyQueue();
  if (updaterHoles_ > updaters_.size() / 4) CompactUpdaters();
  if (!pendingScene_.empty()) {
    std::string name = std::exchange(pendingScene_, {});
    for (auto& r : roots_)
      if (!r->dontDestroyOnLoad) {
        r->destroyRequested_ = true;
        destroyQueue_.emplace_back(r.get());
      }
    ProcessDestroyQueue();
    activeScene_ = name;
    scenes_[name]();
  }
}

int64_t Engine::NextEventUnits() const {
  const int64_t next = clock.nowUnits + kFrameUnits;
  if (frameRequested_ || input.HasPending() || !pendingScene_.empty()) return next;
  int64_t best = INT64_MAX;
  // A routine waiting for the next frame, its end or a condition makes the next frame due.
  if (waitingOfKind_[static_cast<size_t>(detail::WaitKind::NextFrame)] > 0 ||
      waitingOfKind_[static_cast<size_t>(detail::WaitKind::EndOfFrame)] > 0 ||
      waitingOfKind_[static_cast<size_t>(detail::WaitKind::Until)] > 0)
    return next;
  for (auto& [id, rec] : records_) {
    if (!rec->waiting) continue;
    switch (rec->kind) {
      case detail::WaitKind::Seconds:
      case detail::WaitKind::FixedStep:
        best = std::min(best, std::max(rec->dueUnits, next));
        break;
      default:
        return next;
    }
  }
  best = std::min(best, std::max(tweens.NextEventUnits(), next));
  // Components that have not started yet start on the next frame.
  if (!PendingQuiet())
    for (Component* c : pendingStart_)
      if (Live(c)) return next;
  return best;
}

bool Engine::StepToNextEvent(int64_t limitUnits) {
  if (fastForward > 0) {
    // Every shown frame of a hurry runs frames of its own: none to skip.
    if (clock.shownUnits() + kFrameUnits > limitUnits) return false;
    Step();
    return true;
  }
  limitUnits += clock.aheadUnits;  // in game time from here on
  int64_t due = NextEventUnits();
  if (due == INT64_MAX || due > limitUnits) {
    // Nothing happens before the limit: jump to the last whole frame at or before it.
    int64_t target = limitUnits - (limitUnits % kFrameUnits);
    if (target > clock.nowUnits) {
      clock.frameCount += (target - clock.nowUnits) / kFrameUnits;
      clock.nowUnits = target;
      while (clock.nextFixedUnits <= clock.nowUnits) clock.nextFixedUnits += kFixedUnits;
    }
    return false;
  }
  // Round the due time up to a frame boundary and skip the frames before it.
  int64_t frameAligned = ((due + kFrameUnits - 1) / kFrameUnits) * kFrameUnits;
  int64_t skip = (frameAligned - clock.nowUnits) / kFrameUnits - 1;
  if (skip > 0) {
    clock.frameCount += skip;
    clock.nowUnits += skip * kFrameUnits;
  }
  Step();
  return true;
}

void Engine::Pause(bool paused) {
  ForEachActive([&](Object& o) {
    for (auto& c : o.components()) c->OnApplicationPause(paused);
  });
}

void Engine::Quit() {
  ForEachActive([&](Object& o) {
    for (auto& c : o.components()) c->OnApplicationQuit();
  });
}

}  // namespace engine
