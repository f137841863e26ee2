// coral-soak: the long sanitizer run. Plays every shipped level many times with the bot in one
// process (built with ASan and UBSan by `make soak`) and checks that memory stays flat: the
// resident size is sampled through the run, and the second half of the plays must not add to
// it by more than a twentieth. The first half is where the sanitizer's own bookkeeping fills
// (its quarantine of freed memory, 256 MB, and the allocation stacks it records).
//
//   coral-soak [--plays-per-level N] [--threads T] [--levels FIRST-LAST] [--assets DIR]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
  std::vector<long> rss;  // KiB, after each tenth of the levels
};

// `plays` bot plays over each level; false (with the message) on a refused level.
bool PlayLevels(const GameOptions& base, int first, int last, int plays, int threads, uint64_t seed,
                Pass& pass) {
  const int span = last - first + 1;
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
    if ((level - first + 1) * 10 % span < 10) pass.rss.push_back(ResidentKiB());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int playsPerLevel = 100, threads = 4, firstLevel = 1, lastLevel = 100;
  std::string assets = CORAL_ASSET_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--plays-per-level")
      playsPerLevel = std::atoi(value.c_str());
    else if (flag == "--threads")
      threads = std::atoi(value.c_str());
    else if (flag == "--levels" &&
             std::sscanf(value.c_str(), "%d-%d", &firstLevel, &lastLevel) == 2)
      continue;
    else if (flag == "--assets")
      assets = value;
    else {
      std::fprintf(stderr, "coral-soak: unknown option %s %s\n", flag.c_str(), value.c_str());
      return 2;
    }
  }
  if ((argc - 1) % 2 != 0 || playsPerLevel < 2 || threads < 1 || firstLevel < 1 ||
      lastLevel < firstLevel) {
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
  // Two halves of the plays, each over every level.
  Pass first, second;
  const int half = playsPerLevel / 2;
  if (!PlayLevels(options, firstLevel, lastLevel, half, threads, 1, first)) return 1;
  if (!PlayLevels(options, firstLevel, lastLevel, playsPerLevel - half, threads, 1000000, second))
    return 1;
  const long atHalf = first.rss.back(), atEnd = second.rss.back();
  std::string series;
  for (const Pass* p : {&first, &second})
    for (long kib : p->rss) series += (series.empty() ? "" : ", ") + std::to_string(kib);
  const double growth = 100.0 * static_cast<double>(atEnd - atHalf) / static_cast<double>(atHalf);
  std::printf(
      "{\"plays\": %d, \"wins\": %d, \"levels\": \"%d-%d\", \"rssStartKiB\": %ld, "
      "\"rssHalfKiB\": %ld, \"rssEndKiB\": %ld, \"secondHalfGrowthPercent\": %.1f, "
      "\"rssKiB\": [%s]}\n",
      first.plays + second.plays, first.wins + second.wins, firstLevel, lastLevel, atStart, atHalf,
      atEnd, growth, series.c_str());
  if (growth > 5.0) {
    std::fprintf(stderr, "coral-soak: memory grew by %.1f%% over the second half\n", growth);
    return 1;
  }
  return 0;
}
