/*
 * Checks the block transform and the trailer layout used for encryption against rules written out
 * by hand. The substitution tables are proved first; the later tests use them as the reference for
 * EncodeBlock, DecodeBlock and the plain, SSE2 and AVX2 paths of ReverseShift, so a table failure
 * should be read before the others. The trailer tests look at the raw offsets BuildTrailer fills,
 * then change single fields and pass the block to ParseTrailer. Random input comes from fixed
 * seeds, so a failure repeats on the next run.
 */
#include "tools/crypt/zzz_format.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace vdx {
namespace {

using Block = std::array<uint8_t, CryptBlockSize>;

// The same seed gives the same block, since std::mt19937 is fully specified by the standard. The
// cast keeps the low 8 bits of each 32-bit draw.
Block RandomBlock(uint32_t seed) {
  std::mt19937 rng(seed);
  Block b;
  for (auto& byte : b) byte = static_cast<uint8_t>(rng());
  return b;
}

TEST(Substitution, EncodeAndDecodeUndoEachOtherForEveryValue) {
  const auto& e = EncodeTable();
  const auto& f = DecodeTable();
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(f[e[v]], v) << "value " << v;
    EXPECT_EQ(e[f[v]], v) << "value " << v;
  }
}

TEST(Substitution, KeepsZeroAndMovesEveryOtherValueCyclically) {
  const auto& e = EncodeTable();
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(DecodeTable()[0], 0);
  std::vector<bool> hit(256, false);
  for (int v = 1; v < 256; ++v) {
    EXPECT_NE(e[v], v) << "value " << v << " maps to itself";
    EXPECT_NE(e[v], 0) << "value " << v;
    // Zero stays out of the cycle, so the shift works on 0..254: subtract 1, add the distance
    // modulo 255, add 1 back. With a distance of 3, value 254 gives (253 + 3) % 255 + 1 = 2,
    // stepping over 0.
    EXPECT_EQ(e[v], (v - 1 + CipherDistance) % 255 + 1) << "value " << v;
    hit[e[v]] = true;
  }
  // 255 inputs, none of them mapped to 0, have to reach all 255 non-zero slots, so no two values
  // can share a result and decoding is unambiguous.
  for (int v = 1; v < 256; ++v) EXPECT_TRUE(hit[v]) << "no value maps to " << v;
}

TEST(EncodeBlock, StoresTheSubstitutedBytesBackToFront) {
  Block in = RandomBlock(1);
  // The two ends get different fixed values, so a transform that substitutes but forgets to
  // reverse cannot pass by chance.
  in[0] = 0x41;
  in[CryptBlockSize - 1] = 0x7A;
  Block out{};
  EncodeBlock(in, out);
  const auto& e = EncodeTable();
  EXPECT_EQ(out[0], e[0x7A]);  // the first stored byte is the substituted last input byte
  EXPECT_EQ(out[CryptBlockSize - 1], e[0x41]);
  for (int j = 0; j < CryptBlockSize; ++j) {
    ASSERT_EQ(out[j], e[in[CryptBlockSize - 1 - j]]) << "stored byte " << j;
  }
}

TEST(DecodeBlock, GivesBackTheInputOfEncodeBlock) {
  for (uint32_t seed : {2u, 3u, 4u}) {
    Block in = RandomBlock(seed);
    Block stored{}, back{};
    EncodeBlock(in, stored);
    DecodeBlock(stored, back);
    EXPECT_EQ(back, in) << "seed " << seed;
    // Two functions that merely copied their input would also pass the round trip; this rules them
    // out.
    EXPECT_NE(stored, in) << "seed " << seed;
  }
}

