// File, the untyped file variable: block reads and writes in records, the write gathering that
// keeps small writes and copies together until something must see them, the read ahead, and
// CopyRecords, which leaves the moving of unchanged records to the host.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/cp437.h"
#include "platform/dos_internal.h"

namespace vdx {
using namespace detail;
namespace {

// Reads until `want` bytes or the end; returns the bytes read, *err the errno of a failure.
int64_t PreadAll(int fd, char* buf, int64_t want, int64_t offset, int* err) {
  int64_t got = 0;
  *err = 0;
  while (got < want) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(want - got, 1 << 30));
    ssize_t n = pread(fd, buf + got, chunk, offset + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      break;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

HostPwrite g_host_pwrite = nullptr;  // nullptr: pwrite itself

// Reads `first_len` bytes into `first`, then up to `second_len` into `second`, from `offset` in
// one call where it can; as PreadAll otherwise.
int64_t PreadPairAll(int fd, char* first, int64_t first_len, char* second, int64_t second_len,
                     int64_t offset, int* err) {
  *err = 0;
  struct iovec iov[2] = {{first, static_cast<size_t>(first_len)},
                         {second, static_cast<size_t>(second_len)}};
  ssize_t n;
  do {
    n = preadv(fd, iov, 2, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *err = errno;
    return 0;
  }
  int64_t got = n;
  if (got == 0 || got == first_len + second_len) return got;
  // The caller's bytes are all there; a shorter read ahead (the end of the file) is no loss.
  if (got >= first_len) return got;
  // A short count inside the caller's bytes: the rest is read as far as the file goes.
  got += PreadAll(fd, first + got, first_len - got, offset + got, err);
  if (*err || got < first_len) return got;
  return got + PreadAll(fd, second, second_len, offset + got, err);
}

}  // namespace

namespace detail {

int64_t PwriteAll(int fd, const char* buf, int64_t want, int64_t offset, int* err) {
  int64_t put = 0;
  *err = 0;
  while (put < want) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(want - put, 1 << 30));
    ssize_t n = offset < 0                 ? write(fd, buf + put, chunk)
                : g_host_pwrite != nullptr ? g_host_pwrite(fd, buf + put, chunk, offset + put)
                                           : pwrite(fd, buf + put, chunk, offset + put);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      break;
    }
    if (n == 0) {
      *err = ENOSPC;
      break;
    }
    put += n;
  }
  return put;
}

}  // namespace detail

