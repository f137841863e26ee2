// Command-line parsing.
#include "app/common/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

// Turns command-line words into typed options, handing problems back as text rather than printing
// them. ParseArgs walks the words once and writes straight into the caller's ParsedArgs, so
// options read before a refusal stay set. Its numeric options and both halves of ParseSize go
// through ParseInteger, which enforces the range.
std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi) {
  // Twenty characters fit the longest 64-bit value, -9223372036854775808 with its sign.
  if (text.empty() || text.size() > 20) return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so a stale value would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must reach the last character, so "12x" is refused instead of read as 12.
  if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<std::string> ParseArgs(int argc, char** argv, int first,
                                     const std::vector<std::string>& extraFlags,
                                     const std::vector<std::string>& extraSwitches,
                                     ParsedArgs* args) {
  ParsedArgs& out = *args;
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      out.positional.push_back(a);
      continue;
    }
    // Switches are matched before a value is taken; otherwise one would swallow the word after it.
    if (has(extraSwitches, a)) {
      out.extra.emplace_back(a, "");
      continue;
    }
    if (a == "--no-tutorial") {
      out.game.tutorial = false;
      continue;
    }
    if (i + 1 >= argc) {
      return "option " + a + " needs a value";
    }
    // The next word is taken whatever it looks like, even one starting with "--".
    std::string v = argv[++i];
    if (a == "--level") {
      auto n = ParseInteger(v, 1, 100000);
      if (!n) {
        return "--level needs a level number, got '" + v + "'";
      }
      out.game.level = static_cast<int>(*n);
    } else if (a == "--level-file") {
      out.game.levelFile = v;
    } else if (a == "--stage") {
      auto n = ParseInteger(v, 1, 100000);
      if (!n) {
        return "--stage needs a level number, got '" + v + "'";
      }
      out.game.stage = static_cast<int>(*n);
    } else if (a == "--data-dir") {
      out.game.dataDir = v;
    } else if (a == "--config") {
      out.game.configFile = v;
    } else if (a == "--remote-settings") {
      out.game.remoteSettingsFile = v;
    } else if (a == "--scene") {
      out.game.scene = v;
    } else if (a == "--assets") {
      out.game.assetDir = v;
    } else if (a == "--seed") {
      // The upper bound is 2^53 - 1, the same limit PlaySeed masks its results to.
      auto n = ParseInteger(v, 0, 9007199254740991LL);
      if (!n) {
        return "--seed needs a whole number, got '" + v + "'";
      }
      out.game.seed = static_cast<uint64_t>(*n);
      out.game.seedGiven = true;
    } else if (has(extraFlags, a)) {
      out.extra.emplace_back(a, v);
    } else {
      return "unknown option " + a;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ParseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  auto w = x == std::string::npos ? std::nullopt : ParseInteger(text.substr(0, x), 1, 16384);
  // For "540x960" x is 3, giving "540" and "960"; a second 'x' stays in the height and fails
  // there.
  auto h = x == std::string::npos ? std::nullopt : ParseInteger(text.substr(x + 1), 1, 16384);
  if (!w || !h) return "needs WIDTHxHEIGHT, got '" + text + "'";
  *width = static_cast<int>(*w);
  *height = static_cast<int>(*h);
  return std::nullopt;
}
