// A typed name that ends in a separator or "\." names a directory: every tool that opens a file by
// a typed name refuses it as a file it cannot find (join and decrypt with their own message for a
// missing part 1 or .ZZZ file), and reads or writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/harness.h"
#include "tools/compare/compare.h"
#include "tools/crypt/crypt_tool.h"
#include "tools/split/join.h"
#include "tools/split/split.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

struct Tool {
  const char* key;
  std::function<void(Session&)> entry;
  std::string message;  // what the error screen says for the name typed
};

TEST(TypedNames, ATrailingSeparatorOrDotNamesNoFileInAnyTool) {
  const std::string names[] = {"TRAIL.TXT\\", "TRAIL.TXT/", "TRAIL.TXT\\.", "trail.txt\\"};
  for (const auto& name : names) {
    std::string upper = name;
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    // Join and decrypt complete the name's (empty) file part: they never reach TRAIL.TXT either.
    const std::string dir = upper.substr(0, upper.find_last_of("\\/") + 1);
    const Tool tools[] = {
        {"F1", SplitFile, "File not found ...."},
        {"F2", JoinFiles, dir + ".001 not found ...."},
        {"F3", EncryptFile, "File not found ...."},
        {"F4", DecryptFile, dir + ".ZZZ not found ...."},
        {"F6", CompareFiles, "File not found ...."},
    };
    for (const auto& tool : tools) {
      Harness h;
      const std::string bytes(20000, 'x');
      h.c().WriteFile("TRAIL.TXT", bytes);
      h.c().WriteFile("TRAIL.001", bytes);
      h.front().Type(name + "<Enter>");
      const std::string& message = tool.message;
      // Held back for a second poll, past the FlushKeys of the error screen.
      int shown = 0;
      h.front().TypeWhen(
          [&] {
            if (h.Text(5, 2, 14) == "VERDAX - ERROR" &&
                h.Text(5, 7, static_cast<int>(message.size())) == message) {
              ++shown;
            }
            return shown >= 2;
          },
          "<Esc>");
      try {
        tool.entry(h.session());
      } catch (const ScriptExhausted& e) {
        ADD_FAILURE() << tool.key << " " << name << ": " << e.what() << "\n" << h.Dump();
        continue;
      }
      EXPECT_GE(shown, 2) << tool.key << " " << name << "\n" << h.Dump();
      EXPECT_TRUE(h.front().ScriptEmpty()) << tool.key << " " << name;
      EXPECT_EQ(h.c().List(), (std::vector<std::string>{"TRAIL.001", "TRAIL.TXT"}))
          << tool.key << " " << name;
      EXPECT_TRUE(h.c().ReadFile("TRAIL.TXT") == bytes) << tool.key << " " << name;
    }
  }
}

}  // namespace
}  // namespace vdx
