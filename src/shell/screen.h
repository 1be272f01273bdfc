// The shared screen frame, the clock in it, the progress bar, cursor shape and key flushing.
#pragma once
#include <string_view>

#include "shell/session.h"

namespace vdx {

void DrawScreen(Session& s, std::string_view title);
// Writes the clock (only when its second has changed), then pauses the caller's key wait until a
// key is waiting or the clock's next second is due, so a waiting program sleeps. A loop that has
// work of its own between keys uses ShowClockNoPause instead.
void ShowClock(Session& s);
// The same, but the pause ends after `max_pause_ms` at the latest: for a wait with a change of its
// own on screen (the blink of InputLine).
void ShowClock(Session& s, int max_pause_ms);
constexpr int kNoPauseLimit = 1000;
// Clock ticks without the pause, for block loops that must run at the speed of the disk.
void ShowClockNoPause(Session& s);
void ProgressBar(Session& s, int x1, int x2, int y, int percent);
void CursorOff(Session& s);
void CursorOn(Session& s);
void FlushKeys(Session& s);

// Sets the body window that DrawScreen leaves active.
void SelectBodyWindow(Session& s);

}  // namespace vdx
