#include "tools/crypt/zzz_format.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace vdx {
namespace {

static_assert(CipherDistance >= 1 && CipherDistance <= 254);
static_assert(CryptBlockSize % 8 == 0);
static_assert(PasswordMultiplier >= 1 && PasswordMultiplier * 255 <= 0xFFFF);

// Trailer offsets; 16-bit numbers are stored high byte first.
constexpr int kPasswordLengthAt = 0;
constexpr int kFillerCountAt = 2;
constexpr int kPasswordHighAt = 100;
constexpr int kPasswordLowAt = 500;
constexpr int kNameHighAt = 900;
constexpr int kNameCharsAt = 950;
constexpr int kNameLengthAt = 999;
static_assert(kNameCharsAt + kMaxStoredNameChars == kNameLengthAt);

// Shifts the non-zero values cyclically by `distance`; 0 stays 0.
constexpr std::array<uint8_t, 256> ShiftTable(int distance) {
  std::array<uint8_t, 256> t{};
  for (int v = 1; v <= 255; ++v) t[v] = static_cast<uint8_t>((v - 1 + distance) % 255 + 1);
  return t;
}

constexpr std::array<uint8_t, 256> kEncode = ShiftTable(CipherDistance);
constexpr std::array<uint8_t, 256> kDecode = ShiftTable(255 - CipherDistance);

// Two bytes per lookup: entry w holds the substituted bytes of the pair w in swapped order,
// so that a block read from its end comes out reversed. 128 kB, built once per direction.
using PairTable = std::array<uint16_t, 65536>;

PairTable SwappedPairs(const std::array<uint8_t, 256>& table) {
  PairTable pairs{};
  for (int w = 0; w < 65536; ++w) {
    // Stored little-endian, the first byte in memory is the low one.
    pairs[w] = static_cast<uint16_t>(table[w >> 8] | table[w & 0xFF] << 8);
  }
  return pairs;
}

// out[j] = table[in[last - j]].
void ReverseThrough(const std::array<uint8_t, 256>& table, const PairTable& pairs,
                    ConstCryptBlock in, CryptBlock out) {
  const uint8_t* src = in.data();
  uint8_t* dst = out.data();
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time from the end of the block: four pair lookups, one store.
    for (int j = 0; j < CryptBlockSize; j += 8) {
      uint64_t v;
      std::memcpy(&v, src + CryptBlockSize - 8 - j, 8);
      uint64_t r = uint64_t{pairs[v >> 48]} | uint64_t{pairs[(v >> 32) & 0xFFFF]} << 16 |
                   uint64_t{pairs[(v >> 16) & 0xFFFF]} << 32 | uint64_t{pairs[v & 0xFFFF]} << 48;
      std::memcpy(dst + j, &r, 8);
    }
  } else {
    for (int j = 0; j < CryptBlockSize; ++j) dst[j] = table[src[CryptBlockSize - 1 - j]];
  }
}

void PutWord(CryptBlock out, int at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t GetWord(ConstCryptBlock in, int at) {
  return static_cast<uint16_t>(in[at] << 8 | in[at + 1]);
}

}  // namespace

const std::array<uint8_t, 256>& EncodeTable() {
  return kEncode;
}
const std::array<uint8_t, 256>& DecodeTable() {
  return kDecode;
}

void EncodeBlock(ConstCryptBlock in, CryptBlock out) {
  static const PairTable pairs = SwappedPairs(kEncode);
  ReverseThrough(kEncode, pairs, in, out);
}

void DecodeBlock(ConstCryptBlock in, CryptBlock out) {
  static const PairTable pairs = SwappedPairs(kDecode);
  ReverseThrough(kDecode, pairs, in, out);
}

uint16_t FillerCount(uint64_t size_bytes) {
  return static_cast<uint16_t>((CryptBlockSize - size_bytes % CryptBlockSize) % CryptBlockSize);
}

bool BuildTrailer(std::string_view password, uint16_t filler_count, std::string_view name,
                  CryptBlock out) {
  if (password.empty() || password.size() > kMaxPasswordChars) return false;
  if (filler_count > kMaxFillerCount || name.size() > kMaxStoredNameChars) return false;
  std::fill(out.begin(), out.end(), 0);
  PutWord(out, kPasswordLengthAt, static_cast<uint16_t>(password.size()));
  PutWord(out, kFillerCountAt, filler_count);
  for (size_t i = 0; i < password.size(); ++i) {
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
  WipeText(out.password);
  out.name.clear();
  out.filler_count = 0;
  uint16_t length = GetWord(block, kPasswordLengthAt);
  uint16_t filler = GetWord(block, kFillerCountAt);
  uint16_t name_length = GetWord(block, kNameLengthAt);
  if (length == 0 || length > kMaxPasswordChars) return false;
  if (filler > kMaxFillerCount || name_length > kMaxStoredNameChars) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned word =
        static_cast<unsigned>(block[kPasswordHighAt + i] << 8 | block[kPasswordLowAt + i]);
    unsigned code = word / PasswordMultiplier;
    // No writer stores a word beyond 255 times the multiplier: the block is something else.
    if (code > 255) {
      WipeText(out.password);
      return false;
    }
    out.password += static_cast<char>(code);
  }
  out.filler_count = filler;
  out.name.assign(reinterpret_cast<const char*>(block.data()) + kNameCharsAt, name_length);
  return true;
}

void WipeText(std::string& text) {
  // Every byte the buffer owns, not only the characters in use, may have held a secret.
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

void ReserveSecret(std::string& text) {
  text.reserve(kMaxPasswordChars + 1);
}

}  // namespace vdx
