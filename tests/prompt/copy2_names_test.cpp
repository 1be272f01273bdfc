// COPY2 and the names its listing gives: each listed name is the entry it was listed from, a
// name that holds what no DOS name can is copied under its own host name, and a current
// directory with a blank in its name is listed like any other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "copy2_support.h"
#include "prompt/copy2.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::ExpectError;
using vdx::testing::Harness;
using vdx::testing::InstallListingInterpreter;
using vdx::testing::PseudoRandomBytes;

TEST(Copy2Names, ANameThatReadsAsAPathIsCopiedAsItself) {
  Harness h;
  InstallListingInterpreter(h);
  h.c().WriteFile("X.TXT", "the user's own");
  h.c().MakeDir("A/B");
  h.c().MakeDir("D");
  const std::string odd = PseudoRandomBytes(70000, 5);
  h.c().WriteFile("A/B/Q\\..\\..\\X.TXT", odd);
  h.c().WriteFile("A/B/N.TXT", "n");
  Copy2Command(h.session(), "COPY2 C:\\A\\B\\*.TXT C:\\D");
  EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
  EXPECT_EQ(h.c().ReadFile("X.TXT"), "the user's own");
  EXPECT_TRUE(h.c().ReadFile("D/Q\\..\\..\\X.TXT") == odd);
  EXPECT_EQ(h.c().ReadFile("D/N.TXT"), "n");
  EXPECT_EQ(h.c().List(), (std::vector<std::string>{"A", "D", "X.TXT"}));
}

// Names that show alike ("A?B.TXT" for both) are each their own entry, and each is copied.
TEST(Copy2Names, NamesThatShowAlikeAreEachCopied) {
  Harness h;
  InstallListingInterpreter(h);
  h.c().MakeDir("S");
  h.c().MakeDir("D");
  h.c().WriteFile("S/A:B.TXT", "colon");
  h.c().WriteFile("S/A|B.TXT", "bar");
  h.c().WriteFile("S/A\nB.TXT", "line");
  Copy2Command(h.session(), "COPY2 S\\*.TXT D");
  EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
  EXPECT_EQ(h.c().ReadFile("D/A:B.TXT"), "colon");
  EXPECT_EQ(h.c().ReadFile("D/A|B.TXT"), "bar");
  EXPECT_EQ(h.c().ReadFile("D/A\nB.TXT"), "line");
}

// The same host name in the source as target: the job is refused before anything is created.
TEST(Copy2Names, AnOddNameOntoItselfIsRefused) {
  Harness h;
  InstallListingInterpreter(h);
  h.c().MakeDir("A/B");
  h.c().WriteFile("A/B/Q\\..\\..\\X.TXT", "odd");
  bool seen = false;
  ExpectError(h, "C:\\A\\B\\Q?..?..?X.TXT would overwrite its source ....", &seen);
  Copy2Command(h.session(), "COPY2 C:\\A\\B\\*.TXT C:\\A\\B");
  EXPECT_TRUE(seen);
  EXPECT_EQ(h.c().ReadFile("A/B/Q\\..\\..\\X.TXT"), "odd");
}

TEST(Copy2Names, ACurrentDirectoryWithABlank) {
  for (const char* line : {"COPY2 *.TXT C:\\D", "COPY2 C:\\D"}) {
    SCOPED_TRACE(line);
    Harness h;
    auto log = InstallListingInterpreter(h);
    h.c().MakeDir("MY DIR");
    h.c().MakeDir("MY");
    h.c().MakeDir("D");
    h.c().WriteFile("MY DIR/A.TXT", "alpha");
    h.c().WriteFile("MY DIR/B.TXT", "beta");
    h.c().WriteFile("MY/OTHER.TXT", "what \"MY\" alone would list");
    Interpret(h.session(), "CD MY DIR");
    ASSERT_EQ(h.dos().CurrentDir(), "C:\\MY DIR");
    Copy2Command(h.session(), line);
    EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
    EXPECT_EQ(h.c().ReadFile("D/A.TXT"), "alpha");
    EXPECT_EQ(h.c().ReadFile("D/B.TXT"), "beta");
    EXPECT_FALSE(h.c().Exists("D/OTHER.TXT"));
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ((*log)[0].rfind("DIR /B /O /A-D \"C:\\MY DIR\\", 0), 0u) << (*log)[0];
  }
}

// The listing is read back as our DIR writes it, so a COMSPEC set for the prompt never makes it.
TEST(Copy2Names, TheListingIsOurOwnWhateverComspecSays) {
  Harness h;
  h.c().MakeDir("D");
  h.c().WriteFile("A.TXT", "alpha");
  setenv("COMSPEC", "/nonexistent/shell", 1);
  Copy2Command(h.session(), "COPY2 *.TXT D");
  unsetenv("COMSPEC");
  EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
  EXPECT_EQ(h.c().ReadFile("D/A.TXT"), "alpha");
}

}  // namespace
}  // namespace vdx
