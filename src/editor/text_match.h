// The text search of the byte editor as a pure matcher over a stream of blocks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// Finds a text in bytes that arrive block by block, without regard to the case of exactly the
// letters UpperLetter knows (a-z, a umlaut, a ring, o umlaut): file bytes are folded the way the
// text was. Every occurrence is found; a partial match carries over into the next block.
class TextMatcher {
 public:
  // `text` is not empty; it is folded here too, so an upper-cased text stays as it is.
  explicit TextMatcher(std::string_view text);

  // Looks at bytes [from, n) of `block` in order; returns the index of the last byte of the
  // first hit, or -1 when none ends in them. After a hit the match starts afresh.
  int Find(const uint8_t* block, int n, int from);
  // The characters of the text matched by the bytes just before the next one.
  int MatchCount() const { return match_count_; }
  void Reset() { match_count_ = 0; }

 private:
  int Step(int state, uint8_t folded) const;
  bool MatchesAt(const uint8_t* window) const;
  int ScanFrom(const uint8_t* block, int n, int pos) const;
  std::array<uint8_t, 256> fold_{};
  std::string text_;           // folded
  std::vector<int> fallback_;  // longest proper border of each prefix of the text
  // The raw bytes that fold to the text's first and last characters (the same twice when only
  // one does): the scan tests these two ends of a window before it looks at the rest.
  uint8_t first_[2] = {}, last_[2] = {};
  int match_count_ = 0;
};

}  // namespace vdx
