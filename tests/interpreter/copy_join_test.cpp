// COPY's joins with "+" and wildcards, and the text (/A) and binary (/B) modes.
#include <gtest/gtest.h>

#include "interpreter/session_rows.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::RunOn;
using testing::RunRows;

const testing::Files kAB = {{"A.TXT", "one\r\n"}, {"B.TXT", "two\r\n"}};
const char kCopied1[] = "        1 file(s) copied";
const char kCopied0[] = "        0 file(s) copied";

TEST(CopyJoin, PlusJoinsAsTextUnlessBinaryIsAsked) {
  RunRows({
      {"COPY A.TXT+B.TXT C.TXT",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"C.TXT", "one\r\ntwo\r\n\x1a"}}},
      {"COPY A.TXT + B.TXT C.TXT",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"C.TXT", "one\r\ntwo\r\n\x1a"}}},
      {"COPY /B A.TXT+B.TXT C.TXT",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"C.TXT", "one\r\ntwo\r\n"}}},
      {"COPY A.TXT+B.TXT C.TXT /B",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"C.TXT", "one\r\ntwo\r\n"}}},
      // A text source ends at its Ctrl+Z; a /B after a name holds for it and the names after.
      {"COPY Z.TXT+B.TXT C.TXT",
       {"Z.TXT", "B.TXT", kCopied1},
       {{"Z.TXT", "zz\x1ahidden"}, {"B.TXT", "two"}},
       {},
       {{"C.TXT", "zztwo\x1a"}}},
      {"COPY Z.TXT/B+B.TXT C.TXT",
       {"Z.TXT", "B.TXT", kCopied1},
       {{"Z.TXT", "zz\x1ahidden"}, {"B.TXT", "two"}},
       {},
       {{"C.TXT", "zz\x1ahiddentwo"}}},
      {"COPY Z.TXT+B.TXT /B C.TXT",
       {"Z.TXT", "B.TXT", kCopied1},
       {{"Z.TXT", "zz\x1ahidden"}, {"B.TXT", "two"}},
       {},
       {{"C.TXT", "zztwo"}}},
      // No target: the first source takes the others, its own Ctrl+Z overwritten.
      {"COPY A.TXT+B.TXT",
       {"A.TXT", "B.TXT", kCopied1},
       {{"A.TXT", "one\x1a"}, {"B.TXT", "two"}},
       {},
       {{"A.TXT", "onetwo\x1a"}}},
      {"COPY *.TXT ALL.DAT",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"ALL.DAT", "one\r\ntwo\r\n\x1a"}}},
      {"COPY /B *.TXT ALL.DAT",
       {"A.TXT", "B.TXT", kCopied1},
       kAB,
       {},
       {{"ALL.DAT", "one\r\ntwo\r\n"}}},
      {"COPY A.TXT+B.TXT SUB",
       {"A.TXT", "B.TXT", kCopied1},
       {{"A.TXT", "one"}, {"B.TXT", "two"}, {"SUB/", ""}},
       {},
       {{"SUB/A.TXT", "onetwo\x1a"}}},
      {"COPY A.TXT+NONE.TXT C.TXT",
       {"File not found - NONE.TXT", "A.TXT", kCopied1},
       kAB,
       {},
       {{"C.TXT", "one\r\n\x1a"}}},
      {"COPY X.TXT+Y.TXT C.TXT",
       {"File not found - X.TXT", "File not found - Y.TXT", kCopied0},
       {},
       {},
       {},
       {"C.TXT"}},
      // The target named again later is emptied before it can be read.
      {"COPY B.TXT+A.TXT A.TXT",
       {"B.TXT", "A.TXT", "Content of destination lost before copy", kCopied1},
       kAB,
       {},
       {{"A.TXT", "two\r\n\x1a"}}},
      {"COPY A.TXT+B.TXT C.TXT",
       {"Overwrite C.TXT (Yes/No/All)?N", kCopied0},
       {{"A.TXT", "1"}, {"B.TXT", "2"}, {"C.TXT", "mine"}},
       "n",
       {{"C.TXT", "mine"}}},
      {"COPY /Y A.TXT+B.TXT C.TXT",
       {"A.TXT", "B.TXT", kCopied1},
       {{"A.TXT", "1"}, {"B.TXT", "2"}, {"C.TXT", "mine"}},
       {},
       {{"C.TXT", "12\x1a"}}},
      {"COPY A.TXT+", {"Required parameter missing"}, kAB},
      {"COPY +A.TXT C.TXT", {"Invalid parameter"}, kAB},
      {"COPY A.TXT+B.TXT C.TXT /Q", {"Invalid switch - /Q"}, kAB},
  });
}

TEST(CopyJoin, TextModeForOneFile) {
  RunRows({
      {"COPY /A Z.TXT OUT.TXT",
       {kCopied1},
       {{"Z.TXT", "zz\x1ahidden"}},
       {},
       {{"OUT.TXT", "zz\x1a"}}},
      // A plain copy is binary: every byte.
      {"COPY Z.TXT OUT.TXT",
       {kCopied1},
       {{"Z.TXT", "zz\x1ahidden"}},
       {},
       {{"OUT.TXT", "zz\x1ahidden"}}},
  });
}

TEST(CopyJoin, AFullDriveLeavesNoHalfJoin) {
  Harness h;
  h.AddDrive('D', {.capacity_bytes = 3000});
  h.c().WriteFile("A.BIN", std::string(2000, 'a'));
  h.c().WriteFile("B.BIN", std::string(2000, 'b'));
  EXPECT_EQ(RunOn(h, "COPY /B A.BIN+B.BIN D:\\AB.BIN"),
            (std::vector<std::string>{"A.BIN", "B.BIN", "Drive D: is full", kCopied0}));
  EXPECT_FALSE(h.drive('D').Exists("AB.BIN"));
}

}  // namespace
}  // namespace vdx
