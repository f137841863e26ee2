// Timed routines as C++20 coroutines. Starting one runs it at once up to its first wait;
// it then resumes on a later frame. A routine belongs to an owner and ends with it.
//
//   engine::Routine Fade() {
//     co_await engine::Wait(0.5f);       // seconds of game time
//     co_await engine::NextFrame();
//     co_await engine::EndOfFrame();      // after this frame has been drawn
//     co_await engine::FixedStep();       // the next fixed step (0.02 s grid)
//     co_await engine::WaitUntil([&] { return done; });  // polled every frame
//     co_await OtherRoutine();            // runs the other routine to its end
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineRecord;  // scheduler bookkeeping of one started routine (and its children)

namespace detail {
// A routine that starts the routine it awaits, or ends while another awaits it, does not
// resume that one itself: it names it here and suspends, and the loop that resumed it
// (detail::RunRoutine) resumes the one named, and so on until a routine waits for a later
// moment. The order is the one a direct hand-over would give, but however long a chain of
// routines awaiting routines, the stack holds one of them at a time, with or without the
// platform's tail calls (the browser's WebAssembly may have none).
void HandOver(std::coroutine_handle<> next) noexcept;
// Resumes `first`, then whatever it hands over, until none is.
void RunRoutine(std::coroutine_handle<> first);
}  // namespace detail

struct [[nodiscard]] Routine {
  struct promise_type {
    RoutineRecord* record = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() {
      return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      [[gnu::noinline]] void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto c = h.promise().continuation) detail::HandOver(c);
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }

  // Awaiting a routine runs it (as part of the awaiting routine) until it ends.
  bool await_ready() const noexcept { return !handle || handle.done(); }
  [[gnu::noinline]] void await_suspend(Handle parent) noexcept {
    handle.promise().record = parent.promise().record;
    handle.promise().continuation = parent;
    detail::HandOver(handle);
  }
  void await_resume() const noexcept {}

  Handle handle;
};

// The awaiters' await_suspend functions are kept out of line. Inlined into a routine, a wait
// polled in a loop (`while (n > 0) co_await Wait(0.1f);`) right before another wait or the
// routine's end crashes clang 14's coroutine splitting at -O2; later clangs keep every
// await_suspend out of line themselves.
namespace detail {
enum class WaitKind { Seconds, NextFrame, EndOfFrame, FixedStep, Until };
void Suspend(RoutineRecord* record, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
             std::function<bool()>&& until);
void SuspendToFixedStep(RoutineRecord* record, std::coroutine_handle<> leaf, int64_t units);
}  // namespace detail

struct Wait {
  explicit Wait(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  [[gnu::noinline]] void await_suspend(Routine::Handle h) const {
    detail::Suspend(h.promise().record, h, detail::WaitKind::Seconds, seconds, {});
  }
  void await_resume() const noexcept {}
};

template <detail::WaitKind K>
struct FrameWait {
  bool await_ready() const noexcept { return false; }
  [[gnu::noinline]] void await_suspend(Routine::Handle h) const {
    detail::Suspend(h.promise().record, h, K, 0, {});
  }
  void await_resume() const noexcept {}
};
using NextFrame = FrameWait<detail::WaitKind::NextFrame>;
using EndOfFrame = FrameWait<detail::WaitKind::EndOfFrame>;
using FixedStep = FrameWait<detail::WaitKind::FixedStep>;

// The fixed step at `units` (a multiple of the fixed step; the next one if that has passed),
// skipping those before it: for a routine that knows its steps until then change nothing.
struct FixedStepAt {
  explicit FixedStepAt(int64_t u) : units(u) {}
  int64_t units;
  bool await_ready() const noexcept { return false; }
  [[gnu::noinline]] void await_suspend(Routine::Handle h) const {
    detail::SuspendToFixedStep(h.promise().record, h, units);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  [[gnu::noinline]] void await_suspend(Routine::Handle h) {
    detail::Suspend(h.promise().record, h, detail::WaitKind::Until, 0, std::move(condition));
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
