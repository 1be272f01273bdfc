// The record at the end of part 1 that describes a whole split, as pure operations on a buffer.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace vdx {

// Numbers are stored big-endian. The record counts keep only their low 16 bits, read back as
// signed 16-bit numbers, exactly as the file format has them.
struct PartTrailer {
  int16_t TotalParts = 0;
  int16_t RecordsPerPart = 0;
  int16_t LastPartKb = 0;
  std::array<uint8_t, 3> Extension{};  // the source's extension, padded with zero bytes
  uint16_t TailSlack = 0;
};

// Byte offsets of the fields inside the record.
constexpr int kTrailerTotalParts = 0;
constexpr int kTrailerRecordsPerPart = 2;
constexpr int kTrailerLastPartKb = 4;
constexpr int kTrailerExtension = 9;
constexpr int kTrailerTailSlack = 12;

// Cuts a count to the low 16 bits its field keeps.
constexpr int16_t LowWord(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// Fills the whole record: the fields, zero bytes everywhere else.
void BuildPartTrailer(const PartTrailer& trailer, std::span<uint8_t, kRecordBytes> record);
// Reads the fields; the bytes between and after them are not looked at.
PartTrailer ParsePartTrailer(std::span<const uint8_t, kRecordBytes> record);

// The first three characters of `ext`, padded with zero bytes.
std::array<uint8_t, 3> ExtensionBytes(std::string_view ext);
// The extension as text: its bytes up to the first zero byte.
std::string ExtensionText(const std::array<uint8_t, 3>& ext);

}  // namespace vdx
