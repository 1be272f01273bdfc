// COPY2: copies the files that match a source into a directory, going on between keystrokes.
#pragma once
#include <string_view>

#include "shell/session.h"

namespace vdx {

// line: the whole command line as the prompt passes it, upper-cased, beginning with "COPY2".
void Copy2Command(Session& s, std::string_view line);

}  // namespace vdx
