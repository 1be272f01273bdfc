#include "tools/split/join.h"

namespace vdx {
void JoinFiles(Session&) {}
}  // namespace vdx
