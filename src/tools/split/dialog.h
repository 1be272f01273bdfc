// The split-size dialog and the progress screen that the split and join tools fill.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/numbers.h"  // ParseLongInt, which the size entry uses
#include "shell/session.h"
#include "tools/split/split_job.h"

namespace vdx {

// Asks the size of each part, sets RecordsPerPart, TotalParts and LastKey. JobStatus 1 (after
// an ErrorBox that closed SourceFile) when the part count is outside 2 to 999.
void SplitSizeDialog(Session& s, SplitJob& job);

// Draws the full-screen progress display with both bars empty and `total_parts` shown.
void ProgressScreen(Session& s, int total_parts);

// Percent for a bar: truncated, at most 100, and 100 when there is nothing to measure against.
int BarPercent(double done, double whole);

}  // namespace vdx
