/*
 * Turns 10240-byte blocks into their stored form and back, and packs or unpacks the trailer
 * fields. Encoding shifts the non-zero bytes cyclically and reverses the block; decoding does the
 * same with the complementary distance, so the two shifts add up to 255, a full cycle, and the two
 * reversals cancel. The block functions choose a path once and hand over to a plain, SSE2 or AVX2
 * loop, the vector loops leaving their remainder to a narrower one. The trailer functions check
 * lengths before they touch the fields of variable length.
 */
#include "tools/crypt/zzz_format.h"

#include <string.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace vdx {
namespace {

// A distance of 0 or 255 would leave the values unchanged. Within 1 to 254 the decoding distance,
// 255 less this one, is in range too.
static_assert(CipherDistance >= 1 && CipherDistance <= 254);
// The largest product, 255 * 241 = 61455, must fit the two bytes a password character gets.
static_assert(PasswordMultiplier >= 1 && PasswordMultiplier * 255 <= 0xFFFF);

// Trailer offsets; 16-bit numbers are stored high byte first.
constexpr int kPasswordLengthAt = 0;
constexpr int kFillerCountAt = 2;
// The high and low bytes of the password words lie in separate runs: 255 characters fill 100 to
// 354 and 500 to 754, clear of the next field.
constexpr int kPasswordHighAt = 100;
constexpr int kPasswordLowAt = 500;
// Up to 49 bytes, 900 to 948, which BuildTrailer sets to 0 and ParseTrailer does not read.
constexpr int kNameHighAt = 900;
constexpr int kNameCharsAt = 950;
constexpr int kNameLengthAt = 999;
// The longest name ends at 998, right before its length word at 999 and 1000.
static_assert(kNameCharsAt + kMaxStoredNameChars == kNameLengthAt);

// Shifts the non-zero values cyclically by `distance`; 0 stays 0.
constexpr std::array<uint8_t, 256> ShiftTable(int distance) {
  std::array<uint8_t, 256> t{};
  // With distance 97, 1 becomes 98, 158 becomes 255 and 159 wraps to 1. Taking 1 off before the
  // remainder keeps the cycle on 1 to 255, so no non-zero value lands on 0.
  for (int v = 1; v <= 255; ++v) t[v] = static_cast<uint8_t>((v - 1 + distance) % 255 + 1);
  return t;
}

constexpr std::array<uint8_t, 256> kEncode = ShiftTable(CipherDistance);
// 255 - 97 = 158 completes the cycle: 1 encodes to 98, and 98 + 158 = 256 wraps back to 1.
constexpr std::array<uint8_t, 256> kDecode = ShiftTable(255 - CipherDistance);

// The shift of one value by `distance` (1 to 254); 0 stays 0.
uint8_t ShiftValue(uint8_t v, uint8_t distance) {
  int shifted = v + distance;
  // Subtracting 255 rather than 256 skips 0 at the wrap. Once is enough, since the sum is at most
  // 255 + 254 = 509.
  return v == 0 ? 0 : static_cast<uint8_t>(shifted > 255 ? shifted - 255 : shifted);
}

// out[j] = S(in[n - 1 - j]), one byte at a time.
void ReversePlain(const uint8_t* in, uint8_t* out, size_t n, uint8_t distance) {
  for (size_t j = 0; j < n; ++j) out[j] = ShiftValue(in[n - 1 - j], distance);
}

#if defined(__x86_64__)
// The shift as arithmetic on 16 or 32 bytes at once: a non-zero v becomes v + d, and v + d + 1
// (mod 256) where v + d passes 255; 0 stays 0. The reversal is a shuffle of the loaded bytes.

// SSE2 is in every x86-64 processor: no check needed. Bytes are reversed by swapping the bytes
// of each 16-bit word, the words of each 64-bit half, then the halves.
__m128i ShiftSse2(__m128i v, uint8_t distance) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i first_wrapping = _mm_set1_epi8(static_cast<char>(256 - distance));
  // SSE2 has no unsigned greater-or-equal for bytes, so the maximum is compared with v instead.
  __m128i wraps = _mm_cmpeq_epi8(_mm_max_epu8(v, first_wrapping), v);  // 0xFF: v >= 256 - d
  // A wrapping byte has the mask 0xFF, which is -1, so subtracting it adds the 1 that skips 0: 159
  // + 97 is 0 modulo 256, then 1.
  __m128i shifted =
      _mm_sub_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(distance))), wraps);
  // Zero bytes came out as the distance; this mask puts them back to 0.
  return _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), shifted);
}

