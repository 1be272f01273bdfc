/*
 * Checks the two tests a destination must pass: CheckTargetDir, which rewrites TargetDir in place,
 * sets TargetDrive and redraws the name, and CheckDriveSpace, which looks for free room. Both
 * report through JobStatus and an error screen that waits for ESC, so that key is queued before
 * the call.
 */
#include "tools/split/target.h"

#include <gtest/gtest.h>

#include "shell/screen.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

struct TargetCase {
  const char* typed;
  const char* normal;
  const char* shown;  // at (22, 9), with the screen's following cell
  char drive;
};

// A normalised directory ends in a backslash so that a part name can be appended directly; the
// current drive's root becomes empty.
TEST(CheckTargetDir, NormalisesShowsAndPicksTheDrive) {
  const TargetCase cases[] = {
      {"", "", "C:\\ ", 'C'},
      {"\\", "", "C:\\ ", 'C'},
      {"a:\\out", "A:\\OUT\\", "A:\\OUT ", 'A'},
      {"A:", "A:\\", "A:\\ ", 'A'},
      {"out", "OUT\\", "OUT ", 'C'},
      {"c:\\out\\", "C:\\OUT\\", "C:\\OUT ", 'C'},
      {"\\OUT", "\\OUT\\", "\\OUT ", 'C'},
  };
  for (const auto& c : cases) {
    Harness h;
    h.AddDrive('A').MakeDir("OUT");
    h.c().MakeDir("OUT");
    h.con().GotoXY(5, 9);
    // The label is 17 characters long, so from column 5 the typed text starts at 22, where the
    // check redraws it. A shorter result, such as C:\OUT for c:\out\, must also blank the leftover
    // cell.
    h.con().Write("Destination Dir: " + std::string(c.typed));
    h.session().TargetDir = c.typed;
    CheckTargetDir(h.session(), 22, 9);
    EXPECT_EQ(h.session().JobStatus, 0) << c.typed;
    EXPECT_EQ(h.session().TargetDir, c.normal) << c.typed;
    EXPECT_EQ(h.Text(22, 9, static_cast<int>(std::string(c.shown).size())), c.shown) << c.typed;
    EXPECT_EQ(h.session().TargetDrive, c.drive) << c.typed;
    EXPECT_FALSE(h.c().Exists("VDXTEMP.ZOA"));
    EXPECT_FALSE(h.c().Exists("OUT/VDXTEMP.ZOA"));
    EXPECT_FALSE(h.drive('A').Exists("OUT/VDXTEMP.ZOA"));
  }
}

// The existing file differs from the probe's name only in letter case, and must be neither
// overwritten nor deleted.
TEST(CheckTargetDir, AUsersFileOfTheProbesNameIsLeftAlone) {
  Harness h;
  h.c().MakeDir("OUT");
  h.c().WriteFile("OUT/vdxtemp.zoa", "keep me");
  h.session().TargetDir = "OUT";
  h.dos().file_mode = 2;
  CheckTargetDir(h.session(), 22, 9);
  EXPECT_EQ(h.session().JobStatus, 0);
  EXPECT_EQ(h.c().ReadFile("OUT/vdxtemp.zoa"), "keep me");
  EXPECT_EQ(h.dos().file_mode, 2);
}

TEST(CheckTargetDir, MissingDirectoryOrDriveIsReported) {
  for (const char* typed : {"Q:\\", "C:\\NOPE", "NOPE\\DEEPER"}) {
    Harness h;
    h.session().TargetDir = typed;
    h.front().Type("<Esc>");
    CheckTargetDir(h.session(), 22, 9);
    EXPECT_EQ(h.session().JobStatus, 1) << typed;
    EXPECT_EQ(h.Text(5, 7, 24), "Directory not found ....") << typed;
  }
}

TEST(CheckTargetDir, APendingResultIsReportedWithoutDots) {
  Harness h;
  // Closing a file that was never opened sets the error, which the check then finds although the
  // directory itself is fine.
  h.session().SourceFile.Close();  // leaves 103 pending
  h.front().Type("<Esc>");
  CheckTargetDir(h.session(), 22, 9);
  EXPECT_EQ(h.session().JobStatus, 1);
  EXPECT_EQ(h.Text(5, 7, 24), "Directory not found     ");
}

TEST(CheckDriveSpace, OneFreeBytePassesNoneFails) {
  Harness h;
  h.AddDrive('A', {.capacity_bytes = 10});
  h.drive('A').WriteFile("F", "123456789");
  CheckDriveSpace(h.session(), 'A');
  EXPECT_EQ(h.session().JobStatus, 0);
  Harness h2;
  h2.AddDrive('A', {.capacity_bytes = 10});
  h2.drive('A').WriteFile("F", "1234567890");
  h2.front().Type("<Esc>");
  CheckDriveSpace(h2.session(), 'A');
  EXPECT_EQ(h2.session().JobStatus, 1);
  EXPECT_EQ(h2.Text(5, 7, 18), "Drive A: is full  ");
}

}  // namespace
}  // namespace vdx
