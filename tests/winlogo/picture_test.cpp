#include "winlogo/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "winlogo/fixtures.h"

namespace vdx {
namespace {

using vdx::testing::RlePicture;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string With(std::string s, size_t pos, char c) {
  s.replace(pos, 1, 1, c);
  return s;
}

// The tool hands over the first 29 bytes and the last two, or fewer when the file is shorter.
PictureFault TestWhole(const std::string& file) {
  const size_t n = file.size();
  const size_t head = std::min<size_t>(n, kPictureHeadBytes);
  const size_t tail = std::min<size_t>(n, 2);
  return TestPicture(Bytes(file).subspan(0, head), Bytes(file).subspan(n - tail, tail),
                     static_cast<int64_t>(n));
}

TEST(LastPicturePair, TakesTheLastPairWhollyInsideTheBlock) {
  const struct {
    std::string block;
    int64_t want;
  } cases[] = {
      {"", -1},      {"B", -1},
      {"xxBMxx", 2}, {"BMxxBMx", 4},  // a later pair replaces an earlier one
      {"xxxxB", -1},                  // the "M" would be in the next block
      {"MBMM", 1},   {"bmBmbM", -1},  // upper case only
      {"BBM", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(LastPicturePair(Bytes(c.block)), c.want) << c.block;
}

TEST(PictureRoom, KeepsTheNewWinComBelow64k) {
  EXPECT_EQ(PictureRoom(0), 65536);
  EXPECT_EQ(PictureRoom(1000), 64536);
  EXPECT_EQ(PictureRoom(65535), 1);
}

TEST(TestPicture, TestsInOrderAndNeverReadsPastAShortFile) {
  const std::string good = RlePicture();
  const std::string end01("\x00\x01", 2);
  const struct {
    const char* what;
    std::string file;
    PictureFault want;
  } cases[] = {
      {"a valid picture", good, PictureFault::kNone},
      {"ends in 00 02", With(good, good.size() - 1, 2), PictureFault::kNotValidRle},
      {"ends in 01 01", With(good, good.size() - 2, 1), PictureFault::kNotValidRle},
      {"8 bits per pixel", With(good, 28, 8), PictureFault::kNotFourBits},
      {"B but not M", With(good, 1, 'X'), PictureFault::kNotRecognized},
      {"no B", With(good, 0, 'X'), PictureFault::kNotRecognized},
      // Every test fails before the next: a bad end hides a bad depth and signature.
      {"all three wrong", With(With(With(good, 0, 'X'), 28, 8), good.size() - 1, 2),
       PictureFault::kNotValidRle},
      {"depth and signature wrong", With(With(good, 0, 'X'), 28, 8), PictureFault::kNotFourBits},
      {"empty", "", PictureFault::kNotValidRle},
      {"one byte", std::string(1, '\x01'), PictureFault::kNotValidRle},
      {"only the end code", end01, PictureFault::kNotFourBits},
      {"28 bytes ending in 00 01", "BM" + std::string(24, '\x04') + end01,
       PictureFault::kNotFourBits},
      // Byte 28 is then part of the end code.
      {"30 bytes ending in 00 01", "BM" + std::string(26, '\x04') + end01,
       PictureFault::kNotFourBits},
      {"31 bytes, byte 28 is 4", "BM" + std::string(27, '\x04') + end01, PictureFault::kNone},
      {"31 bytes, not BM", "BX" + std::string(27, '\x04') + end01, PictureFault::kNotRecognized},
  };
  for (const auto& c : cases) EXPECT_EQ(TestWhole(c.file), c.want) << c.what;
}

}  // namespace
}  // namespace vdx