__m128i ReverseSse2(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

void ReverseShiftSse2(const uint8_t* in, uint8_t* out, size_t n, uint8_t distance) {
  size_t j = 0;
  for (; j + 16 <= n; j += 16) {
    // Loads run back from the end of `in` while stores run forward in `out`: for n = 20 this moves
    // in[4..19] to out[0..15].
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16 - j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), ReverseSse2(ShiftSse2(v, distance)));
  }
  // The bytes left are the first n - j of `in`, so that pointer does not advance: for n = 20,
  // in[0..3] goes reversed to out[16..19].
  if (j < n) ReversePlain(in, out + j, n - j, distance);
}

// The shift then the reversal of 32 bytes, with the constants they take.
struct Avx2ShiftReverse {
  // The target attribute permits AVX2 instructions here without building the whole file for them,
  // so this may run only after HasAvx2 has returned true.
  __attribute__((target("avx2"))) explicit Avx2ShiftReverse(uint8_t distance)
      : step(_mm256_set1_epi8(static_cast<char>(distance))),
        first_wrapping(_mm256_set1_epi8(static_cast<char>(256 - distance))),
        // Bytes reversed inside each 128-bit lane, then the lanes swapped.
        reverse_lane(_mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14,
                                      13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)) {}
  __attribute__((target("avx2"))) __m256i operator()(__m256i v) const {
    __m256i wraps = _mm256_cmpeq_epi8(_mm256_max_epu8(v, first_wrapping), v);
    __m256i shifted = _mm256_sub_epi8(_mm256_add_epi8(v, step), wraps);
    shifted = _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()), shifted);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(shifted, reverse_lane),
                                    _MM_SHUFFLE(1, 0, 3, 2));
  }
  __m256i step, first_wrapping, reverse_lane;
};

__attribute__((target("avx2"))) void ReverseShiftAvx2(const uint8_t* in, uint8_t* out, size_t n,
                                                      uint8_t distance) {
  const Avx2ShiftReverse shift_reverse(distance);
  size_t j = 0;
  for (; j + 32 <= n; j += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + n - 32 - j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), shift_reverse(v));
  }
  // Fewer than 32 bytes are left; a 10240-byte block leaves none.
  if (j < n) ReverseShiftSse2(in, out + j, n - j, distance);
}
#endif

// The middle of an in-place reversal, one pair of bytes at a time from both ends.
void ReverseInPlacePlain(uint8_t* p, size_t lo, size_t hi, uint8_t distance) {
  // `hi` is one past the last byte. `lo` must not exceed it, or the unsigned difference would
  // wrap.
  while (hi - lo >= 2) {
    uint8_t front = p[lo], back = p[hi - 1];
    p[lo++] = ShiftValue(back, distance);
    p[--hi] = ShiftValue(front, distance);
  }
  // An odd count leaves a middle byte that keeps its place but still needs its shift.
  if (lo < hi) p[lo] = ShiftValue(p[lo], distance);
}

#if defined(__x86_64__)
// In place, a vector from each end at a time: both are loaded before either is stored.
void ReverseInPlaceSse2(uint8_t* p, size_t n, uint8_t distance) {
  size_t lo = 0, hi = n;
  // At least 32 bytes keep the two 16-byte vectors apart; with fewer, the second store would
  // overwrite part of the first.
  for (; hi - lo >= 32; lo += 16, hi -= 16) {
    __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lo));
    __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + hi - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + lo), ReverseSse2(ShiftSse2(back, distance)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + hi - 16),
                     ReverseSse2(ShiftSse2(front, distance)));
  }
  ReverseInPlacePlain(p, lo, hi, distance);
}

