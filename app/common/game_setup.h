// Start-up shared by the window and the simulator: global services, templates, tunables,
// the level, and the play scene.
#pragma once

#include <optional>
#include <string>

#include "app/common/cli.h"
#include "engine/engine.h"

class itemGrid;

// Creates the services that live for the whole run (Configuration, StageLoader), registers
// the templates and scenes, reads the tunables and the --config overrides, and loads the
// level the options name. Returns an error message (bad config, bad level file) or nullopt.
std::optional<std::string> SetUpGame(engine::Engine& eng, const GameOptions& options);

// Name of the play scene.
inline constexpr const char* kPlayScene = "Play";
// Name of the level map scene.
inline constexpr const char* kMapScene = "Map";

// The board controller of the current play scene, or nullptr.
itemGrid* FindBoard();
