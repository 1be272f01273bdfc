// A real disk (no capacity of its own) that fills during a job: the host's ENOSPC is reported
// as a full drive by every tool that writes, as the free-space check would report it.
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/harness.h"
#include "support/tool_checks.h"
#include "tools/crypt/crypt_tool.h"
#include "tools/split/join.h"
#include "tools/split/split.h"
#include "tools/split/split_support.h"

namespace vdx {
namespace {

using namespace vdx::testing;

// The host takes this many more bytes, then says its disk is full.
int64_t g_room_bytes = 0;

ssize_t FillingWrite(int fd, const void* buf, size_t count, off_t offset) {
  if (g_room_bytes <= 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t n = count < static_cast<size_t>(g_room_bytes) ? count : static_cast<size_t>(g_room_bytes);
  ssize_t put = pwrite(fd, buf, n, offset);
  if (put > 0) g_room_bytes -= put;
  return put;
}

struct FillingDisk {
  explicit FillingDisk(int64_t room_bytes) {
    g_room_bytes = room_bytes;
    SetHostWriteForTesting(FillingWrite);
  }
  ~FillingDisk() { SetHostWriteForTesting(nullptr); }
};

void ExpectFullDriveScreen(Harness& h, const char* tool) {
  EXPECT_TRUE(h.front().ScriptEmpty()) << tool << "\n" << h.Dump();
  EXPECT_EQ(h.Text(5, 2, 14), "VERDAX - ERROR") << tool;
  EXPECT_TRUE(ShowsAt(h, 5, 7, "Drive C: is full ")) << tool;
  EXPECT_TRUE(WorkFilesClosed(h)) << tool;
}

TEST(DiskFull, SplitReportsTheHostsFullDiskAsAFullDrive) {
  for (int64_t room : {0, 150000, 102400 + 5000}) {
    Harness h;
    h.c().MakeDir("OUT");
    h.c().WriteFile("DATA.BIN", PseudoRandomBytes(1000000));
    TypeSplit(h, "DATA.BIN", "OUT", "100");
    When(h, Shown(h, 5, 7, "Drive C: is full"), "<Esc>");
    FillingDisk disk(room);
    try {
      SplitFile(h.session());
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << room << ": " << e.what() << "\n" << h.Dump();
      continue;
    }
    ExpectFullDriveScreen(h, "split");
  }
}

TEST(DiskFull, JoinReportsTheHostsFullDiskAsAFullDrive) {
  Harness h;
  h.c().WriteFile("DATA.BIN", PseudoRandomBytes(1000000));
  TypeSplit(h, "DATA.BIN", "", "100");
  SplitFile(h.session());
  ASSERT_EQ(h.session().JobStatus, 0) << h.Dump();
  h.c().MakeDir("OUT");
  TypeJoin(h, "DATA", "OUT");
  When(h, Shown(h, 5, 7, "Drive C: is full"), "<Esc>");
  FillingDisk disk(300000);
  JoinFiles(h.session());
  ExpectFullDriveScreen(h, "join");
}

TEST(DiskFull, EncryptReportsTheHostsFullDiskAsAFullDrive) {
  Harness h;
  h.c().WriteFile("DATA.BIN", PseudoRandomBytes(500000));
  h.c().MakeDir("OUT");
  h.front().Type("DATA.BIN<Enter>OUT<Enter>pw<Enter>pw<Enter>");
  When(h, Shown(h, 5, 22, "[SPACE] ... Continue"), "<Space>");
  When(h, Shown(h, 5, 7, "Drive C: is full"), "<Esc>");
  FillingDisk disk(200000);
  EncryptFile(h.session());
  ExpectFullDriveScreen(h, "encrypt");
}

}  // namespace
}  // namespace vdx
