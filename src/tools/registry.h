// The tool entries of the finished tools, for the main menu.
#pragma once
#include "shell/menu.h"

namespace vdx {
ToolTable AllTools();
}
