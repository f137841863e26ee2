// Tweens: move, move along a path, scale, rotate, rotation and position shakes over a
// duration of game time, with eases, loops, names, and start/completion call-backs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

enum class Ease { Linear, OutBack, InOutQuart, InOutCirc, OutQuad, InQuad, InOutSine };
enum class LoopType { Restart, PingPong };

float Evaluate(Ease ease, float t);

struct TweenSpec {
  enum class Kind { MoveLocal, MoveWorld, Path, Scale, Rotate, ShakeRotation, ShakePosition };
  Kind kind = Kind::MoveLocal;
  Vector3 to;                  // target position / scale / euler angles, or shake strength
  std::vector<Vector3> path;   // way points for Path (world positions, current position first)
  float duration = 0;          // seconds (of one loop)
  float delay = 0;             // seconds before it starts
  Ease ease = Ease::Linear;
  int loops = 1;               // -1: forever
  LoopType loopType = LoopType::Restart;
  int vibrato = 10;            // shakes: oscillations over the duration
  std::string name;            // for Kill by name
  std::function<void()> onStart;
  std::function<void()> onComplete;
};

class TweenManager {
 public:
  // Starts a tween on target at the current game time; returns its id.
  uint64_t Start(Object* target, TweenSpec spec);
  // Stops tweens of target (all, or only those with the name). With complete, the tween
  // jumps to its end value and its completion call-back runs.
  void Kill(Object* target, const std::string& name = {}, bool complete = false);
  void KillByName(const std::string& name, bool complete = false);
  bool IsTweening(Object* target, const std::string& name = {}) const;
  size_t Count() const { return tweens_.size(); }

  // Engine side: advance every tween to the given game time (seconds).
  void Advance(int64_t nowUnits);
  // The earliest future time (units) at which a tween starts or ends; INT64_MAX if none.
  int64_t NextEventUnits() const;
  void Clear() { tweens_.clear(); }

 private:
  struct Tween {
    uint64_t id;
    Ref<Object> target;
    TweenSpec spec;
    int64_t startUnits;  // creation time + delay
    int64_t loopUnits;   // the duration of one loop
    bool started = false;
    bool dead = false;
    Vector3 from;
  };
  void Apply(Tween& t, float loopProgress, int loopIndex);
  void Begin(Tween& t);
  std::vector<Tween> tweens_;
  std::vector<std::function<void()>> spareCallbacks_;  // room for Advance's call-back list
  uint64_t nextId_ = 1;
  int64_t nowUnits_ = 0;
  friend class Engine;
};

}  // namespace engine
