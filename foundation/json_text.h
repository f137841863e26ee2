// Reading JSON text that comes from outside the program (level files, tunables): size and
// nesting are checked before a tree is built, so a hostile file costs neither memory nor stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Parses `text` into `out`. Returns the reason when the text is longer than maxBytes, nests
// arrays and objects deeper than maxDepth, or is not JSON; `out` is then left untouched.
std::optional<std::string> ParseJsonText(std::string_view text, size_t maxBytes, int maxDepth,
                                         nlohmann::json& out);

// The deepest nesting of arrays and objects in the text (brackets inside strings don't
// count). Stops counting once maxDepth is exceeded, returning maxDepth + 1.
int JsonNestingDepth(std::string_view text, int maxDepth);
