// The copy display of COPY2: the whole-job bar, the current target and the files to come.
#pragma once
#include "prompt/copy_job.h"
#include "shell/session.h"

namespace vdx {

void CopyScreen(Session& s);
// "Copying to:" and "Remaining:" for the file that is current now; notes in the job the rows its
// name covers, which the next one clears.
void ShowCopyTarget(Session& s, CopyJob& job);

}  // namespace vdx
