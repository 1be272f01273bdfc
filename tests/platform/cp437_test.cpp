#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace vdx {
namespace {

// Every code shows a glyph that maps back to the same code, so what is on the screen and what is
// typed agree. 0 and 32 are both blank; the blank maps back to 32.
TEST(Cp437Test, RoundTripOverAllCodes) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(32), U' ');
  for (int c = 1; c <= 255; ++c) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)));
    ASSERT_TRUE(back.has_value()) << "code " << c;
    EXPECT_EQ(*back, c) << "code " << c << " glyph U+" << std::hex
                        << static_cast<uint32_t>(Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
}

TEST(Cp437Test, GlyphsAreDistinctAndNotControls) {
  std::set<char32_t> seen;
  for (int c = 1; c <= 255; ++c) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "code " << c << " shares its glyph";
    // A control character would act on the terminal instead of being drawn.
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "code " << c;
  }
  // The glyphs the frame and the bar are made of.
  EXPECT_EQ(Cp437ToUnicode(201), U'\u2554');  // ╔
  EXPECT_EQ(Cp437ToUnicode(205), U'\u2550');  // ═
  EXPECT_EQ(Cp437ToUnicode(187), U'\u2557');  // ╗
  EXPECT_EQ(Cp437ToUnicode(186), U'\u2551');  // ║
  EXPECT_EQ(Cp437ToUnicode(219), U'\u2588');  // █
  EXPECT_EQ(Cp437ToUnicode(1), U'\u263A');    // ☺
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');  // ⌂
}

// The terminal front end draws one glyph per cell: each must be one column wide, or the rest of
// its row would shift.
TEST(Cp437Test, EveryGlyphIsOneColumnWide) {
  std::string old = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int c = 0; c <= 255; ++c) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << "code " << c;
  }
  std::setlocale(LC_CTYPE, old.c_str());
}

TEST(Cp437Test, Utf8NamesRoundTrip) {
  for (int c = 128; c <= 255; ++c) {
    std::string one(1, static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << "code " << c;
  }
  EXPECT_EQ(Cp437ToUtf8("R\x84KNA.TXT"), "R\xc3\xa4KNA.TXT");  // ä
  EXPECT_EQ(Utf8ToCp437("\xe2\x82\xac.TXT"), "?.TXT");         // € has no code
}

// Overlong and other invalid forms are invalid characters, never the character they spell: a
// host name must not pass for "..", a separator or NUL.
TEST(Cp437Test, InvalidUtf8InHostNamesIsNoCharacter) {
  const struct {
    std::string utf8, cp437;
  } cases[] = {
      {"\xc0\xae\xc0\xae", "??"},         // overlong ".."
      {"\xc0\xaf", "?"},                  // overlong "/"
      {"\xc1\x9c", "?"},                  // overlong "\\"
      {std::string("\xc0\x80", 2), "?"},  // overlong NUL
      {"\xe0\x80\xae", "?"},              // three-byte overlong "."
      {"\xf0\x80\x80\xae", "?"},          // four-byte overlong "."
      {"\xe0\x83\xa4", "?"},              // overlong ä
      {"\xed\xa0\x80", "?"},              // surrogate
      {"\xf4\x90\x80\x80", "?"},          // beyond U+10FFFF
      {"A\xc0\xae"
       "B",
       "A?B"},
      {"\xc3\xa4", "\x84"},  // a proper ä still reads as ä
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437);
}

}  // namespace
}  // namespace vdx
