// What the split tool, its size dialog and its progress screen share while one split runs.
#pragma once
#include <cstdint>
#include <string>

namespace vdx {

// Sizes and counts that grow with the file are 64-bit; the trailer cuts them to its fields.
struct SplitJob {
  std::string SourceName;      // as typed, upper-cased
  int64_t SourceKb = 0;        // source bytes div 1024
  uint16_t TailSlack = 0;      // 10240 - (source bytes mod 10240): 1 to 10240
  int64_t RecordsPerPart = 0;  // set by the dialog; the last part's count once it begins
  int16_t TotalParts = 0;      // 2 to 999 once the dialog has accepted
  uint8_t LastKey = 0;         // the key that ended the dialog: 32, 59 or 27
  int16_t PartNo = 0;          // part being written, from 1
  int16_t PartsRemaining = 0;  // TotalParts - PartNo
  int64_t LastPartKb = 0;      // the kB that fall to the last part
  std::string PartName;        // the part being written
};

}  // namespace vdx
