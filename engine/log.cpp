// Debug log implementation.
#include "engine/log.h"

#include <cstdio>

namespace engine {

LogSink& GetLogSink() {
  // Each thread has its own sink, so a test reads only its own thread's lines.
  static thread_local LogSink sink;
  return sink;
}

void Log(std::string_view line) {
  LogSink& sink = GetLogSink();
  if (sink.toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  // Past 10000 kept lines, new ones go only to stderr.
  if (sink.lines.size() < 10000) sink.lines.emplace_back(line);
}

}  // namespace engine
