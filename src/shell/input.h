// Line input with a blinking underscore while the clock runs.
#pragma once
#include <string>

#include "shell/session.h"

namespace vdx {

constexpr size_t kMaxText = 255;  // texts are length-prefixed strings of at most 255 characters
constexpr char kMaskChar = '*';

// Reads one line at the cursor the caller left after its prompt. `mode` names the caller's
// window: 0 whole screen, 1 the body window (5,7), 2 window (5,11), 3 window (1,20).
// Returns with the whole screen active and the cursor at column 1 of the row below.
void InputLine(Session& s, std::string& text, int mode, bool masked = false);

}  // namespace vdx
