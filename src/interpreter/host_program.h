// Programs of the host, run inside the console through a pseudo-terminal of 80 x 25.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/session.h"

namespace vdx {

// Splits a command line into words as a shell does: blanks separate, single and double quotes
// group words ('' is an empty word), a backslash escapes a quote, a blank or a backslash. Before
// any other character a backslash is an ordinary one, so that DOS paths (C:\BIN\TOOL) keep
// theirs. No globbing, no variables. `quoted`, when given, gets for each word which of its
// bytes were quoted or escaped (literal characters, for wildcard expansion).
std::vector<std::string> SplitWords(std::string_view line,
                                    std::vector<std::vector<bool>>* quoted = nullptr);

// The host path of the program that a command word (as typed, code page 437) names: a program on
// the host's PATH found without regard to letter case (the exact case wins), a host path with
// "/" (relative ones from the current DOS directory), or a DOS path such as C:\BIN\TOOL. Empty
// when there is none or it is no executable file.
std::string FindHostProgram(Session& s, std::string_view word);

// Runs argv (host strings in UTF-8; argv[0] a host path, or a name looked up on PATH) in host_dir
// inside a pseudo-terminal of 80 x 25 whose screen is drawn into the console from its cursor on.
// With stdout_fd >= 0 the program's standard output goes to that descriptor instead
// (redirection); its input and errors stay on the terminal. The keys typed go to the program as
// the terminal sends them (only the cursor keys follow the mode the program asked for), so
// Ctrl+C reaches it as SIGINT through the terminal. Returns when the program has ended, the cursor
// on the line below its output; returns false, after printing "Cannot run <name>: <reason>" in the
// console, when it cannot be started.
bool RunHostProgram(Session& s, const std::vector<std::string>& argv, const std::string& host_dir,
                    int stdout_fd = -1);
// Descriptors for the program's standard input and output instead of the terminal (-1: the
// terminal), as a pipe or a redirection gives them.
struct HostStreams {
  int stdin_fd = -1;
  int stdout_fd = -1;
};
// How the program ended: `code` is its exit status, or 128 + the signal that ended it.
struct HostExit {
  bool started = false;
  int code = 0;
  int signal = 0;
  bool interrupted = false;   // ended by the SIGINT of a Ctrl+C
  bool ctrl_c_typed = false;  // a Ctrl+C was typed while it ran, whatever the program made of it
};
HostExit RunHostProgram(Session& s, const std::vector<std::string>& argv,
                        const std::string& host_dir, HostStreams streams);
// The same without the message: for COMSPEC, whose failure RunCommand does not report.
bool RunHostProgramQuietly(Session& s, const std::vector<std::string>& argv,
                           const std::string& host_dir);

// TERM inside the pseudo-terminal: libvterm emulates an xterm.
inline constexpr char kHostTerm[] = "xterm-256color";

}  // namespace vdx
