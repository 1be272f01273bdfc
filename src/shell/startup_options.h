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
// The answer of --version: the name and version, the copyright, the licence, the warranty.
std::string VersionText();
// The two lines of an unknown option: what was wrong and where help is.
std::string UnknownOptionText(const std::string& option);

}  // namespace vdx
