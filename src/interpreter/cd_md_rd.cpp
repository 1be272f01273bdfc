// CD, MD, RD and the change of drive.
#include <string>

#include "interpreter/command.h"
#include "interpreter/devices.h"

namespace vdx::interp {
namespace {

// The one name a directory command takes: blanks inside it are kept (host names have them),
// quotes around it are dropped.
std::string DirArgument(std::string_view args) {
  std::string name(Trim(args));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

bool KnownDrive(Session& s, const std::string& name) {
  int err = 0;
  if (s.dos.Canonicalize(name, &err) || err != kIoInvalidDrive) return true;
  Say(s, kInvalidDrive);
  return false;
}

}  // namespace

void ChangeDirCommand(Session& s, std::string_view args, Output& out) {
  std::string name = DirArgument(args);
  if (name.empty()) {
    out.Line(s.dos.CurrentDir());
    return;
  }
  if (!KnownDrive(s, name)) return;
  if (name.size() == 2 && name[1] == ':') {
    out.Line(s.dos.CurrentDir(name[0]));
    return;
  }
  s.dos.ChDir(name);
  if (s.dos.IOResult() != 0) Say(s, "Invalid directory");
}

void MakeDirCommand(Session& s, std::string_view args, Output&) {
  std::string name = DirArgument(args);
  if (name.empty()) {
    Say(s, "Required parameter missing");
    return;
  }
  if (!KnownDrive(s, name)) return;
  if (DeviceOf(s.dos, name) != Device::kNone) {
    Say(s, "Unable to create directory");  // the name is a device's
    return;
  }
  s.dos.MkDir(name);
  if (s.dos.IOResult() != 0) Say(s, "Unable to create directory");
}

void RemoveDirCommand(Session& s, std::string_view args, Output&) {
  std::string name = DirArgument(args);
  if (name.empty()) {
    Say(s, "Required parameter missing");
    return;
  }
  if (!KnownDrive(s, name)) return;
  s.dos.RmDir(name);
  int code = s.dos.IOResult();
  if (code == kIoCurrentDir) {
    auto canon = s.dos.Canonicalize(name);
    Say(s, "Attempt to remove current directory - " + (canon ? canon->ToString() : name));
  } else if (code != 0) {
    Say(s, "Invalid path, not directory,");
    Say(s, "or directory not empty");
  }
}

void ChangeDrive(Session& s, char letter) {
  if (!s.dos.SetCurrentDrive(letter)) Say(s, kInvalidDrive);
}

}  // namespace vdx::interp
