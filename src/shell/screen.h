// The shared screen frame, the clock in it, the progress bar, cursor shape and key flushing.
#pragma once
#include <string_view>

#include "shell/session.h"

namespace vdx {

void DrawScreen(Session& s, std::string_view title);
void ShowClock(Session& s);
// Clock ticks without the pause, for block loops that must run at the speed of the disk.
void ShowClockNoPause(Session& s);
void ProgressBar(Session& s, int x1, int x2, int y, int percent);
void CursorOff(Session& s);
void CursorOn(Session& s);
void FlushKeys(Session& s);

// Sets the body window that DrawScreen leaves active.
void SelectBodyWindow(Session& s);

}  // namespace vdx
