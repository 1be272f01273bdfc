// The editor's pure parts: the text matcher, cursor moves, the display rule, 64-bit entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_context.h"
#include "editor/text_match.h"
#include "shell/numbers.h"
#include "support/tool_checks.h"

namespace vdx {
namespace {

// Last-byte indexes of every hit, the matcher restarted after each as the search does, over
// `data` cut into blocks of `block` bytes.
std::vector<int64_t> Hits(const std::string& text, const std::string& data, int block) {
  TextMatcher m(text);
  std::vector<int64_t> hits;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (size_t start = 0; start < data.size(); start += block) {
    const int n = static_cast<int>(std::min<size_t>(block, data.size() - start));
    for (int from = 0;;) {
      const int hit = m.Find(bytes + start, n, from);
      if (hit < 0) break;
      hits.push_back(static_cast<int64_t>(start) + hit);
      from = hit + 1;
    }
  }
  return hits;
}

// Every hit a plain search finds: the first occurrence from a position, then after its end.
std::vector<int64_t> Naive(const std::string& text, const std::string& data) {
  auto fold = [](unsigned char c) -> unsigned char {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c == 132) return 142;
    if (c == 134) return 143;
    if (c == 148) return 153;
    return c;
  };
  std::vector<int64_t> hits;
  for (size_t i = 0; i + text.size() <= data.size();) {
    size_t j = 0;
    while (j < text.size() && fold(data[i + j]) == fold(text[j])) ++j;
    if (j == text.size()) {
      hits.push_back(static_cast<int64_t>(i + j - 1));
      i += j;
    } else {
      ++i;
    }
  }
  return hits;
}

TEST(TextMatcher, FindsEveryOccurrenceWithoutRegardToCase) {
  const std::string ae = "\x84", AE = "\x8E", aa = "\x86", AA = "\x8F", oe = "\x94", OE = "\x99";
  const struct {
    std::string text, data;
    std::vector<int64_t> hits;
  } cases[] = {
      {"AB", "xAbx", {2}},
      {"AB", "XAB", {2}},
      {"AAB", "AAAB", {3}},  // the A that breaks a partial match starts the hit
      {"AB", "aab", {2}},
      {"AA", "AAAAA", {1, 3}},  // after a hit the next one starts after its last byte
      {"ABAB", "ABABAB", {3}},
      {AE + "B", AE + "B" + ae + "b", {1, 3}},  // the file's lower-case a umlaut folds too
      {AA + OE, aa + oe + AA + OE, {1, 3}},
      {"\x82", "\x90\x82", {1}},  // e acute has no upper case here: only itself
      {"AB", "A\nB", {}},
      {"X", "", {}},
  };
  for (const auto& c : cases) {
    for (int block : {1, 2, 3, 10240}) {
      EXPECT_EQ(Hits(c.text, c.data, block), c.hits)
          << c.text << " in " << c.data << " / " << block;
    }
  }
}

TEST(TextMatcher, AgreesWithAPlainSearchOnRandomBytesAcrossBlocks) {
  vdx::testing::PseudoRandom random(12345);
  auto next = [&random] { return random.Next(); };
  const std::string alphabet = "aAbB\x84\x8E";
  for (int round = 0; round < 300; ++round) {
    std::string text, data;
    const int m = 1 + static_cast<int>(next() % 7);
    for (int i = 0; i < m; ++i) text += alphabet[next() % alphabet.size()];
    // Short blocks, and blocks long enough for the scan's 32-byte windows.
    for (int i = 0; i < 3000; ++i) data += alphabet[next() % alphabet.size()];
    const int block =
        round % 2 ? 1 + static_cast<int>(next() % 17) : 33 + static_cast<int>(next() % 2000);
    ASSERT_EQ(Hits(text, data, block), Naive(text, data)) << text << " / " << data;
  }
}

TEST(CursorMoves, StayInsideThePage) {
  constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
  const struct {
    int pos;
    uint8_t code;
    int to;
  } cases[] = {
      {1, kUp, 1},       {1, kLeft, 1},     {1, kRight, 2},     {1, kDown, 51},
      {50, kRight, 51},  {51, kLeft, 50},   {51, kUp, 1},       {462, kDown, 512},
      {463, kDown, 463}, {512, kDown, 512}, {512, kRight, 512}, {512, kUp, 462},
      {512, kLeft, 511}, {10, 'a', 10},     {10, 60, 10},       {10, 0, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoveCursor(c.pos, c.code), c.to) << c.pos << " code " << int(c.code);
  }
}

TEST(DisplayRule, ShowsControlCodesAnd255AsADot) {
  for (int v = 0; v < 256; ++v) {
    const bool dot = v <= 30 || v == 255;
    EXPECT_EQ(DisplayChar(static_cast<uint8_t>(v)), dot ? '.' : v) << v;
  }
}

TEST(ParseInt64, ReadsByteNumbersBeyond32Bits) {
  const struct {
    std::string text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"3000000000", true, 3000000000LL},
      {"$200", true, 512},
      {"$FFFFFFFFF", true, 0xFFFFFFFFFLL},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"12a", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(ParseInt64(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace vdx
