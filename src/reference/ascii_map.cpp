#include "reference/ascii_map.h"

namespace vdx {
void AsciiMap(Session&) {}
}  // namespace vdx
