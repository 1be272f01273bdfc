// Reading and writing the edited file by byte offset. SourceFile is open with records of one
// byte, so counts and positions are bytes.
#include <algorithm>

#include "editor/editor_context.h"

namespace vdx {
namespace {

// Bytes of [offset, offset + want) that lie inside the file: inside the size taken at the open
// and inside what the file holds now, should another program have shortened it.
int64_t BytesInsideFile(EditorContext& e, int64_t offset, int64_t want) {
  const int64_t end = std::min(e.EditFileSize, e.s.SourceFile.HostSizeBytes());
  return std::clamp<int64_t>(end - offset, 0, want);
}

// Seeks, writes and checks the count and the I/O result.
bool WriteAt(EditorContext& e, int64_t offset, const uint8_t* bytes, int64_t count) {
  File& f = e.s.SourceFile;
  f.Seek(offset);
  const int64_t put = f.BlockWrite(bytes, count);
  return e.s.dos.IOResult() == 0 && put == count;
}

}  // namespace

void ReadPage(EditorContext& e) {
  e.PageBuffer.fill(' ');
  const int64_t want = BytesInsideFile(e, e.PageOffset(), kPageBytes);
  if (want > 0) {
    e.s.SourceFile.Seek(e.PageOffset());
    e.s.SourceFile.BlockRead(e.PageBuffer.data(), want);
  }
  // A failed read only leaves blanks; its result must not hold back the screen output.
  e.s.dos.IOResult();
}

bool WritePage(EditorContext& e) {
  // The page's bytes inside the size taken at the open must all go back; those that another
  // program has cut off since cannot, and the file is not made to grow for them.
  const int64_t owed = std::clamp<int64_t>(e.EditFileSize - e.PageOffset(), 0, kPageBytes);
  const int64_t count = BytesInsideFile(e, e.PageOffset(), kPageBytes);
  const bool ok = count == 0 || WriteAt(e, e.PageOffset(), e.EditCopy.data(), count);
  // Written through at once, so that a failure is reported at the answer that caused it.
  return FinishWrites(e) && ok && count == owed;
}

int ReadSearchBlock(EditorContext& e, int64_t block, int want) {
  File& f = e.s.SourceFile;
  f.Seek(block * kSearchBlockBytes);
  const int64_t got = f.BlockRead(e.SearchBlock.data(), want);
  e.s.dos.IOResult();
  return static_cast<int>(got);
}

bool WriteSearchBlock(EditorContext& e, int64_t block, int bytes) {
  const int64_t offset = block * kSearchBlockBytes;
  const int64_t count = BytesInsideFile(e, offset, bytes);
  const bool ok = count == 0 || WriteAt(e, offset, e.SearchBlock.data(), count);
  return FinishWrites(e) && ok && count == bytes;
}

bool FinishWrites(EditorContext& e) {
  const bool ok = e.s.SourceFile.FlushWrites();
  return e.s.dos.IOResult() == 0 && ok;
}

}  // namespace vdx
