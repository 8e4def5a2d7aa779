/*
 * Provides thin POSIX wrappers for reading files, mapping them, creating temporary or in-memory
 * files, and scanning folders. A failure returns kInvalidFile, nullptr, false or -1 and writes
 * errno, or posix_fallocate's own result, into `error`; success leaves `error` untouched. A file
 * written through a map is typically created, sized with ResizeFile, mapped with MapFileWrite,
 * optionally made read-only with ProtectReadOnly, then released with UnmapFile using the same
 * length. MapFilePartRead takes only offsets that are multiples of PageSize.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace plat {

FileHandle OpenFileRead(const std::string& path, int& error) {
  int fd;
  // A signal that interrupts the call is retried rather than reported.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) error = errno;
  return fd < 0 ? kInvalidFile : fd;
}

bool GetFileSize(FileHandle file, uint64_t& size, int& error) {
  struct stat st;
  if (::fstat(file, &st) != 0) {
    error = errno;
    return false;
  }
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

long ReadFile(FileHandle file, void* buffer, size_t size, int& error) {
  ssize_t got;
  do {
    got = ::read(file, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) error = errno;
  return static_cast<long>(got);
}

void CloseFile(FileHandle file) {
  if (file != kInvalidFile) ::close(file);
}

const void* MapFileRead(FileHandle file, uint64_t& size, int& error) {
  if (!GetFileSize(file, size, error)) return nullptr;
  // The SIZE_MAX test can only trip where size_t is narrower than 64 bits.
  if (size == 0 || size > SIZE_MAX) {
    error = EINVAL;
    return nullptr;
  }
  // A private read-only map stays valid after the file handle is closed.
  void* view = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file, 0);
  if (view == MAP_FAILED) {
    error = errno;
    return nullptr;
  }
  return view;
}

void* MapFileWrite(FileHandle file, uint64_t length, int& error) {
  if (length == 0 || length > SIZE_MAX) {
    error = EINVAL;
    return nullptr;
  }
  // Writes go through to the file, and MAP_POPULATE faults every page in at once. The file must
  // already be at least `length` bytes long (see ResizeFile).
  void* view = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, file, 0);
  if (view == MAP_FAILED) {
    error = errno;
    return nullptr;
  }
  return view;
}

void UnmapFile(const void* view, uint64_t length) {
  // `length` must be the one that was mapped. A null view is ignored.
  if (view) ::munmap(const_cast<void*>(view), static_cast<size_t>(length));
}

const void* MapFilePartRead(FileHandle file, uint64_t offset, uint64_t length, int& error) {
  // With 4096-byte pages, an offset of 8192 is accepted and 6000 is refused. The INT64_MAX bound
  // keeps the offset within the signed off_t.
  if (length == 0 || length > SIZE_MAX || offset % PageSize() != 0 || offset > static_cast<uint64_t>(INT64_MAX)) {
    error = EINVAL;
    return nullptr;
  }
  void* view = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file,
                      static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    error = errno;
    return nullptr;
  }
  return view;
}

bool ProtectReadOnly(void* view, uint64_t length, int& error) {
  if (::mprotect(view, static_cast<size_t>(length), PROT_READ) != 0) {
    error = errno;
    return false;
  }
  return true;
}

uint64_t PageSize() {
  // The page size is queried once, on the first call; the static's initialisation is thread-safe.
  static const uint64_t size = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

FileHandle CreateMemoryFile(const std::string& name, int& error) {
  // MFD_CLOEXEC keeps the file from being inherited across exec, matching O_CLOEXEC on the other
  // opens.
  int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return kInvalidFile;
  }
  return fd;
}

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

FileHandle CreateTemporaryFile(std::string& path, int& error) {
  std::string pattern = TemporaryFolder() + "/vasXXXXXX";
  // mkostemp rewrites the XXXXXX in place, which is why it gets the string's writable buffer.
  int fd = ::mkostemp(&pattern[0], O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return kInvalidFile;
  }
  path = pattern;
  return fd;
}

bool ResizeFile(FileHandle file, uint64_t size, int& error) {
  struct rlimit limit;
  const bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  // With a 1 MiB limit, a request for 2 MiB returns EFBIG before ftruncate is called.
  if (size > static_cast<uint64_t>(INT64_MAX) || (limited && size > static_cast<uint64_t>(limit.rlim_cur))) {
    error = EFBIG;
    return false;
  }
  if (::ftruncate(file, static_cast<off_t>(size)) != 0) {
    error = errno;
    return false;
  }
  // posix_fallocate refuses a zero length, so an empty file stops here.
  if (size == 0) return true;
  int result;
  do {
    // posix_fallocate returns its error number instead of setting errno, so both the EINTR retry
    // and `error` use its result.
    result = ::posix_fallocate(file, 0, static_cast<off_t>(size));
  } while (result == EINTR);
  if (result != 0) {
    error = result;
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path, int& error) {
  if (::unlink(path.c_str()) != 0) {
    error = errno;
    return false;
  }
  return true;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

ScanResult ScanFolder(const std::string& folder, std::vector<FolderEntry>& entries, int& error) {
  entries.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    error = errno;
    return ScanResult::CannotOpen;
  }
  int dirFd = ::dirfd(dir);
  ScanResult result = ScanResult::Ok;
  for (;;) {
    // errno is cleared before each call so that a null from readdir can be told apart: end of
    // listing or read error.
    errno = 0;
    dirent* item = ::readdir(dir);
    if (!item) {
      if (errno != 0) {
        error = errno;
        result = ScanResult::ReadFailed;
      }
      break;
    }
    const char* name = item->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;

    FolderEntry entry{name, false, false, name[0] == '.'};
    unsigned char type = item->d_type;
    // Some file systems report no type. fstatat with AT_SYMLINK_NOFOLLOW still classifies a link
    // as a link.
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) type = DT_DIR;
        else if (S_ISREG(st.st_mode)) type = DT_REG;
        else if (S_ISLNK(st.st_mode)) type = DT_LNK;
      }
    }
    if (type == DT_DIR) {
      entry.isFolder = true;
    } else if (type == DT_REG) {
      entry.isFile = true;
    } else if (type == DT_LNK) {
      // Links count by what they point to; a link to a folder is never entered.
      struct stat st;
      // This second stat follows the link. A broken link, or a link to a folder, ends up as
      // neither file nor folder.
      entry.isFile = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  // The sort runs after closing and also on ReadFailed, so a partial listing comes back sorted
  // too.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return result;
}

}  // namespace plat
