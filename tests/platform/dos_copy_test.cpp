// CopyRecords: the host copies records from one untyped file to another, and everything the
// program can see comes out as a BlockRead followed by a BlockWrite of the records read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/dos_file.h"

namespace vdx {
namespace {

namespace fs = std::filesystem;

class CopyTest : public ::testing::TestWithParam<KernelCopies> {
 protected:
  CopyTest() {
    std::string tmpl = (fs::temp_directory_path() / "vdx_copy_XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = fs::canonical(tmpl).string();
    SetKernelCopies(GetParam());
  }
  ~CopyTest() override {
    SetKernelCopies(KernelCopies::kWhereTheyPay);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Host(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::string Bytes(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0xFF);
    return s;
  }
  std::string dir_;
};

TEST_P(CopyTest, CountsPositionsAndBytesAreThoseOfAReadAndAWrite) {
  const std::string src = Bytes(25000, 1);  // two whole records and a short one
  Write("SRC.BIN", src);
  Dos dos({{'C', DriveSpec{dir_, {}}}}, 'C');
  File in(dos), out(dos);
  in.Assign("SRC.BIN");
  dos.file_mode = 0;
  in.Reset(10240);
  out.Assign("OUT.BIN");
  out.Rewrite(10240);
  const struct {
    int64_t read, written, in_pos, out_pos;
  } steps[] = {{1, 1, 1, 1}, {1, 1, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}};
  for (const auto& step : steps) {
    CopyCount n = CopyRecords(in, out, 1);
    EXPECT_EQ(n.read, step.read);
    EXPECT_EQ(n.written, step.written);
    EXPECT_EQ(n.read_io, 0);
    EXPECT_EQ(in.FilePos(), step.in_pos);
    EXPECT_EQ(out.FilePos(), step.out_pos);
  }
  EXPECT_TRUE(in.Eof());  // the short record was read past, as BlockRead does
  EXPECT_EQ(out.FileSize(), 2);
  EXPECT_EQ(dos.IOResult(), 0);

  // Several records at once, into the middle of a file, and read back through the target.
  in.Seek(0);
  out.Seek(1);
  CopyCount n = CopyRecords(in, out, 5);
  EXPECT_EQ(n.read, 2);
  EXPECT_EQ(n.written, 2);
  EXPECT_EQ(out.FileSize(), 3);
  std::string back(10240, '\0');
  out.Seek(2);
  EXPECT_EQ(out.BlockRead(back.data(), 1), 1);
  EXPECT_EQ(back, src.substr(10240, 10240));
  in.Close();
  out.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_TRUE(Read("OUT.BIN") == src.substr(0, 10240) + src.substr(0, 20480));
}

// Gathered copies reach the disk whatever comes next: a pause, a signal, the source closing
// or being written to, the target closing.
TEST_P(CopyTest, GatheredCopiesReachTheDiskBeforeAnythingCanMissThem) {
  const std::string src = Bytes(40960, 2);
  Write("SRC.BIN", src);
  Dos dos({{'C', DriveSpec{dir_, {}}}}, 'C');
  File in(dos), out(dos);
  in.Assign("SRC.BIN");
  in.Reset(1024);
  out.Assign("OUT.BIN");
  out.Rewrite(1024);
  ASSERT_EQ(CopyRecords(in, out, 4).written, 4);
  FlushFileBuffers();
  EXPECT_TRUE(Read("OUT.BIN") == src.substr(0, 4096));
  ASSERT_EQ(CopyRecords(in, out, 4).written, 4);
  FlushFileBuffersFromSignal();
  EXPECT_TRUE(Read("OUT.BIN") == src.substr(0, 8192));
  // A write to the source: what was copied before it keeps the bytes it had there.
  ASSERT_EQ(CopyRecords(in, out, 4).written, 4);
  in.Seek(8);
  ASSERT_EQ(in.BlockWrite(std::string(1024, 'w').data(), 1), 1);
  in.Seek(8);
  ASSERT_EQ(CopyRecords(in, out, 1).written, 1);
  const std::string want = src.substr(0, 12288) + std::string(1024, 'w');
  in.Close();  // the copies from it go out before it closes
  EXPECT_TRUE(Read("OUT.BIN") == want);
  out.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_TRUE(Read("OUT.BIN") == want);
}

TEST_P(CopyTest, ADriveWithACapacityComesUpShortAsForAWrite) {
  Write("SRC.BIN", Bytes(40960, 3));
  fs::create_directory(Host("A"));
  Dos dos({{'C', DriveSpec{dir_, {}}}, {'A', DriveSpec{Host("A"), 25000}}}, 'C');
  File in(dos), out(dos);
  in.Assign("SRC.BIN");
  in.Reset(10240);
  out.Assign("A:\\FULL.BIN");
  out.Rewrite(10240);
  EXPECT_EQ(CopyRecords(in, out, 1).written, 1);
  EXPECT_EQ(CopyRecords(in, out, 1).written, 1);
  CopyCount n = CopyRecords(in, out, 1);
  EXPECT_EQ(n.read, 1);
  EXPECT_EQ(n.written, 0);  // only 4520 bytes fit: written in part, not counted
  EXPECT_EQ(dos.DiskFree(1), 0);
  out.Close();
  EXPECT_EQ(dos.IOResult(), 0);  // a full drive is a short count, not an error
  EXPECT_TRUE(Read("A/FULL.BIN") == Bytes(40960, 3).substr(0, 25000));
}

TEST_P(CopyTest, ClosedFilesAndASourceCutMeanwhileAreReported) {
  Write("SRC.BIN", Bytes(300000, 4));
  Dos dos({{'C', DriveSpec{dir_, {}}}}, 'C');
  File in(dos), out(dos);
  out.Assign("OUT.BIN");
  CopyCount n = CopyRecords(in, out, 1);
  EXPECT_EQ(n.read_io, kIoFileNotOpen);
  EXPECT_EQ(dos.IOResult(), kIoFileNotOpen);
  in.Assign("SRC.BIN");
  in.Reset(10240);
  n = CopyRecords(in, out, 1);  // read, then the write finds the target closed
  EXPECT_EQ(n.read, 1);
  EXPECT_EQ(n.written, 0);
  EXPECT_EQ(n.read_io, 0);
  EXPECT_EQ(dos.IOResult(), kIoFileNotOpen);
  EXPECT_EQ(in.FilePos(), 1);
  // Someone cuts the source: the copy that would pass the new end reads only what is left.
  out.Rewrite(10240);
  ASSERT_EQ(truncate(Host("SRC.BIN").c_str(), 10240 * 3 + 100), 0);
  in.Reset(10240);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CopyRecords(in, out, 1).written, 1) << i;
  n = CopyRecords(in, out, 1);
  EXPECT_EQ(n.read, 0);
  EXPECT_EQ(n.written, 0);
  in.Close();
  out.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  EXPECT_TRUE(Read("OUT.BIN") == Bytes(300000, 4).substr(0, 30720));
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyTest,
                         ::testing::Values(KernelCopies::kAlways, KernelCopies::kNever),
                         [](const auto& info) {
                           return info.param == KernelCopies::kAlways ? "InTheKernel"
                                                                      : "ByReadAndWrite";
                         });

}  // namespace
}  // namespace vdx

namespace vdx {
namespace {

// Small reads go straight into the caller's buffer, the read ahead filled behind them: every
// byte comes back in its place across window ends, seeks back and forth, and the short end.
TEST(ReadAhead, EveryRecordReadsBackInItsPlace) {
  std::string tmpl = (fs::temp_directory_path() / "vdx_ra_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string root = fs::canonical(tmpl).string();
  std::string bytes(300001, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  std::ofstream(root + "/R.BIN", std::ios::binary) << bytes;
  Dos dos({{'C', DriveSpec{root, {}}}}, 'C');
  File f(dos);
  f.Assign("R.BIN");
  f.Reset(1000);
  std::string rec(1000, '\0');
  const int64_t order[] = {0, 1, 2, 130, 131, 132, 5, 299, 300, 262, 263, 0};
  for (int64_t r : order) {
    f.Seek(r);
    const int64_t want = r < 300 ? 1 : 0;  // record 300 holds a single byte
    ASSERT_EQ(f.BlockRead(rec.data(), 1), want) << "record " << r;
    const size_t n = r < 300 ? 1000 : 1;
    EXPECT_TRUE(rec.compare(0, n, bytes, static_cast<size_t>(r) * 1000, n) == 0) << "record " << r;
  }
  f.Seek(0);
  for (int64_t r = 0; r < 300; ++r) {
    ASSERT_EQ(f.BlockRead(rec.data(), 1), 1);
    ASSERT_TRUE(rec.compare(0, 1000, bytes, static_cast<size_t>(r) * 1000, 1000) == 0) << r;
  }
  f.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

// A write that would overflow what is gathered goes out with it in one call, not copied: the
// bytes land in their place whatever the sizes.
TEST(GatheredWrites, AWriteThatFillsTheGatheringGoesOutWithIt) {
  std::string tmpl = (fs::temp_directory_path() / "vdx_gw_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string root = fs::canonical(tmpl).string();
  Dos dos({{'C', DriveSpec{root, {}}}}, 'C');
  File f(dos);
  f.Assign("W.BIN");
  f.Rewrite(1);
  std::string want;
  for (int64_t size : {100, 10240, 300000, 7, 250000, 20000, 1}) {
    std::string chunk(static_cast<size_t>(size), static_cast<char>('a' + want.size() % 26));
    ASSERT_EQ(f.BlockWrite(chunk.data(), size), size);
    want += chunk;
  }
  EXPECT_EQ(f.FileSizeBytes(), static_cast<int64_t>(want.size()));
  f.Close();
  EXPECT_EQ(dos.IOResult(), 0);
  std::ifstream in(root + "/W.BIN", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_TRUE(ss.str() == want);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace vdx