namespace {

KernelCopies g_kernel_copies = KernelCopies::kWhereTheyPay;

// Writes `first_len` bytes of `first`, then `second_len` of `second`, at `offset`, in one call
// where it can; as PwriteAll otherwise.
int64_t PwritePairAll(int fd, const char* first, int64_t first_len, const char* second,
                      int64_t second_len, int64_t offset, int* err) {
  *err = 0;
  if (g_host_pwrite != nullptr) {  // a test's stand-in for the host sees every byte
    int64_t put = PwriteAll(fd, first, first_len, offset, err);
    if (*err || put < first_len) return put;
    return put + PwriteAll(fd, second, second_len, offset + put, err);
  }
  struct iovec iov[2] = {{const_cast<char*>(first), static_cast<size_t>(first_len)},
                         {const_cast<char*>(second), static_cast<size_t>(second_len)}};
  ssize_t n;
  do {
    n = pwritev(fd, iov, 2, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *err = errno;
    return 0;
  }
  int64_t put = n;
  if (put == first_len + second_len) return put;
  // A short count: the rest is written as far as it goes.
  if (put < first_len) {
    put += PwriteAll(fd, first + put, first_len - put, offset + put, err);
    if (*err) return put;
  }
  return put +
         PwriteAll(fd, second + (put - first_len), first_len + second_len - put, offset + put, err);
}

// Copies `want` bytes from `src_fd` at `from` to `dst_fd` at `to`. `by_kernel`: inside the host
// (copy_file_range), the bytes never entering the program; otherwise, and where the host cannot
// (another file system, a file system without the call), through `scratch` in large reads and
// writes, as cat does. Returns the bytes copied; *err is the errno of a failure and
// *source_ended is set when the source held fewer bytes. Only system calls: a signal handler may
// run it.
int64_t CopyAll(int src_fd, int64_t from, int dst_fd, int64_t to, int64_t want, bool by_kernel,
                char* scratch, int64_t scratch_bytes, int* err, bool* source_ended) {
  int64_t done = 0;
  *err = 0;
  *source_ended = false;
  while (done < want) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(want - done, 1 << 30));
    if (by_kernel) {
      loff_t in = from + done, out = to + done;
      ssize_t n = copy_file_range(src_fd, &in, dst_fd, &out, chunk, 0);
      if (n > 0) {
        done += n;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EBADF) {
        *err = errno;
        break;
      }
      by_kernel = false;  // not here (or 0 from a file the host cannot copy): read and write
      continue;
    }
    int read_err = 0;
    int64_t got =
        PreadAll(src_fd, scratch, std::min<int64_t>(chunk, scratch_bytes), from + done, &read_err);
    if (read_err) {
      *err = read_err;
      break;
    }
    if (got == 0) {
      *source_ended = true;
      break;
    }
    int64_t put = PwriteAll(dst_fd, scratch, got, to + done, err);
    done += put;
    if (*err) break;
  }
  return done;
}

// File systems that share or clone extents, or copy on the server.
bool FileSystemCopiesPay(uint64_t type) {
  switch (type) {
    case 0x9123683E:  // btrfs
    case 0x58465342:  // XFS
    case 0xCA451A4E:  // bcachefs
    case 0x6969:      // NFS
    case 0xFE534D42:  // SMB2
    case 0xFF534D42:  // CIFS
    case 0x7461636F:  // OCFS2
      return true;
    default:
      return false;
  }
}

// Whether copies into the file behind `fd` are left to copy_file_range: where the file system
// shares or clones the extents (or copies on the server), it costs next to nothing. Elsewhere
// (ext4, tmpfs) the host moves the bytes through a pipe, measured slower than large reads and
// writes, so those are used there.
bool KernelCopiesPay(int fd, dev_t device) {
  switch (g_kernel_copies) {
    case KernelCopies::kAlways:
      return true;
    case KernelCopies::kNever:
      return false;
    case KernelCopies::kWhereTheyPay:
      break;
  }
  // A job opens many files on one file system: its answer is asked once.
  static dev_t known_device = 0;
  static bool known = false, known_pays = false;
  if (known && device == known_device) return known_pays;
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  known = true;
  known_device = device;
  known_pays = FileSystemCopiesPay(static_cast<uint64_t>(fs.f_type));
  return known_pays;
}

}  // namespace

void SetKernelCopies(KernelCopies mode) {
  g_kernel_copies = mode;
}