// Every way of running the transform gives the bytes of the plain table lookup, whatever the
// length (vector tails included) and the alignment of either buffer.
TEST(ReverseShift, EveryPathAgreesWithTheTablesForAllLengthsAndAlignments) {
  // The 64 spare bytes leave room for the largest offsets, 31 for the input and 33 for the output,
  // behind a full block, with bytes left over to catch writes past the end.
  std::vector<uint8_t> in(CryptBlockSize + 64), out(CryptBlockSize + 64);
  std::mt19937 rng(7);
  for (auto& byte : in) byte = static_cast<uint8_t>(rng());
  for (int v = 0; v < 256; ++v) in[v] = static_cast<uint8_t>(v);  // every value, 0 and 255 too
  std::vector<size_t> lengths;
  // 97 is three 32-byte vectors plus one byte, or six 16-byte vectors plus one, so all tail
  // lengths of both vector widths occur, with and without whole vectors before them.
  for (size_t n = 0; n <= 97; ++n) lengths.push_back(n);
  for (size_t n : {255, 256, 257, 1023, 1024, 10239, 10240}) lengths.push_back(n);
  for (CipherPath path : {CipherPath::kPlain, CipherPath::kSse2, CipherPath::kAvx2}) {
    // Where a path is not available it is skipped, so a pass on such a machine says nothing about
    // that path.
    if (!CipherPathAvailable(path)) continue;
    // Shifting by the distance and then by 255 minus the distance is one full turn of the 255
    // non-zero values. The second shift therefore decodes, and one routine serves both directions.
    for (int distance : {CipherDistance, 255 - CipherDistance}) {
      const auto& table = distance == CipherDistance ? EncodeTable() : DecodeTable();
      for (size_t n : lengths) {
        for (size_t in_at : {0, 1, 7, 15, 31}) {
          for (size_t out_at : {0, 3, 16, 33}) {
            // Refilled before each call, so that results of an earlier call cannot pass for this
            // one's and the check outside the range has a known background.
            std::fill(out.begin(), out.end(), 0xA5);
            ReverseShift(path, in.data() + in_at, out.data() + out_at, n, distance);
            for (size_t j = 0; j < n; ++j) {
              ASSERT_EQ(out[out_at + j], table[in[in_at + n - 1 - j]])
                  << "path " << static_cast<int>(path) << ", distance " << distance << ", length "
                  << n << ", offsets " << in_at << "/" << out_at << ", byte " << j;
            }
            for (size_t k = 0; k < out.size(); ++k) {
              if (k < out_at || k >= out_at + n) {
                ASSERT_EQ(out[k], 0xA5) << "written outside, path " << static_cast<int>(path)
                                        << ", length " << n << ", at " << k;
              }
            }
          }
        }
      }
    }
  }
}

// In place, every path gives what the copying transform gives, the middle bytes of odd and
// vector-tail lengths included, and touches nothing outside the bytes it was given.
TEST(ReverseShift, InPlaceAgreesWithTheCopyingTransform) {
  std::vector<uint8_t> in(CryptBlockSize + 64), want(CryptBlockSize + 64);
  std::mt19937 rng(11);
  for (auto& byte : in) byte = static_cast<uint8_t>(rng());
  for (int v = 0; v < 256; ++v) in[v] = static_cast<uint8_t>(v);
  std::vector<size_t> lengths;
  // A reversal in place exchanges bytes from both ends, and two 32-byte vectors take 64 bytes.
  // Going up to 130 covers every remainder after one such pair, and the meeting point in the
  // middle for odd and even lengths.
  for (size_t n = 0; n <= 130; ++n) lengths.push_back(n);
  for (size_t n : {1023, 1024, 10239, 10240}) lengths.push_back(n);
  for (CipherPath path : {CipherPath::kPlain, CipherPath::kSse2, CipherPath::kAvx2}) {
    if (!CipherPathAvailable(path)) continue;
    for (int distance : {CipherDistance, 255 - CipherDistance}) {
      for (size_t n : lengths) {
        for (size_t at : {0, 5, 32}) {
          std::vector<uint8_t> buf = in;
          // want starts as a copy of the input, so outside the n bytes at `at` it still holds the
          // input. Comparing the whole vectors then checks the result and the untouched
          // surroundings at once.
          want = in;
          ReverseShift(CipherPath::kPlain, in.data() + at, want.data() + at, n, distance);
          ReverseShiftInPlace(path, buf.data() + at, n, distance);
          ASSERT_TRUE(buf == want) << "path " << static_cast<int>(path) << ", distance " << distance
                                   << ", length " << n << ", at " << at;
        }
      }
    }
  }
  // `in` has not been changed by the loops above, so it can serve as the expected plaintext after
  // the block is encoded and decoded in place.
  std::vector<uint8_t> block(in.begin(), in.begin() + CryptBlockSize), copy(CryptBlockSize);
  EncodeBlock(CryptBlock(block.data(), CryptBlockSize), CryptBlock(copy.data(), CryptBlockSize));
  EncodeBlockInPlace(CryptBlock(block.data(), CryptBlockSize));
  EXPECT_TRUE(block == copy);
  DecodeBlockInPlace(CryptBlock(block.data(), CryptBlockSize));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), in.begin()));
}

