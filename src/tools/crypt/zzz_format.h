// The .ZZZ format as operations on memory buffers: the block transformation (a byte substitution
// with each block stored back to front) and the trailer block that closes every .ZZZ file.
//
// The password is stored in the trailer and takes no part in transforming the data: a .ZZZ file
// hides its content from a casual look, it is not strong encryption.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdx {

constexpr int CryptBlockSize = 10240;
// The shift of the 255 non-zero byte values; writer and reader must agree on it (1 to 254).
constexpr int CipherDistance = 97;
// Each password character is stored as its code times this (at most 257, so it fits 16 bits).
constexpr int PasswordMultiplier = 241;

// Field limits of the trailer.
constexpr size_t kMaxPasswordChars = 255;
constexpr size_t kMaxStoredNameChars = 49;
constexpr int kMaxFillerCount = CryptBlockSize - 1;

using CryptBlock = std::span<uint8_t, CryptBlockSize>;
using ConstCryptBlock = std::span<const uint8_t, CryptBlockSize>;

// The substitution E and its inverse F as 256-entry tables (0 stays 0).
const std::array<uint8_t, 256>& EncodeTable();
const std::array<uint8_t, 256>& DecodeTable();

// out[j] = E(in[10239 - j]). `in` and `out` must not overlap.
void EncodeBlock(ConstCryptBlock in, CryptBlock out);
// out[j] = F(in[10239 - j]). `in` and `out` must not overlap.
void DecodeBlock(ConstCryptBlock in, CryptBlock out);
// The same in the block itself: a job reads into, transforms in and writes from one buffer.
void EncodeBlockInPlace(CryptBlock block);
void DecodeBlockInPlace(CryptBlock block);

// The block transform's ways of running: plain bytes, or vectors where the processor has them
// (SSE2 on every x86-64, AVX2 when a check at run time finds it). All give the same bytes;
// EncodeBlock and DecodeBlock take the fastest one available.
enum class CipherPath { kPlain, kSse2, kAvx2 };
bool CipherPathAvailable(CipherPath path);
// out[j] = S(in[n - 1 - j]) for any n, with S the shift of the non-zero values by `distance`
// (1 to 254: CipherDistance is E, 255 - CipherDistance is F). `in` and `out` must not overlap. An
// unavailable path falls back.
void ReverseShift(CipherPath path, const uint8_t* in, uint8_t* out, size_t n, int distance);
// What ReverseShift gives, made in `p` itself.
void ReverseShiftInPlace(CipherPath path, uint8_t* p, size_t n, int distance);

// Filler bytes in the last data block of a source of `size_bytes`: 0 to 10239.
uint16_t FillerCount(uint64_t size_bytes);

// Lays out a trailer block; bytes without meaning are 0. False, and `out` untouched, when the
// password is not 1 to 255 characters, the filler count exceeds 10239 or the name exceeds 49.
bool BuildTrailer(std::string_view password, uint16_t filler_count, std::string_view name,
                  CryptBlock out);

// What a trailer holds. The password is wiped from memory when the object goes.
struct Trailer {
  Trailer();
  ~Trailer();
  Trailer(const Trailer&) = delete;
  Trailer& operator=(const Trailer&) = delete;

  std::string password;
  uint16_t filler_count = 0;
  std::string name;
};

// Takes a trailer block apart. False when its fields do not fit (password length 0 or above 255,
// a password word that gives back a code above 255, filler count above 10239, name length above
// 49): then the block is not the trailer of a .ZZZ file.
bool ParseTrailer(ConstCryptBlock block, Trailer& out);

// Overwrites every byte a text holds, then empties it, so no password outlives its use.
void WipeText(std::string& text);
// Text buffer for a password: room for the longest one reserved up front, so typing never
// leaves a copy behind in a buffer given up while the text grows.
void ReserveSecret(std::string& text);

}  // namespace vdx
