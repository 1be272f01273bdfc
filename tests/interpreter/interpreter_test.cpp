#include "interpreter/interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "interpreter/session_rows.h"
#include "platform/dos.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;
using vdx::testing::RunOn;
using vdx::testing::ScreenLines;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// A directory of mixed-case names, a long name, a hidden file and subdirectories.
void MakeMixedDir(Harness& h) {
  h.c().MakeDir("Src/subDir");
  h.c().MakeDir("Src/Another");
  h.c().WriteFile("Src/beta.TXT", std::string(1234, 'b'));
  h.c().WriteFile("Src/Alpha.txt", "aa");
  h.c().WriteFile("Src/gamma", "ggg");
  h.c().WriteFile("Src/a rather long name.data", std::string(5000, 'x'));
  h.c().WriteFile("Src/.hidden", "h");
  h.c().WriteFile("Src/DATA.001", "1");
  h.c().WriteFile("Src/DATA.01", "12");
  h.c().WriteFile("Src/DATA.1234", "123");
}

TEST(DirCommand, BareSortedFilesOnlyIsOneNamePerLine) {
  Harness h;
  MakeMixedDir(h);
  Interpret(h.session(), "DIR /B /O /A-D C:\\SRC\\*.* > C:\\VDX.DIR");
  EXPECT_EQ(h.c().ReadFile("VDX.DIR"),
            ".hidden\r\na rather long name.data\r\nAlpha.txt\r\nbeta.TXT\r\nDATA.001\r\n"
            "DATA.01\r\nDATA.1234\r\ngamma\r\n");
  // Glued switches, lower case, a relative name; the console stays clean.
  h.dos().ChDir("SRC");
  EXPECT_EQ(RunOn(h, "dir/b/o/a-d *.txt>..\\list.txt"), std::vector<std::string>{});
  EXPECT_EQ(h.c().ReadFile("list.txt"), "Alpha.txt\r\nbeta.TXT\r\n");
  // Bare without /A-D shows the directories too, hidden entries not.
  EXPECT_EQ(Joined(RunOn(h, "DIR /B /O")),
            "Another\nsubDir\na rather long name.data\nAlpha.txt\nbeta.TXT\nDATA.001\n"
            "DATA.01\nDATA.1234\ngamma\n");
}

