// Made-up WIN.COM files and pictures for the startup picture tests: a loader that holds no "B"
// and a small, valid 4-bit run-length bitmap that can be padded to any size.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/tool_checks.h"

namespace vdx::testing {

// A stand-in for the DOS loader part of WIN.COM: `size` bytes, none of them a "B".
inline std::string Loader(size_t size, uint32_t seed = 7) {
  std::string out = PseudoRandomBytes(size, seed);
  for (char& c : out)
    if (c == 'B') c = 'C';
  return out;
}

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

constexpr size_t kSmallestPicture = 14 + 40 + 64 + 8;

// A bitmap file of 8 x 2 pixels, 16 colours, compressed as 4-bit runs; `size` bytes (at least
// kSmallestPicture) by a gap before the pixel data, which the header's data offset skips. The
// seed changes the colours and the gap, so two pictures differ. Its only "BM" is its first.
inline std::string RlePicture(size_t size = kSmallestPicture, uint32_t seed = 1) {
  if (size < kSmallestPicture) throw std::invalid_argument("picture too small");
  const size_t gap = size - kSmallestPicture;
  const std::string pixels("\x08\x12\x00\x00\x08\x34\x00\x01", 8);  // two rows, end of bitmap
  std::string out = "BM";
  PutLe(out, static_cast<uint32_t>(size), 4);
  PutLe(out, 0, 4);
  PutLe(out, static_cast<uint32_t>(14 + 40 + 64 + gap), 4);
  PutLe(out, 40, 4);  // information header size
  PutLe(out, 8, 4);   // width
  PutLe(out, 2, 4);   // height
  PutLe(out, 1, 2);   // planes
  PutLe(out, 4, 2);   // bits per pixel, at offset 28
  PutLe(out, 2, 4);   // compression: 4-bit runs
  PutLe(out, static_cast<uint32_t>(pixels.size()), 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 16, 4);
  PutLe(out, 0, 4);
  for (uint32_t c = 0; c < 16; ++c) PutLe(out, (c * 0x0F0F0Fu + seed * 0x030507u) & 0x3F3F3Fu, 4);
  out += Loader(gap, seed + 100);
  out += pixels;
  if (out.find("BM", 1) != std::string::npos) throw std::logic_error("a second BM pair");
  return out;
}

}  // namespace vdx::testing
