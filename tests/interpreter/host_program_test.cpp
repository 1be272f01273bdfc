// Host programs in a pseudo-terminal, drawn into the console of a headless session.
#include "interpreter/host_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "interpreter/term_screen.h"
#include "platform/cp437.h"
#include "support/harness.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::TempDir;

// A prompt line on row 3 and the cursor below it, as the prompt leaves the console.
void ShowPrompt(Harness& h, std::string_view line) {
  h.con().SetTextAttr(0x07);
  h.con().ClrScr();
  h.con().GotoXY(1, 3);
  h.con().WriteLn(line);
}

bool RunIn(Harness& h, std::vector<std::string> argv, int stdout_fd = -1) {
  return RunHostProgram(h.session(), argv, h.c().path(), stdout_fd);
}

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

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

class PathDir {
 public:
  explicit PathDir(const TempDir& dir) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (dir.path() + ":" + old_).c_str(), 1);
  }
  ~PathDir() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

void WriteScript(const TempDir& dir, const std::string& name, const std::string& body,
                 mode_t mode = 0755) {
  dir.WriteFile(name, "#!/bin/sh\n" + body);
  chmod(dir.HostPath(name).c_str(), mode);
}

TEST(FindHostProgram, OnPathWithoutRegardToCase) {
  Harness h;
  TempDir bin;
  WriteScript(bin, "MyTool", "echo mine\n");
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
  setenv("PATH", old.c_str(), 1);
}

TEST(FindHostProgram, HostAndDosPaths) {
  Harness h;
  h.c().MakeDir("Bin");
  WriteScript(h.c(), "Bin/Tool.sh", "echo t\n");
  WriteScript(h.c(), "run.sh", "echo r\n");
  EXPECT_EQ(FindHostProgram(h.session(), h.c().HostPath("Bin/Tool.sh")),
            h.c().HostPath("Bin/Tool.sh"));
  EXPECT_EQ(FindHostProgram(h.session(), "./run.sh"), h.c().path() + "/./run.sh");
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN\\TOOL.SH"), h.c().HostPath("Bin/Tool.sh"));
  EXPECT_EQ(FindHostProgram(h.session(), "\\bin\\tool.sh"), h.c().HostPath("Bin/Tool.sh"));
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN\\NONE.SH"), "");
  EXPECT_EQ(FindHostProgram(h.session(), "./missing.sh"), "");
  EXPECT_EQ(FindHostProgram(h.session(), "C:\\BIN"), "");
}

TEST(RunHostProgram, OutputLandsBelowThePromptLine) {
  Harness h;
  ShowPrompt(h, "C:\\>echo hello");
  ASSERT_TRUE(RunIn(h, {"/bin/echo", "hello", "world"})) << h.Dump();
  EXPECT_EQ(Trimmed(h.Row(3)), "C:\\>echo hello");
  EXPECT_EQ(Trimmed(h.Row(4)), "hello world");
  EXPECT_EQ(h.con().WhereX(), 1);
  EXPECT_EQ(h.con().WhereY(), 5);
  EXPECT_EQ(h.Attr(1, 4), 0x07);
}

TEST(RunHostProgram, OutputWithoutALineEndLeavesTheCursorOnTheNextLine) {
  Harness h;
  ShowPrompt(h, "C:\\>printf abc");
  ASSERT_TRUE(RunIn(h, {"printf", "abc"}));
  EXPECT_EQ(Trimmed(h.Row(4)), "abc");
  EXPECT_EQ(h.con().WhereX(), 1);
  EXPECT_EQ(h.con().WhereY(), 5);
}

TEST(RunHostProgram, ColoursBecomeDosAttributesAndOtherCharactersQuestionMarks) {
  Harness h;
  ShowPrompt(h, "C:\\>printf ...");
  ASSERT_TRUE(RunIn(h, {"printf",
                        "\033[31mR\033[0m\033[1;34mB\033[0m\033[42mG\033[0m\033[38;5;226mY\033[0m"
                        "\033[38;2;250;250;250mW\033[0m\033[7mV\033[0m\033[5mK\033[0mn"
                        "\342\202\254\303\251\342\226\221\n"}));
  EXPECT_EQ(h.Text(1, 4, 12), "RBGYWVKn?\x82\xB0 ") << h.Dump();
  const std::vector<std::pair<int, uint8_t>> want = {
      {1, 0x04},  // red
      {2, 0x09},  // bold blue: light blue
      {3, 0x27},  // green background, default foreground
      {4, 0x0E},  // 256-colour yellow
      {5, 0x0F},  // RGB near white
      {6, 0x70},  // reverse of light grey on black
      {7, 0x87},  // blink
      {8, 0x07},  // after a reset: the console's colours
  };
  for (auto [col, attr] : want) EXPECT_EQ(h.Attr(col, 4), attr) << "column " << col;
}

