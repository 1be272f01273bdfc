#pragma once
#include "shell/session.h"

namespace vdx {
void JoinFiles(Session& s);
}  // namespace vdx