namespace {

constexpr int64_t kGatherBytes = 256 * 1024;
// Gathered copies hold no bytes, only where they come from: they may grow larger.
constexpr int64_t kCopyGatherBytes = 4 * 1024 * 1024;
constexpr int kGatherSlots = 32;

// One file's gathered writes, readable from a signal handler: `len` is stored last when bytes
// are added and cleared first when they have gone out, so a handler sees either nothing or
// bytes that belong at `offset` (written twice at most, to the same place). A slot holds either
// bytes in `data` or, when `copy_fd` is set, a copy of `len` bytes of that file from
// `copy_from` (then `data` is scratch space for a copy the host cannot make itself).
struct GatherSlot {
  File* owner = nullptr;  // touched by the program only, never by a signal handler
  std::atomic<int> fd{-1};
  std::atomic<int64_t> offset{0};
  std::atomic<int64_t> len{0};
  std::atomic<int> copy_fd{-1};
  std::atomic<int64_t> copy_from{0};
  std::atomic<bool> copy_by_kernel{false};
  char data[kGatherBytes];
};

// What a slot holds goes to its place; returns the bytes that got there.
int64_t WriteSlot(GatherSlot& slot, int64_t len, int* err, bool* source_ended) {
  *source_ended = false;
  int fd = slot.fd.load();
  int copy_fd = slot.copy_fd.load();
  if (copy_fd >= 0) {
    return CopyAll(copy_fd, slot.copy_from.load(), fd, slot.offset.load(), len,
                   slot.copy_by_kernel.load(), slot.data, kGatherBytes, err, source_ended);
  }
  return PwriteAll(fd, slot.data, len, slot.offset.load(), err);
}

GatherSlot* GatherSlots() {
  static GatherSlot* slots = new GatherSlot[kGatherSlots];
  return slots;
}

std::atomic<bool> g_slot_used[kGatherSlots];

int TakeGatherSlot(File* owner, int fd) {
  for (int i = 0; i < kGatherSlots; ++i) {
    bool expected = false;
    if (g_slot_used[i].compare_exchange_strong(expected, true)) {
      GatherSlot& slot = GatherSlots()[i];
      slot.owner = owner;
      slot.len.store(0);
      slot.copy_fd.store(-1);
      slot.fd.store(fd);
      return i;
    }
  }
  return -1;  // none free: this file writes directly
}

}  // namespace

void SetHostWriteForTesting(HostPwrite write_fn) {
  g_host_pwrite = write_fn;
}

void FlushFileBuffersFromSignal() {
  GatherSlot* slots = GatherSlots();
  for (int i = 0; i < kGatherSlots; ++i) {
    int fd = slots[i].fd.load();
    int64_t len = slots[i].len.load();
    if (fd < 0 || len <= 0) continue;
    int err = 0;
    bool source_ended = false;
    WriteSlot(slots[i], len, &err, &source_ended);
  }
}

namespace {

// Files to erase when a signal ends the program: `fd` is stored last when a file is marked and
// cleared first when it is let go, so a handler sees either nothing or a whole path.
struct DiscardSlot {
  std::atomic<int> fd{-1};
  char host[PATH_MAX] = {};
};
constexpr int kDiscardSlots = 4;
DiscardSlot g_discard[kDiscardSlots];

}  // namespace

void DiscardMarkedFilesFromSignal() {
  for (DiscardSlot& slot : g_discard) {
    int fd = slot.fd.load();
    if (fd < 0) continue;
    struct stat open_file, named;
    // Only the file this program had open: another put at its name since is left alone.
    if (fstat(fd, &open_file) == 0 && lstat(slot.host, &named) == 0 &&
        open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino) {
      unlink(slot.host);
    }
  }
}

void FlushFileBuffers() {
  GatherSlot* slots = GatherSlots();
  for (int i = 0; i < kGatherSlots; ++i) {
    if (slots[i].owner != nullptr && slots[i].len.load() > 0) slots[i].owner->FlushWrites();
  }
}

bool File::FlushWrites() {
  if (slot_ < 0) return true;
  GatherSlot& slot = GatherSlots()[slot_];
  int64_t len = slot.len.load();
  if (len == 0) return true;
  int err = 0;
  bool source_ended = false;
  int64_t put = WriteSlot(slot, len, &err, &source_ended);
  return GatheredWent(put, len, err, source_ended);
}

