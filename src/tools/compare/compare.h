#pragma once
#include "shell/session.h"

namespace vdx {
void CompareFiles(Session& s);
}  // namespace vdx
