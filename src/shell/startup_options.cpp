#include "shell/startup_options.h"

#include <unistd.h>

#include <climits>
#include <string_view>

#ifndef VDX_VERSION
#define VDX_VERSION "unknown"
#endif

namespace vdx {
namespace {

// The installed copy of a file of the documentation: PREFIX/bin/vdx finds PREFIX/`rel`. Empty
// when there is none (the program runs from a build tree).
std::string Installed(std::string_view rel) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string prefix(buf, static_cast<size_t>(n));
  for (int up = 0; up < 2; ++up) {
    size_t slash = prefix.find_last_of('/');
    if (slash == std::string::npos) return "";
    prefix.resize(slash);
  }
  std::string path = prefix + "/" + std::string(rel);
  return access(path.c_str(), R_OK) == 0 ? path : "";
}

}  // namespace

StartRequest ParseCommandLine(const std::vector<std::string>& args) {
  StartRequest request;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-' || arg == "-B" || arg == "-b") continue;
    if (arg == "-h" || arg == "--help") {
      request.action = StartAction::kHelp;
    } else if (arg == "--version") {
      request.action = StartAction::kVersion;
    } else {
      request.action = StartAction::kUnknownOption;
      request.unknown_option = arg;
    }
    break;
  }
  return request;
}

std::string UsageText() {
  std::string readme = Installed("share/doc/verdax/README.md");
  std::string text =
      "Usage: vdx [-B]\n"
      "       vdx --help | --version\n"
      "\n"
      "VERDAX, a full-screen DOS-style file utility for an 80 x 25 terminal: split and\n"
      "join files, encrypt and decrypt them, compare them, ASCII map and key codes.\n"
      "\n"
      "  -B, -b       start at the program's own command prompt, in front of the menu\n"
      "  -h, --help   show this help and exit\n"
      "  --version    show the version and exit\n"
      "\n"
      "Drives: DOS drive letters are host directories; C: is $HOME and Z: is / unless\n"
      "set otherwise.\n"
      "  VDX_DRIVE_<letter>=dir[:size]\n"
      "               adds or moves a drive; a size (bytes, or with k, m or g) gives\n"
      "               it a capacity, e.g. VDX_DRIVE_A=/media/floppy:1440k; an empty\n"
      "               value removes the drive\n"
      "  $XDG_CONFIG_HOME/vdx/drives (default ~/.config/vdx/drives)\n"
      "               the same as lines \"A = /media/floppy:1440k\", # for comments;\n"
      "               the environment wins over the file\n"
      "\n"
      "Environment:\n"
      "  COMSPEC      when set, commands typed at the prompt run as $COMSPEC /C line\n"
      "\n"
      "Manual: man vdx (in the sources: man -l doc/vdx.1)\n"
      "README: " +
      (readme.empty() ? std::string("README.md in the sources") : readme) + "\n";
  return text;
}

std::string VersionText() {
  return "vdx (VERDAX) " VDX_VERSION "\n";
}

}  // namespace vdx
