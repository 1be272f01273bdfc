#include "shell/helpers.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/cp437.h"

extern char** environ;

namespace vdx {

bool FileExists(Session& s, std::string_view name) {
  File probe(s.dos);
  probe.Assign(name);
  s.dos.file_mode = 0;
  probe.Reset(128);
  probe.Close();
  int result = s.dos.IOResult();
  return result == 0 && !name.empty();
}

void ResetForReading(Session& s, File& file, uint32_t record_size) {
  int mode = s.dos.file_mode;
  s.dos.file_mode = 0;
  file.Reset(record_size);
  s.dos.file_mode = mode;
}

double DriveFreeBytes(Session& s, char letter) {
  int64_t free_bytes = s.dos.DiskFree(static_cast<unsigned char>(letter) - 64);
  if (free_bytes < 0) free_bytes = s.dos.DiskFree(0);
  return free_bytes < 0 ? 0.0 : static_cast<double>(free_bytes);
}

void SetInterpreter(Session& s, Interpreter interpreter) {
  s.interpreter = std::move(interpreter);
}

namespace {

// Runs the host program `comspec` with "/C" and the line, in the current DOS directory, and waits.
void RunHostInterpreter(Session& s, const std::string& comspec, std::string_view command_line) {
  std::string line = Cp437ToUtf8(command_line);
  std::string dir = s.dos.ResolveHost(s.dos.CurrentDir()).value_or("/");
  std::vector<std::string> argv_store = {comspec, "/C", line};
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  s.con.Flush(true);
  s.con.front().Suspend();
  pid_t pid = 0;
  if (posix_spawnp(&pid, comspec.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  s.con.front().Resume();
}

}  // namespace

void RunCommand(Session& s, std::string_view command_line) {
  std::string comspec = Dos::GetEnv("COMSPEC");
  if (!comspec.empty()) {
    RunHostInterpreter(s, comspec, command_line);
  } else if (s.interpreter) {
    s.interpreter(s, command_line);
  }
}

}  // namespace vdx
