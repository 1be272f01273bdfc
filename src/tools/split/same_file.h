// Whether two DOS names reach the same file, so that a job never writes over what it reads.
#pragma once
#include <string_view>

#include "shell/session.h"

namespace vdx {

// True when both names give the same canonical DOS path (letter case aside), or when both exist
// and are the same host file (same device and inode: links and drives that share a host
// directory are caught too).
bool SameDosFile(Session& s, std::string_view a, std::string_view b);

}  // namespace vdx
