#include "platform/letter_case.h"

namespace vdx {

void UpperName(std::string& text) {
  for (char& c : text) c = static_cast<char>(UpperLetter(static_cast<uint8_t>(c)));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  UpperName(out);
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerLetter(static_cast<uint8_t>(c)));
  return out;
}

std::string FoldName(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(FoldNameChar(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace vdx