// Empties the slot after `put` of its `len` bytes went out; what did not is reported.
bool File::GatheredWent(int64_t put, int64_t len, int err, bool source_ended) {
  GatherSlot& slot = GatherSlots()[slot_];
  slot.len.store(0);
  slot.copy_fd.store(-1);
  if (put >= len) return true;
  read_len_ = 0;  // it may hold bytes that never reached the disk
  // Bytes already counted as written did not reach the disk: the file ends where they stopped.
  int64_t end = slot.offset.load() + put;
  if (end < size_bytes_) {
    dos_->NoteGrowth(drive_, end - size_bytes_);
    size_bytes_ = end;
  }
  if (err == ENOSPC || err == EDQUOT) dos_->NoteDiskFull();
  if (source_ended) {
    dos_->SetIoError(kIoReadError);  // a copied file was cut short by someone else meanwhile
  } else {
    dos_->SetIoError(err && err != ENOSPC && err != EDQUOT ? DosCode(err, Op::kWrite)
                                                           : kIoWriteError);
  }
  return false;
}

void File::ReleaseSlot() {
  if (slot_ < 0) return;
  GatherSlots()[slot_].fd.store(-1);
  GatherSlots()[slot_].owner = nullptr;
  g_slot_used[slot_].store(false);
  slot_ = -1;
}

// Writes `want` bytes at the position, gathering small writes; returns the bytes taken.
int64_t File::WriteNow(const char* data, int64_t want, bool* failed) {
  *failed = false;
  if (slot_ < 0 && want < kGatherBytes) slot_ = TakeGatherSlot(this, fd_);
  if (slot_ >= 0) {
    GatherSlot& slot = GatherSlots()[slot_];
    int64_t len = slot.len.load();
    bool follows = len > 0 && slot.copy_fd.load() < 0 && slot.offset.load() + len == pos_bytes_;
    if (follows && len + want > kGatherBytes) {
      // The gathered bytes and these go out in one call; these are not copied first.
      int err = 0;
      int64_t put = PwritePairAll(fd_, slot.data, len, data, want, slot.offset.load(), &err);
      if (!GatheredWent(put, len, err, false)) {
        *failed = true;
        return 0;
      }
      if (err && err != ENOSPC && err != EDQUOT) dos_->SetIoError(DosCode(err, Op::kWrite));
      return put - len;
    }
    if (len > 0 && !follows) {
      if (!FlushWrites()) {
        *failed = true;
        return 0;
      }
      len = 0;
    }
    if (want < kGatherBytes) {
      if (len == 0) {
        slot.copy_fd.store(-1);
        slot.offset.store(pos_bytes_);
      }
      std::memcpy(slot.data + len, data, static_cast<size_t>(want));
      slot.len.store(len + want);
      return want;
    }
  }
  int err = 0;
  int64_t put = PwriteAll(fd_, data, want, pos_bytes_, &err);
  // A full host disk is a short count, as on a full DOS disk; other failures are errors.
  if (err == ENOSPC || err == EDQUOT) dos_->NoteDiskFull();
  if (err && err != ENOSPC && err != EDQUOT) dos_->SetIoError(DosCode(err, Op::kWrite));
  return put;
}

// Gathers a copy of `want` bytes of `src_fd` from `from` to the position; returns the bytes
// taken.
int64_t File::CopyNow(int src_fd, int64_t from, int64_t want, bool* failed) {
  *failed = false;
  if (slot_ < 0) slot_ = TakeGatherSlot(this, fd_);
  if (slot_ >= 0) {
    GatherSlot& slot = GatherSlots()[slot_];
    int64_t len = slot.len.load();
    bool follows = len > 0 && slot.copy_fd.load() == src_fd &&
                   slot.offset.load() + len == pos_bytes_ && slot.copy_from.load() + len == from;
    if ((len > 0 && !follows) || len + want > kCopyGatherBytes) {
      if (!FlushWrites()) {
        *failed = true;
        return 0;
      }
      len = 0;
    }
    if (want <= kCopyGatherBytes) {
      if (len == 0) {
        slot.offset.store(pos_bytes_);
        slot.copy_from.store(from);
        slot.copy_by_kernel.store(copy_by_kernel_);
        slot.copy_fd.store(src_fd);
      }
      slot.len.store(len + want);
      return want;
    }
  }
  constexpr int64_t kScratchBytes = 64 * 1024;
  auto scratch = std::make_unique<char[]>(kScratchBytes);
  int err = 0;
  bool source_ended = false;
  int64_t put = CopyAll(src_fd, from, fd_, pos_bytes_, want, copy_by_kernel_, scratch.get(),
                        kScratchBytes, &err, &source_ended);
  // As in WriteNow: a full host disk is a short count, other failures are errors.
  if (source_ended) {
    dos_->SetIoError(kIoReadError);
  } else if (err && err != ENOSPC && err != EDQUOT) {
    dos_->SetIoError(DosCode(err, Op::kWrite));
  }
  return put;
}