TEST(DirCommand, WildcardsMatchAsOnDos) {
  Harness h;
  MakeMixedDir(h);
  h.dos().ChDir("SRC");
  const struct {
    const char* spec;
    const char* want;
  } cases[] = {
      {"*.*",
       ".hidden\na rather long name.data\nAlpha.txt\nbeta.TXT\nDATA.001\nDATA.01\nDATA.1234\n"
       "gamma\n"},
      {"*.TXT", "Alpha.txt\nbeta.TXT\n"},
      {"DATA.0??", "DATA.001\nDATA.01\n"},
      {"DATA", "DATA.001\nDATA.01\nDATA.1234\n"},  // no extension typed: every extension
      {"*.", "gamma\n"},
      {"?AMMA", "gamma\n"},
      {"*LONG*", "a rather long name.data\n"},
      {"..\\SRC\\b*", "beta.TXT\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Joined(RunOn(h, std::string("DIR /B /A-D /O ") + c.spec)), c.want) << c.spec;
  }
  EXPECT_EQ(RunOn(h, "DIR /B *.XYZ"), std::vector<std::string>{"File not found"});
}

TEST(DirCommand, NormalListingShowsEntriesCountsAndFreeSpace) {
  Harness h;
  MakeMixedDir(h);
  std::vector<std::string> lines = RunOn(h, "DIR src");
  std::string all = Joined(lines);
  ASSERT_GE(lines.size(), 14u) << all;
  EXPECT_EQ(lines[0], " Volume in drive C is " + h.c().path());
  EXPECT_EQ(lines[1], " Directory of C:\\Src");  // as on disk
  EXPECT_EQ(lines[2], "");
  // Names as on disk, in name order; 8.3 names in columns, long ones in full.
  EXPECT_EQ(lines[3].substr(0, 26), "a rather long name.data   ");
  EXPECT_NE(lines[3].find("5,000"), std::string::npos) << all;
  EXPECT_EQ(lines[4].substr(0, 26), "Alpha    txt             2");
  EXPECT_EQ(lines[5].substr(0, 26), "Another         <DIR>     ");
  EXPECT_EQ(lines[6].substr(0, 26), "beta     TXT         1,234");
  EXPECT_EQ(lines[9].substr(0, 14), "DATA.1234     ");
  EXPECT_EQ(lines[10].substr(0, 26), "gamma                    3");
  EXPECT_EQ(lines[11].substr(0, 12), "subDir      ");
  EXPECT_EQ(all.find(".hidden"), std::string::npos);
  EXPECT_EQ(lines[12], "        7 file(s)          6,245 bytes");
  EXPECT_NE(lines[13].find(" bytes free"), std::string::npos);
  EXPECT_EQ(lines[13].find(" bytes free"), 32u);
  // Date and time columns: MM-DD-YY and h:mm with a or p.
  EXPECT_EQ(lines[4][29], '-');
  EXPECT_EQ(lines[4][32], '-');
  EXPECT_TRUE(lines[4].back() == 'a' || lines[4].back() == 'p') << lines[4];
}

TEST(DirCommand, WideAndPausedListingsAndErrors) {
  Harness h;
  for (int i = 0; i < 30; ++i) h.c().WriteFile("F" + std::to_string(100 + i) + ".TXT", "x");
  h.c().MakeDir("SUB");
  std::vector<std::string> wide = RunOn(h, "DIR /W");
  EXPECT_EQ(wide[3].substr(0, 32), "F100.TXT        F101.TXT        ");
  EXPECT_NE(Joined(wide).find("[SUB]"), std::string::npos);
  EXPECT_EQ(wide[wide.size() - 2], "       30 file(s)             30 bytes");

  // /P waits after a screenful; the key goes on.
  h.front().Type("<Space>");
  bool paused = false;
  h.front().TypeWhen(
      [&] {
        for (int r = 1; r <= 25; ++r)
          if (h.Row(r).rfind("Press any key to continue . . .", 0) == 0) paused = true;
        return true;
      },
      "");
  RunOn(h, "DIR /P");
  EXPECT_TRUE(paused);

  EXPECT_EQ(RunOn(h, "DIR NOPE\\*.*")[1], "Path not found");
  EXPECT_EQ(RunOn(h, "DIR Q:"), std::vector<std::string>{"Invalid drive specified"});
  EXPECT_EQ(RunOn(h, "DIR /Q"), std::vector<std::string>{"Invalid switch - /Q"});
}

TEST(DirectoryCommands, ChangesLastAndErrorsAreDosMessages) {
  Harness h;
  h.AddDrive('D');
  h.c().MakeDir("Work/Deep");
  EXPECT_EQ(RunOn(h, "CD work"), std::vector<std::string>{});
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\Work");
  EXPECT_EQ(RunOn(h, "cd"), std::vector<std::string>{"C:\\Work"});
  RunOn(h, "CD..");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\");
  RunOn(h, "CD \\WORK\\DEEP");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\Work\\Deep");
  RunOn(h, "CD\\");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\");

  // A drive's directory changes without changing drive; X: changes drive.
  h.drive('D').MakeDir("Inner");
  RunOn(h, "CD D:\\INNER");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\");
  EXPECT_EQ(RunOn(h, "CD D:"), std::vector<std::string>{"D:\\Inner"});
  EXPECT_EQ(RunOn(h, "d:"), std::vector<std::string>{});
  EXPECT_EQ(h.dos().CurrentDir(), "D:\\Inner");
  EXPECT_EQ(RunOn(h, "Q:"), std::vector<std::string>{"Invalid drive specified"});
  EXPECT_EQ(h.dos().CurrentDir(), "D:\\Inner");
  RunOn(h, "C:");

  EXPECT_EQ(RunOn(h, "CD NOWHERE"), std::vector<std::string>{"Invalid directory"});
  EXPECT_EQ(RunOn(h, "CD Q:\\X"), std::vector<std::string>{"Invalid drive specified"});
  EXPECT_EQ(RunOn(h, "MD New Folder"), std::vector<std::string>{});
  EXPECT_TRUE(h.c().Exists("New Folder"));
  EXPECT_EQ(RunOn(h, "MKDIR new folder"), std::vector<std::string>{"Unable to create directory"});
  EXPECT_EQ(RunOn(h, "MD A\\B"), std::vector<std::string>{"Unable to create directory"});
  EXPECT_EQ(RunOn(h, "MD"), std::vector<std::string>{"Required parameter missing"});
  EXPECT_EQ(RunOn(h, "RD WORK"),
            (std::vector<std::string>{"Invalid path, not directory,", "or directory not empty"}));
  EXPECT_TRUE(h.c().Exists("Work/Deep"));
  RunOn(h, "CD WORK\\DEEP");
  EXPECT_EQ(RunOn(h, "RD C:\\WORK\\DEEP"),
            std::vector<std::string>{"Attempt to remove current directory - C:\\WORK\\DEEP"});
  RunOn(h, "CD \\");
  EXPECT_EQ(RunOn(h, "RMDIR work\\deep"), std::vector<std::string>{});
  EXPECT_FALSE(h.c().Exists("Work/Deep"));
}

TEST(FileCommands, DeleteRenameWithWildcardsAndErrors) {
  Harness h;
  h.c().WriteFile("A.TXT", "a");
  h.c().WriteFile("b.txt", "b");
  h.c().WriteFile("C.DOC", "c");
  h.c().WriteFile(".keep", "k");
  h.c().WriteFile("RO.TXT", "r");
  chmod(h.c().HostPath("RO.TXT").c_str(), 0444);

  EXPECT_EQ(RunOn(h, "DEL NONE.TXT"), std::vector<std::string>{"File not found"});
  EXPECT_EQ(RunOn(h, "DEL NODIR\\X.TXT"), std::vector<std::string>{"Path not found"});
  EXPECT_EQ(RunOn(h, "ERASE RO.TXT"), std::vector<std::string>{"Access denied - RO.TXT"});
  EXPECT_EQ(RunOn(h, "DEL"), std::vector<std::string>{"Required parameter missing"});

  // As on DOS, a read-only file may be renamed.
  EXPECT_EQ(RunOn(h, "REN *.TXT *.BAK"), std::vector<std::string>{});
  EXPECT_TRUE(h.c().Exists("A.BAK"));
  EXPECT_TRUE(h.c().Exists("RO.BAK"));
  EXPECT_TRUE(h.c().Exists("b.BAK"));
  EXPECT_EQ(RunOn(h, "REN C.DOC A.BAK"),
            std::vector<std::string>{"Duplicate file name or file not found"});
  EXPECT_EQ(RunOn(h, "REN MISSING.DOC X.DOC"),
            std::vector<std::string>{"Duplicate file name or file not found"});
  EXPECT_EQ(RunOn(h, "RENAME c.doc Report.doc"), std::vector<std::string>{});
  EXPECT_EQ(h.c().ReadFile("Report.doc"), "c");
  EXPECT_EQ(RunOn(h, "REN A.BAK C:\\X.BAK"), std::vector<std::string>{"Invalid parameter"});

  EXPECT_EQ(RunOn(h, "DEL *.bak"), std::vector<std::string>{"Access denied - RO.BAK"});
  EXPECT_FALSE(h.c().Exists("A.BAK"));
  EXPECT_FALSE(h.c().Exists("b.BAK"));

  // *.* asks first; N keeps everything, Y deletes the files but not hidden or read-only ones.
  h.front().Type("n");
  EXPECT_EQ(RunOn(h, "DEL *.*"),
            (std::vector<std::string>{"All files in directory will be deleted!",
                                      "Are you sure (Y/N)?N"}));
  EXPECT_TRUE(h.c().Exists("Report.doc"));
  h.front().Type("y");
  RunOn(h, "DEL *.*");
  EXPECT_FALSE(h.c().Exists("Report.doc"));
  EXPECT_TRUE(h.c().Exists(".keep"));
  EXPECT_TRUE(h.c().Exists("RO.BAK"));
}

TEST(FileCommands, CopyOneFileWildcardsAndErrors) {
  Harness h;
  h.AddDrive('D', {.capacity_bytes = 3000});
  h.c().WriteFile("One.txt", "first");
  h.c().WriteFile("TWO.TXT", "second");
  h.c().WriteFile("big.bin", std::string(5000, 'z'));
  h.c().MakeDir("OUT");

  EXPECT_EQ(RunOn(h, "COPY One.txt COPY.TXT"),
            std::vector<std::string>{"        1 file(s) copied"});
  EXPECT_EQ(h.c().ReadFile("COPY.TXT"), "first");
  struct stat to;
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, h.c().HostPath("One.txt").c_str(), old_times, 0);
  RunOn(h, "COPY One.txt DATED.TXT");
  ASSERT_EQ(stat(h.c().HostPath("DATED.TXT").c_str(), &to), 0);
  EXPECT_EQ(to.st_mtime, 1000000000);  // a copy keeps its file's date, as on DOS
  RunOn(h, "DEL DATED.TXT");
  EXPECT_EQ(RunOn(h, "COPY *.TXT OUT"), (std::vector<std::string>{"COPY.TXT", "One.txt", "TWO.TXT",
                                                                  "        3 file(s) copied"}));
  EXPECT_EQ(h.c().ReadFile("OUT/TWO.TXT"), "second");
  EXPECT_EQ(RunOn(h, "COPY *.TXT OUT\\*.BAK").back(), "        3 file(s) copied");
  EXPECT_EQ(h.c().ReadFile("OUT/One.BAK"), "first");

  // An existing target is replaced only after a yes.
  h.c().WriteFile("keep.txt", "mine");
  h.front().Type("n");
  std::vector<std::string> asked = RunOn(h, "COPY One.txt keep.txt");
  EXPECT_EQ(asked[0], "Overwrite keep.txt (Yes/No/All)?N");
  EXPECT_EQ(h.c().ReadFile("keep.txt"), "mine");
  RunOn(h, "COPY /Y One.txt keep.txt");
  EXPECT_EQ(h.c().ReadFile("keep.txt"), "first");

  EXPECT_EQ(RunOn(h, "COPY One.txt"), (std::vector<std::string>{"File cannot be copied onto itself",
                                                                "        0 file(s) copied"}));
  EXPECT_EQ(RunOn(h, "COPY one.TXT C:\\ONE.TXT")[0], "File cannot be copied onto itself");
  EXPECT_EQ(h.c().ReadFile("One.txt"), "first");
  EXPECT_EQ(RunOn(h, "COPY NONE.TXT OUT"),
            (std::vector<std::string>{"File not found - NONE.TXT", "        0 file(s) copied"}));
  EXPECT_EQ(RunOn(h, "COPY One.txt NODIR\\X.TXT")[0], "File creation error - NODIR\\X.TXT");
  // A full drive: the message every tool gives, and no half copy left behind.
  EXPECT_EQ(RunOn(h, "COPY big.bin D:\\"),
            (std::vector<std::string>{"Drive D: is full", "        0 file(s) copied"}));
  EXPECT_FALSE(h.drive('D').Exists("big.bin"));
}

