// The built-in command interpreter that takes the place of the DOS one: DIR, CD, MD, RD, DEL,
// REN, COPY, TYPE, ECHO, CLS, VER, SET, PATH, EXIT, drive changes, > and >> redirection, and
// the host's programs for any other command word.
#pragma once
#include <string_view>

#include "shell/session.h"

namespace vdx {

// Runs one command line, as typed (letter case kept). Prints what DOS would print, errors too;
// leaves no I/O result pending.
void Interpret(Session& s, std::string_view line);

}  // namespace vdx
