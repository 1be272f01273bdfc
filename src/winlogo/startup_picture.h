// F9: puts a new 16-colour run-length picture at the end of C:\WINDOWS\WIN.COM, keeping the old
// WIN.COM as WIN_REAL.COM.
#pragma once
#include "shell/session.h"

namespace vdx {

// The tool behind F9.
void ChangeStartupPicture(Session& s);

// The last step on its own: the finished C:\WINDOWS\WIN_TEMP.1 becomes WIN.COM and the old
// WIN.COM becomes WIN_REAL.COM. Each rename is checked; a failure is shown and undone, so that a
// WIN.COM is always there. True when the new WIN.COM is in place.
bool PutNewWinComInPlace(Session& s);

}  // namespace vdx
