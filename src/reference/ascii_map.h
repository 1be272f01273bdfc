// The ASCII map: all 256 codes with their code page 437 glyphs on three framed pages.
#pragma once
#include "shell/session.h"

namespace vdx {

// Reached with F7 from the main menu and from the byte editor; returns to its caller, which
// redraws its own screen.
void AsciiMap(Session& s);

}  // namespace vdx
