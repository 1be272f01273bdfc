#include "tools/crypt/crypt_tool.h"

namespace vdx {
void EncryptFile(Session&) {}
void DecryptFile(Session&) {}
}  // namespace vdx
