// A floppy may be changed while the program waits for a key: a drive with a capacity then
// reports the space of the disk now in it, counting every byte written before the wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/session.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::Harness;

TEST(DiskChange, ADriveWithACapacityIsMeasuredAgainAfterAWait) {
  Harness h;
  h.AddDrive('A', {.capacity_bytes = 4 * kRecordBytes});
  h.drive('A').WriteFile("OLD.001", std::string(2 * kRecordBytes, 'o'));
  Session& s = h.session();
  ASSERT_EQ(h.dos().DiskFree(1), 2 * kRecordBytes);

  // Bytes written and still gathered in memory count, before and after a wait.
  s.TargetFile.Assign("A:NEW.002");
  s.TargetFile.Rewrite(1);
  ASSERT_EQ(s.TargetFile.BlockWrite(s.CopyBuffer.data(), kRecordBytes), kRecordBytes);
  EXPECT_EQ(h.dos().DiskFree(1), kRecordBytes);
  h.con().Delay(1);
  EXPECT_EQ(h.dos().DiskFree(1), kRecordBytes);

  // The user changes the disk outside the program: seen only once the program has waited.
  std::remove(h.drive('A').HostPath("OLD.001").c_str());
  EXPECT_EQ(h.dos().DiskFree(1), kRecordBytes);
  h.con().Delay(1);
  EXPECT_EQ(h.dos().DiskFree(1), 3 * kRecordBytes);
  ASSERT_EQ(s.TargetFile.BlockWrite(s.CopyBuffer.data(), 3 * kRecordBytes), 3 * kRecordBytes);
  EXPECT_EQ(h.dos().DiskFree(1), 0);
  EXPECT_EQ(s.TargetFile.BlockWrite(s.CopyBuffer.data(), 1), 0);  // the disk is full
  s.TargetFile.Close();
  EXPECT_EQ(h.dos().IOResult(), 0);
  EXPECT_EQ(h.drive('A').ReadFile("NEW.002").size(), 4u * kRecordBytes);
}

}  // namespace
}  // namespace vdx
