// The program's own DOS prompt: the current directory and ">", command lines handed to the
// command interpreter, COPY2 of its own, EXIT back to the caller.
#pragma once
#include "shell/session.h"

namespace vdx {

// mode 0: entered from the main menu; mode 1: the resident prompt of the -B start. Returns when
// the user has typed EXIT.
void CommandPrompt(Session& s, int mode);

}  // namespace vdx
