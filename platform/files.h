// File services under the virtual file system: read-only files and whole-file maps, temporary
// files mapped for writing, and folder scans sorted by name. A failure reports its errno value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

// Opens an existing file for reading. kInvalidFile and the errno on failure.
FileHandle OpenFileRead(const std::string& path, int& error);
bool GetFileSize(FileHandle file, uint64_t& size, int& error);
// Reads up to `size` bytes at the file's position: the count read (0 at the end) or -1.
long ReadFile(FileHandle file, void* buffer, size_t size, int& error);
void CloseFile(FileHandle file);

// Maps the whole file read-only; `size` receives its length. A file of zero bytes cannot be
// mapped (EINVAL), as the system refuses zero-length maps.
const void* MapFileRead(FileHandle file, uint64_t& size, int& error);
// Maps the first `length` bytes of a file for reading and writing, shared with the file, every
// page mapped at once.
void* MapFileWrite(FileHandle file, uint64_t length, int& error);
void UnmapFile(const void* view, uint64_t length);
// Maps `length` bytes from `offset` (a multiple of PageSize()) read-only, every page read in
// at once: for files that are about to be read whole.
const void* MapFilePartRead(FileHandle file, uint64_t offset, uint64_t length, int& error);
// Makes a map of MapFileWrite read-only.
bool ProtectReadOnly(void* view, uint64_t length, int& error);
uint64_t PageSize();

// $TMPDIR when set and not empty, else "/tmp"; never with a trailing "/".
std::string TemporaryFolder();
// Creates a new empty file "vas" + a unique suffix in the temporary folder, open for reading and
// writing; `path` receives its full path.
FileHandle CreateTemporaryFile(std::string& path, int& error);
// Sets the file's length, reserving its blocks so that writing through a map cannot hit a full disk.
// A length above the process's file-size limit fails with EFBIG without asking the system, which
// would answer with the signal SIGXFSZ (by default the end of the process).
bool ResizeFile(FileHandle file, uint64_t size, int& error);
// Creates an anonymous file in memory, open for reading and writing; `name` only labels it
// (it shows as "/memfd:<name>" in the process's open files). Nothing of it is on disk.
FileHandle CreateMemoryFile(const std::string& name, int& error);
bool RemoveFile(const std::string& path, int& error);
// Writes past the file-size limit then fail with EFBIG instead of ending the process by SIGXFSZ.
void IgnoreFileSizeSignal();

struct FolderEntry {
  std::string name;
  bool isFolder;  // a real folder; a link to a folder is neither folder nor file
  bool isFile;    // a regular file, directly or through a symbolic link
  bool hidden;    // the name starts with "."
};

enum class ScanResult { Ok, CannotOpen, ReadFailed };

// Lists one folder without "." and "..", sorted by name in byte order. CannotOpen leaves
// `entries` empty; ReadFailed means the listing broke off part way.
ScanResult ScanFolder(const std::string& folder, std::vector<FolderEntry>& entries, int& error);

}  // namespace plat
