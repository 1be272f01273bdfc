// Command lines run on a headless session, each row on a fresh drive C: the files it needs,
// the keys typed while it runs, what the screen shows afterwards, the files it leaves.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace vdx::testing {

// Relative path and bytes; a path ending in "/" is a directory.
using Files = std::vector<std::pair<std::string, std::string>>;

struct SessionRow {
  std::string line;                    // run at the root of C: on a cleared screen
  std::vector<std::string> screen;     // its rows, trailing blanks and empty last rows dropped
  Files files = {};                    // made before it runs
  std::string keys = {};               // typed while it runs (headless key notation)
  Files after = {};                    // files and their exact bytes afterwards
  std::vector<std::string> gone = {};  // names that must not exist afterwards
  int error_level = -1;                // ERRORLEVEL afterwards; -1: not checked
};

// The screen's rows without trailing blanks, empty rows at the end dropped.
std::vector<std::string> ScreenLines(const Harness& h);
// Runs one line on a cleared screen and gives what it printed.
std::vector<std::string> RunOn(Harness& h, std::string_view line);
void MakeFiles(Harness& h, const Files& files);
// Each row on a fresh harness; failures name the row's line.
void RunRows(const std::vector<SessionRow>& rows);

}  // namespace vdx::testing
