// What the fuzz targets share: a private scratch folder per process, writing an input there as
// a file, and the screening of inputs that hit faults already known and being mended elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// A folder of this process's own, made on first use (under $TMPDIR, else /tmp) and removed at
// exit. Every input is written into it, so parallel fuzzing jobs never share a file.
const std::string& ScratchDir();

// Replaces `name` in the scratch folder with `bytes`; returns its path.
std::string WriteScratch(const std::string& name, std::string_view bytes);

// Put at the top of each input's run: keeps the game's log off stderr, and forgets the lines
// the run wrote when it ends. The log keeps its lines for tests; kept across inputs they look
// to libFuzzer like memory that every input leaves behind, and it then runs a leak scan after
// each one.
struct InputScope {
  InputScope();
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;
  ~InputScope();
};

// Removes every file of the scratch folder (what a reader kept aside from the last input).
void ClearScratch();

// The input as text (every input is one: the readers take any bytes).
std::string TextInput(const uint8_t* data, size_t size);

}  // namespace fuzz