__attribute__((target("avx2"))) void ReverseInPlaceAvx2(uint8_t* p, size_t n, uint8_t distance) {
  const Avx2ShiftReverse shift_reverse(distance);
  size_t lo = 0, hi = n;
  // Two 32-byte vectors need 64 bytes to stay apart. A 10240-byte block takes exactly 160 rounds;
  // other lengths leave up to 63 bytes to the plain loop.
  for (; hi - lo >= 64; lo += 32, hi -= 32) {
    __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lo));
    __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + hi - 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + lo), shift_reverse(back));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + hi - 32), shift_reverse(front));
  }
  ReverseInPlacePlain(p, lo, hi, distance);
}
#endif

bool HasAvx2() {
#if defined(__x86_64__)
  // Static, so the processor is asked on the first call and the answer kept.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// The fastest path this processor has, chosen once.
CipherPath BestCipherPath() {
  if (HasAvx2()) return CipherPath::kAvx2;
#if defined(__x86_64__)
  return CipherPath::kSse2;
#else
  return CipherPath::kPlain;
#endif
}

void PutWord(CryptBlock out, int at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t GetWord(ConstCryptBlock in, int at) {
  return static_cast<uint16_t>(in[at] << 8 | in[at + 1]);
}

}  // namespace

void ReverseShiftInPlace(CipherPath path, uint8_t* p, size_t n, int distance) {
  switch (path) {
#if defined(__x86_64__)
    case CipherPath::kAvx2:
      // Checked again because a caller can name the path directly, and AVX2 instructions fault on
      // a processor without them. The SSE2 case then takes over.
      if (HasAvx2()) return ReverseInPlaceAvx2(p, n, static_cast<uint8_t>(distance));
      [[fallthrough]];
    case CipherPath::kSse2:
      return ReverseInPlaceSse2(p, n, static_cast<uint8_t>(distance));
#endif
    default:
      return ReverseInPlacePlain(p, 0, n, static_cast<uint8_t>(distance));
  }
}

const std::array<uint8_t, 256>& EncodeTable() {
  return kEncode;
}
const std::array<uint8_t, 256>& DecodeTable() {
  return kDecode;
}

bool CipherPathAvailable(CipherPath path) {
  switch (path) {
    case CipherPath::kPlain:
      return true;
    case CipherPath::kSse2:
#if defined(__x86_64__)
      return true;
#else
      return false;
#endif
    case CipherPath::kAvx2:
      return HasAvx2();
  }
  // Reached only by a value outside the enumerators.
  return false;
}

void ReverseShift(CipherPath path, const uint8_t* in, uint8_t* out, size_t n, int distance) {
  switch (path) {
#if defined(__x86_64__)
    case CipherPath::kAvx2:
      if (HasAvx2()) return ReverseShiftAvx2(in, out, n, static_cast<uint8_t>(distance));
      [[fallthrough]];
    case CipherPath::kSse2:
      return ReverseShiftSse2(in, out, n, static_cast<uint8_t>(distance));
#endif
    default:
      return ReversePlain(in, out, n, static_cast<uint8_t>(distance));
  }
}

void EncodeBlock(ConstCryptBlock in, CryptBlock out) {
  static const CipherPath path = BestCipherPath();
  ReverseShift(path, in.data(), out.data(), in.size(), CipherDistance);
}

void DecodeBlock(ConstCryptBlock in, CryptBlock out) {
  static const CipherPath path = BestCipherPath();
  // The complementary distance undoes the shift, and reversing a second time restores the byte
  // order.
  ReverseShift(path, in.data(), out.data(), in.size(), 255 - CipherDistance);
}

void EncodeBlockInPlace(CryptBlock block) {
  static const CipherPath path = BestCipherPath();
  ReverseShiftInPlace(path, block.data(), block.size(), CipherDistance);
}

void DecodeBlockInPlace(CryptBlock block) {
  static const CipherPath path = BestCipherPath();
  ReverseShiftInPlace(path, block.data(), block.size(), 255 - CipherDistance);
}

uint16_t FillerCount(uint64_t size_bytes) {
  // 25000 bytes put 4520 in the third block, so 5720 are filler. The outer remainder turns 10240
  // into 0 for an exact multiple, an empty source included.
  return static_cast<uint16_t>((CryptBlockSize - size_bytes % CryptBlockSize) % CryptBlockSize);
}

bool BuildTrailer(std::string_view password, uint16_t filler_count, std::string_view name,
                  CryptBlock out) {
  if (password.empty() || password.size() > kMaxPasswordChars) return false;
  if (filler_count > kMaxFillerCount || name.size() > kMaxStoredNameChars) return false;
  // Cleared first, since `out` may hold earlier data and only the bytes in use are written below.
  std::fill(out.begin(), out.end(), 0);
  PutWord(out, kPasswordLengthAt, static_cast<uint16_t>(password.size()));
  PutWord(out, kFillerCountAt, filler_count);
  for (size_t i = 0; i < password.size(); ++i) {
    // The unsigned cast keeps codes above 127 from turning negative. 'A' is 65 * 241 = 15665,
    // stored as 61 in the high run and 49 in the low one.
    uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(password[i]) * PasswordMultiplier);
    out[kPasswordHighAt + i] = static_cast<uint8_t>(word >> 8);
    out[kPasswordLowAt + i] = static_cast<uint8_t>(word & 0xFF);
  }
  for (size_t i = 0; i < name.size(); ++i) {
    out[kNameHighAt + i] = 0;
    out[kNameCharsAt + i] = static_cast<uint8_t>(name[i]);
  }
  PutWord(out, kNameLengthAt, static_cast<uint16_t>(name.size()));
  return true;
}

