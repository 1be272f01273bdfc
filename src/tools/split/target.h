// Destination checks shared by the tools that write an output file.
#pragma once
#include <string>

#include "shell/session.h"

namespace vdx {

// Normalises TargetDir, proves a file can be created there, sets TargetDrive and shows the
// normal form at (column, row) of the active window. JobStatus 1 when it failed (reported).
void CheckTargetDir(Session& s, int column, int row);
// JobStatus 1 (reported) when the drive has no free byte left.
void CheckDriveSpace(Session& s, char drive);
// After a write to `file_name` came up short: a full target drive is reported as every full
// drive is, anything else as a write error on the file. Closes both work files; JobStatus 1.
void ReportShortWrite(Session& s, const std::string& file_name);
// A failed close or truncate of an output: "Drive X: is full" when the bytes it wrote out found
// the disk full, else "Could not write" the file; files closed as FailJob closes them.
void ReportWriteFailure(Session& s, int close_source, int close_target,
                        const std::string& file_name);

}  // namespace vdx
