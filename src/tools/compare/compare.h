// Byte-by-byte comparison of two files: the count of differing bytes and the first difference.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/session.h"

namespace vdx {

// The tool behind F6.
void CompareFiles(Session& s);

// Shows the first difference: `blocks_before` whole blocks were read before the current ones
// (file 1's in CopyBuffer, file 2's in SecondBuffer); `index` is the byte in them, from 1.
void ShowFirstMismatch(Session& s, int64_t blocks_before, int index);

// The bytes in which a[0..n) and b[0..n) differ, counted many at a time.
int64_t CountUnequalBytes(const uint8_t* a, const uint8_t* b, size_t n);

}  // namespace vdx
