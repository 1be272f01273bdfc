#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace vdx {
namespace {

// Glyphs 1-31 and 127 are the screen's pictures, not control characters.
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

constexpr char32_t kHigh[128] = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, uint8_t>();
    for (int c = 255; c >= 1; --c) (*t)[Cp437ToUnicode(static_cast<uint8_t>(c))] = c;
    // Plain ASCII controls typed on a keyboard keep their own codes.
    for (int c = 0; c < 32; ++c) (*t)[static_cast<char32_t>(c)] = static_cast<uint8_t>(c);
    (*t)[U' '] = 32;
    return t;
  }();
  return *table;
}

constexpr std::array<char32_t, 256> MakeTable() {
  std::array<char32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (c < 32) {
      t[c] = kLow[c];
    } else if (c < 128) {
      t[c] = static_cast<char32_t>(c);
    } else {
      t[c] = kHigh[c - 128];
    }
  }
  t[127] = U'\u2302';
  return t;
}

constexpr std::array<char32_t, 256> kTable = MakeTable();

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  return kTable[code];
}

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  const auto& table = ReverseTable();
  auto it = table.find(cp);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    // In names, bytes below 128 are themselves (a host name never holds a control glyph).
    if (c < 128) {
      out += static_cast<char>(c);
    } else {
      AppendUtf8(out, Cp437ToUnicode(c));
    }
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = utf8[i];
    char32_t cp = 0;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool bad = false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = utf8[i + k];
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += bad ? 1 : len;
    // An overlong form (C0 AE for "."), a surrogate or a code point beyond Unicode is no
    // character: read as one, a host name could pass for "..", "/" or NUL.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!bad && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) bad = true;
    if (bad) {
      out += '?';
      continue;
    }
    if (cp < 128) {
      out += static_cast<char>(cp);
    } else {
      auto b = UnicodeToCp437(cp);
      out += b ? static_cast<char>(*b) : '?';
    }
  }
  return out;
}

}  // namespace vdx
