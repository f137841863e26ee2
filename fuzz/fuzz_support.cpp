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

// Owns the folder for as long as the object lives: the constructor creates it on disk and the
// destructor deletes it with its contents.
struct Scratch {
  std::string dir;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/coral-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real path afterwards.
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
  // Built on the first call and destroyed at normal exit; if the constructor throws, the next call
  // tries again.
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
  // Only the entries go; the folder itself stays, so the path from ScratchDir remains usable.
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

std::string TextInput(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