void File::FlushCopiesFromThis() {
  if (!copy_source_ || fd_ < 0) return;
  GatherSlot* slots = GatherSlots();
  for (int i = 0; i < kGatherSlots; ++i) {
    if (slots[i].owner != nullptr && slots[i].len.load() > 0 && slots[i].copy_fd.load() == fd_) {
      slots[i].owner->FlushWrites();
    }
  }
}

CopyCount CopyRecords(File& source, File& target, int64_t records) {
  CopyCount n;
  Dos& dos = *source.dos_;
  auto read_failed = [&](int code) {
    dos.SetIoError(code);
    n.read_io = code;
    return n;
  };
  // The read half, as BlockRead.
  if (source.fd_ < 0) return read_failed(kIoFileNotOpen);
  if (!source.readable_) return read_failed(kIoAccessDenied);
  if (records <= 0) return n;
  if (!source.FlushWrites()) return read_failed(*dos.PendingIo());
  const int64_t rs = source.record_size_;
  int64_t want = records > kMaxBytes / rs ? kMaxBytes : records * rs;
  // The bytes the host file holds, as a read would find them: someone may have cut it. Like the
  // read ahead, one look at the size serves the next kReadAheadBytes.
  if (source.pos_bytes_ + want > source.copy_size_seen_ ||
      source.pos_bytes_ + want > source.copy_seen_at_ + File::kReadAheadBytes) {
    struct stat st;
    if (fstat(source.fd_, &st) != 0) return read_failed(DosCode(errno, Op::kRead));
    source.copy_size_seen_ = st.st_size;
    source.copy_seen_at_ = source.pos_bytes_;
  }
  int64_t bytes = std::clamp<int64_t>(source.copy_size_seen_ - source.pos_bytes_, 0, want);
  int64_t from = source.pos_bytes_;
  source.pos_bytes_ += bytes;
  source.size_bytes_ = std::max(source.size_bytes_, source.pos_bytes_);
  n.read = bytes / rs;

  // The write half, as BlockWrite of the whole records read.
  if (target.fd_ < 0) {
    dos.SetIoError(kIoFileNotOpen);
    return n;
  }
  if (!target.writable_) {
    dos.SetIoError(kIoAccessDenied);
    return n;
  }
  want = n.read * rs;
  if (want == 0) return n;
  if (want > kMaxBytes - target.pos_bytes_) want = kMaxBytes - target.pos_bytes_;
  if (target.capped_ && target.pos_bytes_ + want > target.size_bytes_) {
    uint64_t growth = static_cast<uint64_t>(target.pos_bytes_ + want - target.size_bytes_);
    int64_t end_limit =
        target.size_bytes_ + static_cast<int64_t>(dos.WritableBytes(target.drive_, growth));
    want = std::clamp<int64_t>(end_limit - target.pos_bytes_, 0, want);
  }
  if (want == 0) return n;
  target.read_len_ = 0;
  source.copy_source_ = true;
  bool failed = false;
  int64_t put = target.CopyNow(source.fd_, from, want, &failed);
  if (failed) return n;
  target.pos_bytes_ += put;
  if (target.pos_bytes_ > target.size_bytes_) {
    dos.NoteGrowth(target.drive_, target.pos_bytes_ - target.size_bytes_);
    target.size_bytes_ = target.pos_bytes_;
  }
  n.written = put / target.record_size_;
  return n;
}

