// DOS personality over host files: drives as host directories, DOS paths, untyped and text files,
// FileMode and the sticky I/O result. Names are code page 437 bytes throughout.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// DOS error numbers used as I/O results.
enum IoCode : int {
  kIoOk = 0,
  kIoFileNotFound = 2,
  kIoPathNotFound = 3,
  kIoTooManyFiles = 4,
  kIoAccessDenied = 5,
  kIoInvalidDrive = 15,
  kIoNoMoreFiles = 18,
  kIoReadError = 100,
  kIoWriteError = 101,
  kIoFileNotAssigned = 102,
  kIoFileNotOpen = 103,
  kIoWriteProtected = 150,
};

struct DriveSpec {
  std::string host_root;                  // absolute host directory, no trailing '/'
  std::optional<uint64_t> capacity_bytes;  // set: the drive reports capacity less bytes stored
};

// A canonical DOS path: drive letter and an absolute path "\DIR\NAME" ("\" for the root).
struct DosPath {
  char drive = 'C';
  std::string path = "\\";
  std::string ToString() const { return std::string(1, drive) + ":" + path; }
};

struct SplitPathResult {
  std::string dir;   // with trailing "\" (or drive "X:"), up to 67 characters
  std::string name;  // up to 8
  std::string ext;   // with its ".", up to 4
};

class Dos {
 public:
  // Drives from the environment (C: = $HOME, Z: = /, VDX_DRIVE_<letter>=dir[:size]); the current
  // drive and directory are those holding `start_dir` (deepest drive root wins).
  static Dos FromEnvironment(const std::string& start_dir_host);
  Dos(std::map<char, DriveSpec> drives, char current_drive, const std::string& start_dir_host = "");

  // --- I/O result -------------------------------------------------------------------------
  int IOResult();                         // returns the pending code and resets it to 0
  const int* PendingIo() const { return &io_result_; }
  void SetIoError(int code);              // sticky: 0 never clears a pending code
  int file_mode = 2;                      // FileMode: 0 read-only, 2 read/write

  // --- drives and directories -------------------------------------------------------------
  bool HasDrive(char letter) const;
  char CurrentDrive() const { return current_drive_; }
  bool SetCurrentDrive(char letter);      // false (and nothing changes) if the drive is unknown
  std::string CurrentDir() const;         // "C:\WORK", "C:\" at the root
  std::string CurrentDir(char drive) const;
  void ChDir(std::string_view dos_dir);   // sets the I/O result on failure
  void MkDir(std::string_view dos_dir);
  void RmDir(std::string_view dos_dir);
  // Free bytes of the current drive (drive 0) or of drive n (1 = A); -1 for an unknown drive.
  int64_t DiskFree(int drive_number) const;

  // --- names ------------------------------------------------------------------------------
  // Turns a typed name into a canonical DOS path; nullopt (with *error set to a DOS code) when
  // the drive is unknown or the name cannot be a DOS name.
  std::optional<DosPath> Canonicalize(std::string_view dos_name, int* error = nullptr) const;
  // Host path of a canonical DOS path. Each existing component is matched without regard to
  // letter case; missing components keep the case given (so a new file gets the name typed).
  std::string HostPath(const DosPath& path) const;
  // Host path for a typed DOS name, or nullopt with *error set.
  std::optional<std::string> ResolveHost(std::string_view dos_name, int* error = nullptr) const;
  static SplitPathResult SplitPath(std::string_view dos_name);

  // --- whole-file operations by name (set the I/O result) ---------------------------------
  void EraseFile(std::string_view dos_name);
  void RenameFile(std::string_view old_name, std::string_view new_name);
  bool IsDirectory(std::string_view dos_name) const;
  // Directory entries (cp437 names, without "." and ".."), sorted by name.
  struct DirEntry {
    std::string name;
    bool is_dir = false;
    uint64_t size_bytes = 0;
    int64_t mtime = 0;
    bool read_only = false;
  };
  std::optional<std::vector<DirEntry>> ListDir(std::string_view dos_dir) const;

  // --- environment and process --------------------------------------------------------------
  static std::string GetEnv(std::string_view name);

  // --- capacity bookkeeping used by files ----------------------------------------------------
  // Bytes a write of `want` bytes at the end of a file on `drive` may add before the drive is
  // full (want itself for a drive without a capacity).
  uint64_t WritableBytes(char drive, uint64_t want) const;
  void NoteGrowth(char drive, int64_t delta_bytes);
  const DriveSpec* Drive(char letter) const;

 private:
  std::map<char, DriveSpec> drives_;
  std::map<char, std::string> cwd_;   // per drive: "" at the root, else "DIR\SUB" (no leading "\")
  mutable std::map<char, int64_t> used_bytes_;  // for drives with a capacity; -1 until measured
  char current_drive_ = 'C';
  int io_result_ = 0;
};

// An untyped file variable: positions, counts and sizes are in records of the open record size.
class File {
 public:
  explicit File(Dos& dos) : dos_(&dos) {}
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void Assign(std::string_view dos_name);  // no disk access
  const std::string& Name() const { return name_; }
  void Reset(uint32_t record_size);    // open existing with FileMode; an open variable is closed
  void Rewrite(uint32_t record_size);  // create or empty, read/write
  // Reads up to `records` records; returns whole records read. A short last record is still
  // read into `buf` and moves the position, but is not counted.
  int64_t BlockRead(void* buf, int64_t records);
  int64_t BlockWrite(const void* buf, int64_t records);  // short count when the drive is full
  void Seek(int64_t record);
  int64_t FilePos();                   // in records, rounded down
  int64_t FileSize();                  // in records, rounded down
  int64_t FileSizeBytes();
  bool Eof();                          // byte position has reached the byte size
  void Truncate();                     // at the current position
  void Close();                        // closing a closed file sets 103 and does nothing else
  void Erase();                        // on a closed variable
  void Rename(std::string_view new_name);
  bool IsOpen() const { return fd_ >= 0; }
  uint32_t RecordSize() const { return record_size_; }

 private:
  Dos* dos_;
  std::string name_;
  int fd_ = -1;
  uint32_t record_size_ = 128;
  char drive_ = 0;  // drive of the open file, for capacity bookkeeping
};

// A text file variable: read lines, or write text (used by redirection).
class TextFile {
 public:
  explicit TextFile(Dos& dos) : dos_(&dos) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view dos_name);
  void Reset();    // open for reading
  void Rewrite();  // create for writing
  void Append();   // open for writing at the end (creates when missing)
  // Reads at most `max_chars` of the current line (without its CR/LF) and stays on the line.
  std::string Read(size_t max_chars = 255);
  void ReadLn();  // skips to the start of the next line
  bool Eof();
  void Write(std::string_view text);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool Fill();
  Dos* dos_;
  std::string name_;
  int fd_ = -1;
  bool writing_ = false;
  char drive_ = 0;
  std::string buf_;
  size_t pos_ = 0;
};

}  // namespace vdx
