// Program start and the main menu.
#pragma once
#include <functional>

#include "shell/session.h"

namespace vdx {

// The tool entries the menu dispatches to; an empty entry returns at once.
struct ToolTable {
  using Entry = std::function<void(Session&)>;
  Entry SplitFile, JoinFiles, EncryptFile, DecryptFile, EditFile, CompareFiles, AsciiMap,
      KeyboardCodes, ChangeStartupPicture, InfoPage;
  std::function<void(Session&, int mode)> CommandPrompt;
};

// True when argument 1 asks for the resident prompt in front of the menu.
bool ResidentStart(const Session& s);

// Runs the program from start-up to ESC at the menu; returns the exit code (0).
int RunMainMenu(Session& s, const ToolTable& tools);

}  // namespace vdx
