#pragma once
#include "shell/session.h"

namespace vdx {
void SplitFile(Session& s);
}  // namespace vdx
