#include "reference/key_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "reference/screen_check.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::ExpectGoldenScreen;
using vdx::testing::Harness;
using vdx::testing::KeyPacer;
using vdx::testing::TextOf;

TEST(KeyboardCodes, ShowsTheCodeAndSignOfEachCharacter) {
  // The number field is read with the 7 cells after it: the blanks written after a number wipe
  // what a longer one left there.
  const struct {
    const char* key;
    const char* number;
    std::string sign;  // 5 cells from screen column 19, row 11
  } steps[] = {
      {"A", "65      ", "A    "},
      {"<Enter>", "13      ", "     "},
      {"<Bksp>", "8       ", "     "},
      {"<#1>", "1       ", "\x01    "},  // Ctrl+A
      {"<#127>", "127     ", "\x7F    "},
      {"A", "65      ", "A    "},  // no trace of the third digit
      {"<F1>", "59      ", ";    "},
      {"<Up>", "72      ", "H    "},
      {"<Tab>", "9       ", "\t    "},
      {"<#0>", "0       ", "     "},
      {"<#7>", "7       ", "     "},
      {"<#10>", "10      ", "     "},
      {"<#255>", "255     ", "     "},
      {"\x84", "132     ", "\x84    "},  // ä
      {"<Esc>", "27      ", "\x1B    "},
      {"x", "120     ", "x    "},  // ESC, a key, ESC does not end the screen
      {"<Esc>", "27      ", "\x1B    "},
  };
  Harness h;
  std::vector<std::string> keys;
  for (const auto& s : steps) keys.push_back(s.key);
  keys.push_back("<Esc>");  // the second ESC in a row ends it
  KeyPacer pacer(h, keys);
  KeyboardCodes(h.session());
  ASSERT_EQ(pacer.typed(), keys.size());
  EXPECT_TRUE(h.front().ScriptEmpty());
  EXPECT_EQ(h.front().Bells(), 0);
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Screen& shown = pacer.before(i + 1);
    EXPECT_EQ(TextOf(shown, 19, 9, 8), steps[i].number) << "after " << steps[i].key;
    EXPECT_EQ(TextOf(shown, 19, 11, 5), steps[i].sign) << "after " << steps[i].key;
  }
  EXPECT_EQ(TextOf(h.con().screen(), 19, 9, 8), "27      ");
}

TEST(KeyboardCodes, ScreenAfterF1MatchesTheGoldenScreen) {
  Harness h;
  h.AddDrive('C', {.capacity_bytes = 1440 * 1024});
  h.front().SetTime(10, 0, 0);
  KeyPacer pacer(h, {"<F1>", "<Esc>", "<Esc>"});
  KeyboardCodes(h.session());
  const Screen& shown = pacer.before(1);
  EXPECT_EQ(TextOf(shown, 5, 7, 44), "Press a key to determine its ASCII code ....");
  EXPECT_EQ(TextOf(shown, 5, 9, 16), "ASCII Number: 59");
  EXPECT_EQ(TextOf(shown, 5, 11, 15), "  ASCII Sign: ;");
  EXPECT_EQ(TextOf(shown, 5, 23, 31), "2 X [ESC] .... Exit to MainMenu");
  ExpectGoldenScreen(shown, "key_codes_f1");
}

TEST(KeyboardCodes, KeysTypedBeforeTheScreenAreDropped) {
  Harness h;
  h.con().PushKey(27);
  h.con().PushKey(27);
  KeyPacer pacer(h, {"q", "<Esc>", "<Esc>"});
  KeyboardCodes(h.session());
  EXPECT_EQ(pacer.typed(), 3u);
  EXPECT_EQ(TextOf(pacer.before(1), 19, 9, 3), "113");
}

}  // namespace
}  // namespace vdx
