// Small DOS-level helpers: does a file open, free bytes of a drive, run a command line.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "shell/session.h"

namespace vdx {

// True when the file opens read-only; leaves FileMode at 0 and no I/O result pending.
bool FileExists(Session& s, std::string_view name);
// Opens an existing file for reading only, whatever FileMode says, and leaves FileMode as it
// was: a tool that only reads a file can read a read-only one.
void ResetForReading(Session& s, File& file, uint32_t record_size);
// Free bytes of the drive with this letter; a letter that names no drive is taken as the
// current drive, where a relative name would land.
double DriveFreeBytes(Session& s, char letter);

// The built-in command interpreter, installed by the program when it has one.
using Interpreter = std::function<void(Session&, std::string_view command_line)>;
void SetInterpreter(Session& s, Interpreter interpreter);
// Runs one command line: COMSPEC with "/C " and the line when COMSPEC is set, otherwise the
// built-in interpreter. Reports nothing.
void RunCommand(Session& s, std::string_view command_line);

}  // namespace vdx
