// Untyped file variables (File): positions, counts and sizes are in records of the open record
// size. Their writes are gathered and their reads served from a read ahead; CopyRecords moves
// unchanged records between two of them.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos.h"

namespace vdx {

// Writes every file's gathered, not yet written bytes. Async-signal-safe: for the handlers that
// end the program on SIGTERM, SIGHUP or a crash, so that nothing written is lost.
void FlushFileBuffersFromSignal();
// Erases the files marked with File::DiscardIfKilled whose names still reach them.
// Async-signal-safe: for the same handlers, so that a copy cut short by a signal does not stay
// under its final name, where it would pass for a whole one.
void DiscardMarkedFilesFromSignal();
// Writes every file's gathered bytes now; called when the program starts to wait for the user,
// so that the files on disk are as far as the program has got.
void FlushFileBuffers();
// Replaces the host's positioned write of file data (nullptr: pwrite again), so that a test can
// make the disk fill or fail.
using HostPwrite = ssize_t (*)(int fd, const void* buf, size_t count, off_t offset);
void SetHostWriteForTesting(HostPwrite write_fn);

class File;

// Which host file an open file variable has, whatever name reached it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 0;  // the names the host file has now
  bool SameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What CopyRecords moved, in whole records.
struct CopyCount {
  int64_t read = 0;     // source records, as BlockRead counts them
  int64_t written = 0;  // target records, as BlockWrite counts them
  int read_io = 0;      // the I/O result the read half left (also in the sticky result); 0: none
};
// Moves up to `records` records of the source's record size from the source's position to the
// target's, as a BlockRead into a buffer followed by a BlockWrite of the whole records read
// would: positions, sizes, a drive's capacity, short counts and I/O results come out the same.
// The bytes never pass through the program: the host copies them (copy_file_range, or read and
// write where it cannot), gathered like small writes, so record-sized steps cost next to nothing.
// For copiers that move records unchanged (join, split, COPY2).
CopyCount CopyRecords(File& source, File& target, int64_t records);
// Where CopyRecords has the host copy inside the kernel (copy_file_range): by default on the file
// systems where that shares extents or copies on the server; always or never for tests.
enum class KernelCopies { kWhereTheyPay, kAlways, kNever };
void SetKernelCopies(KernelCopies mode);

class File {
 public:
  explicit File(Dos& dos) : dos_(&dos) {}
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void Assign(std::string_view dos_name);  // no disk access (an open variable is closed first)
  // For a name that came from a file rather than from the user: every open of it refuses (5) a
  // symbolic link as its last component instead of following it out of its directory.
  void AssignFromFile(std::string_view dos_name);
  // For a listed entry: every open, erasure and rename acts on exactly that host name in exactly
  // that directory. `from_file` as for AssignFromFile.
  void AssignEntry(const Dos::DirEntry& entry, bool from_file = false);
  const std::string& Name() const { return name_; }
  void Reset(uint32_t record_size);    // open existing with FileMode; an open variable is closed
  void Rewrite(uint32_t record_size);  // create or empty, read/write
  // Read/write, created when missing but never emptied: a copier checks what it opened
  // (Identity) before it cuts it with Truncate.
  void OpenOrCreate(uint32_t record_size);
  std::optional<FileIdentity> Identity() const;  // nullopt when not open
  bool Created() const { return created_; }      // the open made the file
  // Whether the variable's name still reaches the file it has open: false once that file was
  // erased, or another put in its place, while it was open.
  bool StillAtItsName() const;
  // Until it is closed, the open file is erased if a signal ends the program (see
  // DiscardMarkedFilesFromSignal). A few files at a time; false when none more can be marked.
  bool DiscardIfKilled();
  // Reads up to `records` records; returns whole records read. A short last record is still
  // read into `buf` and moves the position, but is not counted.
  int64_t BlockRead(void* buf, int64_t records);
  // Short count when the drive is full (a capacity reached or the host's ENOSPC): as on a full
  // DOS disk that is no I/O error, the count tells. Bytes are written up to the free space, so a
  // record may be written in part. Other host failures leave 101.
  int64_t BlockWrite(const void* buf, int64_t records);
  void Seek(int64_t record);
  int64_t FilePos();   // in records, rounded down
  int64_t FileSize();  // in records, rounded down
  int64_t FileSizeBytes();
  // The size as the host has it now, for a file kept open while other programs may change it;
  // what was read ahead is dropped when the size has changed.
  int64_t HostSizeBytes();
  bool Eof();                              // byte position has reached the byte size
  void Truncate();                         // at the current position
  void Close();                            // closing a closed file sets 103 and does nothing else
  void Erase();                            // on a closed variable (5 while open)
  void Rename(std::string_view new_name);  // on a closed variable; it then has the new name
  bool IsOpen() const { return fd_ >= 0; }
  uint32_t RecordSize() const { return record_size_; }
  // Writes the gathered bytes; false (and a write error) when they did not all reach the disk.
  bool FlushWrites();

 private:
  // The host path the assigned name or entry reaches now.
  std::optional<std::string> HostName() const;
  friend CopyCount CopyRecords(File& source, File& target, int64_t records);
  void Open(uint32_t record_size, int how);
  void CloseQuietly();
  // Copies gathered like writes: `want` bytes of `src_fd` from `from` to the position.
  int64_t CopyNow(int src_fd, int64_t from, int64_t want, bool* failed);
  // Copies gathered elsewhere that read from this file go out before it changes or closes.
  void FlushCopiesFromThis();
  bool copy_source_ = false;     // a copy has read from this file since it was opened
  bool copy_by_kernel_ = false;  // copies into this file are made by copy_file_range
  // The size a copy last found the file to have, and where: it serves the next read-ahead's worth.
  int64_t copy_size_seen_ = -1;
  int64_t copy_seen_at_ = 0;
  // Consecutive small writes are gathered and written in one call: a job that writes 10240-byte
  // records then runs at the speed of the disk. The gathered bytes go out before anything that
  // must see them (a read, a truncate, a close, a write elsewhere in the file) and when the
  // program waits for a key. A failure found then is reported as a write error.
  int64_t WriteNow(const char* data, int64_t want, bool* failed);
  bool GatheredWent(int64_t put, int64_t len, int err, bool source_ended);
  // Small reads likewise: one read ahead serves the records after it. A write through this
  // variable updates the bytes it covers; a truncate drops it.
  static constexpr int64_t kReadAheadBytes = 128 * 1024;
  int64_t ReadNow(char* buf, int64_t want, int* err);
  std::unique_ptr<char[]> read_ahead_;
  int64_t read_off_ = 0;
  int64_t read_len_ = 0;
  void ReleaseSlot();
  void UnmarkDiscard();
  int discard_slot_ = -1;  // index into the signal-safe table of DiscardIfKilled, -1: none
  int slot_ = -1;          // index into the signal-safe table of gathered writes, -1: none
  Dos* dos_;
  std::string name_;
  std::optional<Dos::DirEntry> entry_;  // set by AssignEntry
  bool assigned_ = false;
  bool refuse_link_ = false;
  bool created_ = false;
  int fd_ = -1;
  uint32_t record_size_ = 128;
  char drive_ = 0;  // drive of the open file, for capacity bookkeeping
  bool capped_ = false;
  bool readable_ = false;
  bool writable_ = false;
  // The position and size are kept here, as DOS keeps them per handle, so block loops cost one
  // system call per block.
  int64_t pos_bytes_ = 0;
  int64_t size_bytes_ = 0;
};

}  // namespace vdx
