// The labels' rich-text subset: what each tag does, and that anything else is shown as
// written rather than lost or crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/label.h"

namespace {

using engine::Color;
using engine::RichRun;

const Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1};

// The defaults repeat the base style given to the parser, so a case spells out only what a tag
// changes. If the base style changes, these must change with it.
struct Want {
  std::string text;
  Color color = kWhite;
  float size = 48;
  bool bold = false;
};

// The tolerance of 0.003 is below one step of a two-digit hex channel, 1/255 or about 0.0039, so a
// channel that is off by one still fails.
bool Same(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 0.003f && std::fabs(a.g - b.g) < 0.003f &&
         std::fabs(a.b - b.b) < 0.003f && std::fabs(a.a - b.a) < 0.003f;
}

TEST(UiRichText, TagsStyleRunsAndAnythingElseIsShownAsWritten) {
  struct Case {
    const char* text;
    std::vector<Want> runs;
  };
  // A percentage is taken of the base size: 50% of 48 is 24. An empty text gives no runs at all,
  // not one empty run.
  const Case cases[] = {
      {"", {}},
      {"plain text", {{"plain text"}}},
      {"a <b>b</b> c", {{"a "}, {"b", kWhite, 48, true}, {" c"}}},
      {"<color=#FF0000>red</color>!", {{"red", kRed}, {"!"}}},
      {"<color=#00ff0080>half</color>", {{"half", {0, 1, 0, 128 / 255.0f}}}},
      {"<color=red>named</color>", {{"named", kRed}}},
      {"<size=60>big</size> small", {{"big", kWhite, 60}, {" small"}}},
      {"<size=50%>half</size>", {{"half", kWhite, 24}}},
      {"<color=#FF0000>r<b>rb</b></color>", {{"r", kRed}, {"rb", kRed, 48, true}}},
      {"<b>open to the end", {{"open to the end", kWhite, 48, true}}},
      // Closing an outer tag closes what was opened inside it.
      {"<b><color=#FF0000>x</b>y", {{"x", kRed, 48, true}, {"y"}}},
      // Same style on both sides of a tag pair: one run.
      {"a<b></b>b", {{"ab"}}},
      // Unknown and malformed tags, stray closings and lone brackets are text.
      {"<i>x</i>", {{"<i>x</i>"}}},
      {"<color=#12>x</color>", {{"<color=#12>x</color>"}}},
      {"<color=#GG0000>x", {{"<color=#GG0000>x"}}},
      {"<color=>x", {{"<color=>x"}}},
      {"<size=abc>x", {{"<size=abc>x"}}},
      {"<size=-5>x<size=0>y<size=%>z", {{"<size=-5>x<size=0>y<size=%>z"}}},
      {"a</b>", {{"a</b>"}}},
      {"a < b", {{"a < b"}}},
      {"a <b", {{"a <b"}}},
      {"<>", {{"<>"}}},
      {"<<b>x", {{"<"}, {"x", kWhite, 48, true}}},
      {"3 < 4 <b>and</b> 5 > 4", {{"3 < 4 "}, {"and", kWhite, 48, true}, {" 5 > 4"}}},
  };
  const engine::RichStyle base{kWhite, 48, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<RichRun> got = engine::ParseRichText(c.text, base);
    // The loop below indexes both lists with the same k, so a differing count has to end the test
    // here.
    ASSERT_EQ(got.size(), c.runs.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(got[k].text, c.runs[k].text);
      EXPECT_TRUE(Same(got[k].color, c.runs[k].color));
      EXPECT_FLOAT_EQ(got[k].size, c.runs[k].size);
      EXPECT_EQ(got[k].bold, c.runs[k].bold);
    }
  }
}

TEST(UiRichText, LabelPlainTextDropsTheTagsAndFollowsChanges) {
  engine::Engine eng;
  auto* label = eng.CreateObject("Label")->AddComponent<engine::Label>();
  label->text = "Score <color=#FFB300><b>120</b></color> <oops>";
  // The known tags vanish and their contents join up, while the unknown <oops> stays in the plain
  // text as it was typed.
  EXPECT_EQ(label->PlainText(), "Score 120 <oops>");
  label->text = "Moves <size=80>5</size>";
  EXPECT_EQ(label->PlainText(), "Moves 5");
  // Only the font size changes here, not the text. The runs must still be worked out afresh: the
  // untagged "Moves " follows to 40, and the run with its own size keeps 80.
  label->fontSize = 40;
  // The count is asserted first because the next two checks index into the list.
  ASSERT_EQ(label->Runs().size(), 2u);
  EXPECT_FLOAT_EQ(label->Runs()[0].size, 40);
  EXPECT_FLOAT_EQ(label->Runs()[1].size, 80);
}

}  // namespace
