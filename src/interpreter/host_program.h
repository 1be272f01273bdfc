// Programs of the host, run inside the console through a pseudo-terminal of 80 x 25.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/session.h"

namespace vdx {

// Splits a command line into words as a shell does: blanks separate, quotes group words.
std::vector<std::string> SplitWords(std::string_view line);

// The host path of the program that a command word names: a program on the host's PATH found
// without regard to letter case, or a path to a program. Empty when there is none.
std::string FindHostProgram(Session& s, std::string_view word);

// Runs argv (argv[0] a host path) in host_dir inside a pseudo-terminal of 80 x 25 whose screen is
// drawn into the console from its cursor on. With stdout_fd >= 0 the program's standard output
// goes to that descriptor instead (redirection); its input and errors stay on the terminal.
// Returns false, after printing a clear message in the console, when it cannot be started.
bool RunHostProgram(Session& s, const std::vector<std::string>& argv, const std::string& host_dir,
                    int stdout_fd = -1);

}  // namespace vdx
