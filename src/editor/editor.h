// The byte editor: a file shown 512 bytes at a time, edited byte by byte in place, with goto,
// a byte-value search-and-replace and a text search over the whole file.
#pragma once
#include "shell/session.h"

namespace vdx {

// The tool behind F5 of the main menu.
void EditFile(Session& s);

}  // namespace vdx
