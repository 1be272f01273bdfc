// Programs of the host, run inside the console: the search of the host's PATH, the child
// process, its pseudo-terminal of 80 x 25 and its signals. The screen the program draws is
// interpreted by a TermScreen and copied into the console; nothing above the platform sees a
// process, a pseudo-terminal or a signal.
#pragma once
#include <string>
#include <vector>

namespace vdx {

class Console;

// TERM inside the pseudo-terminal: libvterm emulates an xterm.
inline constexpr char kHostTerm[] = "xterm-256color";

// What to run. `argv` holds host strings in UTF-8; argv[0] is a host path, or a name looked up
// on PATH (FindOnHostPath, from `dir`).
struct HostCommand {
  std::vector<std::string> argv;
  std::string dir;     // the host directory the program starts in
  int stdout_fd = -1;  // >= 0: the program's standard output goes there (redirection)
};

// Runs the command in a pseudo-terminal whose screen is drawn into the console from its cursor
// on; its input and errors stay on the terminal. The keys typed go to the program as the
// terminal sends them (only the cursor keys follow the mode the program asked for), so Ctrl+C
// reaches it as SIGINT through the terminal. Returns when the program has ended, the cursor on
// the line below its output. Returns false when it cannot be started, with the reason in
// `failure` (code page 437: "not found", "cannot enter DIR: ...", the system's words) and the
// console untouched.
bool RunHostProcess(Console& con, const HostCommand& command, std::string* failure = nullptr);

// A regular file that may be executed.
bool IsHostProgram(const std::string& path);

// The path of the program `name` (no "/") on the host's PATH: the exact name first, as a shell
// finds it, then the same name in another letter case. An empty entry in PATH is `current_dir`;
// a cleared PATH finds nothing. Empty when there is none.
std::string FindOnHostPath(const std::string& name, const std::string& current_dir);

}  // namespace vdx
