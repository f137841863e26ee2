// The engine context: objects and scenes, the clock, routines, tweens, input, resources,
// settings and random numbers. One Engine is current at a time (the game's services reach it
// through Engine::current()); tests make a fresh one per case.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/input.h"
#include "engine/local_clock.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/settings.h"
#include "engine/tween.h"

namespace engine {

class EventSystem;

struct RoutineRecord {
  uint64_t id = 0;
  Routine root;
  Ref<Trackable> owner;
  bool hasOwner = false;
  detail::WaitKind kind = detail::WaitKind::NextFrame;
  std::coroutine_handle<> leaf;
  int64_t dueUnits = 0;
  int64_t armedFrame = 0;  // frame in which the wait began
  std::function<bool()> until;
  bool waiting = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine& current();
  static bool exists();

  // ---- objects ----
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // Deferred to the end of the frame; the object still exists (and tests true) until then.
  void Destroy(Object* object);
  // Outside a frame: deletes what Destroy has queued now.
  void FlushDestroyed();
  // Deletes the object and its subtree at once, even inside a frame. Only for objects nothing
  // else has seen yet (a screen whose loading failed): code still holding a raw pointer to
  // them would be left with a dangling one.
  void DestroyImmediate(Object* object);
  // First active object with that name, searching every scene root depth-first.
  Object* Find(const std::string& name) const;
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  void ForEachActive(const std::function<void(Object&)>& fn) const;

  // ---- scenes ----
  void RegisterScene(const std::string& name, std::function<void()> build);
  // Loads at the end of the current frame (at once when no frame is running): every root
  // object not marked dontDestroyOnLoad is destroyed, then the scene's builder runs.
  void LoadScene(const std::string& name);
  const std::string& activeScene() const { return activeScene_; }

  // ---- routines ----
  void StartRoutine(Routine&& routine, Trackable* owner = nullptr);
  size_t RoutineCount() const { return records_.size(); }

  // ---- frames ----
  // Runs one frame of 1/60 s: fixed steps due, input, Start/Update, routines, tweens,
  // then draw (if given), then end-of-frame routines, destruction and scene loading. With
  // `fastForward` set, the `fastForward` frames before it run first, not drawn.
  void Step(const std::function<void()>& draw = {});
  // Headless: moves time straight to the next frame at which anything can happen (a routine
  // or tween due, queued input, a frame request), never past limitUnits of shown time
  // (Clock::shownUnits), and runs that frame. Returns false when nothing is scheduled before
  // the limit (time is then at the limit). While fast-forwarding it runs the next frame.
  bool StepToNextEvent(int64_t limitUnits);
  // Frames run, not drawn, ahead of each frame shown: the game goes on exactly as it would,
  // only faster for the player (a hurried end-of-level show). 0: every frame is shown.
  int fastForward = 0;
  // Anything that must see the next frame (a pending tap, say) asks for it here.
  void RequestNextFrame() { frameRequested_ = true; }

  void Pause(bool paused);
  // Sends the app to the background without closing it (a phone's home screen; the window is
  // minimised). Set by whoever runs the frames; unset, nothing happens.
  std::function<void()> moveTaskToBack;
  // Frames a second the game asks for (the window paces to it; headless ignores it).
  int targetFrameRate = 60;
  void Quit();
  // The game asks to close the app (the back key on the map); the window's loop ends and a
  // scripted session stops there.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  Clock clock;
  LocalClock localClock;  // the player's date and time
  TweenManager tweens;
  Input input;
  Resources resources;
  Settings settings;
  Random random{1};         // game randomness: board draws
  Random cosmetic{7};       // effects only; never influences the game
  int screenWidth = 540;
  int screenHeight = 960;
  // False for a play no one sees or hears (the bot's): what only moves, counts or sounds for
  // the player may skip to its end or stay silent, so long as the game comes out the same.
  bool watched = true;

