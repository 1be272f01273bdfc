/*
 * Turns typed text into a signed number in two stages. ParseWhole splits the text into a sign and
 * an unsigned 64-bit magnitude held under a limit; the two public functions choose that limit and
 * put the sign back. Outputs for the caller are written only on success, so a variable keeps its
 * old value after false.
 */
#include "shell/numbers.h"

namespace vdx {
namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  }
  return v < base ? v : -1;
}

// The sign and magnitude of a number whose magnitude may reach `max_positive` (one more when it
// is negative, as in two's complement).
bool ParseWhole(std::string_view text, uint64_t max_positive, bool* negative, uint64_t* magnitude) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  *negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    *negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Blanks alone, a lone sign or a lone "$" end here, since no digit follows.
  if (i == text.size()) return false;
  const uint64_t limit = *negative ? max_positive + 1 : max_positive;
  uint64_t m = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return false;
    // Tested before multiplying, so m never passes the limit or wraps. With limit 2147483647 and m
    // = 214748364, digit 7 gives 2147483640 / 10 = 214748364 and passes; digit 8 gives 214748363
    // and is refused.
    if (m > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    m = m * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  *magnitude = m;
  return true;
}

}  // namespace

bool ParseLongInt(std::string_view text, int32_t* value) {
  bool negative = false;
  uint64_t m = 0;
  if (!ParseWhole(text, INT32_MAX, &negative, &m)) return false;
  const int64_t v = negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseInt64(std::string_view text, int64_t* value) {
  bool negative = false;
  uint64_t m = 0;
  if (!ParseWhole(text, INT64_MAX, &negative, &m)) return false;
  // -2^63 has no positive counterpart: negate in unsigned arithmetic.
  *value = negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
  return true;
}

}  // namespace vdx