File::~File() {
  CloseQuietly();
}

void File::CloseQuietly() {
  if (fd_ >= 0) {
    FlushCopiesFromThis();
    FlushWrites();  // nothing written is lost when the variable is reused; a failure is reported
    UnmarkDiscard();
    close(fd_);
  }
  copy_source_ = false;
  read_len_ = 0;
  ReleaseSlot();
  fd_ = -1;
}

void File::Assign(std::string_view dos_name) {
  CloseQuietly();
  name_ = std::string(dos_name);
  entry_.reset();
  assigned_ = true;
  refuse_link_ = false;
}

void File::AssignEntry(const Dos::DirEntry& entry, bool from_file) {
  Assign(entry.dir.empty() || entry.dir.back() == '\\' ? entry.dir + entry.name
                                                       : entry.dir + "\\" + entry.name);
  entry_ = entry;
  refuse_link_ = from_file;
}

void File::AssignFromFile(std::string_view dos_name) {
  Assign(dos_name);
  refuse_link_ = true;
}

void File::Open(uint32_t record_size, int how) {
  CloseQuietly();
  if (!assigned_) {
    dos_->SetIoError(kIoFileNotAssigned);
    return;
  }
  if (record_size == 0) {
    dos_->SetIoError(kIoInvalidAccess);
    return;
  }
  record_size_ = record_size;
  Opened o = entry_ ? OpenHostFile(*dos_, EntryHost(*entry_), entry_->drive, static_cast<How>(how),
                                   refuse_link_)
                    : OpenFile(*dos_, name_, static_cast<How>(how), refuse_link_);
  if (o.fd < 0) {
    dos_->SetIoError(o.code);
    return;
  }
  fd_ = o.fd;
  drive_ = o.drive;
  created_ = o.created;
  // What an earlier file met is no news for this one.
  if (how == kCreate || how == kOpenOrCreate) dos_->TakeDiskFull();
  capped_ = dos_->Drive(drive_)->capacity_bytes.has_value();
  readable_ = how != kExistingWrite;
  writable_ = how != kExistingRead;
  pos_bytes_ = 0;
  size_bytes_ = o.size_bytes;
  copy_size_seen_ = -1;
  copy_by_kernel_ = KernelCopiesPay(fd_, o.device);
}

void File::Reset(uint32_t record_size) {
  switch (dos_->file_mode & 7) {
    case 0:
      Open(record_size, kExistingRead);
      break;
    case 1:
      Open(record_size, kExistingWrite);
      break;
    case 2:
      Open(record_size, kExistingReadWrite);
      break;
    default:
      CloseQuietly();
      dos_->SetIoError(kIoInvalidAccess);
      break;
  }
}

void File::Rewrite(uint32_t record_size) {
  Open(record_size, kCreate);
}

void File::OpenOrCreate(uint32_t record_size) {
  Open(record_size, kOpenOrCreate);
}

std::optional<FileIdentity> File::Identity() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_nlink)};
}

std::optional<std::string> File::HostName() const {
  if (entry_) return EntryHost(*entry_);  // a listed entry is its own host name, never re-parsed
  return dos_->ResolveHost(name_);
}

bool File::StillAtItsName() const {
  auto open_file = Identity();
  auto host = open_file ? HostName() : std::nullopt;
  struct stat st;
  if (!host || (refuse_link_ ? lstat(host->c_str(), &st) : stat(host->c_str(), &st)) != 0) {
    return false;
  }
  return open_file->SameFile(
      {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0});
}

bool File::DiscardIfKilled() {
  if (fd_ < 0) return false;
  if (discard_slot_ >= 0) return true;
  auto host = HostName();
  if (!host || host->size() >= PATH_MAX) return false;
  for (int i = 0; i < kDiscardSlots; ++i) {
    DiscardSlot& slot = g_discard[i];
    if (slot.fd.load() >= 0) continue;
    std::memcpy(slot.host, host->c_str(), host->size() + 1);
    slot.fd.store(fd_);
    discard_slot_ = i;
    return true;
  }
  return false;
}