TEST(FileCommands, TypeShowsTextAndReportsErrors) {
  Harness h;
  h.c().WriteFile("unix.txt", "one\ntwo\tx\r\nthree\x1ahidden");
  h.c().MakeDir("SUB");
  EXPECT_EQ(RunOn(h, "TYPE unix.txt"), (std::vector<std::string>{"one", "two     x", "three"}));
  EXPECT_EQ(RunOn(h, "TYPE NONE.TXT"), std::vector<std::string>{"File not found - NONE.TXT"});
  EXPECT_EQ(RunOn(h, "TYPE X\\NONE.TXT"), std::vector<std::string>{"Path not found - X\\NONE.TXT"});
  EXPECT_EQ(RunOn(h, "TYPE SUB"), std::vector<std::string>{"Access denied - SUB"});
  EXPECT_EQ(RunOn(h, "TYPE"), std::vector<std::string>{"Required parameter missing"});
  h.c().WriteFile("SUB/a", "slash");
  EXPECT_EQ(RunOn(h, "TYPE SUB/a"), std::vector<std::string>{"slash"});

  // Ctrl+C stops a long file; a key typed ahead stays for the next command line.
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "line " + std::to_string(i) + "\n";
  h.c().WriteFile("big.txt", big);
  h.front().TypeWhen([] { return true; }, "a<#3>");
  std::vector<std::string> shown = RunOn(h, "TYPE big.txt");
  EXPECT_EQ(shown.back(), "^C");
  EXPECT_NE(shown[shown.size() - 2], "line 99999");
  ASSERT_TRUE(h.con().KeyPressed());
  EXPECT_EQ(h.con().ReadKey(), 'a');
}

