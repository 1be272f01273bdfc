// The tool entries of every tool, for the main menu: the one place that knows them all.
#pragma once
#include "shell/menu.h"

namespace vdx {
ToolTable AllTools();
}