TEST(RunHostProgram, ATruecolourSgrOfSeventeenParametersShowsItsColours) {
  // More parameters than the terminal library takes in one sequence: it takes them all.
  Harness h;
  ShowPrompt(h, "C:\\>printf ...");
  ASSERT_TRUE(
      RunIn(h, {"printf", "\033[38;2;255;100;0;48;2;0;0;128;1;3;4;5;7;9;53mhello\033[0m\n"}));
  EXPECT_EQ(Trimmed(h.Row(4)), "hello") << h.Dump();
  TermPen pen;
  pen.fg = {0xFF6400, true};
  pen.bg = {0x000080, true};
  pen.bold = pen.blink = pen.reverse = true;
  EXPECT_EQ(h.Attr(1, 4), DosAttrOf(pen, 0x07));
  EXPECT_EQ(h.con().WhereY(), 5);
}

TEST(RunHostProgram, DefaultColoursAreTheConsoleColours) {
  Harness h;
  ShowPrompt(h, "C:\\>echo");
  h.con().SetTextAttr(0x1E);
  ASSERT_TRUE(RunIn(h, {"printf", "x\033[2Ky\n"}));
  EXPECT_EQ(h.Attr(2, 4), 0x1E);
  EXPECT_EQ(h.Attr(60, 4), 0x1E);  // erased cells take the default background
  EXPECT_EQ(h.Attr(60, 2), 0x07);  // untouched rows keep theirs
}

TEST(RunHostProgram, LongOutputScrollsTheConsole) {
  Harness h;
  ShowPrompt(h, "C:\\>seq 1 40");
  ASSERT_TRUE(RunIn(h, {"seq", "1", "40"}));
  // 40 lines from row 4 on: the console scrolled by 20, the last line on row 24.
  EXPECT_EQ(Trimmed(h.Row(1)), "17") << h.Dump();
  EXPECT_EQ(Trimmed(h.Row(24)), "40");
  EXPECT_EQ(Trimmed(h.Row(25)), "");
  EXPECT_EQ(h.con().WhereY(), 25);

  ShowPrompt(h, "C:\\>seq 1 100000");
  ASSERT_TRUE(RunIn(h, {"seq", "1", "100000"}));
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(Trimmed(h.Row(row)), std::to_string(100000 - 24 + row)) << h.Dump();
  }
}

TEST(RunHostProgram, KeysReachTheProgramAndCtrlDEndsItsInput) {
  Harness h;
  ShowPrompt(h, "C:\\>cat");
  h.front().Type("hi<Enter><#4>");
  ASSERT_TRUE(RunIn(h, {"cat"}));
  EXPECT_EQ(Trimmed(h.Row(4)), "hi");  // the terminal's echo
  EXPECT_EQ(Trimmed(h.Row(5)), "hi");  // what cat wrote
  EXPECT_TRUE(h.front().ScriptEmpty());
}

TEST(RunHostProgram, CtrlCInterruptsTheProgram) {
  Harness h;
  ShowPrompt(h, "C:\\>sleep 100");
  h.front().Type("<#3>");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunIn(h, {"sleep", "100"}));
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_TRUE(h.front().ScriptEmpty());
  EXPECT_EQ(h.con().WhereY(), 5);  // ^C echoed, then the line below
}

TEST(RunHostProgram, AProgramThatIgnoresItsInputDoesNotHangVdx) {
  Harness h;
  ShowPrompt(h, "C:\\>sleep 1");
  h.front().TypeBurst(std::string(300000, 'x'));  // far more than the terminal takes
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunIn(h, {"sleep", "1"}));
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_TRUE(h.front().ScriptEmpty());
}

TEST(RunHostProgram, AProgramTheScriptCannotEndFailsTheRunAndIsEnded) {
  Harness h;
  ShowPrompt(h, "C:\\>sleep 100");
  h.front().SetRawWaitLimitMs(300);
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(RunIn(h, {"sleep", "100"}), ScriptExhausted);
  EXPECT_LT(SecondsSince(start), 5.0);
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // killed and reaped on the way out
}

TEST(RunHostProgram, KeysTypedAfterAProgramThatIgnoresThemStayInTheScript) {
  Harness h;
  ShowPrompt(h, "C:\\>echo");
  h.front().Type("EXIT<Enter>");
  ASSERT_TRUE(RunIn(h, {"echo", "quick"}));
  EXPECT_EQ(h.front().ScriptEntriesLeft(), 5u);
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
    EXPECT_FALSE(RunHostProgram(h.session(), c.argv, c.dir.empty() ? h.c().path() : c.dir));
    EXPECT_EQ(h.Text(1, 4, static_cast<int>(c.message.size())), c.message) << h.Dump();
    EXPECT_EQ(h.con().WhereY(), 5);
  }
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // every child reaped
}

