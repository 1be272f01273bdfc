// DOS-layer services the command interpreter relies on: wildcards, the environment, lending a
// redirected file to a child program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/dos.h"
#include "platform/dos_text.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

TEST(DosWildcards, MatchPartByPartWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".bashrc", true},
      {"*.TXT", "notes.txt", true},
      {"*.TXT", "notes.txt.bak", false},
      {"*.TX", "notes.txt", false},
      {"DATA.0??", "DATA.001", true},
      {"DATA.0??", "DATA.0", true},
      {"DATA.0??", "data.01", true},
      {"DATA.0??", "DATA.0012", false},
      {"DATA.0??", "DATA.101", false},
      {"*", "README", true},
      {"*", "README.md", false},
      {"*.", "README", true},
      {"?EAD*", "Readme.md", false},
      {"?EAD*.*", "Readme.md", true},
      {"a*z.*", "abcz.1", true},
      {"a*z.*", "abc.1", false},
      {"\x84*.*",
       "\x8E"
       "BC.TXT",
       true},  // ä matches Ä
      {"NOTES.TXT", "notes.TXT", true},
      {"NOTES.TXT", "notes.TX", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dos::MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
  EXPECT_TRUE(Dos::HasWildcards("A?.TXT"));
  EXPECT_FALSE(Dos::HasWildcards("C:\\DIR\\A.TXT"));
}

TEST(DosEnvironment, SetShowsInTheListAndEmptyRemoves) {
  Dos::SetEnv("VDX_SERVICES_TEST", "one two");
  EXPECT_EQ(Dos::GetEnv("VDX_SERVICES_TEST"), "one two");
  auto env = Dos::Environment();
  EXPECT_NE(std::find(env.begin(), env.end(), "VDX_SERVICES_TEST=one two"), env.end());
  Dos::SetEnv("VDX_SERVICES_TEST", "");
  EXPECT_EQ(getenv("VDX_SERVICES_TEST"), nullptr);
  Dos::SetEnv("BAD=NAME", "x");  // a name with "=" cannot be set
  EXPECT_EQ(Dos::GetEnv("BAD"), "");
}

TEST(DosTextFile, BytesAChildWritesThroughALentHandleCountOnTheDrive) {
  Harness h;
  h.AddDrive('A', {.capacity_bytes = 1000});
  Dos& dos = h.dos();
  TextFile out(dos);
  out.Assign("A:\\OUT.TXT");
  out.Rewrite();
  out.Write("abc");
  int fd = out.LendHandle();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, std::string(400, 'x').data(), 400), 400);  // as a child would
  out.TakeHandleBack();
  out.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_EQ(h.drive('A').ReadFile("OUT.TXT").size(), 403u);
  EXPECT_EQ(dos.DiskFree(1), 1000 - 403);
  EXPECT_TRUE(dos.Exists("A:\\out.txt"));
  EXPECT_FALSE(dos.Exists("A:\\none.txt"));
  EXPECT_FALSE(dos.Exists(""));
}

}  // namespace
}  // namespace vdx
