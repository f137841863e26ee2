// Size- and depth-checked JSON parsing.
#include "foundation/json_text.h"

// Refuses oversized or deeply nested JSON text before handing it to the parser. ParseJsonText
// checks the length, then the depth, and then builds the tree. The depth scan is one pass without
// recursion, tracking strings and escapes so that ["[["] counts as depth 1.
int JsonNestingDepth(std::string_view text, int maxDepth) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
      continue;
    }
    switch (ch) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > maxDepth) return maxDepth + 1;
        break;
      case ']':
      case '}':
        // A stray closer leaves the depth at zero; matching bracket kinds is left to the parser.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<std::string> ParseJsonText(std::string_view text, size_t maxBytes, int maxDepth,
                                         nlohmann::json& out) {
  if (text.size() > maxBytes)
    return "file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
  if (JsonNestingDepth(text, maxDepth) > maxDepth)
    return "JSON nests deeper than " + std::to_string(maxDepth) + " levels";
  try {
    // parse returns a finished tree before the assignment, so a throw leaves out unchanged.
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // A syntax fault, or a number no double can hold ("1e400"). Keep the position and
    // reason, drop the library's "[json.exception...] " tag.
    std::string what = e.what();
    size_t tag = what.find("] ");
    return "not valid JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2));
  }
  return std::nullopt;
}
