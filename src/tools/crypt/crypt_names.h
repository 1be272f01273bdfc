// How the encrypt and decrypt tools name their files, and the checks on those names.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vdx {

// A file name with everything after its first full stop replaced by ZZZ, or with .ZZZ appended
// when it has none: NOTES.TXT and NOTES both give NOTES.ZZZ.
std::string ZzzFileName(std::string_view file_name);
// A typed name completed to its .ZZZ name; its drive and directory stay as typed.
std::string CompleteZzzName(std::string_view typed);
// The name a source is kept under in a trailer: as typed when it fits the 49 characters there,
// else its file-name part; nothing when even that does not fit.
std::optional<std::string> StoredSourceName(std::string_view typed);
// True when a file name (no directory) can name a file inside a directory: not empty, not "."
// or "..", no path separator and no control character.
bool UsableFileName(std::string_view file_name);

}  // namespace vdx
