#include "shell/input.h"

#include <gtest/gtest.h>

#include "shell/screen.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

// Writes a prompt in the body window and reads a line in mode 1.
std::string ReadInBody(Harness& h, const char* keys, bool masked = false) {
  DrawScreen(h.session(), "T");
  h.con().Write("File to split: ");
  h.front().Type(keys);
  std::string text = "junk";
  InputLine(h.session(), text, 1, masked);
  return text;
}

TEST(InputLine, EnterAtOnceGivesEmptyTextAndNoUnderscore) {
  Harness h;
  EXPECT_EQ(ReadInBody(h, "<Enter>"), "");
  EXPECT_EQ(h.Text(5, 7, 20), "File to split:      ");
  EXPECT_EQ(h.con().WinX1(), 1);  // whole screen active
  EXPECT_EQ(h.con().WhereX(), 1);
  EXPECT_EQ(h.con().WhereY(), 8);
}

TEST(InputLine, BackspaceRemovesTheLastCharacter) {
  Harness h;
  EXPECT_EQ(ReadInBody(h, "ab<Bksp>c<Enter>"), "ac");
  EXPECT_EQ(h.Text(5, 7, 18), "File to split: ac ");
  EXPECT_EQ(h.Char(22, 7), ' ');
}

TEST(InputLine, BackspaceAtTheStartChangesNothing) {
  Harness h;
  EXPECT_EQ(ReadInBody(h, "<Bksp><Bksp>x<Enter>"), "x");
  EXPECT_EQ(h.Text(1, 7, 21),
            "  "
            "\xba"
            " File to split: x ");
}

TEST(InputLine, ExtendedKeysAndEscAreTakenAsTyped) {
  Harness h;
  EXPECT_EQ(ReadInBody(h, "<F1><Esc><Tab><Enter>"), std::string("\x00\x3b\x1b\x09", 4));
}

TEST(InputLine, ReadsDirectlyAfterThePromptInModeOne) {
  Harness h;
  DrawScreen(h.session(), "T");
  h.con().Write("Destination: ");  // 13 characters + 1 blank gives column 15
  h.con().Write(" ");
  ASSERT_EQ(h.con().WhereX(), 15);
  h.front().Type("Z<Enter>");
  std::string text;
  InputLine(h.session(), text, 1);
  EXPECT_EQ(h.Char(19, 7), 'Z');
}

TEST(InputLine, ModeThreeOutsideTheScreenShiftsNothing) {
  for (int mode : {0, 3}) {
    Harness h;
    h.con().GotoXY(41, 22);
    h.front().Type("Q<Enter>");
    std::string text;
    InputLine(h.session(), text, mode);
    EXPECT_EQ(text, "Q");
    EXPECT_EQ(h.Char(41, 22), 'Q') << mode;
  }
}

TEST(InputLine, ModeTwoReadsInTheSplitSizeWindow) {
  Harness h;
  h.con().Window(5, 11, 70, 23);
  h.con().GotoXY(18, 1);
  h.front().Type("100<Enter>");
  std::string text;
  InputLine(h.session(), text, 2);
  EXPECT_EQ(text, "100");
  EXPECT_EQ(h.Text(22, 11, 3), "100");
}

TEST(InputLine, KeepsAtMost255Characters) {
  Harness h;
  h.front().Type(std::string(300, 'x') + "<Enter>");
  std::string text;
  h.con().GotoXY(1, 1);
  InputLine(h.session(), text, 0);
  EXPECT_EQ(text.size(), 255u);
  h.front().Type(std::string(255, 'y') + "<Bksp><Enter>");
  InputLine(h.session(), text, 0);
  EXPECT_EQ(text, std::string(254, 'y'));
}

TEST(InputLine, MaskedShowsMaskCharactersOnly) {
  Harness h;
  EXPECT_EQ(ReadInBody(h, "abc<Enter>", true), "abc");
  EXPECT_EQ(h.Text(20, 7, 4), "*** ");
  Harness h2;
  EXPECT_EQ(ReadInBody(h2, "abc<Bksp><Enter>", true), "ab");
  EXPECT_EQ(h2.Text(20, 7, 4), "**  ");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(h2.Row(row).find('a'), std::string::npos);
}

TEST(InputLine, UnderscoreBlinksWhileWaiting) {
  Harness h;
  h.con().GotoXY(10, 10);
  h.front().TypeAfterMs(100, "<Enter>");
  bool seen_underscore = false;
  h.front().TypeWhen(
      [&] {
        seen_underscore = h.Char(10, 10) == '_';
        return true;
      },
      "");
  std::string text;
  InputLine(h.session(), text, 0);
  EXPECT_TRUE(seen_underscore);
  EXPECT_EQ(h.Char(10, 10), ' ');  // the final blank covers the cursor cell
}

// The wait sleeps between changes, yet the underscore still shows for 150 turns of a millisecond
// and is blank for 151, and the clock turns on the second. The screen is sampled on every poll
// and every virtual millisecond of a pause.
TEST(InputLine, BlinkAndClockKeepTheirTimesWhileTheWaitSleeps) {
  Harness h;
  h.front().SetTime(10, 0, 0);
  h.con().GotoXY(10, 10);
  std::vector<int64_t> blink_seen, clock_seen;
  uint8_t cell = ' ';
  std::string clock = h.Text(69, 2, 8);
  h.front().TypeWhen(
      [&] {
        if (h.Char(10, 10) != cell) blink_seen.push_back(h.front().VirtualMs());
        if (h.Text(69, 2, 8) != clock) clock_seen.push_back(h.front().VirtualMs());
        cell = h.Char(10, 10);
        clock = h.Text(69, 2, 8);
        return h.front().VirtualMs() >= 2100;
      },
      "<Enter>");
  std::string text;
  InputLine(h.session(), text, 0);
  ASSERT_GE(blink_seen.size(), 5u);
  EXPECT_EQ(blink_seen[0], 1);  // the first turn, after the first 1 ms pause
  for (size_t i = 1; i < blink_seen.size(); ++i) {
    EXPECT_EQ(blink_seen[i] - blink_seen[i - 1], i % 2 == 1 ? 150 : 151) << i;
  }
  ASSERT_EQ(clock_seen.size(), 3u);  // the first drawing, then 10:00:01 and 10:00:02
  EXPECT_EQ(clock_seen[1], 1000);
  EXPECT_EQ(clock_seen[2], 2000);
  EXPECT_EQ(clock, "10:00:02");
}

// Keys typed ahead are taken at once: the wait does not sleep while one is waiting.
TEST(InputLine, TypedAheadKeysAreTakenWithoutSleeping) {
  Harness h;
  h.front().TypeBurst("hello<Enter>");
  std::string text;
  InputLine(h.session(), text, 0);
  EXPECT_EQ(text, "hello");
  EXPECT_LE(h.front().VirtualMs(), 2);
}

}  // namespace
}  // namespace vdx
