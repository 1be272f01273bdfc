// COPY2's targets: never written through a link, and the destination's names held for the job
// only (afresh after a command at the background prompt, let go at the end).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "copy2_support.h"
#include "prompt/copy2.h"
#include "support/harness.h"
#include "support/tool_checks.h"

namespace vdx {
namespace {

using vdx::testing::AtBackground;
using vdx::testing::ExpectError;
using vdx::testing::Harness;
using vdx::testing::InstallListingInterpreter;
using vdx::testing::PseudoRandomBytes;
using vdx::testing::TargetBytes;
using vdx::testing::TargetHas;
using vdx::testing::WorkFilesClosed;

bool IsLink(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> HostNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names are not held after the job: a file another program puts in the destination in
// another letter case is found by its DOS name.
bool NamesLetGo(Harness& h) {
  h.c().WriteFile("OUT/late.txt", "x");
  return h.dos().Exists("C:\\OUT\\LATE.TXT");
}

// A link in the destination named like a source file is refused, whatever it leads to, before
// a byte goes through it; the job stops there and the copies made before it stay.
TEST(Copy2Targets, ALinkOfASourcesNameIsNotWrittenThrough) {
  const struct {
    const char* what;
    const char* link;      // in OUT
    const char* leads_to;  // in C:\, outside OUT
    bool background;       // met at the background prompt
    const char* message;
  } cases[] = {
      {"the first name, to a file", "A.BIN", "KEEP.DAT", false,
       "C:\\OUT\\A.BIN is a link: not written through it ...."},
      {"the first name, leading nowhere", "A.BIN", "MADE.DAT", false,
       "C:\\OUT\\A.BIN is a link: not written through it ...."},
      {"a later name", "B.BIN", "KEEP.DAT", false,
       "C:\\OUT\\B.BIN is a link: not written through it ...."},
      {"a later name in another case", "b.bin", "MADE.DAT", false,
       "C:\\OUT\\B.BIN is a link: not written through it ...."},
      {"a later name, at the background prompt", "B.BIN", "KEEP.DAT", true,
       "C:\\OUT\\B.BIN is a link: not written through it ...."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    InstallListingInterpreter(h);
    h.c().MakeDir("OUT");
    h.c().WriteFile("KEEP.DAT", "keep");
    h.c().WriteFile("A.BIN", PseudoRandomBytes(100000, 1));
    h.c().WriteFile("B.BIN", PseudoRandomBytes(5000, 2));
    h.c().WriteFile("C.BIN", PseudoRandomBytes(3000, 3));
    const std::string link = h.c().HostPath(std::string("OUT/") + c.link);
    ASSERT_EQ(symlink(h.c().HostPath(c.leads_to).c_str(), link.c_str()), 0);
    if (c.background) {
      h.front().TypeWhen(TargetHas(h, "A.BIN", 32768), "X");
      h.front().TypeWhen([&h] { return AtBackground(h); }, "");
    }
    bool seen = false;
    ExpectError(h, c.message, &seen);
    Copy2Command(h.session(), "COPY2 *.BIN OUT");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
    EXPECT_EQ(h.c().ReadFile("KEEP.DAT"), "keep");
    EXPECT_FALSE(h.c().Exists("MADE.DAT"));
    EXPECT_TRUE(IsLink(link));
    bool first_refused = std::string(c.link) == "A.BIN";
    EXPECT_EQ(h.c().Exists("OUT/A.BIN") && !IsLink(h.c().HostPath("OUT/A.BIN")), !first_refused);
    if (!first_refused) {
      EXPECT_TRUE(h.c().ReadFile("OUT/A.BIN") == h.c().ReadFile("A.BIN"));
    }
    EXPECT_FALSE(h.c().Exists("OUT/C.BIN"));
    EXPECT_TRUE(WorkFilesClosed(h));
    EXPECT_TRUE(NamesLetGo(h));
  }
}

// A command at the background prompt may put files in the destination without the job seeing
// it (a host program): the names are read afresh after it, so a target that now exists in
// another letter case is replaced, not doubled. After the job they are let go.
TEST(Copy2Targets, NamesReadAfreshAfterACommandAtTheBackgroundPrompt) {
  for (bool finish_there : {false, true}) {
    SCOPED_TRACE(finish_there ? "job finished at the prompt" : "back with EXIT");
    Harness h;
    auto log = InstallListingInterpreter(h);
    auto logged_make = [log] {
      for (const auto& line : *log)
        if (line == "MAKE") return true;
      return false;
    };
    SetInterpreter(h.session(), [&h, log](Session& s, std::string_view line) {
      log->emplace_back(line);
      if (line == "MAKE") {
        h.c().WriteFile("OUT/c.bin", "old");  // as a host program would: unseen
      } else {
        Interpret(s, line);
      }
    });
    h.c().MakeDir("OUT");
    h.c().WriteFile("A.BIN", PseudoRandomBytes(300000, 1));
    h.c().WriteFile("B.BIN", PseudoRandomBytes(1000, 2));
    h.c().WriteFile("C.BIN", PseudoRandomBytes(2000, 3));
    h.front().TypeWhen(TargetHas(h, "A.BIN", 32768), "X");
    h.front().TypeWhen([&h] { return AtBackground(h); }, "MAKE<Enter>");
    if (finish_there) {
      h.front().TypeWhen([&] { return logged_make() && TargetBytes(h, "C.BIN") == 2000; }, "");
      h.front().Type("<Enter>");
    } else {
      h.front().TypeWhen(logged_make, "EXIT<Enter>");
    }
    Copy2Command(h.session(), "COPY2 *.BIN OUT");
    EXPECT_TRUE(h.front().ScriptEmpty()) << h.Dump();
    EXPECT_TRUE(HostNames(h.c().HostPath("OUT")) ==
                (std::vector<std::string>{"A.BIN", "B.BIN", "c.bin"}));
    for (const char* name : {"A.BIN", "B.BIN"})
      EXPECT_TRUE(h.c().ReadFile(std::string("OUT/") + name) == h.c().ReadFile(name)) << name;
    EXPECT_TRUE(h.c().ReadFile("OUT/c.bin") == h.c().ReadFile("C.BIN"));
    EXPECT_TRUE(NamesLetGo(h));
  }
}

}  // namespace
}  // namespace vdx
