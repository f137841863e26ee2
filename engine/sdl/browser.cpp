// The functions the page calls, and the storage hand-over.
#ifdef __EMSCRIPTEN__

#include "engine/sdl/browser.h"

#include <emscripten.h>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/sdl/platform.h"

namespace engine::sdl::browser {

namespace {

Platform* g_platform = nullptr;
Engine* g_engine = nullptr;
std::function<std::string()> g_dump;
std::function<std::string(int, int)> g_cellPoint;
std::string g_answer;  // the last text handed to the page; valid until the next call

}  // namespace

void Attach(Platform* platform, Engine* eng) {
  g_platform = platform;
  g_engine = eng;
  // Saves are written aside and renamed in memory; the page then copies the folder to
  // IndexedDB, so what lasts there is always a whole file.
  files::onChanged = [] { EM_ASM({ if (Module.onStorageChanged) Module.onStorageChanged(); }); };
  // The page fetches the packaged files the start screen does not need after the first frame
  // (web/coral.js), and says here when they are in the file system.
  files::stillArriving = [] { return EM_ASM_INT({ return Module.coralFilesPending ? 1 : 0; }) != 0; };
}

void Ended(int code) {
  EM_ASM({ if (Module.onRunEnded) Module.onRunEnded($0); }, code);
}

void SetDump(std::function<std::string()> dump) { g_dump = std::move(dump); }
void SetCellPoint(std::function<std::string(int, int)> point) { g_cellPoint = std::move(point); }

}  // namespace engine::sdl::browser

using namespace engine::sdl::browser;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* coral_dump() {
  g_answer = g_dump ? g_dump() : std::string("null");
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* coral_cell_point(int row, int col) {
  g_answer = g_cellPoint ? g_cellPoint(row, col) : std::string("null");
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void coral_set_background(int background) {
  if (g_platform && g_engine) g_platform->SetBackground(*g_engine, background != 0);
}

EMSCRIPTEN_KEEPALIVE const char* coral_frame_stats() {
  g_answer = g_platform ? g_platform->FrameStats() : std::string("null");
  return g_answer.c_str();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
