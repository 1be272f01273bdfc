/*
 * Finds the "BM" mark in a block, works out the room below the .COM limit and tests the bytes of a
 * picture.
 */
#include "winlogo/picture.h"

namespace vdx {

int64_t LastPicturePair(std::span<const uint8_t> block) {
  int64_t found = -1;
  // Written as i + 1 because size() - 1 would wrap round on an empty block.
  for (size_t i = 0; i + 1 < block.size(); ++i) {
    if (block[i] == 'B' && block[i + 1] == 'M') found = static_cast<int64_t>(i);
  }
  return found;
}

int64_t PictureRoom(int64_t picture_location) {
  return kWinComLimitBytes - picture_location;
}

PictureFault TestPicture(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                         int64_t size_bytes) {
  if (size_bytes < 2 || tail.size() < 2 || tail[0] != 0x00 || tail[1] != 0x01) {
    return PictureFault::kNotValidRle;
  }
  if (size_bytes <= kBitsPerPixelOffset || head.size() <= kBitsPerPixelOffset ||
      head[kBitsPerPixelOffset] != 4) {
    return PictureFault::kNotFourBits;
  }
  // The test before has proved more than 28 head bytes, so both indexes exist.
  if (head[0] != 'B' || head[1] != 'M') return PictureFault::kNotRecognized;
  return PictureFault::kNone;
}

}  // namespace vdx
