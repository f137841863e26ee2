// The browser build's side of the page: what the page's script may call in the game, and what
// the game tells the page. Only the browser build compiles browser.cpp; the page's script is
// web/coral.js.
//
//   coral_dump()              the game's state as JSON text (what SetDump was given)
//   coral_set_background(1)   the tab was hidden (0: shown again): pause notifications
//   coral_frame_stats()       frame CPU time so far, as JSON text
//   coral_cell_point(r, c)    where a finger presses the board's cell: "[x, y]" in the
//                             game's screen pixels, or "null" (what SetCellPoint was given)
//
// Files the game changes are in memory until the page copies them to the browser's storage:
// every change asks the page to (Module.onStorageChanged).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace engine::sdl {
class Platform;
}

namespace engine::sdl::browser {

// The running game the page's calls go to (the platform's loop sets it).
void Attach(Platform* platform, Engine* eng);
// The game's run is over with this exit code (Module.onRunEnded): it did not start, or a
// counted run has ended.
void Ended(int code);
// What coral_dump() answers.
void SetDump(std::function<std::string()> dump);
// What coral_cell_point(row, col) answers.
void SetCellPoint(std::function<std::string(int, int)> point);

}  // namespace engine::sdl::browser
