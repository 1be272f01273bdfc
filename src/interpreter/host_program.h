// Programs of the host as the prompt names and starts them: the words of a command line and the
// program a command word names. Running one is the platform's (platform/host_process.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/session.h"

namespace vdx {

// Splits a command line into words as a shell does: blanks separate, single and double quotes
// group words ('' is an empty word), a backslash escapes a quote, a blank or a backslash. Before
// any other character a backslash is an ordinary one, so that DOS paths (C:\BIN\TOOL) keep
// theirs. No globbing, no variables.
std::vector<std::string> SplitWords(std::string_view line);

// The host path of the program that a command word (as typed, code page 437) names: a program on
// the host's PATH found without regard to letter case (the exact case wins), a host path with
// "/" (relative ones from the current DOS directory), or a DOS path such as C:\BIN\TOOL. Empty
// when there is none or it is no executable file.
std::string FindHostProgram(Session& s, std::string_view word);

// Runs argv (host strings in UTF-8; argv[0] a host path, or a name looked up on PATH) in host_dir
// inside the console, as RunHostProcess does; with stdout_fd >= 0 its standard output goes there
// (redirection). Returns false, after printing "Cannot run <name>: <reason>" in the console,
// when it cannot be started.
bool RunHostProgram(Session& s, const std::vector<std::string>& argv, const std::string& host_dir,
                    int stdout_fd = -1);

}  // namespace vdx