TEST(Redirection, CreatesAppendsAndNeverEmptiesItsSource) {
  Harness h;
  RunOn(h, "ECHO hello > OUT.TXT");
  EXPECT_EQ(h.c().ReadFile("OUT.TXT"), "hello\r\n");
  RunOn(h, "echo world>>out.txt");
  EXPECT_EQ(h.c().ReadFile("OUT.TXT"), "hello\r\nworld\r\n");
  RunOn(h, "ECHO again >OUT.TXT");
  EXPECT_EQ(h.c().ReadFile("OUT.TXT"), "again\r\n");
  RunOn(h, "TYPE OUT.TXT >> COPY.TXT");
  RunOn(h, "TYPE OUT.TXT >> COPY.TXT");
  EXPECT_EQ(h.c().ReadFile("COPY.TXT"), "again\r\nagain\r\n");
  RunOn(h, "ECHO \"quoted > not a redirection\"");
  EXPECT_FALSE(h.c().Exists(" not a redirection\""));

  const struct {
    const char* line;
    const char* target;
  } same[] = {{"TYPE OUT.TXT > OUT.TXT", "OUT.TXT"},
              {"type out.txt >> C:\\Out.Txt", "C:\\Out.Txt"}};
  for (const auto& [line, target] : same) {
    EXPECT_EQ(RunOn(h, line),
              std::vector<std::string>{
                  std::string("Cannot redirect output to the file being read - ") + target})
        << line;
    EXPECT_EQ(h.c().ReadFile("OUT.TXT"), "again\r\n") << line;
  }
  RunOn(h, "ECHO it's > IT.TXT");
  EXPECT_EQ(h.c().ReadFile("IT.TXT"), "it's\r\n");
  RunOn(h, "> EMPTY.TXT");
  EXPECT_EQ(h.c().ReadFile("EMPTY.TXT"), "");
  EXPECT_EQ(RunOn(h, "ECHO x > NODIR\\A.TXT"),
            std::vector<std::string>{"File creation error - NODIR\\A.TXT"});
  EXPECT_EQ(RunOn(h, "ECHO x >"), std::vector<std::string>{"Syntax error"});
}

