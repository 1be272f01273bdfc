#include "reference/key_codes.h"

namespace vdx {
void KeyboardCodes(Session&) {}
}  // namespace vdx