TEST(ReverseShift, EveryDistanceShiftsTheNonZeroValuesCyclically) {
  std::array<uint8_t, 256> in, out;
  for (int v = 0; v < 256; ++v) in[v] = static_cast<uint8_t>(v);
  for (CipherPath path : {CipherPath::kPlain, CipherPath::kSse2, CipherPath::kAvx2}) {
    if (!CipherPathAvailable(path)) continue;
    // Distances 0 and 255 would leave all values where they are, so 1 to 254 are all the real
    // shifts. The input is 0..255 in order, which puts the result for value v at index 255 - v.
    for (int d = 1; d <= 254; ++d) {
      ReverseShift(path, in.data(), out.data(), 256, d);
      for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(out[255 - v], v == 0 ? 0 : (v - 1 + d) % 255 + 1)
            << "path " << static_cast<int>(path) << ", distance " << d << ", value " << v;
      }
    }
  }
}

TEST(FillerCount, FillsTheLastBlockUpToWholeBlocks) {
  // The filler is what is missing to the next multiple of 10240, and 0 rather than 10240 when
  // nothing is missing. 1048576 is 102 blocks and 4096 bytes, which leaves 6144. The last size
  // needs 64-bit arithmetic: cut to 32 bits it would give 4095.
  const struct {
    uint64_t size;
    uint16_t filler;
  } cases[] = {{0, 0},          {1, 10239},
               {10239, 1},      {10240, 0},
               {10241, 10239},  {20480, 0},
               {1048576, 6144}, {(5ULL << 30) + 1, 10239}};  // 5 GiB is a whole number of blocks
  for (const auto& c : cases) EXPECT_EQ(FillerCount(c.size), c.filler) << "size " << c.size;
}

