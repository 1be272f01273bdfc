// Names of the part files of a split, shared by the split and join tools.
#pragma once
#include <string>
#include <string_view>

namespace vdx {

// The part base and the extension of a file to split: the name without its directory, up to
// its first "." and cut to 8 characters, and the (at most 3) characters after that ".".
struct SplitNameParts {
  std::string base;
  std::string ext;
};
SplitNameParts SplitBaseAndExtension(std::string_view source_name);

// `stem` + "." + k as three digits with leading zeros (more only for a count above 999).
std::string PartFileName(std::string_view stem, int k);

}  // namespace vdx
