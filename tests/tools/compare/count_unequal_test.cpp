#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tools/compare/compare.h"

namespace vdx {
namespace {

// The vector count agrees with a byte loop for every length around its steps (16 bytes, 255
// steps a round) and any alignment of either block, for sparse and dense differences.
TEST(CountUnequalBytes, AgreesWithAByteLoopForAllLengthsAndAlignments) {
  constexpr size_t kMax = 16 * 255 * 3 + 9;  // past a record of 10240, three rounds
  std::mt19937 rng(11);
  std::vector<uint8_t> a(kMax + 32), b(kMax + 32);
  for (auto& byte : a) byte = static_cast<uint8_t>(rng());
  for (int density : {0, 1, 50, 100}) {  // percent of bytes that differ
    b = a;
    for (auto& byte : b) {
      if (static_cast<int>(rng() % 100) < density)
        byte = static_cast<uint8_t>(byte ^ (1 + rng() % 255));
    }
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
    for (size_t n : {size_t{255}, size_t{4079}, size_t{4080}, size_t{4081}, size_t{8160},
                     size_t{8161}, size_t{10239}, size_t{10240}, kMax})
      lengths.push_back(n);
    for (size_t n : lengths) {
      for (size_t at_a : {0, 1, 15}) {
        for (size_t at_b : {0, 7}) {
          int64_t want = 0;
          for (size_t i = 0; i < n; ++i) want += a[at_a + i] != b[at_b + i];
          ASSERT_EQ(CountUnequalBytes(a.data() + at_a, b.data() + at_b, n), want)
              << "density " << density << ", length " << n << ", offsets " << at_a << "/" << at_b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vdx