// Reads a 16-bit field with the high byte first: 0x27 followed by 0xFF is 10239.
uint16_t WordAt(const Block& b, int at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

TEST(BuildTrailer, LaysOutTheFieldsHighByteFirstAndZeroesTheRest) {
  Block t;
  // The block starts out non-zero, so the zeros expected at the end must have been written by
  // BuildTrailer itself.
  t.fill(0xEE);
  const std::string password = "Ab\xE5";
  ASSERT_TRUE(BuildTrailer(password, 10239, "C:\\WORK\\NOTES.TXT", t));
  EXPECT_EQ(WordAt(t, 0), 3);
  EXPECT_EQ(WordAt(t, 2), 10239);
  EXPECT_EQ(WordAt(t, 999), 17);
  std::vector<bool> significant(CryptBlockSize, false);
  for (int at : {0, 1, 2, 3, 999, 1000}) significant[at] = true;
  for (size_t i = 0; i < password.size(); ++i) {
    // The cast matters for the character 0xE5: where char is signed it would be negative and the
    // product wrong. The two bytes of a product are not neighbours; high bytes run from 100 and
    // low bytes from 500.
    unsigned word = static_cast<uint8_t>(password[i]) * PasswordMultiplier;
    EXPECT_EQ(t[100 + i], word >> 8) << "password word " << i;
    EXPECT_EQ(t[500 + i], word & 0xFF) << "password word " << i;
    significant[100 + i] = significant[500 + i] = true;
  }
  const std::string name = "C:\\WORK\\NOTES.TXT";
  for (size_t i = 0; i < name.size(); ++i) {
    EXPECT_EQ(t[900 + i], 0) << "name high byte " << i;
    EXPECT_EQ(t[950 + i], static_cast<uint8_t>(name[i])) << "name character " << i;
    significant[950 + i] = true;
  }
  for (int at = 0; at < CryptBlockSize; ++at) {
    if (!significant[at]) {
      ASSERT_EQ(t[at], 0) << "offset " << at;
    }
  }
}

// Each row breaks one limit: a password has 1 to 255 characters, the filler is below 10240, and a
// name has at most 49. The low bytes of a name start at 950, so a 50th would land on 999, where
// the name length is stored.
TEST(BuildTrailer, RefusesWhatTheFieldsCannotHoldAndWritesNothing) {
  const struct {
    std::string password;
    int filler;
    std::string name;
  } cases[] = {{"", 0, "A"},
               {std::string(256, 'p'), 0, "A"},
               {"pw", 10240, "A"},
               {"pw", 0, std::string(50, 'N')}};
  for (const auto& c : cases) {
    Block t;
    t.fill(0xEE);
    EXPECT_FALSE(BuildTrailer(c.password, static_cast<uint16_t>(c.filler), c.name, t))
        << "password length " << c.password.size() << ", filler " << c.filler << ", name length "
        << c.name.size();
    // Unchanged bytes show that all arguments are checked before the first write.
    for (uint8_t byte : t) ASSERT_EQ(byte, 0xEE);
  }
}

std::string Codes(int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(c);
  return s;
}

TEST(ParseTrailer, ReadsBackWhatBuildTrailerStored) {
  // The rows sit on the limits: 255 password characters, 49 name characters, an empty name. The
  // explicit length 2 keeps the zero byte in the password, which a plain C string would end at.
  const struct {
    std::string password;
    uint16_t filler;
    std::string name;
  } cases[] = {
      {Codes(128, 255), 10239, std::string(49, 'N')},
      {Codes(1, 255), 0, ""},                      // the longest password, every code
      {std::string("\0\x3B", 2), 1, "A:\\X.BIN"},  // an F1 typed into the password
      {"Secret", 4096, "C:\\" + std::string(46, 'L')},
  };
  for (const auto& c : cases) {
    Block t{};
    ASSERT_TRUE(BuildTrailer(c.password, c.filler, c.name, t));
    Trailer back;
    ASSERT_TRUE(ParseTrailer(t, back)) << "password length " << c.password.size();
    EXPECT_EQ(back.password, c.password);
    EXPECT_EQ(back.filler_count, c.filler);
    EXPECT_EQ(back.name, c.name);
  }
}

TEST(ParseTrailer, IgnoresTheNameHighBytes) {
  Block t{};
  ASSERT_TRUE(BuildTrailer("pw", 0, "NOTES.TXT", t));
  for (int i = 0; i < 49; ++i) t[900 + i] = 0xFF;
  Trailer back;
  ASSERT_TRUE(ParseTrailer(t, back));
  EXPECT_EQ(back.name, "NOTES.TXT");
}

TEST(ParseTrailer, RejectsFieldsThatDoNotFit) {
  auto put = [](Block& b, int at, unsigned v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
  };
  const struct {
    const char* what;
    int at;
    unsigned value;
    bool fits;
  } cases[] = {
      {"password length 0", 0, 0, false},         {"password length 256", 0, 256, false},
      {"password length 255", 0, 255, true},      {"filler count 10240", 2, 10240, false},
      {"filler count 10239", 2, 10239, true},     {"name length 50", 999, 50, false},
      {"name length 49", 999, 49, true},          {"name length 65535", 999, 65535, false},
      {"password length 65535", 0, 65535, false},
  };
  for (const auto& c : cases) {
    Block t{};
    // Starting from a 255-character password keeps all password words valid, so a row with an
    // allowed value passes and a refused row is refused for its own field. 65535 would be -1 in a
    // signed 16-bit variable and slip under an upper limit.
    ASSERT_TRUE(BuildTrailer(std::string(255, 'x'), 0, "A", t));
    put(t, c.at, c.value);
    Trailer back;
    EXPECT_EQ(ParseTrailer(t, back), c.fits) << c.what;
    if (!c.fits) {
      EXPECT_TRUE(back.password.empty()) << c.what;
    }
  }
}

// All length fields are valid here, so the refusal can come only from the range check on the
// decoded password word.
TEST(ParseTrailer, RejectsAPasswordWordNoCharacterGives) {
  Block t{};
  ASSERT_TRUE(BuildTrailer("pw", 0, "A", t));
  t[100] = 0xFF;  // 65535 over the multiplier is above 255
  t[500] = 0xFF;
  Trailer back;
  EXPECT_FALSE(ParseTrailer(t, back));
}

}  // namespace
}  // namespace vdx
