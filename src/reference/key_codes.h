// The keyboard codes screen: the code and glyph of every character the keyboard delivers.
#pragma once
#include "shell/session.h"

namespace vdx {

// Reached with F8; returns after two ESC in a row.
void KeyboardCodes(Session& s);

}  // namespace vdx
