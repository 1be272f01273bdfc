#include "tools/split/split.h"

namespace vdx {
void SplitFile(Session&) {}
}  // namespace vdx
