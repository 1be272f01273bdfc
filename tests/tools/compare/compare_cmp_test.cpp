// Checks the tool's numbers against GNU cmp on random pairs of files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "support/harness.h"
#include "tools/compare/compare.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

struct Verdict {
  int64_t first = 0;  // 0: no difference within the common length
  int64_t mismatches = 0;
};

std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

// Runs a shell command and returns what it wrote on stdout.
std::string Capture(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

bool HaveCmp() {
  return Capture("command -v cmp 2>/dev/null") != "";
}

// What cmp says about the common length: the first differing byte from plain cmp, the count
// from the lines of cmp -l (its EOF notice goes to stderr and is not counted).
Verdict AskCmp(const std::string& a, const std::string& b) {
  Verdict v;
  std::string plain = Capture("LC_ALL=C cmp -- " + Quote(a) + " " + Quote(b) + " 2>/dev/null");
  // "A B differ: byte N, line L" ("char N" before diffutils 3.9).
  size_t at = plain.find(" differ: ");
  if (at != std::string::npos) {
    size_t digits = plain.find_first_of("0123456789", at);
    if (digits != std::string::npos) v.first = std::stoll(plain.substr(digits));
  }
  std::string listed = Capture("LC_ALL=C cmp -l -- " + Quote(a) + " " + Quote(b) + " 2>/dev/null");
  for (char c : listed) v.mismatches += c == '\n';
  return v;
}

std::function<bool()> WhenShown(Harness& h, int col, int row, std::string text) {
  auto seen = std::make_shared<int>(0);
  return [&h, col, row, text, seen] {
    if (h.Text(col, row, static_cast<int>(text.size())) != text) return false;
    return ++*seen >= 2;
  };
}

int64_t NumberAt(Harness& h, int col, int row) {
  std::string text = h.Text(col, row, 81 - col);
  text = text.substr(0, text.find(' '));
  return text.empty() ? 0 : std::stoll(text);
}

// Runs the tool on the two files of drive C and reads its numbers off the screen.
Verdict AskTool(Harness& h) {
  h.front().Type("ONE.BIN<Enter>TWO.BIN<Enter>");
  h.front().TypeWhen(WhenShown(h, 5, 22, "[SPACE] ... Continue"), "<Space>");
  h.front().TypeWhen(WhenShown(h, 28, 13, "Any KEY to continue ...."), "x");
  CompareFiles(h.session());
  Verdict v;
  v.mismatches = NumberAt(h, 68, 10);
  if (h.Text(27, 16, 23) == "First Mismatch At Byte:") v.first = NumberAt(h, 51, 16);
  return v;
}

enum class Kind { kIdentical, kOneByte, kManyBytes, kDifferentLength };

const char* Name(Kind k) {
  switch (k) {
    case Kind::kIdentical:
      return "identical";
    case Kind::kOneByte:
      return "one byte different";
    case Kind::kManyBytes:
      return "many bytes different";
    case Kind::kDifferentLength:
      return "different lengths";
  }
  return "?";
}

TEST(CompareAgainstCmp, FirstMismatchAndCountMatchGnuCmp) {
  if (!HaveCmp()) GTEST_SKIP() << "cmp (diffutils) is not installed";
  const unsigned seed = 20261222;
  std::mt19937 rng(seed);
  auto below = [&rng](size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
  };
  auto random_bytes = [&rng](size_t n) {
    std::string s(n, 0);
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
  };
  // Sizes on and around block edges as well as anywhere up to a few hundred kB.
  const size_t edges[] = {0, 1, 10239, 10240, 10241, 20480, 300000};
  int pair = 0;
  for (Kind kind : {Kind::kIdentical, Kind::kOneByte, Kind::kManyBytes, Kind::kDifferentLength}) {
    for (int round = 0; round < 8; ++round, ++pair) {
      size_t size = round < 3 ? edges[below(std::size(edges))] : below(400 * 1024);
      if (kind != Kind::kIdentical && kind != Kind::kDifferentLength && size == 0) size = 1;
      std::string one = random_bytes(size);
      std::string two = one;
      if (kind == Kind::kOneByte) {
        two[below(size)] ^= static_cast<char>(1 + below(255));
      } else if (kind == Kind::kManyBytes) {
        // A run of density from sparse to dense, so counts of all sizes come up.
        size_t every = 1 + below(200);
        for (size_t i = below(every); i < size; i += 1 + below(every))
          two[i] ^= static_cast<char>(1 + below(255));
      } else if (kind == Kind::kDifferentLength) {
        two.resize(below(size + 1));
        if (!two.empty() && round % 2 == 1) two[below(two.size())] ^= '\x55';
        if (round % 3 == 0) std::swap(one, two);
      }
      SCOPED_TRACE(std::string(Name(kind)) + ", pair " + std::to_string(pair) + ", sizes " +
                   std::to_string(one.size()) + " and " + std::to_string(two.size()) + ", seed " +
                   std::to_string(seed));
      Harness h;
      h.c().WriteFile("ONE.BIN", one);
      h.c().WriteFile("TWO.BIN", two);
      Verdict tool = AskTool(h);
      Verdict gnu = AskCmp(h.c().HostPath("ONE.BIN"), h.c().HostPath("TWO.BIN"));
      EXPECT_EQ(tool.first, gnu.first);
      EXPECT_EQ(tool.mismatches, gnu.mismatches);
      if (kind == Kind::kIdentical) {
        EXPECT_EQ(gnu.mismatches, 0);
      }
      if (kind == Kind::kOneByte) {
        EXPECT_EQ(gnu.mismatches, 1);
      }
    }
  }
}

}  // namespace
}  // namespace vdx
