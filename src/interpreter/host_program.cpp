// Placeholder until host programs run in a pseudo-terminal: nothing is found, nothing runs.
#include "interpreter/host_program.h"

namespace vdx {

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string FindHostProgram(Session&, std::string_view) { return {}; }

bool RunHostProgram(Session&, const std::vector<std::string>&, const std::string&, int) {
  return false;
}

}  // namespace vdx
