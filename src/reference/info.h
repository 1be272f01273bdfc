#pragma once
#include "shell/session.h"

namespace vdx {
void InfoPage(Session& s);
}  // namespace vdx
