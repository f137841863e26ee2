// Debug log: lines go to stderr (unless silenced) and are kept for tests to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

void Log(std::string_view line);

struct LogSink {
  bool toStderr = true;
  std::vector<std::string> lines;
};
LogSink& GetLogSink();

}  // namespace engine
