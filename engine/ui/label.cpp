// The rich-text subset labels understand.
#include "engine/ui/label.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {

// Turns marked-up text into runs of one style each. Label::Runs hands the label's text and style
// to ParseRichText, which scans left to right, gathering literal text in `pending` and emitting it
// whenever a tag is about to change the style. Opened tags wait on a stack with the style each one
// replaced, so closing a tag restores a saved style. ParseColor and ParseSize answer nullopt for a
// value they can't read, which leaves that tag in the text. PlainText joins the cached runs.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<Color> ParseColor(const std::string& v) {
  if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
    // Alpha starts at 1, so the seven-character form, which fills only three channels, is opaque:
    // "#FF8000" gives 1, 128/255 (about 0.5), 0, 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
      auto hi = HexDigit(v[1 + 2 * k]), lo = HexDigit(v[2 + 2 * k]);
      if (!hi || !lo) return std::nullopt;
      ch[k] = static_cast<float>(*hi * 16 + *lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNamed[] = {
      {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.647f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Named& n : kNamed)
    if (v == n.name) return n.color;
  return std::nullopt;
}

// A size in canvas units, or a percentage of the current size.
std::optional<float> ParseSize(const std::string& v, float current) {
  if (v.empty()) return std::nullopt;
  const bool percent = v.back() == '%';
  const std::string number = percent ? v.substr(0, v.size() - 1) : v;
  if (number.empty()) return std::nullopt;
  // strtof alone would also take signs, exponents, hex, "inf" and "nan"; only digits and dots get
  // past here.
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
  char* end = nullptr;
  const float n = std::strtof(number.c_str(), &end);
  // The end check rejects "1.2.3", where strtof stops at the second dot, and a lone "." where it
  // reads nothing. The upper limit is on the number as written, before a percentage is applied.
  if (end != number.c_str() + number.size() || !(n > 0) || n > 10000) return std::nullopt;
  return percent ? current * n / 100.0f : n;
}

bool SameStyle(const RichRun& a, const RichStyle& s) {
  return a.color.r == s.color.r && a.color.g == s.color.g && a.color.b == s.color.b &&
         a.color.a == s.color.a && a.size == s.size && a.bold == s.bold;
}

}  // namespace

std::vector<RichRun> ParseRichText(const std::string& text, const RichStyle& base) {
  enum class Kind { Color, Size, Bold };
  struct Open {
    Kind kind;
    RichStyle before;
  };
  std::vector<RichRun> runs;
  std::vector<Open> open;
  RichStyle style = base;
  const auto emit = [&](const std::string& piece) {
    if (piece.empty()) return;
    // Joining here keeps an unknown tag from splitting its neighbours: "a</b>c" with nothing open
    // is emitted in two pieces but ends as one run.
    if (!runs.empty() && SameStyle(runs.back(), style)) {
      runs.back().text += piece;
    } else {
      runs.push_back({piece, style.color, style.size, style.bold});
    }
  };
  // Closes the innermost open tag of that kind and what was opened inside it; false when
  // none is open.
  const auto close = [&](Kind kind) {
    for (size_t k = open.size(); k-- > 0;)
      if (open[k].kind == kind) {
        style = open[k].before;
        // Everything opened inside goes too: in "<b><color=red>x</b>y</color>", </b> also ends the
        // red, so </color> finds nothing open and stays as text.
        open.resize(k);
        return true;
      }
    return false;
  };

  size_t i = 0;
  std::string pending;
  while (i < text.size()) {
    if (text[i] != '<') {
      const size_t next = text.find('<', i);
      pending.append(text, i, next == std::string::npos ? std::string::npos : next - i);
      i = next == std::string::npos ? text.size() : next;
      continue;
    }
    const size_t end = text.find('>', i + 1);
    // A tag never spans another '<': "a < b <b>c" keeps the first '<' as text.
    const size_t nextOpen = text.find('<', i + 1);
    if (end == std::string::npos || (nextOpen != std::string::npos && nextOpen < end)) {
      pending += '<';
      ++i;
      continue;
    }
    const std::string tag = text.substr(i + 1, end - i - 1);
    bool understood = false;
    RichStyle next = style;
    std::optional<Kind> opens;
    if (tag == "b") {
      next.bold = true;
      opens = Kind::Bold;
    } else if (tag == "/b") {
      understood = true;
      // The text so far belongs to the style before the tag, so it must be emitted before close()
      // changes `style`.
      emit(pending), pending.clear();
      understood = close(Kind::Bold);
    } else if (tag == "/color" || tag == "/size") {
      emit(pending), pending.clear();
      understood = close(tag == "/color" ? Kind::Color : Kind::Size);
    } else if (tag.rfind("color=", 0) == 0) {
      if (auto c = ParseColor(tag.substr(6))) {
        next.color = *c;
        opens = Kind::Color;
      }
    } else if (tag.rfind("size=", 0) == 0) {
      // A percentage is of the size in force here, so nesting multiplies: at 48, <size=50%> gives
      // 24 and another inside it gives 12.
      if (auto s = ParseSize(tag.substr(5), style.size)) {
        next.size = *s;
        opens = Kind::Size;
      }
    }
    if (opens) {
      emit(pending), pending.clear();
      // Pushed even when the style doesn't change, as with <b> in an already bold label, so that
      // its closing tag has an entry to match.
      open.push_back({*opens, style});
      style = next;
      understood = true;
    }
    if (!understood) pending += text.substr(i, end - i + 1);
    i = end + 1;
  }
  emit(pending);
  return runs;
}

std::string Label::PlainText() const {
  std::string out;
  for (const RichRun& r : Runs()) out += r.text;
  return out;
}

// The reference is to the label's own cache, so a later call after a text or style change replaces
// the runs behind it.
const std::vector<RichRun>& Label::Runs() const {
  const RichStyle style{color, fontSize, bold};
  // `parsed_` forces the first parse, when the saved text and style don't yet describe any result.
  const bool same = parsed_ && parsedText_ == text && parsedStyle_.size == style.size &&
                    parsedStyle_.bold == style.bold && parsedStyle_.color.r == style.color.r &&
                    parsedStyle_.color.g == style.color.g &&
                    parsedStyle_.color.b == style.color.b && parsedStyle_.color.a == style.color.a;
  if (!same) {
    runs_ = ParseRichText(text, style);
    parsedText_ = text;
    parsedStyle_ = style;
    parsed_ = true;
  }
  return runs_;
}

}  // namespace engine