  // Pointer events for screen canvases, made with the first canvas; hasEventSystem() is
  // false (and a frame skips it) until then.
  EventSystem& eventSystem();
  bool hasEventSystem() const { return eventSystem_ != nullptr; }

  // Internal: used by the routine awaiters.
  void SuspendRoutine(RoutineRecord* record, std::coroutine_handle<> leaf, detail::WaitKind kind,
                      double seconds, std::function<bool()>&& until);

 private:
  void RunRoutines(detail::WaitKind kind) {
    if (WaitingOf(kind) != 0) RunDueRoutines(kind);
  }
  void RunDueRoutines(detail::WaitKind kind);
  void Resume(RoutineRecord* record);
  void FinishFrame();
  void RunFrame(const std::function<void()>& draw);
  void ProcessDestroyQueue();
  void SweepDeadRoutines();
  void DeleteObject(Object* object);
  int64_t NextEventUnits() const;
  std::unique_ptr<Object> TakeRoot(Object* object);
  void AdoptRoot(std::unique_ptr<Object> object);
  void Register(Component* c);
  void SetUpdating(Component* c, bool on);
  void Unregister(Component* c);
  void CompactUpdaters();
  bool PendingQuiet() const { return pendingQuietEpoch_ == detail::activationEpoch; }

  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> spareDestroyQueue_;  // an emptied batch's buffer, for the next
  std::map<std::string, std::function<void()>> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  // Running routines by id, in start order: ids only grow, so a vector stays sorted, and the
  // several walks of every frame go through contiguous memory rather than a tree.
  class RoutineTable {
   public:
    using Entry = std::pair<uint64_t, std::unique_ptr<RoutineRecord>>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    void emplace(uint64_t id, std::unique_ptr<RoutineRecord> rec) {
      entries_.emplace_back(id, std::move(rec));
    }
    iterator find(uint64_t id) {
      auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                 [](const Entry& e, uint64_t key) { return e.first < key; });
      return it != entries_.end() && it->first == id ? it : entries_.end();
    }
    iterator erase(iterator it) { return entries_.erase(it); }

   private:
    std::vector<Entry> entries_;
  };
  RoutineTable records_;
  // How many routines wait for each kind of moment: a frame's walk for a kind nobody waits for
  // is skipped.
  std::array<size_t, 5> waitingOfKind_{};
  size_t& WaitingOf(detail::WaitKind kind) { return waitingOfKind_[static_cast<size_t>(kind)]; }
  void StopWaiting(RoutineRecord* record) {
    if (record->waiting) --WaitingOf(record->kind);
    record->waiting = false;
  }
  uint64_t nextRoutineId_ = 1;
  // Set when an object or component goes; SweepDeadRoutines skips its walk while it is unset.
  bool ownerMayHaveGone_ = false;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  struct DueRoutine {
    int64_t dueUnits;
    uint64_t id;
  };
  std::vector<std::vector<DueRoutine>> dueBuffers_;  // one per depth of nested RunRoutines
  size_t dueDepth_ = 0;
  int attaching_ = 0;  // components being added right now
  // Live components with an Update of their own, in the order they were added (or switched
  // on); a removed one leaves a null until the list is compacted at the end of a frame.
  // Frames walk this list rather than the tree.
  std::vector<Component*> updaters_;
  size_t updaterHoles_ = 0;
  std::vector<Component*> pendingStart_;  // added, not started yet (inactive ones wait here)
  uint64_t pendingQuietEpoch_ = 0;           // activation epoch at which all of those were inactive
  std::vector<Component*> frameComponents_;  // those starting this frame; kept for its room
  int64_t fixedBoundary_ = 0;
  bool frameRequested_ = false;
  bool quitRequested_ = false;
  std::unique_ptr<EventSystem> eventSystem_;
  friend class Object;
  friend class Component;
};

// Shorthands for game code.
inline Engine& E() { return Engine::current(); }
inline float Time() { return Engine::current().clock.time(); }
inline void Destroy(Object* o) { Engine::current().Destroy(o); }

}  // namespace engine
