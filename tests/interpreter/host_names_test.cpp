// Host names that hold what a DOS name cannot ("\", "X:", control codes): the commands that act
// on a listing's entries act on exactly those entries, and never on a file that such a name,
// read as a path, would lead to. Each case keeps sentinel files elsewhere that must survive
// byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;
using vdx::testing::TempDir;

std::string Screen(const Harness& h) {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = h.Row(r);
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

// A file with its directories; only "/" separates.
void Put(const TempDir& dir, std::string_view rel, std::string_view bytes) {
  size_t slash = rel.rfind('/');
  if (slash != std::string_view::npos) dir.MakeDir(rel.substr(0, slash));
  dir.WriteFile(rel, bytes);
}

struct Sentinel {
  char drive;
  const char* rel;
  const char* bytes;
};

struct Case {
  const char* what;
  std::vector<Sentinel> sentinels;  // written first; must be there, unchanged, at the end
  std::vector<std::pair<const char*, const char*>> odd;  // C: files of hostile names
  std::vector<const char*> lines;
  std::vector<const char*> present;  // C: files there afterwards
  std::vector<const char*> absent;   // C: files gone afterwards
  const char* shown = "";            // on the screen afterwards
};

TEST(HostNames, CommandsActOnTheListedEntriesOnly) {
  const Case cases[] = {
      {"DEL in a directory holding a name that reads as a path up",
       {{'C', "KEEP.TXT", "keep me"}},
       {{"SUB/Q\\..\\..\\KEEP.TXT", "odd"}, {"SUB/A.TXT", "a"}},
       {"CD SUB", "DEL *.TXT"},
       {},
       {"SUB/Q\\..\\..\\KEEP.TXT", "SUB/A.TXT"}},
      {"REN there: the odd name cannot take a new DOS name, the user's file is not renamed",
       {{'C', "KEEP.TXT", "keep me"}},
       {{"SUB/Q\\..\\..\\KEEP.TXT", "odd"}, {"SUB/A.TXT", "a"}},
       {"CD SUB", "REN *.TXT *.OLD"},
       {"SUB/Q\\..\\..\\KEEP.TXT", "SUB/A.OLD"},
       {"KEEP.OLD", "SUB/A.TXT", "SUB/Q\\..\\..\\KEEP.OLD"},
       "Duplicate file name or file not found"},
      {"REN to a name of its own: the odd file is renamed where it is",
       {{'C', "KEEP.TXT", "keep me"}},
       {{"SUB/Q\\..\\..\\KEEP.TXT", "odd"}},
       {"REN SUB\\*.TXT NEW.TXT"},
       {"SUB/NEW.TXT"},
       {"SUB/Q\\..\\..\\KEEP.TXT", "NEW.TXT"}},
      {"DEL of a name that reads as another drive",
       {{'A', "VICTIM.TXT", "on drive A"}},
       {{"A:VICTIM.TXT", "odd"}},
       {"DEL *VICTIM.TXT"},
       {},
       {"A:VICTIM.TXT"}},
      {"DEL of a name that reads as a whole path on another drive",
       {{'Z', "some/dir/SENTINEL.TXT", "outside drive C"}},
       {{"Z:\\some\\dir\\SENTINEL.TXT", "odd"}},
       {"DEL *.TXT"},
       {},
       {"Z:\\some\\dir\\SENTINEL.TXT"}},
      {"COPY into a directory: the copy keeps its host name there",
       {{'C', "X.TXT", "the user's own"}},
       {{"A/B/Q\\..\\..\\X.TXT", "odd"}, {"A/B/N.TXT", "n"}},
       {"MD D", "COPY A\\B\\*.TXT D"},
       {"D/Q\\..\\..\\X.TXT", "D/N.TXT"},
       {},
       "        2 file(s) copied"},
      {"COPY by a pattern: no DOS name is made of the odd one",
       {{'C', "X.OLD", "the user's own"}},
       {{"A/B/Q\\..\\..\\X.TXT", "odd"}},
       {"COPY A\\B\\*.TXT A\\B\\*.OLD"},
       {"A/B/Q\\..\\..\\X.TXT"},
       {"A/B/Q\\..\\..\\X.OLD"},
       "File creation error - A\\B\\Q?..?..?X.OLD"},
      {"DIR shows the odd names with \"?\"",
       {{'C', "KEEP.TXT", "keep me"}},
       {{"SUB/Q\\..\\..\\KEEP.TXT", "odd"}, {"SUB/tab\there.TXT", "t"}},
       {"DIR /B SUB"},
       {"SUB/Q\\..\\..\\KEEP.TXT"},
       {},
       "Q?..?..?KEEP.TXT\ntab?here.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.AddDrive('A');
    h.AddDrive('Z');
    for (const auto& s : c.sentinels) Put(h.drive(s.drive), s.rel, s.bytes);
    for (const auto& [rel, bytes] : c.odd) Put(h.c(), rel, bytes);
    h.con().ClrScr();
    for (const char* line : c.lines) Interpret(h.session(), line);
    for (const auto& s : c.sentinels) {
      ASSERT_TRUE(h.drive(s.drive).Exists(s.rel)) << s.drive << ": " << s.rel;
      EXPECT_EQ(h.drive(s.drive).ReadFile(s.rel), s.bytes) << s.drive << ": " << s.rel;
    }
    for (const char* rel : c.present) EXPECT_TRUE(h.c().Exists(rel)) << rel;
    for (const char* rel : c.absent) EXPECT_FALSE(h.c().Exists(rel)) << rel;
    EXPECT_NE(Screen(h).find(c.shown), std::string::npos) << Screen(h);
  }
}

TEST(HostNames, CopiesCarryTheListedFilesBytes) {
  Harness h;
  h.c().WriteFile("X.TXT", "the user's own");
  h.c().MakeDir("A/B");
  h.c().WriteFile("A/B/Q\\..\\..\\X.TXT", "odd");
  h.c().WriteFile("A/B/N.TXT", "n");
  Interpret(h.session(), "MD D");
  Interpret(h.session(), "COPY A\\B\\*.TXT D");
  EXPECT_EQ(h.c().ReadFile("D/Q\\..\\..\\X.TXT"), "odd");
  EXPECT_EQ(h.c().ReadFile("D/N.TXT"), "n");
  // Again, into the directory that holds it: the copy would be the file itself.
  h.con().ClrScr();
  Interpret(h.session(), "COPY D\\Q*.TXT D");
  EXPECT_NE(Screen(h).find("File cannot be copied onto itself"), std::string::npos) << Screen(h);
  EXPECT_EQ(h.c().ReadFile("D/Q\\..\\..\\X.TXT"), "odd");
  Interpret(h.session(), "COPY A\\B\\*.TXT ALL.DAT");
  std::string joined = h.c().ReadFile("ALL.DAT");
  // Joined as text, DOS's default for a join: a Ctrl+Z ends the result.
  EXPECT_TRUE(joined == "nodd\x1a" || joined == "oddn\x1a") << joined;
  EXPECT_EQ(h.c().ReadFile("X.TXT"), "the user's own");
}

// Started in a host directory whose name holds "\": the session starts in the deepest directory
// it can name, never in the one "W\SUB" would mean as a DOS path.
TEST(HostNames, AStartDirectoryThatCannotBeNamed) {
  Harness h;
  h.c().MakeDir("W/SUB");
  h.c().WriteFile("W/SUB/KEEP.TXT", "keep me");
  h.c().MakeDir("W\\SUB");
  h.c().WriteFile("W\\SUB/HERE.TXT", "where vdx was started");
  h.StartIn("W\\SUB");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\");
  EXPECT_NE(h.dos().StartNotice().find("\"W\\SUB\" cannot be a DOS name: starting in C:\\"),
            std::string::npos)
      << h.dos().StartNotice();
  Interpret(h.session(), "DEL *.TXT");
  EXPECT_EQ(h.c().ReadFile("W/SUB/KEEP.TXT"), "keep me");
  EXPECT_EQ(h.c().ReadFile("W\\SUB/HERE.TXT"), "where vdx was started");
  h.StartIn("W/SUB");
  EXPECT_EQ(h.dos().CurrentDir(), "C:\\W\\SUB");
  EXPECT_EQ(h.dos().StartNotice(), "");
}

}  // namespace
}  // namespace vdx
