// Command-line parsing.
#include "app/common/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

// Turns command-line words into typed options and reports bad input through return values.
// ParseArgs walks the words once and stops at the first error, keeping what it read so far, so
// callers check error first. Its numbers and those of ParseSize pass through ParseInteger, whose
// range check makes the later narrowing casts fit.
std::optional<long long> ParseInteger(const std::string& text, long long lo, long long hi) {
  // Twenty characters hold the longest 64-bit value, sign included. Empty text must go here, since
  // strtoll would yield 0 with nothing left over.
  if (text.empty() || text.size() > 20) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

ParsedArgs ParseArgs(int argc, char** argv, int first, const std::vector<std::string>& extraFlags,
                     const std::vector<std::string>& extraSwitches) {
  ParsedArgs out;
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      out.positional.push_back(a);
      continue;
    }
    // Switches are matched before a value is taken, so the word after one is read on its own.
    if (has(extraSwitches, a)) {
      out.extra.emplace_back(a, "");
      continue;
    }
    if (a == "--no-tutorial") {
      out.game.tutorial = false;
      continue;
    }
    if (i + 1 >= argc) {
      out.error = "option " + a + " needs a value";
      return out;
    }
    // The next word is the value whatever it looks like: "--seed -1" gets as far as the range
    // check and is refused there.
    std::string v = argv[++i];
    if (a == "--level") {
      auto n = ParseInteger(v, 1, 100000);
      if (!n) {
        out.error = "--level needs a level number, got '" + v + "'";
        return out;
      }
      out.game.level = static_cast<int>(*n);
    } else if (a == "--level-file") {
      out.game.levelFile = v;
    } else if (a == "--stage") {
      auto n = ParseInteger(v, 1, 100000);
      if (!n) {
        out.error = "--stage needs a level number, got '" + v + "'";
        return out;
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
      // The bound is 2^53 - 1, the same as the mask in PlaySeed, so a bot play's seed fits.
      auto n = ParseInteger(v, 0, 9007199254740991LL);
      if (!n) {
        out.error = "--seed needs a whole number, got '" + v + "'";
        return out;
      }
      out.game.seed = static_cast<uint64_t>(*n);
      out.game.seedGiven = true;
    } else if (has(extraFlags, a)) {
      out.extra.emplace_back(a, v);
    } else {
      out.error = "unknown option " + a;
      return out;
    }
  }
  return out;
}

bool ParseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto w = ParseInteger(text.substr(0, x), 1, 16384);
  // Splitting at the first x leaves "960x2" from "540x960x2", which ParseInteger refuses.
  auto h = ParseInteger(text.substr(x + 1), 1, 16384);
  // The outputs stay untouched unless both halves are good.
  if (!w || !h) return false;
  *width = static_cast<int>(*w);
  *height = static_cast<int>(*h);
  return true;
}
