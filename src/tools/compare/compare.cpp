#include "tools/compare/compare.h"

namespace vdx {
void CompareFiles(Session&) {}
}  // namespace vdx
