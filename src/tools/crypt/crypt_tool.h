// The encrypt (F3) and decrypt (F4) tools of the main menu, and their progress display.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/session.h"

namespace vdx {

void EncryptFile(Session& s);
void DecryptFile(Session& s);

// Full-screen progress display shared by both tools: the box the bar fills, the labels, and the
// file names and size (in kB) of the running job.
void CryptProgressScreen(Session& s, std::string_view source, std::string_view output,
                         int64_t size_kb);

}  // namespace vdx
