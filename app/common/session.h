// Scripted sessions: the whole game driven from a script of commands, one a line, through the
// same start-up and the same input path as a finger. `coral-sim play` runs one headless,
// `coral-rush --script` in the window; the same seed and script print the same lines.
//
// The commands are read in Session::Execute (session.cpp); the README's table lists them.
#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/common/cli.h"
#include "engine/math.h"

namespace engine {
class Engine;
}
class SimDriver;

// What differs between the window and a headless run.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // The window draws and presents every frame: the session then steps every frame through
  // RunFrame. Headless, idle frames are jumped over.
  virtual bool stepsEveryFrame() const = 0;
  virtual void RunFrame(engine::Engine& eng) = 0;
  // Screen size in pixels for a newly started game.
  virtual void ApplyScreenSize(engine::Engine& eng) = 0;
  // Writes a PNG of the current frame; false with a reason.
  virtual bool Shot(engine::Engine& eng, const std::string& file, std::string* error) = 0;
  // The app went to the background or came back (the window is hidden or shown).
  virtual void SetBackground(bool /*background*/) {}
};

// Headless and without pictures, for sessions run inside another program (the fuzz target,
// tests): idle frames are jumped over and `shot` is refused with `why`.
class PicturelessHost : public SessionHost {
 public:
  explicit PicturelessHost(std::string why = "no pictures here") : why_(std::move(why)) {}
  bool stepsEveryFrame() const override { return false; }
  void RunFrame(engine::Engine& eng) override;
  void ApplyScreenSize(engine::Engine& eng) override;
  bool Shot(engine::Engine&, const std::string&, std::string* error) override {
    *error = why_;
    return false;
  }

 private:
  std::string why_;
};

class Session {
 public:
  Session(GameOptions options, SessionHost& host, std::ostream& out);
  ~Session();

  // Checks every line, starts the game and runs the script; returns the exit code: 0, 2 for a
  // line that is not a command or a command that cannot be carried out (reported on `err`
  // with the script name and line), 1 for an internal fault.
  int Run(std::istream& script, const std::string& scriptName, std::ostream& err);

  // One JSON object of the state, as `dump` prints it.
  nlohmann::ordered_json Dump();
  engine::Engine* engine() { return eng_.get(); }

  // Start-up failure (bad level or tunables): the message, and the session does not run.
  const std::string& startError() const { return startError_; }

 private:
  bool Start();
  void Stop();
  // checkOnly: only whether the line is a command written as it should be; nothing runs.
  bool Execute(const std::string& line, std::string* why, bool checkOnly = false);
  bool Press(const std::string& target, std::string* why, std::optional<engine::Vector3> dragBy = std::nullopt,
             bool toWhateverIsThere = false);
  bool RunFor(double seconds);
  bool Settle(std::string* why);
  void StepOnce(int64_t limitUnits);
  // Events go to a scratch file as they happen (the closing line copies it out), so memory
  // stays flat however long the session runs.
  void Spill(const nlohmann::ordered_json& event);
  bool PrintEvents(std::string* why);

  GameOptions options_;
  SessionHost& host_;
  std::ostream& out_;
  std::unique_ptr<engine::Engine> eng_;
  std::unique_ptr<SimDriver> driver_;
  std::string startError_;
  double timeOffset_ = 0;          // game seconds of earlier runs (before a restart)
  int64_t localStart_ = 0;         // the simulated local clock when the session began
  int64_t localMoved_ = 0;         // seconds moved by `clock` so far
  std::FILE* spill_ = nullptr;
  bool spilledAny_ = false;
  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();  // when no scratch file
};

// The state as `dump` prints it, for any running game: `time` is the game's seconds since it
// started (the `t` field), `seed` the board's. The browser build serves this to its page.
nlohmann::ordered_json DumpGame(engine::Engine& eng, const SimDriver& driver, double time, uint64_t seed);

// The session command names, in the order the README lists them.
std::vector<std::string> SessionCommandNames();