TEST(OtherCommands, EchoSetPathVerClsAndUnknownWords) {
  Harness h;
  EXPECT_EQ(RunOn(h, "ECHO"), std::vector<std::string>{"ECHO is on"});
  EXPECT_EQ(RunOn(h, "ECHO Hello,  World"), std::vector<std::string>{"Hello,  World"});
  EXPECT_EQ(RunOn(h, "ECHO.").size(), 0u);
  EXPECT_EQ(RunOn(h, "ECHO off"), std::vector<std::string>{});

  RunOn(h, "SET vdx_test_var=Some Value");
  EXPECT_EQ(Dos::GetEnv("VDX_TEST_VAR"), "Some Value");
  std::vector<std::string> set = RunOn(h, "SET > ENV.TXT");
  EXPECT_NE(h.c().ReadFile("ENV.TXT").find("VDX_TEST_VAR=Some Value\r\n"), std::string::npos);
  RunOn(h, "SET VDX_TEST_VAR=");
  EXPECT_EQ(Dos::GetEnv("VDX_TEST_VAR"), "");
  EXPECT_EQ(RunOn(h, "SET NOEQUALS"), std::vector<std::string>{"Syntax error"});

  std::string old_path = Dos::GetEnv("PATH");
  RunOn(h, "PATH /opt/x:/usr/bin");
  EXPECT_EQ(RunOn(h, "PATH"), std::vector<std::string>{"PATH=/opt/x:/usr/bin"});
  RunOn(h, "PATH ;");
  EXPECT_EQ(RunOn(h, "PATH"), std::vector<std::string>{"No Path"});
  Dos::SetEnv("PATH", old_path);

  EXPECT_EQ(RunOn(h, "VER"), (std::vector<std::string>{"", "VERDAX DOS Version 6.22"}));
  h.con().WriteLn("junk");
  Interpret(h.session(), "CLS");
  EXPECT_EQ(ScreenLines(h), std::vector<std::string>{});
  EXPECT_EQ(RunOn(h, "EXIT"), std::vector<std::string>{});
  EXPECT_EQ(RunOn(h, "REM anything"), std::vector<std::string>{});
  EXPECT_EQ(RunOn(h, ""), std::vector<std::string>{});
  EXPECT_EQ(RunOn(h, "NOSUCHCOMMAND-XYZ arg"),
            std::vector<std::string>{"Bad command or file name"});
  EXPECT_EQ(RunOn(h, "DIR.EXE"), std::vector<std::string>{"Bad command or file name"});
}

}  // namespace
}  // namespace vdx
