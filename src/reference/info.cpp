#include "reference/info.h"

namespace vdx {
void InfoPage(Session&) {}
}  // namespace vdx
