// COPY2's listing comes from the built-in DIR whatever COMSPEC names, and a quoted name with
// blanks is one name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "prompt/copy2.h"
#include "support/harness.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::TempDir;

// COMSPEC for the test's length, gone again even when the test fails on the way.
struct ComspecFor {
  explicit ComspecFor(const std::string& program) { setenv("COMSPEC", program.c_str(), 1); }
  ~ComspecFor() { unsetenv("COMSPEC"); }
};

TEST(Copy2Listing, TheBuiltinDirWhateverComspecNames) {
  TempDir bin;
  // A host shell that would write its own listing, or a stray file, wherever it runs.
  bin.WriteFile("shell", "#!/bin/sh\necho \"$@\" > \"$PWD/C:VDX1.DIR\"\necho \"$@\" > stray.txt\n");
  chmod(bin.HostPath("shell").c_str(), 0755);
  ComspecFor comspec(bin.HostPath("shell"));
  Harness h;
  h.c().WriteFile("A.TXT", "alpha");
  h.c().WriteFile("B.TXT", "beta");
  h.c().MakeDir("OUT");
  Copy2Command(h.session(), "COPY2 *.TXT OUT");
  EXPECT_EQ(h.c().ReadFile("OUT/A.TXT"), "alpha");
  EXPECT_EQ(h.c().ReadFile("OUT/B.TXT"), "beta");
  EXPECT_EQ(h.c().List(), (std::vector<std::string>{"A.TXT", "B.TXT", "OUT"})) << h.Dump();
}

TEST(Copy2Listing, AQuotedNameWithBlanks) {
  const struct {
    const char* line;
    const char* target;
  } cases[] = {
      {"COPY2 \"MY FILE.TXT\" OUT", "OUT/my file.txt"},
      {"COPY2   \"my file.txt\"   OUT  ", "OUT/my file.txt"},
      {"COPY2 \"MY FILE.TXT\" \"NEW DIR\"", "NEW DIR/my file.txt"},
      {"COPY2 PLAIN.TXT \"NEW DIR\"", "NEW DIR/plain.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Harness h;
    h.c().WriteFile("my file.txt", "blanks");
    h.c().WriteFile("plain.txt", "blanks");
    h.c().WriteFile("my", "not this");
    h.c().MakeDir("OUT");
    h.c().MakeDir("NEW DIR");
    Copy2Command(h.session(), c.line);
    ASSERT_TRUE(h.c().Exists(c.target)) << h.Dump();
    EXPECT_EQ(h.c().ReadFile(c.target), "blanks");
    EXPECT_FALSE(h.c().Exists("OUT/my"));
  }
}

}  // namespace
}  // namespace vdx
