// coral-soak: the long sanitizer run. Plays every shipped level many times with the bot in one
// process (built with ASan and UBSan by `make soak`) and checks that memory stays flat: the
// resident size after a warm-up pass over all levels and at the end are printed and compared.
//
//   coral-soak [--plays-per-level N] [--threads T] [--levels FIRST-LAST] [--assets DIR]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/common/bot.h"
#include "app/common/cli.h"
#include "engine/log.h"

namespace {

// Resident set size in KiB, from /proc/self/status.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Pass {
  int plays = 0, wins = 0;
};

// One pass of `plays` bot plays over each level; false (with the message) on a refused level.
bool PlayLevels(const GameOptions& base, int first, int last, int plays, int threads, uint64_t seed,
                Pass& pass) {
  for (int level = first; level <= last; ++level) {
    GameOptions options = base;
    options.levelFile = options.assetDir + "/Levels/" + std::to_string(level) + ".json";
    std::string error;
    const BotPolicy policy = level % 2 ? BotPolicy::Random : BotPolicy::Greedy;
    BotSummary s =
        RunBot(options, plays, seed + static_cast<uint64_t>(level), threads, &error, policy);
    if (!error.empty()) {
      std::fprintf(stderr, "coral-soak: %s\n", error.c_str());
      return false;
    }
    pass.plays += s.plays;
    pass.wins += s.wins;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int playsPerLevel = 100, threads = 4, first = 1, last = 100;
  std::string assets = CORAL_ASSET_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--plays-per-level")
      playsPerLevel = std::atoi(value.c_str());
    else if (flag == "--threads")
      threads = std::atoi(value.c_str());
    else if (flag == "--levels" && std::sscanf(value.c_str(), "%d-%d", &first, &last) == 2)
      continue;
    else if (flag == "--assets")
      assets = value;
    else {
      std::fprintf(stderr, "coral-soak: unknown option %s %s\n", flag.c_str(), value.c_str());
      return 2;
    }
  }
  if ((argc - 1) % 2 != 0 || playsPerLevel < 2 || threads < 1 || first < 1 || last < first) {
    std::fprintf(stderr,
                 "usage: coral-soak [--plays-per-level N>=2] [--threads T] [--levels A-B] "
                 "[--assets DIR]\n");
    return 2;
  }
  engine::GetLogSink().toStderr = false;
  GameOptions options;
  options.assetDir = assets;
  options.persistProgress = false;

  const long atStart = ResidentKiB();
  // The warm-up pass fills what stays for the process (caches, the allocator's pools and,
  // under ASan, its quarantine); the rest of the plays must not add to it.
  Pass warm, rest;
  if (!PlayLevels(options, first, last, 1, threads, 1, warm)) return 1;
  const long afterWarmUp = ResidentKiB();
  if (!PlayLevels(options, first, last, playsPerLevel - 1, threads, 1000, rest)) return 1;
  const long atEnd = ResidentKiB();

  const int plays = warm.plays + rest.plays;
  const double growth = afterWarmUp > 0 ? 100.0 * (atEnd - afterWarmUp) / afterWarmUp : 0;
  std::printf(
      "{\"plays\": %d, \"wins\": %d, \"levels\": \"%d-%d\", \"rssStartKiB\": %ld, "
      "\"rssAfterWarmUpKiB\": %ld, \"rssEndKiB\": %ld, \"growthAfterWarmUpPercent\": %.1f}\n",
      plays, warm.wins + rest.wins, first, last, atStart, afterWarmUp, atEnd, growth);
  // Flat: within a tenth of the warmed-up size (allocator pools come and go).
  if (growth > 10.0) {
    std::fprintf(stderr, "coral-soak: memory grew by %.1f%% after the warm-up\n", growth);
    return 1;
  }
  return 0;
}
