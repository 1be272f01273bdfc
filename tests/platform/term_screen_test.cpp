// The screen of a host program: colours, the round trip of the console's cells, jump scroll
// and the cursor keys.
#include "platform/term_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/host_screen.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::ShowPrompt;

// Each case turns a pen into one attribute byte: foreground in the low four bits, background in
// bits 4 to 6, blink in bit 7. Blink on plain 0x07 therefore gives 0x87.
TEST(TermScreen, ColourTable) {
  struct Case {
    TermPen pen;
    uint8_t want;
  };
  auto indexed = [](int i) { return TermColour{i, false}; };
  auto rgb = [](uint32_t v) { return TermColour{static_cast<int32_t>(v), true}; };
  enum { kBold = 1, kBlink = 2, kReverse = 4 };
  auto pen = [](TermColour fg, TermColour bg = {}, int flags = 0) {
    TermPen p;
    p.fg = fg, p.bg = bg;
    p.bold = flags & kBold, p.blink = flags & kBlink, p.reverse = flags & kReverse;
    return p;
  };
  const TermColour none;
  // Terminal colour numbers hold red in bit 0 and blue in bit 2, the attribute the other way
  // round, so colour 1 gives 0x04 and colour 4 gives 0x01. Reverse swaps the two halves: green on
  // light grey would be 0x72 and becomes 0x27.
  const std::vector<Case> cases = {
      {pen(none), 0x07},
      {pen(none, none, kBold), 0x0F},
      {pen(indexed(1)), 0x04},
      {pen(indexed(4)), 0x01},
      {pen(indexed(3)), 0x06},
      {pen(indexed(11)), 0x0E},
      {pen(indexed(4), none, kBold), 0x09},
      {pen(indexed(12), none, kBold), 0x09},
      {pen(none, indexed(4)), 0x17},
      {pen(none, indexed(12)), 0x17},  // bright backgrounds become the dark ones
      {pen(indexed(196)), 0x04},
      {pen(indexed(231)), 0x0F},
      {pen(indexed(241)), 0x08},
      {pen(rgb(0x5050F0)), 0x09},
      {pen(rgb(0xFF5555), none, kBold), 0x0C},  // bold brightens basic colours only
      {pen(none, rgb(0xFFFFFF)), 0x77},
      {pen(indexed(2), indexed(7), kReverse), 0x27},
      {pen(none, none, kBlink), 0x87},
  };
  // The 0x07 passed in fills whatever the pen leaves unset: a pen with only background 4 gives
  // 0x17, its 7 taken from here.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(DosAttrOf(cases[i].pen, 0x07), cases[i].want) << "case " << i;
  }
}

TEST(TermScreen, EveryConsoleCellSurvivesTheTrip) {
  Harness h;
  for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
    // Character and attribute change at different rates, so the pairs vary: cell 300 holds
    // character 44 with attribute 42. Both values wrap at 256.
    h.con().screen().cells[i] = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 7)};
  }
  // This copy has to be taken first, because CopyTo writes over the same console.
  Screen before = h.con().screen();
  h.con().GotoXY(17, 9);
  TermScreen screen(h.con());
  screen.CopyTo(h.con());
  for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
    Cell want = before.cells[i];
    // Character 0 comes back as a space; its attribute must still survive.
    if (want.ch == 0) want.ch = ' ';
    EXPECT_EQ(h.con().screen().cells[i], want) << "cell " << i;
  }
  EXPECT_EQ(h.con().WhereX(), 17);
  EXPECT_EQ(h.con().WhereY(), 9);
}

TEST(TermScreen, JumpScrollShowsWhatFullInterpretationShows) {
  std::mt19937 random(7);
  const std::string pieces[] = {
      "word ", "\r\n", "\r\n", "\n", "\t", "\b", "x", std::string(100, 'L'), "\xc3\xa9", "\r"};
  for (int round = 0; round < 20; ++round) {
    std::string text;
    while (text.size() < 20000) text += pieces[random() % std::size(pieces)];
    // Rounds 4, 9, 14 and 19 get a colour sequence at a random offset, which may fall inside a
    // two-byte character.
    if (round % 5 == 4) text.insert(random() % text.size(), "\033[31m");  // plain no more
    Harness fast, full;
    ShowPrompt(fast, "C:\\>x");
    ShowPrompt(full, "C:\\>x");
    TermScreen jumping(fast.con()), plain(full.con());
    plain.SetJumpScroll(false);
    for (size_t at = 0; at < text.size();) {
      // Both screens get the same cuts of 1 to 8000 bytes, so only the way of scrolling differs
      // between them.
      size_t n = std::min<size_t>(text.size() - at, 1 + random() % 8000);
      jumping.Feed(text.data() + at, n);
      plain.Feed(text.data() + at, n);
      at += n;
    }
    jumping.CopyTo(fast.con());
    plain.CopyTo(full.con());
    EXPECT_EQ(fast.Dump(), full.Dump()) << "round " << round;
    EXPECT_EQ(fast.con().WhereX(), full.con().WhereX());
    EXPECT_EQ(fast.con().WhereY(), full.con().WhereY());
  }
}

TEST(TermScreen, CursorKeysFollowTheModeTheProgramAskedFor) {
  Harness h;
  TermScreen screen(h.con());
  // Holds both forms of cursor key, ESC [ and ESC O, next to Ctrl-C, Page Up and a sequence that
  // breaks off; these last three must pass unchanged in either mode.
  const std::string typed = "a\x03\x1b[A\x1bOB\x1b[H\x1b[5~\x1b[";
  EXPECT_EQ(screen.ProgramKeys(typed), "a\x03\x1b[A\x1b[B\x1b[H\x1b[5~\x1b[");
  const std::string application = "\x1b[?1h";
  screen.Feed(application.data(), application.size());
  EXPECT_EQ(screen.ProgramKeys(typed), "a\x03\x1bOA\x1bOB\x1bOH\x1b[5~\x1b[");
  EXPECT_EQ(screen.TakeReplies(), "");
}

}  // namespace
}  // namespace vdx
