// The console as the prompt leaves it before a host program runs, and its rows read back.
#pragma once
#include <string>
#include <string_view>

#include "support/harness.h"

namespace vdx::testing {

// A prompt line on row 3 and the cursor below it.
inline void ShowPrompt(Harness& h, std::string_view line) {
  h.con().SetTextAttr(0x07);
  h.con().ClrScr();
  h.con().GotoXY(1, 3);
  h.con().WriteLn(line);
}

inline std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace vdx::testing
