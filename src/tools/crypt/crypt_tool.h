#pragma once
#include "shell/session.h"

namespace vdx {
void EncryptFile(Session& s);
void DecryptFile(Session& s);
}  // namespace vdx