void File::UnmarkDiscard() {
  if (discard_slot_ < 0) return;
  g_discard[discard_slot_].fd.store(-1);
  discard_slot_ = -1;
}

// Reads `want` bytes at the position; small reads are served from one larger read ahead.
int64_t File::ReadNow(char* buf, int64_t want, int* err) {
  if (want >= kReadAheadBytes / 2) {
    read_len_ = 0;
    return PreadAll(fd_, buf, want, pos_bytes_, err);
  }
  bool inside =
      read_len_ > 0 && pos_bytes_ >= read_off_ && pos_bytes_ + want <= read_off_ + read_len_;
  if (!inside) {
    // The bytes asked for go straight into the caller's buffer; the read ahead, after them, is
    // filled by the same call.
    if (!read_ahead_) read_ahead_ = std::make_unique<char[]>(kReadAheadBytes);
    int64_t got = PreadPairAll(fd_, buf, want, read_ahead_.get(), kReadAheadBytes, pos_bytes_, err);
    read_off_ = pos_bytes_ + want;
    read_len_ = *err || got <= want ? 0 : got - want;
    return std::min(got, want);
  }
  int64_t got = std::min(want, read_off_ + read_len_ - pos_bytes_);
  std::memcpy(buf, read_ahead_.get() + (pos_bytes_ - read_off_), static_cast<size_t>(got));
  return got;
}

int64_t File::BlockRead(void* buf, int64_t records) {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  if (!readable_) {
    dos_->SetIoError(kIoAccessDenied);
    return 0;
  }
  if (records <= 0) return 0;
  if (!FlushWrites()) return 0;
  int64_t want = records > kMaxBytes / record_size_ ? kMaxBytes : records * record_size_;
  int err = 0;
  int64_t got = ReadNow(static_cast<char*>(buf), want, &err);
  if (err) dos_->SetIoError(DosCode(err, Op::kRead));
  pos_bytes_ += got;
  size_bytes_ = std::max(size_bytes_, pos_bytes_);
  return got / record_size_;
}

int64_t File::BlockWrite(const void* buf, int64_t records) {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  if (!writable_) {
    dos_->SetIoError(kIoAccessDenied);
    return 0;
  }
  if (records <= 0) return 0;
  int64_t want = records > kMaxBytes / record_size_ ? kMaxBytes : records * record_size_;
  if (want > kMaxBytes - pos_bytes_) want = kMaxBytes - pos_bytes_;
  if (capped_ && pos_bytes_ + want > size_bytes_) {
    // Whatever the file grows by (a gap left by a seek past its end included) must fit in the
    // drive's remaining capacity; bytes are written up to it, like on a full floppy.
    uint64_t growth = static_cast<uint64_t>(pos_bytes_ + want - size_bytes_);
    int64_t end_limit = size_bytes_ + static_cast<int64_t>(dos_->WritableBytes(drive_, growth));
    int64_t fits = std::clamp<int64_t>(end_limit - pos_bytes_, 0, want);
    if (fits < want) dos_->NoteDiskFull();
    want = fits;
  }
  if (want == 0) return 0;
  FlushCopiesFromThis();
  bool failed = false;
  int64_t put = WriteNow(static_cast<const char*>(buf), want, &failed);
  if (failed) {
    read_len_ = 0;
    return 0;
  }
  // Bytes read ahead that this write covers take the new values, so a loop that reads and
  // writes back block by block keeps its read ahead.
  const int64_t from = std::max(pos_bytes_, read_off_);
  const int64_t to = std::min(pos_bytes_ + put, read_off_ + read_len_);
  if (read_len_ > 0 && from < to) {
    std::memcpy(read_ahead_.get() + (from - read_off_),
                static_cast<const char*>(buf) + (from - pos_bytes_),
                static_cast<size_t>(to - from));
  }
  pos_bytes_ += put;
  if (pos_bytes_ > size_bytes_) {
    dos_->NoteGrowth(drive_, pos_bytes_ - size_bytes_);
    size_bytes_ = pos_bytes_;
  }
  return put / record_size_;
}

