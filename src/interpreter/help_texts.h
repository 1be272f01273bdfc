// What "/?" shows for each built-in command.
#pragma once
#include <string>
#include <string_view>

namespace vdx::interp {

// The help text of a built-in (its name in capitals, an alias gives its command's text), every
// line ended by CR LF; empty for a name that has none.
std::string HelpText(std::string_view command);

}  // namespace vdx::interp
