#include "editor/text_match.h"

#include <algorithm>

#include "shell/input.h"

namespace vdx {

TextMatcher::TextMatcher(std::string_view text) {
  for (int c = 0; c < 256; ++c) {
    std::string one(1, static_cast<char>(c));
    UpperName(one);
    fold_[c] = static_cast<uint8_t>(one[0]);
  }
  text_.reserve(text.size());
  for (char ch : text) text_ += static_cast<char>(fold_[static_cast<uint8_t>(ch)]);
  const int m = static_cast<int>(text_.size());
  fallback_.assign(m, 0);
  for (int i = 1, k = 0; i < m; ++i) {
    while (k > 0 && text_[i] != text_[k]) k = fallback_[k - 1];
    if (text_[i] == text_[k]) ++k;
    fallback_[i] = k;
  }
  // Horspool's shifts over folded bytes, looked up by the raw byte.
  std::array<int, 256> folded_shift;
  folded_shift.fill(m);
  for (int j = 0; j + 1 < m; ++j) folded_shift[static_cast<uint8_t>(text_[j])] = m - 1 - j;
  for (int c = 0; c < 256; ++c) shift_[c] = folded_shift[fold_[c]];
}

int TextMatcher::Step(int state, uint8_t folded) const {
  while (state > 0 && static_cast<uint8_t>(text_[state]) != folded) state = fallback_[state - 1];
  return static_cast<uint8_t>(text_[state]) == folded ? state + 1 : 0;
}

int TextMatcher::Find(const uint8_t* block, int n, int from) {
  const int m = static_cast<int>(text_.size());
  int i = from;
  // A match carried in: step byte by byte until it completes or nothing of it is left.
  while (match_count_ > 0 && i < n) {
    match_count_ = Step(match_count_, fold_[block[i]]);
    if (match_count_ == m) {
      match_count_ = 0;
      return i;
    }
    ++i;
  }
  // Nothing matched before byte i, so a hit must start at i or later: skip ahead by windows.
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text_.data());
  int pos = i;
  while (pos + m <= n) {
    const uint8_t* w = block + pos;
    int j = m - 1;
    while (j >= 0 && fold_[w[j]] == t[j]) --j;
    if (j < 0) return pos + m - 1;
    pos += shift_[w[m - 1]];
  }
  // No hit inside the block: what carries over is the longest start of the text that ends the
  // block, which lies within its last m - 1 bytes.
  for (int k = std::max(i, n - m + 1); k < n; ++k)
    match_count_ = Step(match_count_, fold_[block[k]]);
  return -1;
}

}  // namespace vdx