TEST(RunHostProgram, AScriptWithoutAHashBangLineRunsInTheShell) {
  Harness h;
  h.c().WriteFile("plain.sh", "echo \"from a plain script: $1\"\n");
  chmod(h.c().HostPath("plain.sh").c_str(), 0755);
  ShowPrompt(h, "C:\\>plain.sh");
  ASSERT_TRUE(RunIn(h, {h.c().HostPath("plain.sh"), "arg"}));
  EXPECT_EQ(Trimmed(h.Row(4)), "from a plain script: arg") << h.Dump();
}

TEST(RunHostProgram, RunsInTheGivenDirectory) {
  Harness h;
  h.c().MakeDir("Work");
  ShowPrompt(h, "C:\\>pwd");
  ASSERT_TRUE(RunHostProgram(h.session(), {"pwd"}, h.c().HostPath("Work")));
  EXPECT_EQ(Trimmed(h.Row(4)), Trimmed(h.c().HostPath("Work")).substr(0, 80));
}

TEST(RunHostProgram, StandardOutputCanBeRedirected) {
  Harness h;
  ShowPrompt(h, "C:\\>x > out.txt");
  int fd = open(h.c().HostPath("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(
      RunIn(h, {"/bin/sh", "-c", "echo to-file; echo to-screen >&2; test -t 0 && echo tty"}, fd));
  close(fd);
  EXPECT_EQ(h.c().ReadFile("out.txt"), "to-file\ntty\n");
  EXPECT_EQ(Trimmed(h.Row(4)), "to-screen");
  EXPECT_EQ(Trimmed(h.Row(5)), "");
}

TEST(RunHostProgram, TheProgramGetsNoneOfVdxsOwnFiles) {
  Harness h;
  ShowPrompt(h, "C:\\>ls /proc/self/fd");
  int leaked = open(h.c().path().c_str(), O_RDONLY);  // not close-on-exec
  ASSERT_GE(leaked, 3);
  std::string fd = std::to_string(leaked);
  ASSERT_TRUE(
      RunIn(h, {"/bin/sh", "-c", "test -e /proc/$$/fd/" + fd + " && echo open || echo closed"}));
  close(leaked);
  EXPECT_EQ(Trimmed(h.Row(4)), "closed") << h.Dump();
}

TEST(RunHostProgram, TheTerminalIs80By25WithAKnownType) {
  Harness h;
  ShowPrompt(h, "C:\\>stty size");
  setenv("LINES", "50", 1);
  ASSERT_TRUE(RunIn(h, {"/bin/sh", "-c", "stty size; echo \"$TERM ${LINES:-none}\""}));
  unsetenv("LINES");
  EXPECT_EQ(Trimmed(h.Row(4)), "25 80");
  EXPECT_EQ(Trimmed(h.Row(5)), std::string(kHostTerm) + " none");
}

TEST(RunHostProgram, AProgramLeavingAChildBehindDoesNotHang) {
  Harness h;
  ShowPrompt(h, "C:\\>x");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunIn(h, {"/bin/sh", "-c", "sleep 30 & echo started"}));
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(Trimmed(h.Row(4)), "started");
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // the direct child is reaped
}

TEST(RunHostProgram, AFullScreenProgramGivesTheConsoleBack) {
  Harness h;
  ShowPrompt(h, "C:\\>fullscreen");
  h.con().WriteLn("earlier output");
  Screen before = h.con().screen();
  bool seen_full = false;
  h.front().TypeWhen(
      [&] {
        seen_full = h.Text(1, 1, 4) == "FULL" && Trimmed(h.Row(3)).empty();
        return seen_full;
      },
      "<Enter>");
  ASSERT_TRUE(
      RunIn(h, {"/bin/sh", "-c",
                "printf '\\033[?1049h\\033[H\\033[2JFULL'; read x; printf '\\033[?1049l'"}));
  EXPECT_TRUE(seen_full);
  for (int row = 1; row <= 4; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      EXPECT_EQ(h.con().screen().At(col, row), before.At(col, row)) << col << "," << row;
    }
  }
  EXPECT_EQ(h.con().WhereY(), 5);

  // One killed while it has the full screen leaves it too.
  ShowPrompt(h, "C:\\>fullscreen");
  ASSERT_TRUE(RunIn(h, {"/bin/sh", "-c", "printf '\\033[?1049hFULL'; kill -9 $$"}));
  EXPECT_EQ(Trimmed(h.Row(3)), "C:\\>fullscreen");
  EXPECT_EQ(Trimmed(h.Row(1)), "");
}

