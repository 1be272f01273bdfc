#include "support/tool_checks.h"

namespace vdx::testing {

std::string PseudoRandomBytes(size_t size, uint32_t seed) {
  PseudoRandom random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random.Next());
  return out;
}

::testing::AssertionResult ShowsAt(Harness& h, int col, int row, const std::string& want) {
  std::string got = h.Text(col, row, static_cast<int>(want.size()));
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << col << "," << row << ") shows \"" << got << "\", want \"" << want << "\"\n"
         << h.Dump();
}

void ExpectError(Harness& h, const std::string& message, bool* seen) {
  h.front().TypeWhen(
      [&h, message, seen] {
        bool waiting = false;
        for (int row = 1; row <= kScreenRows && !waiting; ++row)
          waiting = h.Row(row).find(kErrorWait) != std::string::npos;
        if (!waiting) return false;
        const ::testing::AssertionResult shows = ShowsAt(h, 5, 7, message);
        *seen = static_cast<bool>(shows);
        EXPECT_TRUE(shows);
        return true;
      },
      "");
  h.front().Type("<Esc>");
}

::testing::AssertionResult WorkFilesClosed(Harness& h) {
  const bool source = h.session().SourceFile.IsOpen();
  const bool target = h.session().TargetFile.IsOpen();
  if (!source && !target) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (source && target ? "both work files are"
                                           : source         ? "the source file is"
                                                            : "the target file is")
                                       << " still open";
}

}  // namespace vdx::testing
