// Real faults under the editor: writes the host refuses, a file shortened by another program
// while it is open, byte numbers beyond 32 bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "editor/editor_support.h"

namespace vdx {
namespace {

using vdx::testing::EditorRun;
using vdx::testing::Harness;
using vdx::testing::NumberAt;
using vdx::testing::OffsetOf;
using vdx::testing::PageCells;
using vdx::testing::Pattern;
using vdx::testing::TextOf;

// While it lives, the host refuses to write at or beyond `limit` bytes into any file.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit now = old_;
    now.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_{};
  sighandler_t old_signal_;
};

TEST(EditorFaults, AFailedSaveIsSaidAndThePageShowsTheFile) {
  Harness h;
  const std::string bytes = Pattern(8192);
  EditorRun run(h, bytes,
                {"<F2>", "5000<Enter>", "<F5>", "<F1>", "Z", "<Esc>", "Y", "x", "<Esc>", "<Esc>"});
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(run.Run());
  }
  EXPECT_EQ(TextOf(run.before(7), 3, 21, 29), "Could not write the file ....");
  EXPECT_EQ(TextOf(run.before(7), 3, 23, 24), "Any KEY to continue ....");
  EXPECT_EQ(PageCells(run.before(8)), bytes.substr(4608, 512));
  EXPECT_EQ(run.File(), bytes);
}

TEST(EditorFaults, AFailedReplacementIsSaidAndStops) {
  Harness h;
  const std::string bytes(3 * 10240, 'a');
  EditorRun run(h, bytes, {"<F3>", "97<Enter>", "98<Enter>", "x", "<Esc>"});
  {
    FileSizeLimit limit(15000);
    ASSERT_TRUE(run.Run());
  }
  EXPECT_EQ(TextOf(run.before(3), 5, 22, 29), "Could not write the file ....");
  // The count is of the bytes the file took: the second block went out up to the limit only,
  // the third was not taken on.
  EXPECT_EQ(NumberAt(run.before(3), 40, 24), "15000");
  EXPECT_EQ(TextOf(run.before(3), 52, 21, 24), "Any KEY to continue ....");
  const std::string file = run.File();
  ASSERT_EQ(file.size(), bytes.size());
  EXPECT_EQ(file, std::string(15000, 'b') + std::string(bytes.size() - 15000, 'a'));
}

TEST(EditorFaults, AFileShortenedWhileOpenShowsBlanksAndDoesNotGrow) {
  Harness h;
  const std::string bytes(2000, '.');
  const std::string path = h.c().HostPath("F.BIN");
  EditorRun run(h, bytes);
  run.AddThen("<Space>", [path] { ASSERT_EQ(truncate(path.c_str(), 700), 0); });
  run.Add({"<F5>", "<F1>", "Q", "<Esc>", "Y", "x", "<Esc>", "<F3>", "46<Enter>", "120<Enter>", "x",
           "<F2>", "2000<Enter>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(PageCells(run.before(1)), std::string(188, '.') + std::string(324, ' '));
  // The bytes still inside the file are saved; those cut off cannot be, and that is said.
  EXPECT_EQ(TextOf(run.before(6), 3, 21, 29), "Could not write the file ....");
  EXPECT_EQ(NumberAt(run.before(11), 40, 24), "699");  // the replacement saw 700 bytes
  EXPECT_EQ(OffsetOf(run.before(14)), "1536");
  EXPECT_EQ(PageCells(run.before(14)), std::string(512, ' '));
  EXPECT_EQ(run.File(), std::string(512, 'x') + "Q" + std::string(187, 'x'));
}

TEST(EditorFaults, ASaveOfAPageCutOffByAnotherProgramIsSaid) {
  Harness h;
  const std::string bytes = Pattern(2000);
  const std::string path = h.c().HostPath("F.BIN");
  EditorRun run(h, bytes, {"<Space>", "<Space>"});
  run.AddThen("<Space>", [path] { ASSERT_EQ(truncate(path.c_str(), 700), 0); });
  run.Add({"<F5>", "<F1>", "Q", "<Esc>", "Y", "x", "<Esc>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(OffsetOf(run.before(3)), "1536");
  EXPECT_EQ(TextOf(run.before(8), 3, 21, 29), "Could not write the file ....");
  EXPECT_EQ(PageCells(run.before(9)), std::string(512, ' '));  // what the file holds there
  EXPECT_EQ(run.File(), bytes.substr(0, 700));
}

TEST(EditorFaults, ByteNumbersBeyond32Bits) {
  Harness h;
  const int64_t size = 3000000000LL;
  EditorRun run(h, "",
                {"<F2>", "$B2D05E00<Enter>", "<F5>", "<Up>", "<Left>", "<F1>", "W", "<Esc>", "Y",
                 "<Esc>", "<Esc>"});
  const std::string path = h.c().HostPath("F.BIN");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_EQ(pwrite(fd, "E", 1, size - 1), 1);
  close(fd);
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(TextOf(run.at_continue(), 19, 7, 22), "F.BIN (2929687 kbytes)");
  EXPECT_EQ(TextOf(run.before(0), 1, 1, 40), "Editing File: F.BIN (3000000000 bytes)  ");
  EXPECT_EQ(OffsetOf(run.before(2)), "2999999488");
  EXPECT_EQ(PageCells(run.before(2)).substr(511), "E");
  EXPECT_EQ(NumberAt(run.before(3), 60, 20), "2999999489");
  // Left from byte 1 stays; Up from byte 1 stays; F1 then types over byte 1 of the page.
  EXPECT_EQ(NumberAt(run.before(5), 60, 20), "2999999489");
  EXPECT_EQ(NumberAt(run.before(5), 60, 22), "0");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  char b[2] = {};
  const int rd = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(pread(rd, b, 1, 2999999488LL), 1);
  close(rd);
  EXPECT_EQ(b[0], 'W');
}

}  // namespace
}  // namespace vdx
