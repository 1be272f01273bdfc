#include "reference/ascii_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reference/screen_check.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::ExpectGoldenScreen;
using vdx::testing::Harness;
using vdx::testing::KeyPacer;
using vdx::testing::TextOf;
using vdx::testing::TitleOf;

// A fixed clock and a drive of fixed capacity keep the frame the same on every run.
void Steady(Harness& h) {
  h.AddDrive('C', {.capacity_bytes = 1440 * 1024});
  h.front().SetTime(10, 0, 0);
}

std::string EntryText(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d = ", code);
  return buf;
}

// Every code of a page at its column and row: the number, " = " and the character's own cell
// (a blank where the console acts on the code instead of showing it).
void ExpectEntries(const Screen& screen, int first, int last, bool first_page) {
  for (int code = first; code <= last; ++code) {
    const int place = code - first;
    const int col = 5 + 10 * (place / 17);
    const int row = 7 + place % 17;
    EXPECT_EQ(TextOf(screen, col, row, 6), EntryText(code)) << "code " << code;
    const bool control = first_page && (code == 7 || code == 8 || code == 10 || code == 13);
    EXPECT_EQ(screen.At(col + 6, row).ch, control ? ' ' : code) << "code " << code;
    EXPECT_EQ(TextOf(screen, col + 7, row, 3), "   ") << "code " << code;
    EXPECT_EQ(screen.At(col, row).attr & 15, 15) << "code " << code;
  }
}

TEST(AsciiMap, ShowsThreePagesOfEntriesAndMatchesTheGoldenScreens) {
  Harness h;
  Steady(h);
  KeyPacer keys(h, {"x", "<F1>", "y"});
  AsciiMap(h.session());
  ASSERT_EQ(keys.typed(), 3u);
  EXPECT_TRUE(h.front().ScriptEmpty());
  EXPECT_EQ(h.front().Bells(), 0);  // code 7 is not written, so it does not ring
  EXPECT_EQ(TitleOf(keys.before(0)), "ASCII MAP (1/3)");
  EXPECT_EQ(TitleOf(keys.before(1)), "ASCII MAP (2/3)");
  EXPECT_EQ(TitleOf(keys.before(2)), "ASCII MAP (3/3)");
  ExpectEntries(keys.before(0), 0, 118, true);
  ExpectEntries(keys.before(1), 119, 237, false);
  ExpectEntries(keys.before(2), 238, 255, false);
  // 65 is the 15th entry of the fourth column.
  EXPECT_EQ(TextOf(keys.before(0), 35, 21, 7), " 65 = A");
  EXPECT_EQ(keys.before(0).At(11, 7).ch, 0);  // code 0 is a blank cell of its own
  EXPECT_EQ(TextOf(keys.before(2), 15, 7, 7), "255 = \xFF");
  ExpectGoldenScreen(keys.before(0), "ascii_map_1");
  ExpectGoldenScreen(keys.before(1), "ascii_map_2");
  ExpectGoldenScreen(keys.before(2), "ascii_map_3");
  // The key on the last page is dropped unread.
  EXPECT_FALSE(h.con().KeyPressed());
}

TEST(AsciiMap, EscLeavesAtOnceAndAnExtendedKeyTurnsOnePage) {
  const struct {
    std::vector<std::string> keys;
    const char* last_title;
  } cases[] = {
      {{"<Esc>"}, "ASCII MAP (1/3)"},         {{"a", "<Esc>"}, "ASCII MAP (2/3)"},
      {{"<F1>", "<Esc>"}, "ASCII MAP (2/3)"}, {{"<Up>", "<PgDn>", "<Esc>"}, "ASCII MAP (3/3)"},
      {{"a", "b", "c"}, "ASCII MAP (3/3)"},   {{"<Enter>", "<Space>", "<F10>"}, "ASCII MAP (3/3)"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& k : c.keys) trace += k;
    SCOPED_TRACE(trace);
    Harness h;
    KeyPacer keys(h, c.keys);
    AsciiMap(h.session());
    EXPECT_EQ(keys.typed(), c.keys.size());
    EXPECT_TRUE(h.front().ScriptEmpty());
    EXPECT_EQ(TitleOf(h.con().screen()), c.last_title);
    EXPECT_FALSE(h.con().KeyPressed());
  }
}

TEST(AsciiMap, LeavesTheBodyWindowActive) {
  Harness h;
  KeyPacer keys(h, {"a", "b", "c"});
  AsciiMap(h.session());
  EXPECT_EQ(h.con().WinX1(), 5);
  EXPECT_EQ(h.con().WinY1(), 7);
  EXPECT_EQ(h.con().WinX2(), 75);
  EXPECT_EQ(h.con().WinY2(), 23);
}

}  // namespace
}  // namespace vdx
