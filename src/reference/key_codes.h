#pragma once
#include "shell/session.h"

namespace vdx {
void KeyboardCodes(Session& s);
}  // namespace vdx