Trailer::Trailer() {
  ReserveSecret(password);
}
Trailer::~Trailer() {
  WipeText(password);
}

bool ParseTrailer(ConstCryptBlock block, Trailer& out) {
  // Old contents go first and the new fields are set last, so a false return leaves an empty
  // Trailer, not a mix of two blocks.
  WipeText(out.password);
  out.name.clear();
  out.filler_count = 0;
  uint16_t length = GetWord(block, kPasswordLengthAt);
  uint16_t filler = GetWord(block, kFillerCountAt);
  uint16_t name_length = GetWord(block, kNameLengthAt);
  // These lengths come from the block itself, so they are bounded before they serve as loop limits
  // and offsets.
  if (length == 0 || length > kMaxPasswordChars) return false;
  if (filler > kMaxFillerCount || name_length > kMaxStoredNameChars) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned word =
        static_cast<unsigned>(block[kPasswordHighAt + i] << 8 | block[kPasswordLowAt + i]);
    // Undoes the multiplication: 61 * 256 + 49 = 15665, and 15665 / 241 = 65.
    unsigned code = word / PasswordMultiplier;
    // No writer stores a word beyond 255 times the multiplier: the block is something else.
    if (code > 255) {
      WipeText(out.password);
      return false;
    }
    // At most 255 characters, within what the constructor reserved, so appending does not move the
    // password to another buffer.
    out.password += static_cast<char>(code);
  }
  out.filler_count = filler;
  out.name.assign(reinterpret_cast<const char*>(block.data()) + kNameCharsAt, name_length);
  return true;
}

void WipeText(std::string& text) {
  // Every byte the buffer owns, not only the characters in use, may have held a secret.
  text.resize(text.capacity());
  // Unlike a plain memset, this is not optimized away when the text is not read again.
  explicit_bzero(text.data(), text.size());
  text.clear();
}

void ReserveSecret(std::string& text) {
  // Call this before the secret goes in: growing a filled string can free the old buffer with its
  // characters still there.
  text.reserve(kMaxPasswordChars + 1);
}

}  // namespace vdx
