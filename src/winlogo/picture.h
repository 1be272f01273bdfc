// The checks of the startup picture as operations on bytes: where the picture starts in WIN.COM,
// how much room a new one has, and whether a file looks like a 16-colour run-length bitmap.
#pragma once
#include <cstdint>
#include <span>

namespace vdx {

// MS-DOS loads a .COM program only while it is below this size.
constexpr int64_t kWinComLimitBytes = 65536;
// The low byte of the bits-per-pixel field of the bitmap information header.
constexpr int64_t kBitsPerPixelOffset = 28;
// The bytes TestPicture looks at from the start of the file.
constexpr int64_t kPictureHeadBytes = kBitsPerPixelOffset + 1;

// The offset in `block` of the "B" of the last "BM" pair that lies wholly inside it; -1 when
// there is none.
int64_t LastPicturePair(std::span<const uint8_t> block);

// Bytes a picture must stay below so that the new WIN.COM stays below the .COM limit.
int64_t PictureRoom(int64_t picture_location);

enum class PictureFault {
  kNone,
  kNotValidRle,    // the last two bytes are not the end-of-bitmap code 00 01
  kNotFourBits,    // the bits per pixel are not 4
  kNotRecognized,  // the file does not start with "BM"
};

// Tests a picture of `size_bytes` from its first min(size, kPictureHeadBytes) bytes and its last
// min(size, 2) bytes, in the order the user is told about them. A file too short to hold a
// tested byte fails the first test that needs it.
PictureFault TestPicture(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                         int64_t size_bytes);

}  // namespace vdx
