// vdx: the full-screen file utility, started in the current terminal.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminal.h"
#include "shell/helpers.h"
#include "shell/menu.h"
#include "shell/session.h"
#include "tools/registry.h"

int main(int argc, char** argv) {
  std::string error;
  std::unique_ptr<vdx::TerminalFrontEnd> front = vdx::TerminalFrontEnd::Open(&error);
  if (!front) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<char> cwd(4096);
  std::string start_dir = getcwd(cwd.data(), cwd.size()) ? cwd.data() : "/";
  vdx::Dos dos = vdx::Dos::FromEnvironment(start_dir);
  vdx::Console console(*front);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vdx::Session session(console, dos, std::move(args));
  vdx::SetInterpreter(session, vdx::Interpret);
  int code = vdx::RunMainMenu(session, vdx::AllTools());
  front.reset();  // gives the terminal back before the process ends
  return code;
}
