// Code page 437 <-> Unicode. Screen cells and DOS names stay cp437 bytes; conversion happens
// only at the edges (terminal output, typed characters, host file names).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdx {

// Unicode code point shown for a cp437 byte (0 maps to a blank).
char32_t Cp437ToUnicode(uint8_t code);
// The cp437 byte for a code point, if code page 437 has it.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Host names are UTF-8; DOS names are cp437. Characters without a cp437 form become '?'.
std::string Utf8ToCp437(std::string_view utf8);
std::string Cp437ToUtf8(std::string_view cp437);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace vdx
