#pragma once
#include "shell/session.h"

namespace vdx {
void AsciiMap(Session& s);
}  // namespace vdx
