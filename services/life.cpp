// The lives clock: Configuration's stored stock and countdown, the lives bar that runs and
// shows it, and the lives popup's refill for coins.
#include "services/life.h"

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/label.h"
#include "foundation/configuration.h"
#include "services/ads_local.h"
#include "services/core_data.h"

// ---------------------------------------------------------------- Configuration's lives

float Configuration::OneLifeRecoveryTime() const {
  const double t =
      static_cast<double>(lifeRecoveryHour) * 3600 + lifeRecoveryMinute * 60 + lifeRecoverySecond;
  // An interval of 0 would hand out every life at once and divide by zero on the way.
  return static_cast<float>(std::max(1.0, t));
}

void Configuration::LoadLifeInfo() {
  engine::Settings& settings = engine::E().settings;
  const float interval = OneLifeRecoveryTime();

  life = maxLife;
  if (settings.HasKey(stringLife)) {
    const int stored = settings.GetInt(stringLife, -1);
    if (stored >= 0 && stored <= maxLife) {
      life = stored;
    } else {
      engine::Log("Lives: the stored " + stringLife + " is not a number of lives from 0 to " +
                  std::to_string(maxLife) + "; taking a full stock");
    }
  }

  timer = 0;
  if (settings.HasKey(stringTimer)) {
    float stored = settings.GetFloat(stringTimer, NAN);
    if (std::isnan(stored) && settings.GetInt(stringTimer, -1) >= 0)
      stored = static_cast<float>(settings.GetInt(stringTimer, 0));
    if (std::isfinite(stored) && stored >= 0) {
      // A countdown longer than one interval can only come from a changed interval or a
      // damaged file; it never makes the player wait longer than one interval.
      timer = std::min(stored, interval);
    } else {
      engine::Log("Lives: the stored " + stringTimer +
                  " is not a countdown in seconds; starting it afresh");
    }
  }
  if (life >= maxLife) timer = 0;

  exitDateTime = settings.GetString(exit_date_time, zeroDateTime);
  if (exitDateTime != zeroDateTime && !engine::LocalClock::FromIso(exitDateTime)) {
    engine::Log("Lives: the stored " + exit_date_time + " '" + exitDateTime +
                "' is not a date; taking it as never set");
    exitDateTime = zeroDateTime;
  }
  exitUtc.reset();
  if (exitDateTime != zeroDateTime && settings.HasKey(exit_utc)) {
    const std::string text = settings.GetString(exit_utc);
    char* end = nullptr;
    const long long utc = std::strtoll(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0')
      exitUtc = utc;
    else
      engine::Log("Lives: the stored " + exit_utc + " '" + text + "' is not a moment; measuring from the local date");
  }
}

void Configuration::SaveLifeInfo() {
  // The countdown is brought up to now first: the date stored with it is now.
  UpdateLifeClock();
  engine::Settings& settings = engine::E().settings;
  settings.SetFloat(stringTimer, timer);
  settings.SetInt(stringLife, life);
  settings.SetString(exit_date_time, exitDateTime);
  if (exitUtc) settings.SetString(exit_utc, std::to_string(*exitUtc));
  settings.Save();
  // A lives bar shows the change on the next frame; a headless run must not jump over it.
  engine::E().RequestNextFrame();
}

double Configuration::TakeElapsedTime() {
  const int64_t localNow = engine::E().localClock.Now();
  const int64_t utcNow = engine::E().localClock.UtcNow();
  // The instant when there is one: local dates differ by the zones they were read in.
  std::optional<int64_t> from;
  int64_t now = utcNow;
  if (exitDateTime != zeroDateTime) {
    if (exitUtc) {
      from = exitUtc;
    } else {
      from = engine::LocalClock::FromIso(exitDateTime);
      now = localNow;
    }
  }
  exitDateTime = engine::LocalClock::ToIso(localNow);
  exitUtc = utcNow;
  // A clock turned back gives nothing, and the countdown runs on from the new time: turning
  // it back and forth again must not credit the same hour twice.
  const int64_t since = from.value_or(now);
  if (now <= since) return 0;
  return static_cast<double>(now - since);
}

void Configuration::AdvanceLifeClock(double d) {
  life = std::clamp(life, 0, maxLife);
  if (life >= maxLife) {
    timer = 0;
    return;
  }
  const double interval = OneLifeRecoveryTime();
  double left = timer;
  if (!(left > 0)) left = interval;  // a countdown starts with the first missing life
  left = std::min(left, interval);
  if (d > 0) left -= d;
  // A life for every interval that ended, also for several in one go (a long absence).
  while (left <= 0 && life < maxLife) {
    ++life;
    left += interval;
  }
  timer = life >= maxLife ? 0.0f : static_cast<float>(left);
}

void Configuration::UpdateLifeClock() {
  AdvanceLifeClock(TakeElapsedTime());
}

bool Configuration::TakeLife() {
  UpdateLifeClock();
  if (life <= 0) return false;
  if (life >= maxLife) timer = OneLifeRecoveryTime();
  --life;
  SaveLifeInfo();
  return true;
}

void Configuration::GiveLife() {
  UpdateLifeClock();
  life = std::min(maxLife, life + 1);
  if (life >= maxLife) timer = 0;
  SaveLifeInfo();
}

std::string Configuration::LifeTimerText() const {
  if (life >= maxLife) return std::to_string(life) + "/" + std::to_string(life);
  const double t = std::max(0.0f, timer);
  const long long h = static_cast<long long>(std::floor(t / 3600));
  const long long m = static_cast<long long>(std::floor((t - 3600.0 * h) / 60));
  const long long s = static_cast<long long>(std::floor(t - 3600.0 * h - 60.0 * m));
  char buf[64];
  if (lifeRecoveryHour >= 1)
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, s);
  else
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, s);
  return buf;
}

