// Whole numbers typed by the user, read as Turbo Pascal's Val reads them: leading blanks, an
// optional sign, then decimal digits or "$" and hexadecimal digits, and nothing after them.
// False for anything else, a missing number or a value outside the type's range.
#pragma once
#include <cstdint>
#include <string_view>

namespace vdx {

bool ParseLongInt(std::string_view text, int32_t* value);
// The same rule over 64 bits, for byte numbers in files larger than 2 GiB.
bool ParseInt64(std::string_view text, int64_t* value);

}  // namespace vdx
