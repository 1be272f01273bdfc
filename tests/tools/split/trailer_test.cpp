/*
 * Pins the byte layout of a part trailer: one record is compared with known bytes, values are sent
 * through build and parse, and a record of equal bytes is parsed. Numbers lie high byte first, and
 * a built record holds zeros wherever no field puts a value.
 */
#include "tools/split/trailer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vdx {
namespace {

using Record = std::array<uint8_t, kRecordBytes>;

TEST(PartTrailer, WorkedExampleBytes) {
  PartTrailer t;
  t.TotalParts = 10;
  t.RecordsPerPart = 10;
  t.LastPartKb = 76;
  t.Extension = ExtensionBytes("BIN");
  t.TailSlack = 3520;
  Record rec;
  rec.fill(0xEE);  // whatever the buffer held before must not show through
  BuildPartTrailer(t, rec);
  // 76 is stored as 00 4C at offset 4 and 3520 as 0D C0 at offset 12; the extension starts at
  // offset 9.
  const std::vector<uint8_t> head = {0x00, 0x0A, 0x00, 0x0A, 0x00, 0x4C, 0x00,
                                     0x00, 0x00, 'B',  'I',  'N',  0x0D, 0xC0};
  EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + 14), head);
  for (int i = 14; i < kRecordBytes; ++i) ASSERT_EQ(rec[i], 0) << "offset " << i;
}

TEST(PartTrailer, FieldsRoundTripIncludingSignedLowWords) {
  const struct {
    int64_t records_per_part, last_part_kb;
    int16_t want_rpp, want_last;
  } cases[] = {
      {10, 76, 10, 76},
      {1, 0, 1, 0},
      {65536 + 5, 70000, 5, 70000 - 65536},  // counts keep their low 16 bits only
      {40000, 0, 40000 - 65536, 0},          // read back as a signed 16-bit number
  };
  for (const auto& c : cases) {
    PartTrailer t;
    t.TotalParts = 999;
    // The narrowing happens before the build, so 70000 goes in as 4464 and 40000 as -25536.
    t.RecordsPerPart = LowWord(c.records_per_part);
    t.LastPartKb = LowWord(c.last_part_kb);
    t.Extension = ExtensionBytes("M");
    t.TailSlack = 10240;
    Record rec{};
    BuildPartTrailer(t, rec);
    PartTrailer back = ParsePartTrailer(rec);
    EXPECT_EQ(back.TotalParts, 999) << c.records_per_part;
    EXPECT_EQ(back.RecordsPerPart, c.want_rpp) << c.records_per_part;
    EXPECT_EQ(back.LastPartKb, c.want_last) << c.last_part_kb;
    EXPECT_EQ(back.TailSlack, 10240);
    EXPECT_EQ(ExtensionText(back.Extension), "M");
    // A short extension is filled up with zeros, not spaces.
    EXPECT_EQ(rec[kTrailerExtension + 1], 0);
  }
}

TEST(PartTrailer, ExtensionBytesAndText) {
  const struct {
    const char* ext;
    std::array<uint8_t, 3> bytes;
    const char* text;
  } cases[] = {
      {"", {0, 0, 0}, ""},     {"BIN", {'B', 'I', 'N'}, "BIN"},    {"ME.", {'M', 'E', '.'}, "ME."},
      {"Z", {'Z', 0, 0}, "Z"}, {"LONGER", {'L', 'O', 'N'}, "LON"},
  };
  // Input is cut after three bytes, and a dot is kept like any other character.
  for (const auto& c : cases) {
    EXPECT_EQ(ExtensionBytes(c.ext), c.bytes) << c.ext;
    EXPECT_EQ(ExtensionText(c.bytes), c.text) << c.ext;
  }
  EXPECT_EQ(ExtensionText({0, 'A', 'B'}), "");  // empty when byte 9 is zero
}

TEST(PartTrailer, ParseIgnoresTheBytesBetweenFields) {
  Record rec;
  rec.fill(0xFF);
  PartTrailer t = ParsePartTrailer(rec);
  EXPECT_EQ(t.TotalParts, -1);
  EXPECT_EQ(t.RecordsPerPart, -1);
  EXPECT_EQ(t.LastPartKb, -1);
  // The same FF FF bits read as -1 in the signed counts but as 65535 here.
  EXPECT_EQ(t.TailSlack, 0xFFFF);
}

}  // namespace
}  // namespace vdx
