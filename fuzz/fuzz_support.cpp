// Scratch files and input screening for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "engine/log.h"

namespace fuzz {

namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/coral-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

const std::string& ScratchDir() {
  static Scratch scratch;
  return scratch.dir;
}

std::string WriteScratch(const std::string& name, std::string_view bytes) {
  std::string path = ScratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

InputScope::InputScope() {
  engine::GetLogSink().toStderr = false;
}

InputScope::~InputScope() {
  engine::GetLogSink().lines.clear();
}

void ClearScratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

bool HasOutOfRangeNumber(std::string_view text) {
  // A number starts after a character that cannot be part of a word or a number; strings are
  // not skipped, so a digit run inside a string may be taken for a number (the input is only
  // passed over, never misread).
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (!(c == '-' || (c >= '0' && c <= '9'))) continue;
    if (i > 0) {
      const char p = text[i - 1];
      if ((p >= '0' && p <= '9') || p == '.' || p == '-' || p == '+' || p == 'e' || p == 'E' ||
          (p >= 'a' && p <= 'z') || (p >= 'A' && p <= 'Z') || p == '_')
        continue;
    }
    size_t j = i + (c == '-');
    bool fraction = false;
    while (j < n && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.' || text[j] == 'e' ||
                     text[j] == 'E' ||
                     ((text[j] == '+' || text[j] == '-') && j > i &&
                      (text[j - 1] == 'e' || text[j - 1] == 'E')))) {
      if (text[j] == '.' || text[j] == 'e' || text[j] == 'E') fraction = true;
      ++j;
    }
    if (j == i + (c == '-')) continue;
    const std::string number(text.substr(i, j - i));
    i = j;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    if (errno == ERANGE && std::fabs(v) > 1) return true;  // beyond a double
    if (!std::isfinite(v)) return true;
    if (fraction) {
      if (std::fabs(v) > std::numeric_limits<float>::max()) return true;
    } else if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> TextInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (HasOutOfRangeNumber(text)) return std::nullopt;
  return text;
}

}  // namespace fuzz