void Configuration::OnApplicationPause(bool paused) {
  if (paused) SaveLifeInfo();
}

void Configuration::OnApplicationQuit() {
  SaveLifeInfo();
}

// ---------------------------------------------------------------- the lives bar

namespace {

void SetText(engine::Label* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void Life::Start() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) {
    engine::Log("Life: no Configuration; the lives bar stays empty");
    return;
  }
  engine::Settings& settings = engine::E().settings;
  if (!settings.HasKey(Configuration::stringLife)) {
    cfg->life = cfg->maxLife;
    ShowLife();
    SetText(timerText, std::to_string(cfg->life) + "/" + std::to_string(cfg->life));
    settings.SetInt(Configuration::stringLife, cfg->life);
    settings.Save();
  }
  if (cfg->timer == 0) cfg->LoadLifeInfo();
  oneLifeRecoveryTime = cfg->OneLifeRecoveryTime();
  Refresh();
  StartCoroutine(Tick());
}

void Life::Update() {
  Refresh();
}

// Headless runs jump over idle frames: a countdown on screen wakes on every whole second of
// shown time, which is when a session's local clock moves on, so both runs show the same
// (shown and game time differ by the frames a hurried end-of-level show ran ahead).
float ToNextWholeSecond() {
  const int64_t into = engine::E().clock.shownUnits() % engine::kUnitsPerSecond;
  return static_cast<float>(engine::kUnitsPerSecond - into) / static_cast<float>(engine::kUnitsPerSecond);
}

engine::Routine Life::Tick() {
  for (;;) {
    co_await engine::Wait(ToNextWholeSecond());
    Refresh();
  }
}

void Life::Refresh() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  if (!runTimer && cfg->life < cfg->maxLife) runTimer = CheckRecoveryTime();
  if (runTimer) CalculateTimer(static_cast<float>(cfg->TakeElapsedTime()));
  if (cfg->life < cfg->maxLife) {
    ShowLife();
    SetText(timerText, cfg->LifeTimerText());
  } else {
    ShowLife();
    SetText(timerText, std::to_string(cfg->life) + "/" + std::to_string(cfg->life));
    runTimer = false;
    cfg->timer = 0;
  }
}

void Life::ShowLife() {
  if (Configuration* cfg = Configuration::instance) SetText(lifeText, std::to_string(cfg->life));
}

bool Life::CheckRecoveryTime() {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return false;
  const double elapsed = cfg->TakeElapsedTime();
  const double interval = cfg->OneLifeRecoveryTime();
  if (elapsed > interval * (cfg->maxLife - cfg->life)) {
    cfg->life = cfg->maxLife;
    ShowLife();
    cfg->timer = 0;
    return false;
  }
  CalculateTimer(static_cast<float>(elapsed));
  return true;
}

void Life::CalculateTimer(float d) {
  if (Configuration* cfg = Configuration::instance) cfg->AdvanceLifeClock(d);
  ShowLife();
}

void Life::AddLife(int count) {
  Configuration* cfg = Configuration::instance;
  if (!cfg) return;
  cfg->UpdateLifeClock();
  cfg->life = std::clamp(cfg->life + std::max(0, count), 0, cfg->maxLife);
  if (cfg->life >= cfg->maxLife) cfg->timer = 0;
  cfg->SaveLifeInfo();
  Refresh();
}

void Life::ReduceLife(int /*count*/) {
  if (Configuration* cfg = Configuration::instance) cfg->TakeLife();
  Refresh();
}

void Life::OnApplicationPause(bool paused) {
  if (paused) return;
  if (Configuration* cfg = Configuration::instance) cfg->LoadLifeInfo();
  runTimer = false;
  Refresh();
}

// ---------------------------------------------------------------- registration

namespace {

void RegisterOnce() {
  using engine::ObjectField;
  using engine::Operation;
  using engine::ValueField;
  using engine::WidgetField;
  auto& registry = engine::ComponentRegistry::Global();
  registry.Register<Life>(
      "Life",
      {WidgetField<Life, engine::Label>("lifeText", &Life::lifeText),
       WidgetField<Life, engine::Label>("timerText", &Life::timerText)},
      {Operation("AddLife", &Life::AddLife), Operation("ReduceLife", &Life::ReduceLife)});
  RegisterVideoAdClasses();
}

}  // namespace

void RegisterLivesAndAdsClasses() {
  static std::once_flag once;
  std::call_once(once, RegisterOnce);
}
