// A command line cut into the commands of its pipe, each with its redirections.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx::interp {

// One command of a pipe: its text without the redirections, and the names after them.
struct Stage {
  std::string command;
  std::string input;   // after "<"; empty: none
  std::string output;  // after ">" or ">>"; empty: none
  bool append = false;
};

// Splits at "|" and takes out "<", ">" and ">>" with their names, outside quotes (a quote
// counts only when it is closed: "it's" is no quote); blanks may stand before a name, quotes
// may hold one with blanks; the last of each kind wins, as on DOS. A command that has a
// redirection or is part of a pipe loses its trailing blanks ("ECHO hi > A.TXT" writes "hi").
// nullopt: a syntax error, a redirection without a name or an empty command in a pipe.
std::optional<std::vector<Stage>> ParseCommandLine(std::string_view line);

}  // namespace vdx::interp