TEST(TermScreen, ColourTable) {
  struct Case {
    TermPen pen;
    uint8_t want;
  };
  auto indexed = [](int i) { return TermColour{i, false}; };
  auto rgb = [](uint32_t v) { return TermColour{static_cast<int32_t>(v), true}; };
  enum { kBold = 1, kBlink = 2, kReverse = 4 };
  auto pen = [](TermColour fg, TermColour bg = {}, int flags = 0) {
    TermPen p;
    p.fg = fg, p.bg = bg;
    p.bold = flags & kBold, p.blink = flags & kBlink, p.reverse = flags & kReverse;
    return p;
  };
  const TermColour none;
  const std::vector<Case> cases = {
      {pen(none), 0x07},
      {pen(none, none, kBold), 0x0F},
      {pen(indexed(1)), 0x04},
      {pen(indexed(4)), 0x01},
      {pen(indexed(3)), 0x06},
      {pen(indexed(11)), 0x0E},
      {pen(indexed(4), none, kBold), 0x09},
      {pen(indexed(12), none, kBold), 0x09},
      {pen(none, indexed(4)), 0x17},
      {pen(none, indexed(12)), 0x17},  // bright backgrounds become the dark ones
      {pen(indexed(196)), 0x04},
      {pen(indexed(231)), 0x0F},
      {pen(indexed(241)), 0x08},
      {pen(rgb(0x5050F0)), 0x09},
      {pen(rgb(0xFF5555), none, kBold), 0x0C},  // bold brightens basic colours only
      {pen(none, rgb(0xFFFFFF)), 0x77},
      {pen(indexed(2), indexed(7), kReverse), 0x27},
      {pen(none, none, kBlink), 0x87},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(DosAttrOf(cases[i].pen, 0x07), cases[i].want) << "case " << i;
  }
}

TEST(TermScreen, EveryConsoleCellSurvivesTheTrip) {
  Harness h;
  for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
    h.con().screen().cells[i] = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 7)};
  }
  Screen before = h.con().screen();
  h.con().GotoXY(17, 9);
  TermScreen screen(h.con());
  screen.CopyTo(h.con());
  for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
    Cell want = before.cells[i];
    if (want.ch == 0) want.ch = ' ';
    EXPECT_EQ(h.con().screen().cells[i], want) << "cell " << i;
  }
  EXPECT_EQ(h.con().WhereX(), 17);
  EXPECT_EQ(h.con().WhereY(), 9);
}

TEST(TermScreen, JumpScrollShowsWhatFullInterpretationShows) {
  std::mt19937 random(7);
  const std::string pieces[] = {
      "word ", "\r\n", "\r\n", "\n", "\t", "\b", "x", std::string(100, 'L'), "\xc3\xa9", "\r"};
  for (int round = 0; round < 20; ++round) {
    std::string text;
    while (text.size() < 20000) text += pieces[random() % std::size(pieces)];
    if (round % 5 == 4) text.insert(random() % text.size(), "\033[31m");  // plain no more
    Harness fast, full;
    ShowPrompt(fast, "C:\\>x");
    ShowPrompt(full, "C:\\>x");
    TermScreen jumping(fast.con()), plain(full.con());
    plain.SetJumpScroll(false);
    for (size_t at = 0; at < text.size();) {
      size_t n = std::min<size_t>(text.size() - at, 1 + random() % 8000);
      jumping.Feed(text.data() + at, n);
      plain.Feed(text.data() + at, n);
      at += n;
    }
    jumping.CopyTo(fast.con());
    plain.CopyTo(full.con());
    EXPECT_EQ(fast.Dump(), full.Dump()) << "round " << round;
    EXPECT_EQ(fast.con().WhereX(), full.con().WhereX());
    EXPECT_EQ(fast.con().WhereY(), full.con().WhereY());
  }
}

TEST(TermScreen, CursorKeysFollowTheModeTheProgramAskedFor) {
  Harness h;
  TermScreen screen(h.con());
  const std::string typed = "a\x03\x1b[A\x1bOB\x1b[H\x1b[5~\x1b[";
  EXPECT_EQ(screen.ProgramKeys(typed), "a\x03\x1b[A\x1b[B\x1b[H\x1b[5~\x1b[");
  const std::string application = "\x1b[?1h";
  screen.Feed(application.data(), application.size());
  EXPECT_EQ(screen.ProgramKeys(typed), "a\x03\x1bOA\x1bOB\x1bOH\x1b[5~\x1b[");
  EXPECT_EQ(screen.TakeReplies(), "");
}

}  // namespace
}  // namespace vdx
