// Local date and time.
#include "engine/local_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/clock.h"

namespace engine {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts January and February as months 10 and 11 of the year before, so a leap day falls at the
  // year's end and shifts no later month.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, 146097 days. 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The last term matters on an era's final day: doe 146096 gives 145999 / 365 = 399, where
  // without it the year would come out as 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

int64_t SystemLocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return static_cast<int64_t>(now);
  // The local calendar fields are counted as if they were UTC, so the zone is already in the
  // result.
  return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday)) *
             86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

int64_t LocalClock::Now() const {
  // zone_ is added only to simulated time, since SystemLocalNow already follows the system's zone;
  // offset_ applies to both.
  const int64_t base =
      game_ ? start_ + zone_ + game_->shownUnits() / kUnitsPerSecond : SystemLocalNow();
  return base + offset_;
}

int64_t LocalClock::UtcNow() const {
  const int64_t base =
      game_ ? start_ + game_->shownUnits() / kUnitsPerSecond : static_cast<int64_t>(std::time(nullptr));
  return base + offset_;
}

// Keeps the pointer without owning it; a null game goes back to the system clock. Earlier Move and
// SetZone amounts stay.
void LocalClock::Simulate(int64_t start, const Clock* game) {
  start_ = start;
  game_ = game;
}

std::string LocalClock::ToIso(int64_t s) {
  // Rounds down, where plain division would round towards zero: -1 gives day -1 and rest 86399, so
  // 1969-12-31T23:59:59.
  int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  int64_t rest = s - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return buf;
}

std::optional<int64_t> LocalClock::FromIso(const std::string& text) {
  // Exactly YYYY-MM-DDTHH:MM:SS; a fractional part, if present, is ignored.
  if (text.size() < 19) return std::nullopt;
  // Does no bounds check: the length test above covers the furthest read, index 18.
  auto digits = [&](size_t at, size_t n, int& out) {
    out = 0;
    for (size_t k = at; k < at + n; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      out = out * 10 + (text[k] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  if (!digits(0, 4, y) || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
      !digits(8, 2, d) || (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, h) ||
      text[13] != ':' || !digits(14, 2, mi) || text[16] != ':' || !digits(17, 2, se))
    return std::nullopt;
  // A zone suffix such as Z is refused.
  if (text.size() > 19 && text[19] != '.') return std::nullopt;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays; February 29 passes here and is settled by the
  // leap test below.
  if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || se > 59)
    return std::nullopt;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return std::nullopt;
  return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
         mi * 60 + se;
}

}  // namespace engine
