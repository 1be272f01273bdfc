// The split names its parts from one reading of the destination: a part already there in
// another letter case is still found and reused, and nothing else there is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "split_support.h"
#include "support/harness.h"
#include "tools/split/split.h"

namespace vdx {
namespace {

using vdx::testing::Harness;
using vdx::testing::PseudoRandomBytes;
using vdx::testing::TypeSplit;

TEST(SplitFile, PartsAlreadyThereInAnotherCaseAreReused) {
  Harness h;
  h.c().MakeDir("OUT");
  h.c().WriteFile("OUT/data.002", "an old part");
  h.c().WriteFile("OUT/Notes.txt", "kept");
  const std::string src = PseudoRandomBytes(1000000);
  h.c().WriteFile("DATA.BIN", src);
  TypeSplit(h, "DATA.BIN", "OUT", "100");
  SplitFile(h.session());
  ASSERT_EQ(h.session().JobStatus, 0) << h.Dump();
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(h.c().HostPath("OUT")))
    names.insert(e.path().filename().string());
  std::set<std::string> want = {"DATA.001", "data.002", "Notes.txt"};
  for (int k = 3; k <= 10; ++k) want.insert(vdx::testing::Part("DATA", k));
  EXPECT_EQ(names, want);
  EXPECT_TRUE(h.c().ReadFile("OUT/data.002") == src.substr(92160, 102400));
  EXPECT_EQ(h.c().ReadFile("OUT/Notes.txt"), "kept");
}

}  // namespace
}  // namespace vdx
