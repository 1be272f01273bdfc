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
  // The Debian package keeps the README compressed, as its documentation.
  std::string readme = Installed("share/doc/verdax/README.md");
  if (readme.empty()) readme = Installed("share/doc/verdax/README.md.gz");
  std::string text =
      "Usage: vdx [-B]\n"
      "       vdx --help | --version\n"
      "\n"
      "VERDAX, a full-screen DOS-style file utility for an 80 x 25 terminal. The keys\n"
      "of its main menu:\n"
      "  F1   split a file into numbered parts of a multiple of 10 kB\n"
      "  F2   join the parts of a split file\n"
      "  F3   encrypt a file under a password into a .ZZZ file\n"
      "  F4   decrypt a .ZZZ file\n"
      "  F5   the byte editor: view a file and change its bytes in place\n"
      "  F6   compare two files byte by byte\n"
      "  F7   the ASCII map\n"
      "  F8   the keyboard codes\n"
      "  F9   the WIN.COM tool: a new Windows 3.x startup picture in WIN.COM\n"
      "  I    the Info and ReadMe pages\n"
      "  X    the prompt: DOS commands, host programs and the copier COPY2\n"
      "  ESC  quit\n"
      "\n"
      "  -B, -b       start at the program's own command prompt, in front of the menu\n"
      "  -h, --help   show this help and exit\n"
      "  --version    show the version and exit\n"
      "\n"
      "Drives: DOS drive letters are views of host directories, not a sandbox: C: is\n"
      "$HOME and Z: is / unless set otherwise.\n"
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
  return "vdx (VERDAX) " VDX_VERSION
         "\n"
         "Copyright (C) 2026 The VERDAX developers.\n"
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UnknownOptionText(const std::string& option) {
  return "vdx: unknown option '" + option + "'\nTry 'vdx --help' for more information.\n";
}

}  // namespace vdx
