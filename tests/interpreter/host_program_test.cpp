// Host programs as the prompt names and starts them: command words, the program a word names,
// and the message when one cannot start.
#include "interpreter/host_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/host_screen.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::ShowPrompt;
using testing::TempDir;

// Double quotes group text and let a backslash escape a quote, while single quotes take everything
// literally. A quoted piece touching plain text joins it, so a'b c'd is the one word ab cd. An
// empty pair of quotes still makes a word, but a line of blanks makes none. Outside quotes a
// backslash escapes a blank, a quote or another backslash and stays before a letter, which keeps
// C:\BIN\TOOL whole. Nothing is expanded: *.txt and $HOME come out as typed.
TEST(SplitWords, AsAShellSplitsThem) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {"ls", {"ls"}},
      {"  ls   -l\t/tmp  ", {"ls", "-l", "/tmp"}},
      {"echo 'a b'  c", {"echo", "a b", "c"}},
      {"echo \"a  b\"", {"echo", "a  b"}},
      {"echo a'b c'd", {"echo", "ab cd"}},
      {"echo '' x", {"echo", "", "x"}},
      {"echo \"\"", {"echo", ""}},
      {"echo \"say \\\"hi\\\"\"", {"echo", "say \"hi\""}},
      {"echo \"a\\nb\"", {"echo", "a\\nb"}},  // a backslash before other letters stays
      {"echo 'it\\'", {"echo", "it\\"}},      // nothing escapes inside single quotes
      {"echo a\\ b", {"echo", "a b"}},
      {"echo \\\"x", {"echo", "\"x"}},
      {"echo a\\\\b", {"echo", "a\\b"}},
      {"C:\\BIN\\TOOL /X", {"C:\\BIN\\TOOL", "/X"}},
      {"echo 'open quote", {"echo", "open quote"}},
      {"printf '%s\\n' *.txt $HOME", {"printf", "%s\\n", "*.txt", "$HOME"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << "line: " << c.line;
}

// Puts a directory at the front of PATH for as long as the object lives. It needs a named
// variable, as on_path below, because an unnamed temporary would restore PATH at the end of its
// own statement.
class PathDir {
 public:
  explicit PathDir(const TempDir& dir) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    // The old PATH stays behind the new directory, so the system's own programs can still be
    // found; the check for SH below relies on that.
    setenv("PATH", (dir.path() + ":" + old_).c_str(), 1);
  }
  ~PathDir() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

void WriteScript(const TempDir& dir, const std::string& name, const std::string& body,
                 mode_t mode = 0755) {
  dir.WriteFile(name, "#!/bin/sh\n" + body);
  // chmod is not subject to the umask, so the script ends up with just the mode asked for. Passing
  // 0644 makes one that cannot be executed.
  chmod(dir.HostPath(name).c_str(), mode);
}

TEST(FindHostProgram, OnPathWithoutRegardToCase) {
  Harness h;
  TempDir bin;
  WriteScript(bin, "MyTool", "echo mine\n");
  // These two names differ only in case and must be two files, so the test needs a host file
  // system that tells case apart.
  WriteScript(bin, "dup", "echo lower\n");
  WriteScript(bin, "DUP", "echo upper\n");
  WriteScript(bin, "plain", "echo x\n", 0644);
  bin.MakeDir("adir");
  PathDir on_path(bin);
  EXPECT_EQ(FindHostProgram(h.session(), "MyTool"), bin.HostPath("MyTool"));
  EXPECT_EQ(FindHostProgram(h.session(), "mytool"), bin.HostPath("MyTool"));
  EXPECT_EQ(FindHostProgram(h.session(), "MYTOOL"), bin.HostPath("MyTool"));
  EXPECT_EQ(FindHostProgram(h.session(), "DUP"), bin.HostPath("DUP"));  // exact case wins
  EXPECT_EQ(FindHostProgram(h.session(), "dup"), bin.HostPath("dup"));
  EXPECT_EQ(FindHostProgram(h.session(), "plain"), "");  // not executable
  EXPECT_EQ(FindHostProgram(h.session(), "adir"), "");
  EXPECT_EQ(FindHostProgram(h.session(), "no-such-program-here"), "");
  EXPECT_EQ(FindHostProgram(h.session(), ""), "");
  EXPECT_NE(FindHostProgram(h.session(), "SH"), "");  // /bin/sh, typed in capitals
}

// A PATH the user cleared finds nothing on it; a program given by its path still runs.
TEST(FindHostProgram, AClearedPathFindsNothing) {
  Harness h;
  const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (bool unset : {false, true}) {
    if (unset) {
      unsetenv("PATH");
    } else {
      setenv("PATH", "", 1);
    }
    EXPECT_EQ(FindHostProgram(h.session(), "sh"), "") << (unset ? "unset" : "empty");
    EXPECT_EQ(FindHostProgram(h.session(), "/bin/sh"), "/bin/sh");
  }
  // A failed EXPECT does not end the test, so PATH is put back for later tests even when a check
  // above fails.
  setenv("PATH", old.c_str(), 1);
}

TEST(FindHostProgram, HostAndDosPaths) {
  Harness h;
  h.c().MakeDir("Bin");
  WriteScript(h.c(), "Bin/Tool.sh", "echo t\n");
  WriteScript(h.c(), "run.sh", "echo r\n");
  EXPECT_EQ(FindHostProgram(h.session(), h.c().HostPath("Bin/Tool.sh")),
            h.c().HostPath("Bin/Tool.sh"));
  // The typed path is joined to the host directory as it stands, so the "./" remains in the
  // result.
  EXPECT_EQ(FindHostProgram(h.session(), "./run.sh"), h.c().path() + "/./run.sh");
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN\\TOOL.SH"), h.c().HostPath("Bin/Tool.sh"));
  // Without a drive letter the path is looked up on the current drive, here C.
  EXPECT_EQ(FindHostProgram(h.session(), "\\bin\\tool.sh"), h.c().HostPath("Bin/Tool.sh"));
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN\\NONE.SH"), "");
  EXPECT_EQ(FindHostProgram(h.session(), "./missing.sh"), "");
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN"), "");
}

TEST(RunHostProgram, ProgramsThatCannotStartSaySo) {
  Harness h;
  h.c().WriteFile("data.txt", "text");
  struct Case {
    std::vector<std::string> argv;
    std::string dir;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"/nonexistent/prog"}, "", "Cannot run /nonexistent/prog: No such file or directory"},
      {{"no-such-program-xyz"}, "", "Cannot run no-such-program-xyz: not found"},
      {{h.c().HostPath("data.txt")}, "", "Cannot run " + h.c().HostPath("data.txt") + ": "},
      {{"/bin/echo"}, "/nonexistent/dir", "Cannot run /bin/echo: cannot enter /nonexistent/dir"},
  };
  for (const Case& c : cases) {
    ShowPrompt(h, "C:\\>x");
    EXPECT_FALSE(RunHostProgram(h.session(), {c.argv, c.dir.empty() ? h.c().path() : c.dir}));
    // Only as many characters as the message has are read. The data.txt row therefore checks the
    // text up to the colon and leaves the host's own reason open.
    EXPECT_EQ(h.Text(1, 4, static_cast<int>(c.message.size())), c.message) << h.Dump();
    EXPECT_EQ(h.con().WhereY(), 5);
  }
}

}  // namespace
}  // namespace vdx
