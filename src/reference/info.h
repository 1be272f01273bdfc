// The Info page and the four ReadMe pages of on-line documentation.
#pragma once
#include "shell/session.h"

namespace vdx {

// Reached with I from the main menu; F2 (or "<") there opens the ReadMe pages.
void InfoPage(Session& s);

// The four pages, leafed through with SPACE; returns after ESC on any of them.
void ReadMePages(Session& s);

// Writes the page prompt and waits; true for SPACE (next page), false for ESC. On the last page
// only ESC ends the wait.
bool PagePrompt(Session& s, bool last_page);

}  // namespace vdx