void File::Seek(int64_t record) {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return;
  }
  if (record < 0) {
    dos_->SetIoError(kIoSeekError);
    return;
  }
  pos_bytes_ = record > kMaxBytes / record_size_ ? kMaxBytes : record * record_size_;
}

int64_t File::FilePos() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  return pos_bytes_ / record_size_;
}

int64_t File::FileSize() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  return size_bytes_ / record_size_;
}

int64_t File::FileSizeBytes() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  return size_bytes_;
}

int64_t File::HostSizeBytes() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return 0;
  }
  if (!FlushWrites()) return size_bytes_;
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    dos_->SetIoError(DosCode(errno, Op::kRead));
    return size_bytes_;
  }
  const int64_t now = static_cast<int64_t>(st.st_size);
  if (now != size_bytes_) {
    dos_->NoteGrowth(drive_, now - size_bytes_);
    size_bytes_ = now;
    read_len_ = 0;
  }
  return size_bytes_;
}

bool File::Eof() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return true;
  }
  return pos_bytes_ >= size_bytes_;
}

void File::Truncate() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return;
  }
  if (!writable_) {
    dos_->SetIoError(kIoAccessDenied);
    return;
  }
  if (!FlushWrites()) return;
  FlushCopiesFromThis();
  read_len_ = 0;
  int rc;
  do {
    rc = ftruncate(fd_, pos_bytes_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    dos_->SetIoError(DosCode(errno, Op::kWrite));
    return;
  }
  dos_->NoteGrowth(drive_, pos_bytes_ - size_bytes_);
  size_bytes_ = pos_bytes_;
}

void File::Close() {
  if (fd_ < 0) {
    dos_->SetIoError(kIoFileNotOpen);
    return;
  }
  FlushCopiesFromThis();
  FlushWrites();
  ReleaseSlot();
  UnmarkDiscard();
  read_len_ = 0;
  copy_source_ = false;
  int rc = close(fd_);  // not retried on EINTR: the descriptor is gone either way on Linux
  fd_ = -1;
  if (rc != 0 && errno != EINTR) dos_->SetIoError(DosCode(errno, Op::kWrite));
}

void File::Erase() {
  if (fd_ >= 0) {
    dos_->SetIoError(kIoAccessDenied);
    return;
  }
  if (!assigned_) {
    dos_->SetIoError(kIoFileNotAssigned);
    return;
  }
  if (entry_) {
    dos_->EraseEntry(*entry_);
  } else {
    dos_->EraseFile(name_);
  }
}

void File::Rename(std::string_view new_name) {
  if (fd_ >= 0) {
    dos_->SetIoError(kIoAccessDenied);
    return;
  }
  if (!assigned_) {
    dos_->SetIoError(kIoFileNotAssigned);
    return;
  }
  int before = dos_->IOResult();
  if (entry_) {
    dos_->RenameEntry(*entry_, new_name);  // within its directory
  } else {
    dos_->RenameFile(name_, new_name);
  }
  int result = dos_->IOResult();
  if (result == 0 && entry_) {
    Dos::DirEntry renamed = *entry_;
    renamed.name = std::string(new_name);
    renamed.host_name = Cp437ToUtf8(new_name);  // as RenameEntry names it
    renamed.nameable = true;
    AssignEntry(renamed, refuse_link_);
  } else if (result == 0) {
    name_ = std::string(new_name);
  }
  dos_->SetIoError(before);
  dos_->SetIoError(result);
}

}  // namespace vdx
