/*
 * Packs the description of a split into one record and unpacks it again, working only on the
 * caller's buffer. Building and parsing use the same fixed offsets and byte order, so a change to
 * one needs the same change in the other. The extension travels as three raw bytes, with a helper
 * for each direction between bytes and text.
 */
#include "tools/split/trailer.h"

#include <algorithm>

namespace vdx {
namespace {

void PutWord(std::span<uint8_t, kRecordBytes> record, int offset, uint16_t value) {
  // High byte first, whatever the host's own order: 10240 (0x2800) is stored as 0x28, 0x00.
  record[offset] = static_cast<uint8_t>(value >> 8);
  record[offset + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t GetWord(std::span<const uint8_t, kRecordBytes> record, int offset) {
  return static_cast<uint16_t>((record[offset] << 8) | record[offset + 1]);
}

}  // namespace

void BuildPartTrailer(const PartTrailer& trailer, std::span<uint8_t, kRecordBytes> record) {
  std::fill(record.begin(), record.end(), uint8_t{0});
  PutWord(record, kTrailerTotalParts, static_cast<uint16_t>(trailer.TotalParts));
  PutWord(record, kTrailerRecordsPerPart, static_cast<uint16_t>(trailer.RecordsPerPart));
  PutWord(record, kTrailerLastPartKb, static_cast<uint16_t>(trailer.LastPartKb));
  std::copy(trailer.Extension.begin(), trailer.Extension.end(), record.begin() + kTrailerExtension);
  PutWord(record, kTrailerTailSlack, trailer.TailSlack);
}

PartTrailer ParsePartTrailer(std::span<const uint8_t, kRecordBytes> record) {
  PartTrailer t;
  // The cast brings back the sign: a stored 40000 reads as -25536.
  t.TotalParts = static_cast<int16_t>(GetWord(record, kTrailerTotalParts));
  t.RecordsPerPart = static_cast<int16_t>(GetWord(record, kTrailerRecordsPerPart));
  t.LastPartKb = static_cast<int16_t>(GetWord(record, kTrailerLastPartKb));
  std::copy_n(record.begin() + kTrailerExtension, 3, t.Extension.begin());
  t.TailSlack = GetWord(record, kTrailerTailSlack);
  return t;
}

std::array<uint8_t, 3> ExtensionBytes(std::string_view ext) {
  std::array<uint8_t, 3> bytes{};
  for (size_t i = 0; i < bytes.size() && i < ext.size(); ++i)
    bytes[i] = static_cast<uint8_t>(ext[i]);
  return bytes;
}

std::string ExtensionText(const std::array<uint8_t, 3>& ext) {
  std::string text;
  for (uint8_t b : ext) {
    // Three full characters leave no zero byte, and the loop then ends by itself.
    if (b == 0) break;
    text += static_cast<char>(b);
  }
  return text;
}

}  // namespace vdx
