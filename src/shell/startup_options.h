// The command line of vdx: the switches it knows, its usage and its version.
#pragma once
#include <string>
#include <vector>

namespace vdx {

enum class StartAction { kRun, kHelp, kVersion, kUnknownOption };

struct StartRequest {
  StartAction action = StartAction::kRun;
  std::string unknown_option;  // the argument as given, for kUnknownOption
};

// Looks at the arguments after the program name. -B and -b (the prompt in front of the menu),
// words that are no option, "-" and everything after "--" run the program; the first of -h,
// --help, --version or an unknown option decides otherwise.
StartRequest ParseCommandLine(const std::vector<std::string>& args);

// The usage text of --help, ending in a new line.
std::string UsageText();
// "vdx (VERDAX) <version>" and a new line.
std::string VersionText();

}  // namespace vdx
